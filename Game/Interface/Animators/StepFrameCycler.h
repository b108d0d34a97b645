#pragma once
// Game.StepFrameCycler: cycles the selection of a switch by a fixed step per rendered frame (not
// by the frame's time), while the switch is shown: at the defaults one change every 8 frames
// through 4 frames.
#include "Game/Interface/Animators/ElementAnimator.h"
#include "Game/Interface/Elements/UiSwitch.h"

namespace Game
{
struct StepFrameCycler : ElementAnimator
{
    OSK_CLASS(ElementAnimator);

    osk::Ref<UiSwitch> frames;
    float frameTime;
    int32_t frameCount;
    bool autoPlay;
    float accumulated;
    int32_t frameIndex;
    float stepPerFrame;

    void Ctor();
    // Overrides.
    void Play();
    void Stop();
    void Tick();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
