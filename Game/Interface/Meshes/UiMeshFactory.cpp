/*
 * Builds the interface's flat meshes and edits finished quads in place. The builders fill script
 * arrays for positions, uvs and triangles, and hand them to NewMesh, which turns them into a mesh
 * with normals and bounds. Quads use one corner order, bottom-left, top-left, top-right,
 * bottom-right, and ApplyQuadUvs and ApplyQuadCorners write by that order, so it must stay the
 * same in all three places. The panel grid gets its triangles from the cell table, so the
 * triangles and outside callers of PanelCellVertex agree on each cell's corners.
 */
#include "Game/Interface/Meshes/UiMeshFactory.h"
#include "Game/Interface/Meshes/SegmentMesh.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
using TevraEngine::Mesh;
using TevraEngine::Vector2;
using TevraEngine::Vector3;

namespace
{
// Two triangles over corners bottom-left, top-left, top-right, bottom-right, clockwise as the
// interface camera (looking along +z) sees them.
constexpr int32_t kQuadTriangles[6] = {0, 1, 2, 0, 2, 3};

// The grid mesh's vertex at each grid row (from the bottom) and column (from the left).
constexpr int32_t kGridVertex[4][4] = {{8, 11, 13, 15}, {9, 10, 12, 14}, {0, 3, 5, 7}, {1, 2, 4, 6}};

struct GridVertex
{
    float x;
    float y;
    float u;
    float v;
};
// Listed by vertex index, so this table and kGridVertex must be changed together:
// kGridVertex[1][1] is 10, and entry 10 here lies at (-0.1, -0.1), second row from the bottom and
// second column from the left.
constexpr GridVertex kGridVertices[kPanelGridVertices] = {
    {-0.3f, 0.1f, 0, 0},  {-0.3f, 0.3f, 0, 1},  {-0.1f, 0.3f, 0, 1},  {-0.1f, 0.1f, 0, 0},
    {0.1f, 0.3f, 0, 1},   {0.1f, 0.1f, 0, 0},   {0.3f, 0.3f, 1, 1},   {0.3f, 0.1f, 1, 0},
    {-0.3f, -0.3f, 0, 0}, {-0.3f, -0.1f, 0, 0}, {-0.1f, -0.1f, 0, 0}, {-0.1f, -0.3f, 0, 0},
    {0.1f, -0.1f, 0, 0},  {0.1f, -0.3f, 0, 0},  {0.3f, -0.1f, 1, 0},  {0.3f, -0.3f, 1, 0}};

osk::Array* NewTriangles(int32_t count)
{
    return osk::NewArray(osk::Corlib().int32, count);
}

// Positions go in first, and normals and bounds are computed last because they are derived from
// the positions and triangles. Null colours leave the mesh without a colour array.
Mesh* NewMesh(osk::Array* vertices, osk::Array* uv, osk::Array* colours, osk::Array* triangles)
{
    auto* mesh = static_cast<Mesh*>(osk::AllocateObject(Mesh::GetClass()));
    Mesh::Ctor(mesh);
    Mesh::set_vertices(mesh, vertices);
    if (colours != nullptr)
        Mesh::set_colors(mesh, colours);
    Mesh::set_uv(mesh, uv);
    Mesh::set_triangles(mesh, triangles);
    Mesh::RecalculateNormals(mesh);
    Mesh::RecalculateBounds(mesh);
    return mesh;
}
} // namespace

int32_t PanelGridVertex(int32_t row, int32_t column)
{
    if (row < 0 || row > 3 || column < 0 || column > 3)
        return -1;
    return kGridVertex[row][column];
}

int32_t PanelCellVertex(int32_t cell, int32_t corner)
{
    if (cell < 0 || cell >= kPanelCells || corner < 0 || corner > 3)
        return -1;
    // Corners bottom-left, top-left, top-right, bottom-right as row and column steps.
    static constexpr int32_t kUp[4] = {0, 1, 1, 0};
    static constexpr int32_t kRight[4] = {0, 0, 1, 1};
    // The centre cell 4 is row 1, column 1, so its corners 0 to 3 are vertices 10, 3, 5 and 12. A
    // step of at most 1 from a cell row or column of at most 2 keeps both indices within 0 to 3.
    return kGridVertex[cell / 3 + kUp[corner]][cell % 3 + kRight[corner]];
}

