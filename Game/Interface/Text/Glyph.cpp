/*
 * Makes the quad of one character and moves it. The constructor fills new arrays of four vertices,
 * four uvs and six indices, and Offset then edits the vertex array in place. Copies of a glyph
 * refer to the same arrays, so offsetting one copy moves the vertices of all of them.
 */
#include "Game/Interface/Text/Glyph.h"
#include "Game/Interface/Meshes/SegmentMesh.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
using TevraEngine::Vector2;
using TevraEngine::Vector3;

namespace
{
osk::Class* UvArrayClass()
{
    return osk::GetArrayClass(Vector2::GetClass(), 1);
}

osk::Class* IndexArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}
} // namespace

void Glyph::Ctor(float size, float advance, float x, float y, float cellWidth, float cellHeight)
{
    width = size * advance;
    height = size;
    const float halfWidth = width / 2.0f;
    const float halfHeight = size / 2.0f;
    vertices = NewVertexArray(4);
    Vector3* vertex = osk::ArrayElements<Vector3>(vertices);
    vertex[0] = Vector3{-halfWidth, -halfHeight, 0.0f};
    vertex[1] = Vector3{-halfWidth, halfHeight, 0.0f};
    vertex[2] = Vector3{halfWidth, halfHeight, 0.0f};
    vertex[3] = Vector3{halfWidth, -halfHeight, 0.0f};

    // The advance narrows the quad and its slice of the cell by the same factor, so the character
    // is not stretched. For a cell at x 0 of width 0.25 and an advance of 0.5, u runs from 0.0625
    // to 0.1875, the middle half of the cell.
    const float u0 = x + (cellWidth - cellWidth * advance) / 2.0f;
    const float u1 = u0 + cellWidth * advance;
    uvs = NewUvArray(4);
    Vector2* uv = osk::ArrayElements<Vector2>(uvs);
    uv[0] = Vector2{u0, y - cellHeight};
    uv[1] = Vector2{u0, y};
    uv[2] = Vector2{u1, y};
    uv[3] = Vector2{u1, y - cellHeight};

    // The indices count from this quad's own first vertex, so code that joins several glyphs into
    // one mesh has to add each glyph's starting vertex.
    indices = osk::NewArray(osk::Corlib().int32, 6);
    int32_t* index = osk::ArrayElements<int32_t>(indices);
    for (int32_t k = 0; k < 6; ++k)
        index[k] = kQuadTriangles[k];
}

void Glyph::Offset(Vector3 offset)
{
    // A glyph that was only zero-initialised has no vertices, and moving it does nothing.
    if (vertices == nullptr)
        return;
    Vector3* vertex = osk::ArrayElements<Vector3>(vertices);
    for (uintptr_t k = 0; k < vertices->length; ++k)
        vertex[k] = Vector3::op_Addition(vertex[k], offset);
}

osk::Class* Glyph::ListClass()
{
    return osk::GetListClass(GetClass());
}

OSK_DEFINE_CLASS(Glyph, kGameImageName, kGameNamespace)
{
    OSK_FIELD(vertices, osk::TypeIs(&VertexArrayClass));
    OSK_FIELD(uvs, osk::TypeIs(&UvArrayClass));
    OSK_FIELD(indices, osk::TypeIs(&IndexArrayClass));
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_METHOD_NAMED(".ctor", Ctor, "size", "advance", "x", "y", "cellWidth", "cellHeight");
    OSK_METHOD(Offset, "offset");
}
} // namespace Game
