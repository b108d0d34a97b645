/*
 * Shows one child of a list at a time and remembers which one while hidden. SetVisible and Select
 * both end in the same pass over the children, and HideAll leaves the selected index alone, so
 * showing the switch again brings back the same child.
 */
#include "Game/Interface/UiSwitch.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
osk::Class* ElementListClass()
{
    return osk::GetListClass(UiElement::GetClass());
}

UiElement* ChildAt(osk::ListObject* list, int32_t index)
{
    // The list hands out the address of the entry, hence the extra dereference.
    UiElement* child = *static_cast<UiElement**>(osk::ListElementAddress(list, index));
    return TevraEngine::Object::op_Inequality(child, nullptr) ? child : nullptr;
}
} // namespace

void UiSwitch::SetVisible(bool visible)
{
    // Has to come before Select, which reads this element's own visibility.
    UiElement::SetVisible(visible);
    if (visible)
        Select(selected);
    else
        HideAll();
}

void UiSwitch::Select(int32_t index)
{
    for (int32_t k = 0; children != nullptr && k < children->size; ++k)
    {
        // While the switch is hidden, children get false even at the chosen index; an index
        // outside the list hides them all.
        if (UiElement* child = ChildAt(children, k))
            osk::CallVirtual<&UiElement::SetVisible>(child, osk::CallVirtual<&UiElement::IsVisible>(this) && k == index);
    }
    selected = index;
}

void UiSwitch::HideAll()
{
    for (int32_t k = 0; children != nullptr && k < children->size; ++k)
    {
        if (UiElement* child = ChildAt(children, k))
            osk::CallVirtual<&UiElement::SetVisible>(child, false);
    }
}

OSK_DEFINE_CLASS(UiSwitch, kGameImageName, kGameNamespace)
{
    OSK_FIELD(children, osk::TypeIs(&ElementListClass));
    OSK_FIELD(selected);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(Select, "index");
    OSK_METHOD(HideAll);
}
} // namespace Game
