#pragma once
// Game.TimerLabel: a time in minutes and seconds ("1:05"; the minutes unpadded), or a dash text
// for no time left.
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiWidget.h"

namespace Game
{
struct TimerLabel : UiWidget
{
    OSK_CLASS(UiWidget);

    static constexpr const char* kEmptyText = "-:--";

    osk::Ref<UiLabel> timeLabel;

    void Ctor();
    void SetHidden(bool hidden);
    void SetTime(float seconds);
    // The text of a time: the empty text for 0 or less.
    static osk::String* Format(float seconds);
};
} // namespace Game
