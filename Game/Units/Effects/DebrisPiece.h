#pragma once
// Game.DebrisPiece: one flung child of a DebrisScatter: its launch direction and strength, its
// flight (velocity and a rotation added each frame) and the local pose it is restored to.
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct DebrisPiece
{
    OSK_STRUCT;
    osk::Ref<TevraEngine::Transform> transform;
    TevraEngine::Vector3 direction;
    bool launched;
    TevraEngine::Vector3 velocity;
    TevraEngine::Quaternion spin;
    TevraEngine::Vector3 restPosition;
    TevraEngine::Quaternion restRotation;

    void Init(TevraEngine::Transform* piece, TevraEngine::Vector3 launchDirection);
    void Restore();
    void Launch(float speed);
    // One frame of flight; a piece at or below the ground height lands and stays.
    void Step(TevraEngine::Vector3 gravity, float groundHeight, float dt);
};
} // namespace Game
