/*
 * Turns a fill level into a step index, enables that step's renderer and disables the others,
 * skipping empty entries.
 */
#include "Game/Interface/Widgets/BarSegment.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* RendererArrayClass()
{
    return osk::GetArrayClass(te::Renderer::GetClass(), 1);
}

void Enable(te::Renderer* renderer, bool enabled)
{
    if (te::Object::op_Inequality(renderer, nullptr))
        te::Renderer::set_enabled(renderer, enabled);
}
} // namespace

void BarSegment::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    stepRenderers = osk::NewArray(te::Renderer::GetClass(), 0);
}

void BarSegment::SetLevel(float level)
{
    level = te::Mathf::Clamp01(level);
    const int32_t count = stepRenderers != nullptr ? static_cast<int32_t>(stepRenderers->length) : 0;
    // With 5 steps, level 0.5 gives 4 * 0.5 = 2 and 0.99 gives 3.96, so 3: the last step appears
    // only at level 1. With no steps the index is meaningless, but the loop does not run.
    const int32_t shown = TruncateToInt(static_cast<float>(count - 1) * level);
    for (int32_t i = 0; i < count; ++i)
        Enable(osk::ArrayElements<te::Renderer*>(stepRenderers)[i], i == shown);
    // Step 0 stays shown at level 0; only the background tells empty from barely filled.
    Enable(backRenderer, level > 0.0f);
}

OSK_DEFINE_CLASS(BarSegment, kGameImageName, kGameNamespace)
{
    OSK_FIELD(stepRenderers, osk::TypeIs(&RendererArrayClass));
    OSK_FIELD(backRenderer);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetLevel, "level");
}
} // namespace Game
