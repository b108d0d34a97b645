#pragma once
// TevraEngine.AI.NavMesh: the navigation queries that need no agent (a path between two points,
// the nearest point of the mesh) and the handler the engine calls at the start of each
// navigation update.
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/AIModule/NavMeshHit.h"
#include "ScriptApi/AIModule/NavMeshPath.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine::AI
{
// NavMesh/PreUpdateHandler: no arguments, no result.
struct NavMeshPreUpdateHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct NavMesh : osk::Object
{
    OSK_CLASS(osk::Object);
    static constexpr int32_t kAllAreas = -1;

    // Clears the path, then calculates it from source to target over the areas of the mask: true
    // when it has polygons (complete or partial). A null path raises before the engine is asked.
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int32_t areaMask, NavMeshPath* path);
    // The nearest point of the mesh within maxDistance over the areas of the mask.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int32_t areaMask);
    // Engine-called: runs the pre-update handler when one is set.
    static void Internal_CallOnNavMeshPreUpdate();

    // The handler field.
    static NavMeshPreUpdateHandler* get_onPreUpdate();
    static void set_onPreUpdate(NavMeshPreUpdateHandler* value);

    static bool CalculatePathInternal(Vector3 sourcePosition, Vector3 targetPosition, int32_t areaMask,
                                      NavMeshPath* path);
};
} // namespace TevraEngine::AI
