#include "Runtime/Export/Graphics/GraphicsSettingsBindings.h"
#include "Runtime/Misc/GraphicsSettings.h"

ScriptingBool GraphicsSettings_get_lightsUseLinearIntensity()
{
    // Scripts may ask before the global managers load (a static constructor, a first scene's
    // Awake): the project default, gamma-space intensities, until there are settings to read.
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetLightsUseLinearIntensity() ? 1 : 0;
}
