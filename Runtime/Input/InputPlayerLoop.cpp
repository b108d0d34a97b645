/*
 * Connects the input manager and the GUI event queue to named steps of the player loop.
 * CheckTextFieldInputSystem notes the text focus before the updates, and ResetInputAxisSystem
 * compares it with the focus after them, so the two must run in that order within a frame.
 */
#include "Runtime/Input/InputPlayerLoop.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// Whether a text field had input focus when the frame's updates began.
bool g_TextFieldInputAtPreUpdate = false;
} // namespace

void UpdateInputManagerSystem()
{
    InputManager* input = GetInputManagerPtr();
    // While the world is not playing, axis values stay as the last Process left them.
    if (input != nullptr && IsWorldPlayingThisFrame())
        input->Process();
}

void CheckTextFieldInputSystem()
{
    const InputManager* input = GetInputManagerPtr();
    g_TextFieldInputAtPreUpdate = input != nullptr && input->GetTextFieldInput();
}

void ResetInputAxisSystem()
{
    // A text field that took focus this frame swallows the keys held until then.
    InputManager* input = GetInputManagerPtr();
    // Only the change from unfocused to focused resets: a field that already had focus at
    // PreUpdate leaves the input alone.
    if (input != nullptr && input->GetTextFieldInput() && !g_TextFieldInputAtPreUpdate)
        input->ResetInputAxes();
}

void InputEndFrameSystem()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
}

void GUIClearEventsSystem()
{
    GetGUIEventManager().Clear();
}

void InstallInputPlayerLoopSystems()
{
    SetPlayerLoopSystemFunction("EarlyUpdate/UpdateInputManager", &UpdateInputManagerSystem);
    SetPlayerLoopSystemFunction("PreUpdate/CheckTexFieldInput", &CheckTextFieldInputSystem);
    SetPlayerLoopSystemFunction("PostLateUpdate/ResetInputAxis", &ResetInputAxisSystem);
    SetPlayerLoopSystemFunction("PostLateUpdate/InputEndFrame", &InputEndFrameSystem);
    SetPlayerLoopSystemFunction("PostLateUpdate/GUIClearEvents", &GUIClearEventsSystem);
}
