/*
 * Connects the script class Application with the engine in both directions. Calls from script go
 * straight to bound engine functions, while events from the engine reach script through delegates
 * kept in static variables that the class definition exposes as fields. Most events are plain
 * notifications sent through CallHandlers, which does nothing when no delegate is set. The quit
 * request differs: it needs an answer from each function, so it walks the invocation list itself.
 */
#include "ScriptApi/CoreModule/Application.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BeforeRenderCallbacks.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/LogType.h"

namespace TevraEngine
{
namespace
{
// The delegate classes of the handlers, nested in Application.
struct LowMemoryHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};
struct LogHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

// The handler fields, statics of the class (collector roots); null until script code fills them.
// The class library has no generic action and function delegates: those handlers are typed by
// the multicast delegate base, which every delegate derives from.
LowMemoryHandler* s_LowMemory = nullptr;
// The first of the two log handlers hears only messages logged on the main thread, the second
// hears those of every thread.
LogHandler* s_LogMessageReceived = nullptr;
LogHandler* s_LogMessageReceivedThreaded = nullptr;
osk::MulticastDelegate* s_FocusChanged = nullptr;
osk::MulticastDelegate* s_DeepLinkActivated = nullptr;
osk::MulticastDelegate* s_WantsToQuit = nullptr;
osk::MulticastDelegate* s_Quitting = nullptr;

InternalCall<int32_t (*)()> s_GetPlatform("TevraEngine.Application::get_platform()");
InternalCall<void (*)(osk::String*)> s_OpenURL("TevraEngine.Application::OpenURL(System.String)");
InternalCall<int32_t (*)()> s_GetTargetFrameRate("TevraEngine.Application::get_targetFrameRate()");
InternalCall<void (*)(int32_t)> s_SetTargetFrameRate("TevraEngine.Application::set_targetFrameRate(System.Int32)");
InternalCall<void (*)(int32_t)> s_Quit("TevraEngine.Application::Quit(System.Int32)");
InternalCall<osk::String* (*)(osk::String*)> s_GetArgumentValue("TevraEngine.Application::GetArgumentValue(System.String)");

// Calls every delegate of the handler in order; an exception ends the call and propagates.
void CallHandlers(osk::Object* handlers, void** args)
{
    // Return values are dropped here, so this suits notifications only.
    if (handlers != nullptr)
        osk::InvokeDelegate(static_cast<osk::Delegate*>(handlers), args, nullptr);
}

} // namespace

int32_t Application::get_platform()
{
    return s_GetPlatform.Resolve()();
}

void Application::OpenURL(osk::String* url)
{
    s_OpenURL.Resolve()(url);
}

int32_t Application::get_targetFrameRate()
{
    return s_GetTargetFrameRate.Resolve()();
}

void Application::set_targetFrameRate(int32_t framesPerSecond)
{
    s_SetTargetFrameRate.Resolve()(framesPerSecond);
}

void Application::Quit(int32_t exitCode)
{
    s_Quit.Resolve()(exitCode);
}

osk::String* Application::GetArgumentValue(osk::String* name)
{
    return s_GetArgumentValue.Resolve()(name);
}

void Application::CallLowMemory()
{
    CallHandlers(s_LowMemory, nullptr);
}

void Application::CallLogCallback(osk::String* message, osk::String* stackTrace, int32_t logType,
                                  bool invokedOnMainThread)
{
    // Objects go in as their pointers and the integer by its address, which is the form
    // InvokeDelegate is given throughout.
    void* args[] = {message, stackTrace, &logType};
    // A message from the main thread reaches both handlers, this one first; if it throws, the
    // threaded handler is not called for that message.
    if (invokedOnMainThread)
        CallHandlers(s_LogMessageReceived, args);
    CallHandlers(s_LogMessageReceivedThreaded, args);
}

void Application::InvokeFocusChanged(bool focus)
{
    void* args[] = {&focus};
    CallHandlers(s_FocusChanged, args);
}

void Application::InvokeDeepLinkActivated(osk::String* url)
{
    void* args[] = {url};
    CallHandlers(s_DeepLinkActivated, args);
}

