#pragma once
// Game.FrameCycler: cycles the selection of a switch through its children at a rate of frames per
// second of game time, while the switch is shown. Stopping shows frame 0.
#include "Game/Interface/Animators/ElementAnimator.h"
#include "Game/Interface/Elements/UiSwitch.h"

namespace Game
{
struct FrameCycler : ElementAnimator
{
    OSK_CLASS(ElementAnimator);

    osk::Ref<UiSwitch> frames;
    float framesPerSecond;
    bool autoPlay;
    int32_t frameIndex;
    int32_t frameCount;
    float phase;

    void Ctor();
    void CountFrames();
    // Overrides.
    void Play();
    void Stop();
    void Tick();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
