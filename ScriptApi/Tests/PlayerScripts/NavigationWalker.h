#pragma once
// A behaviour of "PlayerTestScripts.dll" that walks its game object's navigation agent in a
// player run:
//
//   PlayerTests.NavigationWalker  in Start samples its position on the mesh and calculates a
//                                 path to the target (1 unit beyond the wall of the arena), then
//                                 sets the agent's destination there; it prints
//                                 "<game object> NavigationWalker ..." lines for each, then where
//                                 it stands every 20 frames, and "arrived" once the agent is
//                                 within 0.1 of the target.
inline constexpr const char* kNavigationWalkerClass = "NavigationWalker";
