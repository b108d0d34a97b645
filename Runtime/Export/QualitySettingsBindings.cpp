#include "Runtime/Export/QualitySettingsBindings.h"
#include "Runtime/Misc/PlayerSettings.h"

int32_t QualitySettings_get_activeColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->GetDesiredColorSpace() : 0;
}
