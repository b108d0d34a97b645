#pragma once
// The project's quality levels (manager slot 11).
//
// Only what the launch needs for now: the class, so that the "globalgamemanagers" file's
// object of its slot loads and the launch goes on; its settings are not read yet.
#include "Runtime/BaseClasses/GameManager.h"

class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)

    QualitySettings(MemLabelId label, ObjectCreationMode mode);
    ~QualitySettings() override;
};
