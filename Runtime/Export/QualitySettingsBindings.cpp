/*
 * Answers the colour space query and applies quality level changes for scripts; both accept that
 * the settings object may not exist.
 */
#include "Runtime/Export/QualitySettingsBindings.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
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
    if (settings == nullptr)
        return;
    settings->SetCurrentIndex(index, applyExpensiveChanges != 0);
    // The index is read back from the settings, so the preference stores the level they hold, not
    // the number asked for.
    PlayerPrefs::SetInt("TevraGraphicsQuality", settings->GetCurrentIndex());
}
