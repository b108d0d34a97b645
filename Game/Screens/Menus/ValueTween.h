#pragma once
// Game.ValueTween: an animation that runs a progress indicator from one value to another over a
// duration of real time, so that it moves while the game is paused. It ends exactly on its
// target value.
#include "Game/Interface/Meshes/ProgressMesh.h"
#include "Game/Units/Common/UiAnimation.h"

namespace Game
{
struct ValueTween : UiAnimation
{
    OSK_CLASS(UiAnimation);

    static constexpr float kDefaultDuration = 0.5f;

    osk::Ref<ProgressMesh> target;
    float duration;
    float from;
    float to;
    float lastTime;
    float remainingTime;

    void Ctor();
    // Overrides.
    void Play();
    void Finish();
    // Engine message.
    void Update();
    // The target shows value; nothing without a target.
    void ShowOnTarget(float value);
};
} // namespace Game
