#pragma once
// A behaviour of "PlayerTestScripts.dll" that walks its game object's navigation agent round a
// carving obstacle in a player run:
//
//   PlayerTests.ObstacleDetour  in Start calls agent operations on a null and on a destroyed agent
//                               and prints the exception each raises, calculates the path to the
//                               target across the arena's open right side (straight while the
//                               obstacle's game object is inactive), then activates that game
//                               object (the first child of the holder). Each frame after, it calculates the path again until it
//                               no longer crosses the obstacle's footprint, prints its corners and
//                               sets the agent's destination; then "arrived" once the agent is
//                               within 0.1 of the target. Lines read
//                               "<game object> ObstacleDetour ...".
inline constexpr const char* kObstacleDetourClass = "ObstacleDetour";
// The obstacle's game object, the first child of an active holder at the origin, and where it
// stands: a box on the right edge of the arena's mesh with these half extents.
inline constexpr const char* kObstacleDetourHolderName = "Obstacles";
inline constexpr const char* kObstacleDetourObstacleName = "Boulder";
inline constexpr float kObstacleDetourObstacleCentre[3] = {7.25f, 0.5f, 4.0f};
inline constexpr float kObstacleDetourObstacleHalfSize[3] = {0.75f, 0.5f, 0.5f};