Mesh* UiMeshFactory::CreateQuad(float width, float height, float leftU, float bottomV, float rightU, float topV)
{
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    osk::Array* vertices = NewVertexArray(4);
    osk::Array* uv = NewUvArray(4);
    osk::Array* colours = NewColourArray(4);
    Vector3* vertex = osk::ArrayElements<Vector3>(vertices);
    vertex[0] = Vector3{-w, -h, 0.0f};
    vertex[1] = Vector3{-w, h, 0.0f};
    vertex[2] = Vector3{w, h, 0.0f};
    vertex[3] = Vector3{w, -h, 0.0f};
    Vector2* texture = osk::ArrayElements<Vector2>(uv);
    texture[0] = Vector2{leftU, bottomV};
    texture[1] = Vector2{leftU, topV};
    texture[2] = Vector2{rightU, topV};
    texture[3] = Vector2{rightU, bottomV};
    // White at full alpha leaves the picture's own colours as they are, and gives the quad a
    // colour array for a later fade to write into.
    for (int32_t i = 0; i < 4; ++i)
        osk::ArrayElements<TevraEngine::Color>(colours)[i] = TevraEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    osk::Array* triangles = NewTriangles(6);
    for (int32_t i = 0; i < 6; ++i)
        osk::ArrayElements<int32_t>(triangles)[i] = kQuadTriangles[i];
    return NewMesh(vertices, uv, colours, triangles);
}

Mesh* UiMeshFactory::CreateUnitQuad()
{
    return CreateQuad(1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

Mesh* UiMeshFactory::CreatePanelGrid()
{
    osk::Array* vertices = NewVertexArray(kPanelGridVertices);
    osk::Array* uv = NewUvArray(kPanelGridVertices);
    for (int32_t i = 0; i < kPanelGridVertices; ++i)
    {
        const GridVertex& g = kGridVertices[i];
        osk::ArrayElements<Vector3>(vertices)[i] = Vector3{g.x, g.y, 0.0f};
        osk::ArrayElements<Vector2>(uv)[i] = Vector2{g.u, g.v};
    }
    // Nine cells of two triangles make 54 indices. The cells share the 16 vertices, so moving one
    // vertex reshapes every cell that touches it.
    osk::Array* triangles = NewTriangles(6 * kPanelCells);
    int32_t* index = osk::ArrayElements<int32_t>(triangles);
    for (int32_t k = 0; k < kPanelCells; ++k)
        for (int32_t j = 0; j < 6; ++j)
            index[6 * k + j] = PanelCellVertex(k, kQuadTriangles[j]);
    return NewMesh(vertices, uv, nullptr, triangles);
}

void ApplyQuadUvs(Mesh* mesh, TevraEngine::Rect r)
{
    osk::Array* uv = Mesh::get_uv(mesh);
    if (uv == nullptr || uv->length != 4)
        return;
    Vector2* texture = osk::ArrayElements<Vector2>(uv);
    // The rectangle's y runs down from the top while v runs up, hence the 1 - y. With y 0.25 and
    // height 0.5 the top corners get v 0.75 and the bottom ones 0.25.
    texture[0] = Vector2{r.x, 1.0f - (r.y + r.height)};
    texture[1] = Vector2{r.x, 1.0f - r.y};
    texture[2] = Vector2{r.x + r.width, 1.0f - r.y};
    texture[3] = Vector2{r.x + r.width, 1.0f - (r.y + r.height)};
    Mesh::set_uv(mesh, uv);
}

void ApplyQuadCorners(Mesh* mesh, float left, float bottom, float right, float top)
{
    osk::Array* vertices = Mesh::get_vertices(mesh);
    if (vertices == nullptr || vertices->length != 4)
        return;
    Vector3* vertex = osk::ArrayElements<Vector3>(vertices);
    const float x[4] = {left, left, right, right};
    const float y[4] = {bottom, top, top, bottom};
    for (int32_t i = 0; i < 4; ++i)
    {
        // Only x and y change, so the quad's triangles, uvs and colours still fit and just the
        // bounds need computing again.
        vertex[i].x = x[i];
        vertex[i].y = y[i];
    }
    Mesh::set_vertices(mesh, vertices);
    Mesh::RecalculateBounds(mesh);
}

OSK_DEFINE_CLASS(UiMeshFactory, kGameImageName, kGameNamespace)
{
    d.StaticClass();
    OSK_METHOD(CreateQuad, "width", "height", "leftU", "bottomV", "rightU", "topV");
    OSK_METHOD(CreateUnitQuad);
    OSK_METHOD(CreatePanelGrid);
}
} // namespace Game
