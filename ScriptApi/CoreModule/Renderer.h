#pragma once
// TevraEngine.Renderer, the script face of every renderer component, with TevraEngine.MeshRenderer,
// TevraEngine.LineRenderer and TevraEngine.TrailRenderer. None adds a field.
#include <cstdint>
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Renderer : Component
{
    OSK_CLASS(Component);

    static bool get_enabled(Renderer* self);
    static void set_enabled(Renderer* self, bool value);
    // Whether a camera sees the renderer now (see the engine's Renderer::IsVisible).
    static bool get_isVisible(Renderer* self);
    // The renderer's own instance of its first material, made on first use.
    static Material* GetMaterial(Renderer* self);
    static Material* get_material(Renderer* self);
    static void SetMaterial(Renderer* self, Material* material);
    static void set_material(Renderer* self, Material* value);
};

struct MeshRenderer : Renderer
{
    OSK_CLASS(Renderer);
    // Looked up by name at start-up so that the class is kept.
    static void DontStripMeshRenderer(MeshRenderer* self);
};

struct LineRenderer : Renderer
{
    OSK_CLASS(Renderer);
    // An index outside the line's points is logged by the engine, not raised.
    static void SetPosition(LineRenderer* self, int32_t index, Vector3 position);
};

struct TrailRenderer : Renderer
{
    OSK_CLASS(Renderer);
    static float get_time(TrailRenderer* self);
};
} // namespace TevraEngine
