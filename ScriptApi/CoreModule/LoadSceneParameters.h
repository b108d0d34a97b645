#pragma once
// How a scene load joins the loaded scenes (TevraEngine.SceneManagement.LoadSceneMode: 0 in place
// of them, 1 in addition to them), which physics scenes of its own the scene gets
// (TevraEngine.SceneManagement.LocalPhysicsMode, passed on unchanged), and the value that carries
// both to the engine (TevraEngine.SceneManagement.LoadSceneParameters; all zero by default).
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
enum LoadSceneMode : int32_t
{
    kLoadSceneModeSingle = 0,
    kLoadSceneModeAdditive = 1,
};
OSK_ENUM(LoadSceneMode);

enum class LocalPhysicsMode : int32_t
{
    None = 0,
    Physics2D = 1,
    Physics3D = 2,
};
OSK_ENUM(LocalPhysicsMode);

struct LoadSceneParameters
{
    OSK_STRUCT;
    int32_t m_LoadSceneMode;
    int32_t m_LocalPhysicsMode;

    void Ctor(int32_t loadSceneMode);
    int32_t get_loadSceneMode() const;
    void set_loadSceneMode(int32_t value);
    int32_t get_localPhysicsMode() const;
    void set_localPhysicsMode(int32_t value);
};
static_assert(sizeof(LoadSceneParameters) == 8, "the load mode, then the local physics mode");

osk::Class* GetLoadSceneModeClass();
osk::Class* GetLocalPhysicsModeClass();
} // namespace TevraEngine
