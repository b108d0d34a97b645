#pragma once
// Game.LandingPart: drops its unit from a start height onto the ground. Activated, it plays the
// drop clip, lifts the part to the start height and eases it down toward half a unit below the
// ground (so the descent crosses the ground in finite time), scaling a shadow on the ground from
// the range's maximum at the start height to its minimum at the ground. In the first frame at
// or below the ground it finishes, then plays the default clip and spawns its landing effect,
// both only where it may play.
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Effects/PooledEffect.h"
#include "ScriptApi/AnimationModule/Animation.h"

namespace Game
{
struct LandingPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    // The clip played when the drop starts.
    static constexpr const char* kDropClip = "Drop";

    float startHeight;  // world height
    float groundHeight; // world height
    float smoothFactor;
    osk::Ref<TevraEngine::Animation> animation;
    osk::Ref<TevraEngine::Transform> shadow;
    osk::Ref<FloatRange> shadowScale;
    osk::Ref<PooledEffect> landingEffect; // prefab
    TevraEngine::Vector3 landingTarget;
    TevraEngine::Vector3 velocity; // the smoothing's state

    void Ctor();

    // Virtual overrides.
    void Activate();
    // Stops, then raises Finished.
    void Finish();

    // One frame's descent, only while active.
    void Tick();
    void Update();
};
} // namespace Game
