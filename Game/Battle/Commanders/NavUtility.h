#pragma once
// Game.NavUtility: the distance toolbox of the battle logic and the units: proximity tests on
// squared distances (no square roots), path lengths over the navigation mesh (-1 without a
// complete path), and small numeric helpers. Path queries share one path object: not re-entrant.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/AIModule/NavMeshPath.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct NavUtility : osk::Object
{
    OSK_CLASS(osk::Object);

    // The navigation area mask of every path query of the game (area 4 only), and how far ends
    // are snapped to the mesh.
    static constexpr int32_t kPathAreaMask = 16;
    static constexpr float kPathSampleDistance = 10.0f;

    // The one path object every path query reuses; made on first use.
    static TevraEngine::AI::NavMeshPath* sharedPath;

    // Proximity: strictly inside or strictly outside; exactly at the radius both are false.
    static bool IsWithinDistance(TevraEngine::Vector3 a, TevraEngine::Vector3 b, float radius);
    static bool IsFartherThan(TevraEngine::Vector3 a, TevraEngine::Vector3 b, float radius);
    // The same in the horizontal plane against a square of half side `half` (height ignored).
    static bool WithinSquareXZ(TevraEngine::Vector3 a, TevraEngine::Vector3 b, float half);
    static bool OutsideSquareXZ(TevraEngine::Vector3 a, TevraEngine::Vector3 b, float half);

    // The nearest mesh point within maxDistance over the mask's areas; position when none.
    static TevraEngine::Vector3 SamplePositionOrSelf(TevraEngine::Vector3 position, float maxDistance,
                                                     int32_t areaMask);
    // The length of the mesh path between the points, -1 without a complete path.
    static float PathLength(TevraEngine::Vector3 from, TevraEngine::Vector3 to, int32_t areaMask);
    // The same between the ends snapped to the mesh within sampleDistance (an end with no mesh
    // point that near is used as it is).
    static float PathLengthSampled(TevraEngine::Vector3 from, TevraEngine::Vector3 to, float sampleDistance,
                                   int32_t areaMask);
    // Sum of the distances between consecutive corners; 0 for fewer than two.
    static float CornersLength(osk::Array* corners);

    static float LerpClamped(float a, float b, float t);
    static TevraEngine::Vector2 LerpClamped(TevraEngine::Vector2 a, TevraEngine::Vector2 b, float t);
    static TevraEngine::Vector3 LerpClamped(TevraEngine::Vector3 a, TevraEngine::Vector3 b, float t);
    // x + 0.5 truncated toward zero (0 for a non-finite x).
    static int32_t RoundHalfUp(float x);
    // x * steps truncated toward zero, divided by steps.
    static float Quantize(float x, float steps);
    static TevraEngine::Vector3 Quantize(TevraEngine::Vector3 v, float steps);
    // 0 in each component whose mask component, truncated toward zero, is not 0.
    static TevraEngine::Vector3 ZeroMaskedAxes(TevraEngine::Vector3 v, TevraEngine::Vector3 mask);
    // The point of the ray's line at height y; the origin moved to height y for a ray parallel to
    // the plane, which never meets it.
    static TevraEngine::Vector3 RayPointAtHeight(TevraEngine::Ray ray, float y);
    static float Abs(float value);
    static int32_t Abs(int32_t value);
};
} // namespace Game
