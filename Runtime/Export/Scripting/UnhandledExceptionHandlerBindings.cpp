#include "Runtime/Export/Scripting/UnhandledExceptionHandlerBindings.h"
#include <string>
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"

void UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler(osk::String* name, osk::String* message,
                                                                  osk::String* stackTrace)
{
    // A thrown object that is no exception arrives as three null texts: reported as empty.
    const std::string nameText = osk::ToUtf8(name);
    const std::string messageText = osk::ToUtf8(message);
    const std::string stackTraceText = osk::ToUtf8(stackTrace);
    HandleNativeUnhandledException(nameText.c_str(), messageText.c_str(), stackTraceText.c_str());
}
