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

    // The player's quit state: the player's quit path sets it and the frame entry reads it; the
    // input manager itself never does. All clear at construction.
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool value) { m_ShouldQuit = value; }
    bool GetShouldUnload() const { return m_ShouldUnload; }
    void SetShouldUnload(bool value) { m_ShouldUnload = value; }
    int32_t GetExitCode() const { return m_ExitCode; }
    void SetExitCode(int32_t value) { m_ExitCode = value; }

private:
    bool m_ShouldUnload = false;
    bool m_ShouldQuit = false;
    int32_t m_ExitCode = 0;
};

// The loaded input manager (manager slot 1); null before the managers load.
InputManager* GetInputManagerPtr();
