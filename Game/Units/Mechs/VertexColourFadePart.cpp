/*
 * Fades a mesh by writing one blended colour into its vertex colours each frame. Awake fetches the
 * colour array once, and Tick, driven by Update, refills that same array, hands it to the mesh and
 * then advances the fade.
 */
#include "Game/Units/Mechs/VertexColourFadePart.h"
#include "Game/Units/Common/GameImage.h"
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
    FadePart::Ctor();
}

void VertexColourFadePart::Tick()
{
    if (!active)
        return;
    // Taken before Advance, so the frame shows the blend as it stood before this step.
    const te::Color colour = CurrentColour();
    te::Mesh* mesh = FilterMesh(meshFilter);
    // Without a mesh or a colour array only the painting is skipped; Advance below still runs, so
    // the fade keeps its timing.
    if (mesh != nullptr && vertexColours != nullptr)
    {
        for (uint64_t i = 0; i < vertexColours->length; ++i)
            osk::ArrayElements<te::Color>(vertexColours)[i] = colour;
        // Filling the array is not enough: the mesh is given the colours by this call.
        te::Mesh::set_colors(mesh, vertexColours);
    }
    Advance();
}

void VertexColourFadePart::Awake()
{
    te::Mesh* mesh = FilterMesh(meshFilter);
    if (mesh == nullptr)
    {
        te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(this)) +
                                           ": a vertex colour fade has no mesh to colour"));
        return;
    }
    // The length is fixed here, so a mesh put into the filter later would still be given this
    // array.
    vertexColours = te::Mesh::get_colors(mesh);
}

void VertexColourFadePart::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(VertexColourFadePart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(meshFilter);
    OSK_FIELD(vertexColours, osk::TypeIs(&ColourArrayClass), osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Update);
}
} // namespace Game
