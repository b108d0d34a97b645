#pragma once
// Game.SlicedPanelMesh: a nine-slice panel for frames and backgrounds. A 4 × 4 vertex grid forms
// 3 × 3 cells: the corner cells keep the border size while the edge and middle cells stretch to
// the panel's size, and the texture rectangle is cut into equal thirds. A panel narrower (or
// lower) than twice its border keeps its full borders with a middle of no width.
#include "Game/Interface/Meshes/UiMeshElement.h"

namespace Game
{
struct SlicedPanelMesh : UiMeshElement
{
    OSK_CLASS(UiMeshElement);

    TevraEngine::Vector2 border;

    void Ctor();

    // A new int[9][] copy of the cell table (each cell's corner vertices, bottom-left, top-left,
    // top-right, bottom-right): callers cannot change the one the panel works with.
    static osk::Array* GetCellTable();

    // Overrides. Each stores its value, then reshapes a mesh of exactly 16 vertices; negative or
    // non-finite sizes are refused with an error, keeping the panel as it was.
    void SetSize(TevraEngine::Vector2 value);
    void SetUvRect(TevraEngine::Rect rect);
    // Override: the panel grid, resized, bordered and mapped from the stored values, when there
    // is no mesh.
    void Build();

    TevraEngine::Vector2 GetBorder();
    // Moves the inner grid lines the border inward from the outer ones, the border clamped to half
    // the size; the value is stored unclamped. Negative or non-finite borders are refused.
    void SetBorder(TevraEngine::Vector2 value);
};
} // namespace Game
