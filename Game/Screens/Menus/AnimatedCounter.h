#pragma once
// Game.AnimatedCounter: the HUD's resource counter. A change with animation rolls the number from
// the previous target to the new one over a duration of real time (so it rolls while the game is
// paused); a change without shows the new number at once. A roll goes from the previous target,
// not from the number on display, so quick changes in a row add up exactly.
#include <cstdint>
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"

namespace Game
{
struct AnimatedCounter : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr float kDefaultDuration = 1.0f;
    static constexpr const char* kDefaultFormat = "${0}";

    osk::Ref<UiLabel> valueLabel;
    float duration;
    osk::Ref<osk::String> format;
    int32_t from;
    int32_t to;
    float lastTime;
    float remainingTime; // 0 or less: no roll running

    void Ctor();
    static AnimatedCounter* Find();
    void ShowValue(int32_t value);
    void SetValue(int32_t value, bool animate);
    void Add(int32_t amount, bool animate);
    void Subtract(int32_t amount, bool animate);
    // Engine messages: each frame, and the application's focus (real time keeps running while the
    // application is away; the roll resumes where it was).
    void Update();
    void OnApplicationFocus(bool focused);
    void OnApplicationFocusChanged(bool focused);
};
} // namespace Game
