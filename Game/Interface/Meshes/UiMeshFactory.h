#pragma once
// Game.UiMeshFactory: the flat meshes the interface draws its pictures with: a quad of a given
// size centred on its origin, textured by a rectangle of the atlas, and the 16-vertex grid of a
// nine-slice panel with the table that names each cell's corners. The free functions below are
// the quad operations its mesh elements share.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
inline constexpr int32_t kPanelCells = 9;
inline constexpr int32_t kPanelGridVertices = 16;

// The panel grid's vertex at grid row 0..3 (from the bottom) and column 0..3 (from the left);
// -1 outside the grid.
int32_t PanelGridVertex(int32_t row, int32_t column);
// The cell table: the grid vertex at corner 0 bottom-left, 1 top-left, 2 top-right or
// 3 bottom-right of cell 0..8 (row cell / 3 from the bottom, column cell % 3 from the left);
// -1 outside the table.
int32_t PanelCellVertex(int32_t cell, int32_t corner);

struct UiMeshFactory : osk::Object
{
    OSK_CLASS(osk::Object);

    // Corners bottom-left, top-left, top-right, bottom-right round the origin, white, with the
    // uvs (left, bottom), (left, top), (right, top), (right, bottom).
    static TevraEngine::Mesh* CreateQuad(float width, float height, float leftU, float bottomV, float rightU,
                                         float topV);
    static TevraEngine::Mesh* CreateUnitQuad();
    // The panel grid: positions and uvs are overwritten by the panel before it is seen; no colours.
    static TevraEngine::Mesh* CreatePanelGrid();
};

// Maps the uv rectangle (from the texture's top-left, y downwards) onto a four-uv quad in corner
// order; a mesh with another uv count is left as it is.
void ApplyQuadUvs(TevraEngine::Mesh* mesh, TevraEngine::Rect uvRect);
// Moves the x and y of a four-vertex quad's corners to the box, keeping each z, and recomputes the
// bounds; a mesh with another vertex count is left as it is.
void ApplyQuadCorners(TevraEngine::Mesh* mesh, float left, float bottom, float right, float top);
} // namespace Game
