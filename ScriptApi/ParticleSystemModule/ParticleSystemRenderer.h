#pragma once
// TevraEngine.ParticleSystemRenderer: the renderer of a particle system, with the query of the
// meshes it draws its particles as.
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace osk
{
struct Array;
}

namespace TevraEngine
{
struct ParticleSystemRenderer : Renderer
{
    OSK_CLASS(Renderer);

    // Fills the first elements of meshes (a Mesh[]) with the renderer's meshes and returns how
    // many it wrote: the smaller of the array's length and the renderer's mesh count.
    static int32_t GetMeshes(ParticleSystemRenderer* self, osk::Array* meshes);
};
} // namespace TevraEngine
