/*
 * Builds a ring of vertex pairs once, then shows progress by recolouring those vertices. Start
 * leads through Initialise to Build, which makes the arrays and the mesh and keeps the colour
 * array in colours. SetProgress repaints that same array and hands it to the mesh again. Until
 * Build has succeeded once, colours is null and SetProgress returns without effect.
 */
#include "Game/Interface/Meshes/ProgressRing.h"
#include <string>
#include "Game/Interface/Meshes/SegmentMesh.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
using TevraEngine::Color;
using TevraEngine::Quaternion;
using TevraEngine::Vector2;
using TevraEngine::Vector3;

namespace
{
// Beyond this the index count would pass the int range.
constexpr int32_t kMaxSegments = 1 << 20;

// The colours field is declared as a plain array reference, so its registration below uses this to
// give the element type.
osk::Class* ColourArrayClass()
{
    return osk::GetArrayClass(Color::GetClass(), 1);
}
} // namespace

void ProgressRing::Ctor()
{
    BehaviourBase::Ctor();
    axis = Vector3{0.0f, 1.0f, 0.0f};
    radius = 1.0f;
    thickness = 0.1f;
    segments = 16;
    fullColour = Color{1.0f, 1.0f, 1.0f, 1.0f};
    emptyColour = Color{0.0f, 0.0f, 0.0f, 1.0f};
    arcDegrees = 360.0f;
}

TevraEngine::MeshFilter* ProgressRing::GetMeshFilter()
{
    // The cached filter is looked up again when it tests false, so a component added after the
    // first call is still found.
    if (!TevraEngine::Object::op_Implicit(meshFilter))
        meshFilter = TevraEngine::Component::GetComponent<TevraEngine::MeshFilter>(this);
    return meshFilter;
}

void ProgressRing::Build()
{
    const int32_t s = segments;
    // The check comes before the first allocation, so a refused count leaves the earlier mesh and
    // colours as they were.
    if (s < 1 || s > kMaxSegments)
    {
        TevraEngine::Debug::LogError(osk::NewString("ProgressRing: segments must be from 1 to 1048576, not " +
                                                    std::to_string(s)));
        return;
    }
    // Vertex 2i is the outer point of pair i and 2i + 1 the inner one; 16 segments give 32
    // vertices.
    const int32_t n = 2 * s;
    osk::Array* vertexArray = NewVertexArray(n);
    osk::Array* uvArray = NewUvArray(n);
    osk::Array* colourArray = NewColourArray(n);
    colours = colourArray;
    Vector3* vertex = osk::ArrayElements<Vector3>(vertexArray);
    Vector2* uv = osk::ArrayElements<Vector2>(uvArray);
    Color* colour = osk::ArrayElements<Color>(colourArray);
    // With 360 degrees and 16 segments the step is 22.5, the last pair stands at 337.5, and the
    // closing quad covers the rest.
    const float step = arcDegrees / static_cast<float>(s);
    for (int32_t i = 0; i < s; ++i)
    {
        const Quaternion turn = Quaternion::EulerVector(Vector3::op_Multiply(axis, step * static_cast<float>(i)));
        vertex[2 * i] = Quaternion::op_MultiplyPoint(turn, Vector3{0.0f, 0.0f, radius});
        vertex[2 * i + 1] = Quaternion::op_MultiplyPoint(turn, Vector3{0.0f, 0.0f, radius - thickness});
        colour[2 * i] = colour[2 * i + 1] = fullColour;
        // u alternates 0, 1, 0, 1 from pair to pair, so neighbouring quads mirror the texture. An
        // even segment count carries the alternation across the closing quad too.
        const float u = static_cast<float>(i % 2);
        uv[2 * i] = Vector2{u, 1.0f};
        uv[2 * i + 1] = Vector2{u, 0.0f};
    }
    // The last quad joins the last pair to the first.
    static constexpr int32_t kQuad[6] = {0, 2, 1, 1, 2, 3};
    // Wrapping at n closes the ring: with 16 segments the last quad's 30, 32, 31, 31, 32, 33
    // become 30, 0, 31, 31, 0, 1.
    osk::Array* indexArray = NewQuadIndices(s, kQuad, n);
    TevraEngine::Mesh* mesh = NewSegmentMesh(vertexArray, uvArray, colourArray, indexArray);
    if (TevraEngine::MeshFilter* filter = GetMeshFilter())
        TevraEngine::MeshFilter::set_mesh(filter, mesh);
}

void ProgressRing::Initialise()
{
    Build();
}

void ProgressRing::SetProgress(float fraction)
{
    TevraEngine::MeshFilter* filter = GetMeshFilter();
    if (colours == nullptr || !TevraEngine::Object::op_Implicit(filter))
        return;
    // A fraction of 0.75 with 16 segments leaves 4 empty pairs, 0 to 3, and paints pairs 4 to 15
    // full.
    PaintPairs(colours, segments, EmptyPairCount(fraction, segments), emptyColour, fullColour);
    TevraEngine::Mesh* mesh = TevraEngine::MeshFilter::get_mesh(filter);
    if (TevraEngine::Object::op_Implicit(mesh))
        TevraEngine::Mesh::set_colors(mesh, colours);
}

void ProgressRing::Start()
{
    Initialise();
}

OSK_DEFINE_CLASS(ProgressRing, kGameImageName, kGameNamespace)
{
    OSK_FIELD(axis);
    OSK_FIELD(radius);
    OSK_FIELD(thickness);
    OSK_FIELD(segments);
    OSK_FIELD(fullColour);
    OSK_FIELD(emptyColour);
    OSK_FIELD(arcDegrees);
    OSK_FIELD(colours, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ColourArrayClass));
    OSK_FIELD(meshFilter, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetMeshFilter);
    OSK_METHOD(Build);
    OSK_METHOD(Initialise);
    OSK_METHOD(SetProgress, "fraction", osk::kVirtual);
    OSK_MESSAGE(Start);
}
} // namespace Game
