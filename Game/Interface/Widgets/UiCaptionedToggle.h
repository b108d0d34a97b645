#pragma once
// Game.UiCaptionedToggle: a two-state icon with a caption. The state always picks which of the
// two looks is shown, even while the widget is hidden; showing the widget shows the caption
// unless it is set hidden.
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct UiCaptionedToggle : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiElement> offElement;
    osk::Ref<UiElement> onElement;
    osk::Ref<UiLabel> captionLabel;
    bool state;
    bool captionHidden;

    void SetCaption(osk::String* text);
    void SetShown(bool value);
    void SetCaptionHidden(bool hidden);
    void SetState(bool value);
    // The same as SetState, for callers that switch the toggle on or off.
    void SetOn(bool value);
};
} // namespace Game
