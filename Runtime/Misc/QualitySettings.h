#pragma once
// The project's quality levels (manager slot 11).
//
// The class, so that the "globalgamemanagers" file's object of its slot loads and the launch
// goes on, and the current level's values that the display surfaces read. The stored levels are
// not read yet: the current level keeps its defaults until code sets it.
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

private:
    QualitySetting m_Current;
};

// The quality-settings manager; null before the managers load.
QualitySettings* GetQualitySettingsPtr();
