#pragma once
// Game.CloneSource: clones its game object beside itself (same parent, same world pose) with
// private copies of the meshes of the copy's active objects, so that mesh edits on the copy
// leave the source's meshes alone.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct CloneSource : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    bool copyMeshes; // stored with the scene; true by default, read by no operation

    void Ctor();
    CloneSource* Clone();
};
} // namespace Game
