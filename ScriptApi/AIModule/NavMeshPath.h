#pragma once
// TevraEngine.AI.NavMeshPath: a script object that owns one native path. The constructor asks
// the engine for it and the finaliser hands it back. Its corners are computed once per
// calculated path and kept until the path is cleared (the same array goes to every caller).
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/AIModule/NavMeshPathStatus.h"

namespace TevraEngine::AI
{
struct NavMeshPath : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_Ptr;                 // the native path; 0 once finalised
    osk::Ref<osk::Array> m_Corners; // Vector3[], null until asked for

    static void Ctor(NavMeshPath* self);
    // Frees the native path; runs on the collector's finaliser thread.
    static void Finalize(osk::Object* self);

    // The corner points (start, turns, end), computed on first request after a calculation.
    static osk::Array* get_corners(NavMeshPath* self);
    static void CalculateCorners(NavMeshPath* self);
    // Forgets the path and its corners: invalid, no polygons.
    static void ClearCorners(NavMeshPath* self);
    static NavMeshPathStatus get_status(NavMeshPath* self);

    // The bare externs of the engine's calls.
    static intptr_t InitializeNavMeshPath();
    static void DestroyNavMeshPath(intptr_t ptr);
    static osk::Array* CalculateCornersInternal(NavMeshPath* self);
    static void ClearCornersInternal(NavMeshPath* self);
};
} // namespace TevraEngine::AI
