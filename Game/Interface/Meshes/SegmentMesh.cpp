/*
 * Holds the array, index and colour steps for meshes made of vertex pairs, where pair i is
 * vertices 2i and 2i + 1. A builder allocates its arrays here, fills them, gets its indices from
 * NewQuadIndices and passes the lot to NewSegmentMesh. Later colour changes go through
 * EmptyPairCount, whose result PaintPairs takes as its boundary. The functions keep no state of
 * their own.
 */
#include "Game/Interface/Meshes/SegmentMesh.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
int32_t EmptyPairCount(float fraction, int32_t pairs)
{
    // Truncation keeps a partly emptied pair full: 10 pairs at 0.75 give 2.5, so 2 are empty.
    // Fractions above 1 give 0, those below 0 give the whole count.
    return TruncateToInt(TevraEngine::Mathf::Clamp01(1.0f - fraction) * static_cast<float>(pairs));
}

void PaintPairs(osk::Array* colours, int32_t pairs, int32_t emptyPairs, TevraEngine::Color empty,
                TevraEngine::Color full)
{
    if (colours == nullptr)
        return;
    TevraEngine::Color* colour = osk::ArrayElements<TevraEngine::Color>(colours);
    // A mesh whose colours were replaced by a shorter array is painted as far as it goes.
    const int64_t length = static_cast<int64_t>(colours->length);
    // Both vertices of a pair must fit, so an array of 7 takes pairs 0 to 2 and its last entry
    // stays untouched. The 64-bit sum cannot overflow.
    for (int32_t i = 0; i < pairs && 2 * static_cast<int64_t>(i) + 1 < length; ++i)
        colour[2 * i] = colour[2 * i + 1] = i < emptyPairs ? empty : full;
}

TevraEngine::Mesh* NewSegmentMesh(osk::Array* vertices, osk::Array* uv, osk::Array* colours, osk::Array* triangles)
{
    auto* mesh = static_cast<TevraEngine::Mesh*>(osk::AllocateObject(TevraEngine::Mesh::GetClass()));
    TevraEngine::Mesh::Ctor(mesh);
    // Vertices go in first because the other arrays describe or index them.
    TevraEngine::Mesh::set_vertices(mesh, vertices);
    TevraEngine::Mesh::set_uv(mesh, uv);
    TevraEngine::Mesh::set_colors(mesh, colours);
    TevraEngine::Mesh::set_triangles(mesh, triangles);
    return mesh;
}

osk::Array* NewVertexArray(int32_t count)
{
    return osk::NewArray(TevraEngine::Vector3::GetClass(), count);
}

osk::Class* VertexArrayClass()
{
    return osk::GetArrayClass(TevraEngine::Vector3::GetClass(), 1);
}

osk::Array* NewUvArray(int32_t count)
{
    return osk::NewArray(TevraEngine::Vector2::GetClass(), count);
}

osk::Array* NewColourArray(int32_t count)
{
    return osk::NewArray(TevraEngine::Color::GetClass(), count);
}

osk::Array* NewQuadIndices(int32_t quads, const int32_t (&pattern)[6], int32_t wrap)
{
    osk::Array* indices = osk::NewArray(osk::Corlib().int32, 6 * static_cast<int64_t>(quads));
    int32_t* index = osk::ArrayElements<int32_t>(indices);
    for (int32_t j = 0; j < quads; ++j)
    {
        for (int32_t k = 0; k < 6; ++k)
        {
            const int32_t value = pattern[k] + 2 * j;
            // Without a wrap, quad 1 of a pattern starting 0, 2, 1 gets 2, 4, 3.
            index[6 * j + k] = wrap > 0 ? value % wrap : value;
        }
    }
    return indices;
}
} // namespace Game
