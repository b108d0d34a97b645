/*
 * Plays a timed reveal as a small state machine held in active, timer and nextIndex. Activate arms
 * it, Update runs Tick once a frame, and Tick waits, shows the next renderer or, past the last
 * one, swaps in the final set and deactivates the part.
 */
#include "Game/Units/Mechs/RevealPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Enables or disables every renderer of the array; null arrays and missing renderers are skipped.
void EnableAll(osk::Array* renderers, bool enabled)
{
    if (renderers == nullptr)
        return;
    for (uint64_t i = 0; i < renderers->length; ++i)
    {
        auto* renderer = static_cast<te::Renderer*>(osk::ArrayElements<osk::Object*>(renderers)[i]);
        if (te::Object::op_Implicit(renderer))
            te::Renderer::set_enabled(renderer, enabled);
    }
}
} // namespace

void RevealPart::Ctor()
{
    AnimatedPart::Ctor();
    stepInterval = 0.25f;
}

void RevealPart::Activate()
{
    active = true;
    timer = 0.0f;
    nextIndex = 0;
    EnableAll(sequence, false);
    EnableAll(finalRenderers, false);
}

void RevealPart::Deactivate()
{
    active = false;
}

void RevealPart::Tick()
{
    if (!active)
        return;
    // Activate leaves the timer at zero, so the first Tick finds it already run out and goes
    // straight to entry 0.
    timer -= te::Time::get_deltaTime();
    if (timer > 0.0f)
        return;
    // Restarts from the full interval without carrying the overshoot: at 0.25, a frame of 0.6
    // seconds still advances one entry, not two.
    timer = stepInterval;
    const int64_t count = sequence != nullptr ? static_cast<int64_t>(sequence->length) : 0;
    if (nextIndex < count)
    {
        auto* renderer = static_cast<te::Renderer*>(osk::ArrayElements<osk::Object*>(sequence)[nextIndex]);
        if (te::Object::op_Implicit(renderer))
            te::Renderer::set_enabled(renderer, true);
        // Moves on past a missing renderer too, so a gap in the array still takes up one interval.
        ++nextIndex;
        return;
    }
    // A renderer listed in both arrays ends up off, because the sequence is hidden last. A null or
    // empty sequence gets here on the first Tick.
    EnableAll(finalRenderers, true);
    EnableAll(sequence, false);
    osk::CallVirtual<&AnimatedPart::Deactivate>(static_cast<AnimatedPart*>(this));
}

void RevealPart::Update()
{
    Tick();
}

osk::Class* RevealPart::RendererArrayClass()
{
    return osk::GetArrayClass(te::Renderer::GetClass(), 1);
}

OSK_DEFINE_CLASS(RevealPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(stepInterval);
    OSK_FIELD(sequence, osk::TypeIs(&RevealPart::RendererArrayClass));
    OSK_FIELD(finalRenderers, osk::TypeIs(&RevealPart::RendererArrayClass));
    OSK_FIELD(timer, osk::kNotSerialized);
    OSK_FIELD(nextIndex, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(Deactivate, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Update);
}
} // namespace Game