bool Application::Internal_ApplicationWantsToQuit()
{
    // The field is read once, so a function that assigns it during the loop does not change which
    // list is walked.
    osk::Delegate* handlers = s_WantsToQuit;
    if (handlers == nullptr)
        return true;
    osk::Array* list = handlers->invocationList;
    // A delegate without an invocation list stands for a single function: the loop then runs once,
    // with the delegate itself as the element.
    const int64_t count = list != nullptr ? static_cast<int64_t>(list->length) : 1;
    for (int64_t i = 0; i < count; ++i)
    {
        osk::Object* element = list != nullptr ? osk::GetArrayElement(list, i) : handlers;
        // Every element is of the field's own delegate class; anything else is no quit handler.
        if (element != nullptr && element->klass != handlers->klass)
            osk::RaiseInvalidCastException(element, handlers->klass);
        // The class check above stays outside the try, so a wrong element ends the whole request
        // with an exception instead of being logged and passed over.
        try
        {
            osk::Object* answer =
                osk::InvokeDelegate(static_cast<osk::Delegate*>(NullChecked(element)), nullptr, nullptr);
            // The first false settles the matter and later functions are not asked; a null answer
            // counts as consent. If three functions return true, throw and return false, the
            // exception is logged and the result is false.
            if (answer != nullptr && !*static_cast<bool*>(osk::Unbox(answer)))
                return false;
        }
        catch (const osk::ScriptException& raised)
        {
            // One failing function cannot veto the quit: logged, and the next one is asked.
            osk::Object* exception = raised.GetException();
            // Only objects derived from System.Exception are logged; anything else thrown carries
            // on to the caller unchanged.
            if (osk::IsInstance(exception, osk::Corlib().exception) == nullptr)
                throw;
            Debug::LogException(exception);
        }
    }
    // Reached when no function returned false, including when some of them failed.
    return true;
}

void Application::Internal_ApplicationQuit()
{
    CallHandlers(s_Quitting, nullptr);
}

void Application::InvokeOnBeforeRender()
{
    // The check comes first so that the static constructor of the callbacks class has run before
    // Invoke uses the class.
    RunClassConstructorCheck(BeforeRenderCallbacks::GetClass());
    BeforeRenderCallbacks::Invoke();
}

OSK_DEFINE_CLASS(LowMemoryHandler, kCoreModuleImageName, "TevraEngine")
{
    // Nesting makes the script name Application/LowMemoryHandler, although the C++ type stands
    // outside Application.
    d.NestedIn<Application>().Sealed();
}

OSK_DEFINE_CLASS(LogHandler, kCoreModuleImageName, "TevraEngine")
{
    d.NestedIn<Application>().Sealed();
}

OSK_DEFINE_CLASS(Application, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    d.StaticClass();
    // Each field is registered by the address of its C++ variable, so an assignment in script is
    // what the callbacks above read. Some script names differ from the C++ ones, as with the two
    // log handlers, and lookups by name depend on the script spelling.
    d.Field("lowMemory", &s_LowMemory, kPrivate);
    d.Field("s_LogCallbackHandler", &s_LogMessageReceived, kPrivate);
    d.Field("s_LogCallbackHandlerThreaded", &s_LogMessageReceivedThreaded, kPrivate);
    d.Field("focusChanged", &s_FocusChanged, kPrivate);
    d.Field("deepLinkActivated", &s_DeepLinkActivated, kPrivate);
    d.Field("wantsToQuit", &s_WantsToQuit, kPrivate);
    d.Field("quitting", &s_Quitting, kPrivate);
    OSK_METHOD(get_platform);
    OSK_METHOD(OpenURL, "url");
    OSK_METHOD(get_targetFrameRate);
    OSK_METHOD(set_targetFrameRate, "value");
    OSK_METHOD(Quit, "exitCode");
    OSK_METHOD(GetArgumentValue, "name");
    OSK_METHOD(CallLowMemory, kPrivate);
    // The log type is an int32_t in C++, so Param names the script type that the signature has to
    // show.
    OSK_METHOD(CallLogCallback, kPrivate, "logString", "stackTrace", osk::Param("type", &GetLogTypeClass),
               "invokedOnMainThread");
    OSK_METHOD(InvokeFocusChanged, kPrivate, "focus");
    OSK_METHOD(InvokeDeepLinkActivated, kPrivate, "url");
    OSK_METHOD(Internal_ApplicationWantsToQuit, kPrivate);
    OSK_METHOD(Internal_ApplicationQuit, kPrivate);
    OSK_METHOD(InvokeOnBeforeRender, kPrivate);
}
} // namespace TevraEngine
