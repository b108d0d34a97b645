/*
 * Routes visibility changes for interface elements through one presence check, so callers can pass
 * references that are null or point to destroyed objects. The single-element helpers either skip a
 * missing element quietly or report it, and both set versions build on the quiet one.
 */
#include "Game/Interface/Elements/ElementParts.h"
#include <string>
#include "Game/Interface/Elements/MissingPart.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
UiElement* Present(UiElement* element)
{
    // The engine's operator also treats a destroyed object as null, which a plain pointer test
    // would let through.
    return te::Object::op_Inequality(element, nullptr) ? element : nullptr;
}
} // namespace

void ShowIfPresent(UiElement* element, bool shown)
{
    if (UiElement* present = Present(element))
        osk::CallVirtual<&UiElement::SetVisible>(present, shown);
}

void ShowPart(te::Component* widget, const char* kind, const char* part, UiElement* element, bool shown)
{
    if (UiElement* present = Present(element))
    {
        osk::CallVirtual<&UiElement::SetVisible>(present, shown);
        return;
    }
    // For part "title" with shown false, the text passed on is "title to hide; it is skipped".
    ReportMissingPart(widget, kind, std::string(part) + " to " + (shown ? "show" : "hide") + "; it is skipped");
}

void ShowOnlyAt(osk::Array* elements, int32_t index, bool shown)
{
    if (elements == nullptr)
        return;
    UiElement** element = osk::ArrayElements<UiElement*>(elements);
    // With index 1 and shown true, three elements are set to hidden, shown, hidden. An index
    // outside the array, such as -1, hides them all.
    for (int64_t k = 0; k < static_cast<int64_t>(elements->length); ++k)
        ShowIfPresent(element[k], shown && k == index);
}

void ShowOnlyAt(osk::ListObject* elements, int32_t index, bool shown)
{
    for (int32_t k = 0; elements != nullptr && k < elements->size; ++k)
        ShowIfPresent(*static_cast<UiElement**>(osk::ListElementAddress(elements, k)), shown && k == index);
}

bool IsShown(UiElement* element)
{
    UiElement* present = Present(element);
    return present != nullptr && osk::CallVirtual<&UiElement::IsVisible>(present);
}

osk::Class* ElementArrayClass()
{
    return osk::GetArrayClass(UiElement::GetClass(), 1);
}

osk::Class* ElementListClass()
{
    return osk::GetListClass(UiElement::GetClass());
}
} // namespace Game
