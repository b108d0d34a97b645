/*
 * Keeps a selected index and a shown flag, and derives from them which option element is visible
 * and whether the label is. Select and SetShown both store their value first and then refresh the
 * parts, so a selection made while hidden appears at the next SetShown(true). SelectOption and
 * SelectFromFlag end in Select.
 */
#include "Game/Interface/Widgets/UiLabelledOptionSelector.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Widgets/UiOptionSelector.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
constexpr const char* kKind = "UiLabelledOptionSelector";
} // namespace

void UiLabelledOptionSelector::Ctor()
{
    BehaviourBase::Ctor();
    // Sized here so that the array has its three places before any entry is set.
    options = osk::NewArray(UiElement::GetClass(), kSelectorOptions);
}

void UiLabelledOptionSelector::SetText(osk::String* text)
{
    if (TevraEngine::Object::op_Implicit(label))
        label->SetText(text);
}

osk::String* UiLabelledOptionSelector::GetText()
{
    if (TevraEngine::Object::op_Implicit(label))
        return label->GetText();
    return osk::NewString(kNoLabelText);
}

void UiLabelledOptionSelector::Select(int32_t index)
{
    selected = index;
    ShowOnlyAt(options, index, shown);
    ShowPart(this, kKind, "label", label, shown);
}

void UiLabelledOptionSelector::SelectOption(int32_t index)
{
    Select(index);
}

void UiLabelledOptionSelector::SetShown(bool value)
{
    // Must be stored before Select runs, because Select reads shown to decide whether the parts
    // appear.
    shown = value;
    if (value)
    {
        Select(selected);
        return;
    }
    ShowOnlyAt(options, selected, false);
    ShowPart(this, kKind, "label", label, false);
}

// Option 1 cannot be reached from a flag; it takes a call to Select or SelectOption.
void UiLabelledOptionSelector::SelectFromFlag(bool flag)
{
    Select(flag ? 2 : 0);
}

OSK_DEFINE_CLASS(UiLabelledOptionSelector, kGameImageName, kGameNamespace)
{
    OSK_FIELD(label);
    OSK_FIELD(options, osk::TypeIs(&ElementArrayClass));
    OSK_FIELD(selected);
    OSK_FIELD(shown);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetText, "text");
    OSK_METHOD(GetText);
    OSK_METHOD(Select, "index");
    OSK_METHOD(SelectOption, "index");
    OSK_METHOD(SetShown, "value");
    OSK_METHOD(SelectFromFlag, "flag");
}
} // namespace Game
