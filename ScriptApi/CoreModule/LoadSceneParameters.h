#pragma once
// How a scene load joins the loaded scenes (TevraEngine.SceneManagement.LoadSceneMode: 0 in place
// of them, 1 in addition to them), which physics scenes of its own the scene gets
// (TevraEngine.SceneManagement.LocalPhysicsMode, passed on unchanged), and the value that carries
// both to the engine (TevraEngine.SceneManagement.LoadSceneParameters; all zero by default).
#include <cstdint>

namespace osk
{
struct Class;
}

namespace TevraEngine
{
enum LoadSceneMode : int32_t
{
    kLoadSceneModeSingle = 0,
    kLoadSceneModeAdditive = 1,
};

struct LoadSceneParameters
{
    int32_t m_LoadSceneMode;
    int32_t m_LocalPhysicsMode;

    static osk::Class* GetClass();
    static void Ctor(LoadSceneParameters* self, int32_t loadSceneMode);
    static int32_t get_loadSceneMode(const LoadSceneParameters* self);
    static void set_loadSceneMode(LoadSceneParameters* self, int32_t value);
    static int32_t get_localPhysicsMode(const LoadSceneParameters* self);
    static void set_localPhysicsMode(LoadSceneParameters* self, int32_t value);
};
static_assert(sizeof(LoadSceneParameters) == 8, "the load mode, then the local physics mode");

osk::Class* GetLoadSceneModeClass();
osk::Class* GetLocalPhysicsModeClass();
} // namespace TevraEngine
