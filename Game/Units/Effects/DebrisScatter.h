#pragma once
// Game.DebrisScatter: flings the child pieces of its game object away from blast centres (in its
// local space); they fall under gravity, spinning, until they reach a ground height. It can
// restore and fling them again on every re-enable or, looping, whenever all have landed.
#include "Game/Units/Effects/DebrisPiece.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct DebrisScatter : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    TevraEngine::Vector3 gravity; // applied in the parent's local space
    float minSpeed;
    float maxSpeed;
    float blastRadius;
    float groundHeight;
    osk::Ref<osk::Array> blastCentres; // Vector3[]
    bool loop;
    bool explodeOnEnable;
    osk::Ref<osk::Array> pieces; // DebrisPiece[], one per child; null until start

    void Ctor();
    void Prepare();
    void Rearm();
    // The push a piece at local position p gets from every centre within blastRadius.
    TevraEngine::Vector3 BlastDirection(TevraEngine::Vector3 p);
    void Explode();
    float RandomSpeed();
    void Tick();
    void DrawGizmos();

    // Engine messages.
    void Start();
    void OnEnable();
    void Update();
    void OnDrawGizmos();
};
} // namespace Game
