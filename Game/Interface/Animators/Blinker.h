#pragma once
// Game.Blinker: toggles a target element every interval of real time while a condition element is
// shown. While the condition is hidden its clock is not advanced, so the first shown frame counts
// the whole hidden time. Stopping leaves the target hidden.
#include "Game/Interface/Animators/ElementAnimator.h"
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct Blinker : ElementAnimator
{
    OSK_CLASS(ElementAnimator);

    osk::Ref<UiElement> condition;
    osk::Ref<UiElement> target;
    float interval;
    bool autoPlay;
    float accumulated;
    float lastTime;
    bool suspended;

    void Ctor();
    void SetSuspended(bool value);
    // Overrides.
    void Play();
    void Stop();
    void Tick();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
