/*
 * Ripples a mesh along z. Start looks up the renderer and mesh and keeps the vertices as a rest
 * shape; each Update then advances the clock and writes a displaced copy of that shape to the
 * mesh. The rest shape itself is never written to, so the displacement does not build up from
 * frame to frame.
 */
#include "Game/Interface/Meshes/VertexWave.h"
#include <cmath>
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* Vector3ArrayClass()
{
    return osk::GetArrayClass(te::Vector3::GetClass(), 1);
}
} // namespace

void VertexWave::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    // With these values one vertex completes a cycle in about 1.57 seconds (2π / 4), and the wave
    // repeats about every 15.7 vertices (2π / 0.4).
    amplitude = 0.05f;
    speed = 4.0f;
    phaseStep = 0.4f;
}

// Has to run before the first Animate, since the vertices read here become the rest shape. If the
// filter or mesh is missing, the fields stay unset and Animate returns early.
void VertexWave::Initialise()
{
    renderer = te::Component::GetComponent<te::Renderer>(this);
    te::MeshFilter* filter = te::Component::GetComponent<te::MeshFilter>(this);
    if (!te::Object::op_Implicit(filter))
        return;
    mesh = te::MeshFilter::get_mesh(filter);
    if (te::Object::op_Implicit(mesh.Get()))
        baseVertices = te::Mesh::get_vertices(mesh);
}

void VertexWave::Animate()
{
    // Without a renderer or a mesh there is nothing to see or move.
    if (!te::Object::op_Implicit(renderer.Get()) || !te::Renderer::get_isVisible(renderer))
        return;
    if (!te::Object::op_Implicit(mesh.Get()) || baseVertices == nullptr)
        return;
    // Comes after the visibility test, so a hidden mesh resumes at the phase where it stopped
    // instead of jumping ahead.
    time += te::Time::get_deltaTime();
    const uint64_t count = baseVertices->length;
    osk::Array* moved = osk::NewArray(te::Vector3::GetClass(), static_cast<int64_t>(count));
    const te::Vector3* base = osk::ArrayElements<te::Vector3>(baseVertices);
    te::Vector3* out = osk::ArrayElements<te::Vector3>(moved);
    for (uint64_t i = 0; i < count; ++i)
    {
        out[i] = base[i];
        // At time 0 with the default settings, vertex 0 stays in place (sin 0) and vertex 4 moves
        // by nearly the full 0.05 (sin 1.6).
        out[i].z = base[i].z + std::sin(time * speed + phaseStep * static_cast<float>(i)) * amplitude;
    }
    te::Mesh::set_vertices(mesh, moved);
}

void VertexWave::Start()
{
    Initialise();
}

void VertexWave::Update()
{
    Animate();
}

OSK_DEFINE_CLASS(VertexWave, kGameImageName, kGameNamespace)
{
    OSK_FIELD(amplitude);
    OSK_FIELD(speed);
    OSK_FIELD(phaseStep);
    OSK_FIELD(time, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(renderer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(baseVertices, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&Vector3ArrayClass));
    OSK_FIELD(mesh, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Initialise);
    OSK_METHOD(Animate);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
