/*
 * Passes shell input on to the input manager and the GUI event queue. A key takes two routes: its
 * state goes to the input manager, and an event for the same key is queued for the GUI. Controller
 * names come the other way, pulled through a query function that the shell installs.
 */
#include "PlatformDependent/iPhonePlayer/PlatformInputGlue.h"
#include "Platform/UIKit/UIApplication.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
ControllerNamesQuery g_ControllerNamesQuery = nullptr;
} // namespace

void SendKeyEvent(int keyCode, bool down)
{
    InputManager* input = GetInputManagerPtr();
    FAIL_IF(input == nullptr, "A key event arrived before the input settings were loaded");
    // The shell maps its keys; a code outside the table is no key of ours.
    FAIL_IF(keyCode < 0 || keyCode >= kKeyCount, "Key code %d is out of range", keyCode);
    input->SetKeyState(keyCode, down);

    GUIInputEvent event;
    event.type = down ? GUIInputEvent::kKeyDown : GUIInputEvent::kKeyUp;
    event.keyCode = static_cast<uint16_t>(keyCode);
    if (keyCode >= 1 && keyCode <= 127)
    {
        const core::string name = KeyToString(keyCode);
        // A key whose name is a single character sends that character, any other key its code. The
        // cast through uint8_t keeps a byte above 127 from turning negative and widening to a
        // wrong value.
        event.character = name.size() == 1 ? static_cast<uint8_t>(name[0]) : static_cast<uint16_t>(keyCode);
        if (down)
        {
            const char typed = static_cast<char>(keyCode);
            // The length is passed because the single char has no terminator.
            input->AppendInputString(core::string(&typed, 1));
        }
    }
    GetGUIEventManager().QueueEvent(event);
}

void ForwardJoystickAxis(int row, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxis(row, axis, value);
}

void SetControllerNamesQuery(ControllerNamesQuery query)
{
    g_ControllerNamesQuery = query;
}

void RefreshJoystickNames(std::vector<core::string>& names)
{
    // Emptied before the query is checked, so old names don't outlive a removed query.
    names.clear();
    if (g_ControllerNamesQuery == nullptr)
        return;
    for (const std::string& name : g_ControllerNamesQuery())
        names.push_back(core::string(name.c_str(), name.size()));
}

void InputResumeHook() {}

void OpenURL(const char* utf8)
{
    FAIL_IF(utf8 == nullptr, "OpenURL was given no text");
    if (!UIApplication::sharedApplication()->openURL(utf8))
        TEVRA_LOG_WARNING("\"%s\" is not a URL; nothing was opened", utf8);
}
