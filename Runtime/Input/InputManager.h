#pragma once
// The project's input settings (manager slot 1).
//
// Only what the launch needs for now: the class, so that the "globalgamemanagers" file's
// object of its slot loads and the launch goes on; its settings are not read yet.
#include "Runtime/BaseClasses/GameManager.h"

class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)

    InputManager(MemLabelId label, ObjectCreationMode mode);
    ~InputManager() override;
};
