/*
 * Keeps the engine's listeners in one runtime static and hands them out without creating them.
 */
#include "Modules/XR/Subsystems/Input/XRInputListeners.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<XRInputListeners, true> s_Listeners(kMemVR, alignof(XRInputListeners), "XR", "XRInputListeners");
} // namespace

XRInputListeners* GetXRInputListeners()
{
    return s_Listeners.GetIfCreated();
}
