/*
 * Keeps one static array of listeners per renderer type; the modulo wraps type 16 to slot 0.
 */
#include "Runtime/Camera/RendererVisibilityListeners.h"

RendererVisibilityListenerArray& GetRendererVisibilityListeners(uint32_t rendererType)
{
    static RendererVisibilityListenerArray s_Listeners[kRendererVisibilityTypeCount];
    return s_Listeners[rendererType % kRendererVisibilityTypeCount];
}
