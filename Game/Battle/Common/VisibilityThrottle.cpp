/*
 * Passes an animation step through while the renderer is visible and otherwise bundles steps,
 * using a counter of unseen calls.
 */
#include "Game/Battle/Common/VisibilityThrottle.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void VisibilityThrottle::Ctor(TevraEngine::Renderer* renderer)
{
    divisor = 5;
    watchedRenderer = renderer;
    counter = 0;
}

float VisibilityThrottle::ScaleStep(float step)
{
    if (TevraEngine::Renderer::get_isVisible(watchedRenderer))
        return step;
    // A divisor of 0 would divide by zero: every call then takes its own step.
    const int32_t every = divisor > 0 ? divisor : 1;
    // With divisor 5 the counter runs 0, 1, 2, 3, 4, 5, 1 and so on; counts 0 and 5 release a
    // step. Taking the remainder first keeps it from growing without bound.
    const int32_t count = counter;
    counter = count % every + 1;
    return count % every == 0 ? static_cast<float>(every) * step : 0.0f;
}

OSK_DEFINE_CLASS(VisibilityThrottle, kGameImageName, kGameNamespace)
{
    OSK_FIELD(divisor);
    OSK_FIELD(watchedRenderer);
    OSK_FIELD(counter, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor, "renderer");
    OSK_METHOD(ScaleStep, "step");
}
} // namespace Game
