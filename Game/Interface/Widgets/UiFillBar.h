#pragma once
// Game.UiFillBar: a bar that shows a fraction of itself. Its pivot is the middle of its left edge;
// a fill f draws the left f of the bar with the left f of its uv rectangle (fill mode 0) or the
// right f (fill mode 1). The stored rectangle and size stay the full ones: the fill only changes
// the mesh.
#include <cstdint>
#include "Game/Interface/Meshes/UiMeshElement.h"

namespace Game
{
inline constexpr int32_t kFillFromRightOfTexture = 1;

struct UiFillBar : UiMeshElement
{
    OSK_CLASS(UiMeshElement);

    float fill;
    int32_t fillMode;

    void Ctor();

    // Overrides: store, then reshape a built four-vertex bar at full length.
    void SetUvRect(TevraEngine::Rect rect);
    void SetSize(TevraEngine::Vector2 value);
    // Shows the fraction, clamped to 0..1: a fill past either end would draw outside the bar and
    // sample the atlas outside its rectangle.
    void SetFill(float fraction);
    // Override: a unit quad shaped by the stored rectangle, size and alpha, when there is no mesh.
    void Build();
};
} // namespace Game
