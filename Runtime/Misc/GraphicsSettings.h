#pragma once
// The project's graphics settings (manager slot 6).
//
// Only what the launch needs for now: the class, so that the "globalgamemanagers" file's
// object of its slot loads and the launch goes on; its settings are not read yet.
#include "Runtime/BaseClasses/GameManager.h"

class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)

    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);
    ~GraphicsSettings() override;
};
