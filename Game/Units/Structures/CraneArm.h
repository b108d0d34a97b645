#pragma once
// Game.CraneArm: one crane of a construction scaffold, a plain record set up with the prefab. It
// alternates for ever between a lift leg (the lift moves at liftSpeed to a random height of its
// range) and a swing (the arm turns swingAngle either side about its local x axis and back, over
// swingTime), advancing only when its scaffold is stepped.
#include <cstdint>
#include "Game/Battle/Commanders/FloatRange.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct CraneArm : osk::Object
{
    OSK_CLASS(osk::Object);

    static constexpr int32_t kLifting = 0;
    static constexpr int32_t kSwinging = 1;

    osk::Ref<TevraEngine::Transform> lift;
    osk::Ref<TevraEngine::Transform> arm;
    osk::Ref<FloatRange> heightRange;
    float liftSpeed;
    float swingAngle; // degrees either side
    float swingTime;
    int32_t phase;
    float phaseTime;
    float elapsed;
    TevraEngine::Vector3 liftFrom;
    TevraEngine::Vector3 liftTo;
    TevraEngine::Quaternion swingFrom;
    TevraEngine::Quaternion swingTo;

    void Ctor();
    static CraneArm* New();
    // The two swing extremes from the arm's rest rotation, then a first lift leg.
    void Init();
    // Starts a lift leg toward a random height of the range.
    void Reset();
    void Update(float step);
    void StartSwing();
};
} // namespace Game
