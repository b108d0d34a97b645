#pragma once
// The player's cursor: the cursor texture to show and the project's default cursor, each a
// texture (by instance ID) with its hotspot in pixels, and a flag that tells the platform
// layer the shown cursor changed. The state is created on first use; main thread only.
//
//   SetDefaultCursor(texture, Vector2f(4, 4));
//   if (GetCursorState().cursorChanged) ...
#include <cstdint>
#include "Runtime/Math/Vector2.h"

class Object;

struct CursorState
{
    int32_t cursorTexture = 0; // instance ID of the texture shown; 0 for the system cursor
    Vector2f cursorHotspot{0.0f, 0.0f};
    int32_t defaultCursorTexture = 0; // the project's default cursor
    Vector2f defaultCursorHotspot{0.0f, 0.0f};
    bool cursorChanged = false; // cleared by whoever shows the cursor
};

CursorState& GetCursorState();

// Records the texture and hotspot as both the cursor to show and the default cursor and marks
// the cursor changed. A null texture changes nothing.
void SetDefaultCursor(Object* texture, const Vector2f& hotspot);
