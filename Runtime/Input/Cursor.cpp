#include "Runtime/Input/Cursor.h"
#include "Runtime/BaseClasses/Object.h"

CursorState& GetCursorState()
{
    // Plain data: nothing to allocate, so a function-local static is created on first use.
    static CursorState s_CursorState;
    return s_CursorState;
}

void SetDefaultCursor(Object* texture, const Vector2f& hotspot)
{
    if (texture == nullptr)
        return;
    CursorState& state = GetCursorState();
    state.cursorTexture = texture->GetInstanceID();
    state.cursorHotspot = hotspot;
    state.defaultCursorTexture = state.cursorTexture;
    state.defaultCursorHotspot = hotspot;
    state.cursorChanged = true;
}
