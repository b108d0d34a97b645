#pragma once
// Game.RevealPart: reveals a list of renderers one after another, one per step interval, and one
// interval after the last swaps them for a final set and stops. Activating hides everything and
// starts the sequence over; the first renderer shows in the first frame after activation.
#include <cstdint>
#include "Game/Units/Mechs/AnimatedPart.h"

namespace Game
{
struct RevealPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    float stepInterval;
    osk::Ref<osk::Array> sequence;       // Renderer[]
    osk::Ref<osk::Array> finalRenderers; // Renderer[]
    float timer;
    int32_t nextIndex;

    void Ctor();
    // Virtual overrides.
    void Activate();
    void Deactivate();
    // One frame of the sequence, while active.
    void Tick();
    void Update();

    static osk::Class* RendererArrayClass();
};
} // namespace Game
