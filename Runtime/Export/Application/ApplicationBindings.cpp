/*
 * Passes application requests from scripts to the player's input manager, frame rate setting, URL
 * opener and command line, converting strings to UTF-8 on the way in.
 */
#include "Runtime/Export/Application/ApplicationBindings.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "PlatformDependent/iPhonePlayer/PlatformInputGlue.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TargetFrameRate.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/CommandLine.h"

int32_t Application_get_platform()
{
    return kApplicationPlatformCode;
}

void Application_OpenURL(osk::String* url)
{
    if (url == nullptr)
        osk::RaiseArgumentNullException("url");
    OpenURL(osk::ToUtf8(url).c_str());
}

void Application_set_targetFrameRate(int32_t framesPerSecond)
{
    SetTargetFrameRate(framesPerSecond);
}

int32_t Application_get_targetFrameRate()
{
    return GetTargetFrameRate();
}

// Only records the request and returns, so script code after the call still runs. Without an input
// manager the request is dropped.
void Application_Quit(int32_t exitCode)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    input->SetShouldQuit(true);
    input->SetExitCode(exitCode);
}

osk::String* Application_GetArgumentValue(osk::String* name)
{
    if (name == nullptr)
        osk::RaiseArgumentNullException("name");
    const std::string key = osk::ToUtf8(name);
    // An empty name is treated like an absent switch and gives null, without asking the command
    // line.
    if (key.empty() || !HasARGV(key.c_str()))
        return nullptr;
    const core::string value = GetValueForARG(key.c_str());
    // The size is passed along, so the length does not depend on a terminator.
    return osk::NewString(std::string(value.c_str(), value.size()));
}
