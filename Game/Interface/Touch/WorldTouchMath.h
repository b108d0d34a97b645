#pragma once
// Touches on the battlefield seen through the main camera: the world ray under a screen point,
// the point where a ray meets the horizontal plane at a height, and the per-finger bookkeeping
// the world touch elements share (a finger's slot is active while its start point is not (0,0);
// a pending repeat tap runs out with its timer).
#include <cstdint>
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
// Seconds in which a new touch on the held object counts as a repeated tap.
inline constexpr float kRepeatTapTime = 0.5f;

// The camera's ray through screen pixel (x, y). False, with an error naming the caller, when
// the element has no camera to look through.
bool ScreenRayOf(TevraEngine::Camera* camera, TevraEngine::Vector2 position, const char* who, TevraEngine::Ray& ray);
// Where the ray meets the plane y = height. A ray parallel to the plane never meets it: its
// origin moved to that height stands in, so listeners never receive infinities.
TevraEngine::Vector3 PointAtHeight(const TevraEngine::Ray& ray, float height);
bool IsActiveStart(TevraEngine::Vector2 startPosition);
// Counts the timer down by this frame's time; the tap count falls to 0 when it runs out.
void TickTapTimer(float& tapTimer, int32_t& tapCount);
} // namespace Game
