#pragma once
// The project's quality levels (manager slot 11).
//
// The class, so that the "globalgamemanagers" file's object of its slot loads and the launch
// goes on, and the current level's values that the display surfaces read. The stored levels are
// not read yet: the project has one default level until code gives it levels.
#include <vector>
#include "Runtime/BaseClasses/GameManager.h"

class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)

    QualitySettings(MemLabelId label, ObjectCreationMode mode);
    ~QualitySettings() override;

    // One quality level, as far as it is read.
    struct QualitySetting
    {
        // Multisample count asked for: 0 (none), 2, 4 or 8.
        int antiAliasing = 0;
        // Multiplies the target pixel density under fixed-DPI resolution scaling.
        float resolutionScalingFixedDPIFactor = 1.0f;
    };
    const QualitySetting& GetCurrent() const { return m_Current; }
    void SetCurrent(const QualitySetting& setting) { m_Current = setting; }

    // The project's levels, one default level until levels are given; the current level becomes
    // the first (expensive changes applied).
    void SetQualityLevels(const std::vector<QualitySetting>& levels);
    int GetQualitySettingsCount() const { return static_cast<int>(m_Levels.size()); }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    // Clamps the index to the levels, stores it and makes that level current. Without
    // applyExpensiveChanges the values that rebuild the display surfaces (anti-aliasing) keep
    // their present setting.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);

private:
    QualitySetting m_Current;
    std::vector<QualitySetting> m_Levels;
    int m_CurrentIndex = 0;
};

// The quality-settings manager; null before the managers load.
QualitySettings* GetQualitySettingsPtr();
