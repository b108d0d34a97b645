#pragma once
// Game.PositionBob: bobs its object back and forth between where it stood when played and an
// offset from there, on game time, while a condition element is shown. Stopping puts it back.
#include "Game/Interface/Animators/ElementAnimator.h"
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct PositionBob : ElementAnimator
{
    OSK_CLASS(ElementAnimator);

    osk::Ref<UiElement> condition;
    TevraEngine::Vector3 offset;
    float speed;
    bool autoPlay;
    TevraEngine::Vector3 from;
    TevraEngine::Vector3 to;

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
