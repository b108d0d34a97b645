#pragma once
// Game.Glyph: the textured quad of one character, centred on the origin until offset: vertices
// bottom-left, top-left, top-right, bottom-right, with the character's share of its atlas cell
// (centred in the cell) as texture coordinates in the same order.
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
// The two triangles over a quad's corners (bottom-left, top-left, top-right, bottom-right),
// clockwise as the interface camera sees them.
inline constexpr int32_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

struct Glyph
{
    OSK_STRUCT;
    osk::Ref<osk::Array> vertices; // Vector3[4]
    osk::Ref<osk::Array> uvs;      // Vector2[4]
    osk::Ref<osk::Array> indices;  // int[6]
    float width;
    float height;

    // size × advance wide and size high; the cell is (x, y = its top edge, width, height) in
    // texture coordinates with v growing upwards.
    void Ctor(float size, float advance, float x, float y, float cellWidth, float cellHeight);
    void Offset(TevraEngine::Vector3 offset);

    static osk::Class* ListClass(); // List<Glyph>
};
} // namespace Game
