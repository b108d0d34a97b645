#pragma once
// Game.TimedShift: moves its object to an offset from where it stood when played, holds it there
// for a duration of real time and moves it back, blending a share of the way each frame (blend 1:
// jumps). Playing again takes the current position as the new home.
#include "Game/Interface/Animators/ElementAnimator.h"

namespace Game
{
struct TimedShift : ElementAnimator
{
    OSK_CLASS(ElementAnimator);

    TevraEngine::Vector3 offset;
    float blend;
    float duration;
    TevraEngine::Vector3 home;
    TevraEngine::Vector3 shifted;
    float startTime;

    void Ctor();
    // Overrides.
    void Play();
    void Stop();
    void Tick();

    // Engine messages.
    void Update();
};
} // namespace Game
