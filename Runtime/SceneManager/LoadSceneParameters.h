#pragma once
// What a scene load request asks for: how the new scene joins the loaded ones, which physics
// scenes of its own it gets, and whether the next frame must finish it.
#include <cstdint>

enum LoadSceneMode : int32_t
{
    kLoadSceneSingle = 0,     // scripts: replaces the loaded scenes but the kept objects
    kLoadSceneAdditive = 1,   // scripts: joins the loaded scenes; the active scene stays
    kLoadSceneFirstScene = 2, // the player's first scene: as single, then the start-up extras
};

enum LocalPhysicsMode : int32_t
{
    kLocalPhysicsNone = 0,
    kLocalPhysics2D = 1 << 0, // an own 2D physics scene
    kLocalPhysics3D = 1 << 1, // an own 3D physics scene
};

struct LoadSceneParameters
{
    int32_t loadMode = kLoadSceneSingle;
    int32_t localPhysicsMode = kLocalPhysicsNone;
    bool mustCompleteNextFrame = false;
};

// The form scripts pass: script load mode 0 single, 1 additive.
struct ScriptLoadSceneParameters
{
    int32_t loadSceneMode = 0;
    int32_t localPhysicsMode = kLocalPhysicsNone;
};
