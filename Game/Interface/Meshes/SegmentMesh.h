#pragma once
// The shared steps of the game's segment meshes (progress ring and bar): a strip of vertex
// pairs, each pair one colour, whose leading pairs turn to the empty colour as a fraction falls.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"

namespace Game
{
// The number of leading pairs shown empty for a fraction: (1 - fraction) clamped to 0..1, times
// pairs, truncated.
int32_t EmptyPairCount(float fraction, int32_t pairs);
// Colours pair i (vertices 2i and 2i+1) of colours: empty below emptyPairs, else full.
void PaintPairs(osk::Array* colours, int32_t pairs, int32_t emptyPairs, TevraEngine::Color empty,
                TevraEngine::Color full);
// A new mesh with vertices, texture coordinates, colours and triangles stored in that order.
TevraEngine::Mesh* NewSegmentMesh(osk::Array* vertices, osk::Array* uv, osk::Array* colours, osk::Array* triangles);
osk::Array* NewVertexArray(int32_t count);
// The Vector3[] class, for declaring vertex array fields.
osk::Class* VertexArrayClass();
osk::Array* NewUvArray(int32_t count);
osk::Array* NewColourArray(int32_t count);
// Triangle indices for quads strips of vertex pairs: quad j takes pattern[k] + 2j, each taken
// modulo wrap when wrap is positive (a closed ring).
osk::Array* NewQuadIndices(int32_t quads, const int32_t (&pattern)[6], int32_t wrap);
} // namespace Game
