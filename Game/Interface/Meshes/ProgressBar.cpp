/*
 * Builds a flat bar of vertex pairs once and afterwards shows progress by repainting those pairs.
 * Start leads through Initialise and Build to BuildBarMesh, and the finished mesh goes to the
 * filter. SetProgress then reads the colours back, repaints them and stores them, leaving the
 * geometry alone. It has no effect before the mesh exists, and Build paints the bar in the full
 * colour, so a fraction given too early has to be given again.
 */
#include "Game/Interface/Meshes/ProgressBar.h"
#include <string>
#include "Game/Interface/Meshes/SegmentMesh.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
using TevraEngine::Color;
using TevraEngine::Mesh;
using TevraEngine::Vector2;
using TevraEngine::Vector3;

namespace
{
// Beyond this the index count would pass the int range.
constexpr int32_t kMaxSegments = 1 << 20;
} // namespace

void ProgressBar::Ctor()
{
    BehaviourBase::Ctor();
    backSize = Vector2{1.1f, 0.6f};
    size = Vector2{1.0f, 0.5f};
    segments = 8;
    backColour = Color{0.0f, 0.0f, 0.0f, 1.0f};
    fullColour = Color{0.0f, 1.0f, 0.0f, 1.0f};
    emptyColour = Color{1.0f, 0.0f, 0.0f, 1.0f};
}

TevraEngine::MeshFilter* ProgressBar::GetMeshFilter()
{
    // Looked up on first use and kept; while no filter is found, each call searches again.
    if (!TevraEngine::Object::op_Implicit(meshFilter))
        meshFilter = TevraEngine::Component::GetComponent<TevraEngine::MeshFilter>(this);
    return meshFilter;
}

void ProgressBar::Build()
{
    Mesh* mesh = BuildBarMesh(size.x, size.y, Vector3{0.0f, 0.0f, 0.0f}, fullColour);
    TevraEngine::MeshFilter* filter = GetMeshFilter();
    // A refused segment count gives null, and the filter then keeps the mesh it had.
    if (mesh != nullptr && TevraEngine::Object::op_Implicit(filter))
        TevraEngine::MeshFilter::set_mesh(filter, mesh);
}

void ProgressBar::Initialise()
{
    Build();
}

Mesh* ProgressBar::BuildBarMesh(float width, float height, Vector3 centre, Color colour)
{
    const int32_t s = segments;
    if (s < 1 || s > kMaxSegments)
    {
        TevraEngine::Debug::LogError(osk::NewString("ProgressBar: segments must be from 1 to 1048576, not " +
                                                    std::to_string(s)));
        return nullptr;
    }
    // Each of the s + 1 positions along the bar has a top and a bottom vertex: 8 segments need 18.
    const int32_t n = 2 * s + 2;
    osk::Array* vertexArray = NewVertexArray(n);
    osk::Array* uvArray = NewUvArray(n);
    osk::Array* colourArray = NewColourArray(n);
    Vector3* vertex = osk::ArrayElements<Vector3>(vertexArray);
    Vector2* uv = osk::ArrayElements<Vector2>(uvArray);
    Color* vertexColour = osk::ArrayElements<Color>(colourArray);
    for (int32_t i = 0; i <= s; ++i)
    {
        // Runs from minus half the width to plus half. With width 1 and 8 segments, i = 0 gives
        // -0.5, i = 2 gives -0.25 and i = 8 gives 0.5.
        const float x = width / static_cast<float>(s) * static_cast<float>(i) - width * 0.5f;
        vertex[2 * i] = Vector3{centre.x + x, centre.y + height * 0.5f, centre.z};
        vertex[2 * i + 1] = Vector3{centre.x + x, centre.y - height * 0.5f, centre.z};
        vertexColour[2 * i] = vertexColour[2 * i + 1] = colour;
        // Alternates between pairs, so neighbouring segments show the texture mirrored.
        const float u = static_cast<float>(i % 2);
        uv[2 * i] = Vector2{u, 1.0f};
        uv[2 * i + 1] = Vector2{u, 0.0f};
    }
    // Even vertices are on top and odd ones below, so the first segment is top left, bottom left,
    // top right, then bottom left, bottom right, top right. Both triangles wind the same way.
    static constexpr int32_t kQuad[6] = {0, 1, 2, 1, 3, 2};
    osk::Array* indexArray = NewQuadIndices(s, kQuad, 0);
    return NewSegmentMesh(vertexArray, uvArray, colourArray, indexArray);
}

Mesh* ProgressBar::BuildQuadMesh(float width, float height, Vector3 centre, Color colour)
{
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    osk::Array* vertexArray = NewVertexArray(4);
    osk::Array* uvArray = NewUvArray(4);
    osk::Array* colourArray = NewColourArray(4);
    static constexpr int32_t kQuad[6] = {0, 1, 2, 1, 3, 2};
    osk::Array* indexArray = NewQuadIndices(1, kQuad, 0);
    // Listed in the bar's order, top before bottom and left before right, because the same index
    // pattern is used; another order would twist the quad.
    const Vector3 corners[4] = {{-w, h, 0.0f}, {-w, -h, 0.0f}, {w, h, 0.0f}, {w, -h, 0.0f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        osk::ArrayElements<Vector3>(vertexArray)[i] = Vector3::op_Addition(centre, corners[i]);
        osk::ArrayElements<Color>(colourArray)[i] = colour;
    }
    return NewSegmentMesh(vertexArray, uvArray, colourArray, indexArray);
}

void ProgressBar::SetProgress(float fraction)
{
    TevraEngine::MeshFilter* filter = GetMeshFilter();
    if (!TevraEngine::Object::op_Implicit(filter))
        return;
    // Not built (or refused): nothing to recolour. Asked of the shared mesh, since asking a
    // filter without a mesh for its own makes an empty one.
    if (!TevraEngine::Object::op_Implicit(TevraEngine::MeshFilter::get_sharedMesh(filter)))
        return;
    Mesh* mesh = TevraEngine::MeshFilter::get_mesh(filter);
    osk::Array* colours = Mesh::get_colors(mesh);
    // Must match the count the mesh was built with: 8 segments mean 9 pairs and 18 colours.
    // Changing segments therefore calls for a new Build before the next SetProgress.
    const int32_t pairs = segments + 1;
    PaintPairs(colours, pairs, EmptyPairCount(fraction, pairs), emptyColour, fullColour);
    Mesh::set_colors(mesh, colours);
}

void ProgressBar::Start()
{
    Initialise();
}

OSK_DEFINE_CLASS(ProgressBar, kGameImageName, kGameNamespace)
{
    OSK_FIELD(backSize);
    OSK_FIELD(size);
    OSK_FIELD(segments);
    OSK_FIELD(backColour);
    OSK_FIELD(fullColour);
    OSK_FIELD(emptyColour);
    // Filled at run time by GetMeshFilter, so it is not saved with the object.
    OSK_FIELD(meshFilter, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetMeshFilter);
    OSK_METHOD(Build);
    OSK_METHOD(Initialise);
    OSK_METHOD(BuildBarMesh, "width", "height", "centre", "colour");
    OSK_METHOD(BuildQuadMesh, "width", "height", "centre", "colour");
    // The C++ method is not declared virtual; this mark registers it as the override of the
    // abstract one in ProgressMesh.
    OSK_METHOD(SetProgress, "fraction", osk::kVirtual);
    OSK_MESSAGE(Start);
}
} // namespace Game
