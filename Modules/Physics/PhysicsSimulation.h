#pragma once
// The physics step and what keeps transforms and kit bodies in agreement around it: one step of
// a physics scene (deferred warnings, the kit step on the engine's jobs, the write-back of body
// poses parents before children), and rigid-body interpolation and extrapolation between fixed
// steps.
//
//   SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), time.GetFixedDeltaTime());
//   InterpolateBodies(time.GetCurTime());     // once per frame, before the script updates
//
// Main thread only; during the step the main thread runs engine jobs.
#include <cstdint>

// One step of `step` seconds. Refused (false, with a warning) for an unknown scene, a step that
// is not a finite positive number, or a scene that is already stepping (a call from a physics
// callback). A scene without bodies is not stepped (true). Steps take the time manager's fixed
// time as their start when there is a time manager.
bool SimulatePhysicsScene(int32_t handle, float step);

// How far between the last step's start and end the time is: 0 before it, 1 after it.
float ComputeInterpolationFactor(double elapsed, float stepLength);

// Between steps: interpolating bodies of the default scene are placed between their pose before
// and after the last step, extrapolating ones ahead of it by their velocities; sleeping bodies
// and bodies placed from outside since the step are left alone.
void InterpolateBodies(double currentTime);
// Puts interpolated bodies back to their simulated poses before a frame that steps.
void ResetInterpolatedTransformPositions();
