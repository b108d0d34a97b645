/*
 * Fades a whole mesh between two colours by writing one blended colour to all its vertices. Awake
 * fetches the mesh's colour array once, Activate restarts the clock, and Update runs Tick, which
 * paints and then advances elapsed while the part is active.
 */
#include "Game/Units/VertexColourFadePart.h"
#include "Game/Units/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* ColourArrayClass()
{
    return osk::GetArrayClass(te::Color::GetClass(), 1);
}

te::Mesh* FilterMesh(te::MeshFilter* filter)
{
    return te::Object::op_Implicit(filter) ? te::MeshFilter::get_mesh(filter) : nullptr;
}
} // namespace

void VertexColourFadePart::Ctor()
{
    SwitchedPart::Ctor();
}

void VertexColourFadePart::Activate()
{
    SwitchedPart::Activate();
    // Each activation starts again from colourFrom's end of the fade, even after an earlier one
    // has run.
    elapsed = 0.0f;
}

void VertexColourFadePart::Tick()
{
    if (!active)
        return;
    const te::Color colour = te::Color::Lerp(colourFrom, colourTo, FadeBlend(elapsed, duration));
    te::Mesh* mesh = FilterMesh(meshFilter);
    if (mesh != nullptr && vertexColours != nullptr)
    {
        // The array's length decides how many vertices are painted, and their former colours are
        // overwritten. The loop changes only the kept array; set_colors hands it to the mesh.
        for (uint64_t i = 0; i < vertexColours->length; ++i)
            osk::ArrayElements<te::Color>(vertexColours)[i] = colour;
        te::Mesh::set_colors(mesh, vertexColours);
    }
    // Advancing after painting lets the first Tick after Activate use elapsed 0. The clock also
    // runs on when there is no mesh.
    AdvanceFade(elapsed, duration);
}

void VertexColourFadePart::Awake()
{
    te::Mesh* mesh = FilterMesh(meshFilter);
    if (mesh == nullptr)
    {
        te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(this)) +
                                           ": a vertex colour fade has no mesh to colour"));
        // vertexColours is not set on this path, and Tick's null test then skips the painting.
        return;
    }
    vertexColours = te::Mesh::get_colors(mesh);
}

void VertexColourFadePart::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(VertexColourFadePart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(meshFilter);
    OSK_FIELD(colourFrom);
    OSK_FIELD(colourTo);
    OSK_FIELD(duration);
    OSK_FIELD(elapsed, osk::kNotSerialized);
    OSK_FIELD(vertexColours, osk::TypeIs(&ColourArrayClass), osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Update);
}
} // namespace Game
