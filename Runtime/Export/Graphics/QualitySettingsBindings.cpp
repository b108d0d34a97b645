/*
 * Reports the colour space and switches the quality level for scripts, tolerating calls made
 * before the settings exist.
 */
#include "Runtime/Export/Graphics/QualitySettingsBindings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

int32_t QualitySettings_get_activeColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->GetDesiredColorSpace() : 0;
}

void QualitySettings_SetQualityLevel(int32_t index, int32_t applyExpensiveChanges)
{
    QualitySettings* settings = GetQualitySettingsPtr();
    // An early request is dropped, not kept for later.
    if (settings == nullptr)
        return;
    settings->SetQualityLevel(index, applyExpensiveChanges != 0);
}
