/*
 * Switches two look elements and a caption label on and off from two stored flags, state and
 * captionHidden. SetShown combines both flags with the value it is given, while SetState and
 * SetCaptionHidden each update one flag and the parts that depend on it. The shown value itself is
 * not stored, so a caller that changes the state of a hidden toggle has to call SetShown(false)
 * again to keep it hidden.
 */
#include "Game/Interface/Widgets/UiCaptionedToggle.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
constexpr const char* kKind = "UiCaptionedToggle";
} // namespace

void UiCaptionedToggle::SetCaption(osk::String* text)
{
    if (TevraEngine::Object::op_Implicit(captionLabel))
        captionLabel->SetText(text);
    else
        ReportMissingPart(this, kKind, "captionLabel to write on; it is skipped");
}

void UiCaptionedToggle::SetShown(bool value)
{
    // With state true and value true, offElement gets false and onElement true; with value false
    // all three parts get false.
    ShowPart(this, kKind, "offElement", offElement, value && !state);
    ShowPart(this, kKind, "onElement", onElement, value && state);
    ShowPart(this, kKind, "captionLabel", captionLabel, value && !captionHidden);
}

void UiCaptionedToggle::SetCaptionHidden(bool hidden)
{
    ShowPart(this, kKind, "captionLabel", captionLabel, !hidden);
    captionHidden = hidden;
}

void UiCaptionedToggle::SetState(bool value)
{
    state = value;
    ShowPart(this, kKind, "offElement", offElement, !value);
    ShowPart(this, kKind, "onElement", onElement, value);
}

void UiCaptionedToggle::SetOn(bool value)
{
    SetState(value);
}

OSK_DEFINE_CLASS(UiCaptionedToggle, kGameImageName, kGameNamespace)
{
    OSK_FIELD(offElement);
    OSK_FIELD(onElement);
    OSK_FIELD(captionLabel);
    OSK_FIELD(state);
    OSK_FIELD(captionHidden);
    OSK_METHOD(SetCaption, "text");
    OSK_METHOD(SetShown, "value");
    OSK_METHOD(SetCaptionHidden, "hidden");
    OSK_METHOD(SetState, "value");
    OSK_METHOD(SetOn, "value");
}
} // namespace Game
