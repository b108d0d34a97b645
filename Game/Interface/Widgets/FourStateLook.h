#pragma once
// Game.FourStateLook: a button look that shows one of four elements: 0 normal, 1 a further state
// reached only through SetState, 2 pressed, 3 disabled. Pressing and disabling go back to normal
// (0) when released, never to an earlier state.
#include <cstdint>
#include "Game/Interface/Widgets/ButtonLook.h"
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct FourStateLook : ButtonLook
{
    OSK_CLASS(ButtonLook);

    osk::Ref<osk::Array> visuals; // UiElement[4]; entries may be empty
    int32_t state;
    bool visible;

    void Ctor();
    void SetPressed(bool pressed);
    void SetDisabled(bool disabled);
    void SetVisible(bool visible);
    void SetState(int32_t state);
    // Stores the state and shows only its visual, and that only while the look is visible; an
    // index outside 0..3 hides all four.
    void Select(int32_t index);
};
} // namespace Game
