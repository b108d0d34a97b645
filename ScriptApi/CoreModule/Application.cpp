#include "ScriptApi/CoreModule/Application.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BeforeRenderCallbacks.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/LogType.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_ApplicationClass = nullptr;

// The handler fields, statics of the class (collector roots); null until script code fills them.
osk::Object* s_LowMemory = nullptr;
osk::Object* s_LogMessageReceived = nullptr;
osk::Object* s_LogMessageReceivedThreaded = nullptr;
osk::Object* s_FocusChanged = nullptr;
osk::Object* s_DeepLinkActivated = nullptr;
osk::Object* s_WantsToQuit = nullptr;
osk::Object* s_Quitting = nullptr;

InternalCall<int32_t (*)()> s_GetPlatform("TevraEngine.Application::get_platform()");
InternalCall<void (*)(osk::String*)> s_OpenURL("TevraEngine.Application::OpenURL(System.String)");
InternalCall<int32_t (*)()> s_GetTargetFrameRate("TevraEngine.Application::get_targetFrameRate()");
InternalCall<void (*)(int32_t)> s_SetTargetFrameRate("TevraEngine.Application::set_targetFrameRate(System.Int32)");

// Calls every delegate of the handler in order; an exception ends the call and propagates.
void CallHandlers(osk::Object* handlers, void** args)
{
    if (handlers != nullptr)
        osk::InvokeDelegate(static_cast<osk::Delegate*>(handlers), args, nullptr);
}

void DefineApplication(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    constexpr uint16_t kHandlerField = osk::kFieldAttributePrivate | osk::kFieldAttributeStatic;
    typedef Application A;

    osk::ClassBuilder builder = StaticClassBuilder(image, "Application");
    osk::Class* application = builder.GetClass();
    osk::Class* lowMemoryHandler = osk::ClassBuilder(image, "TevraEngine", "LowMemoryHandler", sizeof(osk::Delegate))
                                       .NestedIn(application)
                                       .Parent(c.multicastDelegate)
                                       .Sealed()
                                       .Done();
    osk::Class* logHandler = osk::ClassBuilder(image, "TevraEngine", "LogHandler", sizeof(osk::Delegate))
                                 .NestedIn(application)
                                 .Parent(c.multicastDelegate)
                                 .Sealed()
                                 .Done();
    // The class library has no generic action and function delegates: those handlers are typed
    // by the multicast delegate base, which every delegate derives from.
    const osk::Type* anyDelegate = osk::ByVal(c.multicastDelegate);
    s_ApplicationClass =
        builder.StaticField("lowMemory", osk::ByVal(lowMemoryHandler), &s_LowMemory, kHandlerField)
            .StaticField("s_LogCallbackHandler", osk::ByVal(logHandler), &s_LogMessageReceived, kHandlerField)
            .StaticField("s_LogCallbackHandlerThreaded", osk::ByVal(logHandler), &s_LogMessageReceivedThreaded,
                         kHandlerField)
            .StaticField("focusChanged", anyDelegate, &s_FocusChanged, kHandlerField)
            .StaticField("deepLinkActivated", anyDelegate, &s_DeepLinkActivated, kHandlerField)
            .StaticField("wantsToQuit", anyDelegate, &s_WantsToQuit, kHandlerField)
            .StaticField("quitting", anyDelegate, &s_Quitting, kHandlerField)
            .Method("get_platform", &osk::StaticInvoker<&A::get_platform>::Invoke, osk::ByVal(c.int32), {},
                    kPublicStatic)
            .Method("OpenURL", &osk::StaticInvoker<&A::OpenURL>::Invoke, voidType, {{"url", string}}, kPublicStatic)
            .Method("get_targetFrameRate", &osk::StaticInvoker<&A::get_targetFrameRate>::Invoke, osk::ByVal(c.int32),
                    {}, kPublicStatic)
            .Method("set_targetFrameRate", &osk::StaticInvoker<&A::set_targetFrameRate>::Invoke, voidType,
                    {{"value", osk::ByVal(c.int32)}}, kPublicStatic)
            .Method("CallLowMemory", &osk::StaticInvoker<&A::CallLowMemory>::Invoke, voidType, {}, kPrivateStatic)
            .Method("CallLogCallback", &osk::StaticInvoker<&A::CallLogCallback>::Invoke, voidType,
                    {{"logString", string},
                     {"stackTrace", string},
                     {"type", osk::ByVal(GetLogTypeClass())},
                     {"invokedOnMainThread", boolean}},
                    kPrivateStatic)
            .Method("InvokeFocusChanged", &osk::StaticInvoker<&A::InvokeFocusChanged>::Invoke, voidType,
                    {{"focus", boolean}}, kPrivateStatic)
            .Method("InvokeDeepLinkActivated", &osk::StaticInvoker<&A::InvokeDeepLinkActivated>::Invoke, voidType,
                    {{"url", string}}, kPrivateStatic)
            .Method("Internal_ApplicationWantsToQuit", &osk::StaticInvoker<&A::Internal_ApplicationWantsToQuit>::Invoke,
                    boolean, {}, kPrivateStatic)
            .Method("Internal_ApplicationQuit", &osk::StaticInvoker<&A::Internal_ApplicationQuit>::Invoke, voidType, {},
                    kPrivateStatic)
            .Method("InvokeOnBeforeRender", &osk::StaticInvoker<&A::InvokeOnBeforeRender>::Invoke, voidType, {},
                    kPrivateStatic)
            .Done();
}
// After Debug, through which refused quit handlers are logged.
osk::ImageRegistration s_ApplicationPart(kCoreModuleImageName, &DefineApplication, kCoreModuleServicesPart + 3);
} // namespace

osk::Class* Application::GetClass()
{
    return s_ApplicationClass;
}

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

void Application::CallLowMemory()
{
    CallHandlers(s_LowMemory, nullptr);
}

void Application::CallLogCallback(osk::String* message, osk::String* stackTrace, int32_t logType,
                                  bool invokedOnMainThread)
{
    void* args[] = {message, stackTrace, &logType};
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
    osk::Delegate* handlers = static_cast<osk::Delegate*>(s_WantsToQuit);
    if (handlers == nullptr)
        return true;
    osk::Array* list = handlers->invocationList;
    const int64_t count = list != nullptr ? static_cast<int64_t>(list->length) : 1;
    for (int64_t i = 0; i < count; ++i)
    {
        osk::Object* element = list != nullptr ? osk::GetArrayElement(list, i) : handlers;
        // Every element is of the field's own delegate class; anything else is no quit handler.
        if (element != nullptr && element->klass != handlers->klass)
            osk::RaiseInvalidCastException(element, handlers->klass);
        try
        {
            osk::Object* answer =
                osk::InvokeDelegate(static_cast<osk::Delegate*>(NullChecked(element)), nullptr, nullptr);
            if (answer != nullptr && !*static_cast<bool*>(osk::Unbox(answer)))
                return false;
        }
        catch (const osk::ScriptException& raised)
        {
            // One failing function cannot veto the quit: logged, and the next one is asked.
            osk::Object* exception = raised.GetException();
            if (osk::IsInstance(exception, osk::Corlib().exception) == nullptr)
                throw;
            Debug::LogException(exception);
        }
    }
    return true;
}

void Application::Internal_ApplicationQuit()
{
    CallHandlers(s_Quitting, nullptr);
}

void Application::InvokeOnBeforeRender()
{
    RunClassConstructorCheck(BeforeRenderCallbacks::GetClass());
    BeforeRenderCallbacks::Invoke();
}
} // namespace TevraEngine
