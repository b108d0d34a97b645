// The application callbacks the engine calls by name: the handlers script code put in the
// fields are called in order, the quit request asks each function until one refuses, and log
// messages reach the main-thread handlers only when logged on the main thread.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::Application;

namespace
{
std::vector<std::string> s_Calls;
std::vector<std::string> s_LoggedExceptions;

void Pilot_FocusA(bool focus)
{
    s_Calls.push_back(std::string("A focus ") + (focus ? "true" : "false"));
}
void Pilot_FocusB(bool focus)
{
    s_Calls.push_back(std::string("B focus ") + (focus ? "true" : "false"));
}
void Pilot_DeepLink(osk::String* url)
{
    s_Calls.push_back("link " + osk::ToUtf8(url));
}
bool Pilot_QuitYes()
{
    s_Calls.push_back("asked yes");
    return true;
}
bool Pilot_QuitNo()
{
    s_Calls.push_back("asked no");
    return false;
}
bool Pilot_QuitFails()
{
    s_Calls.push_back("asked fails");
    osk::RaiseInvalidOperationException("pilot still aboard");
}
void Pilot_Quitting()
{
    s_Calls.push_back("quitting");
}
void Pilot_LowMemory()
{
    s_Calls.push_back("low memory");
}
void Pilot_LogMain(osk::String* message, osk::String*, int32_t type)
{
    s_Calls.push_back("main " + osk::ToUtf8(message) + " " + std::to_string(type));
}
void Pilot_LogThreaded(osk::String* message, osk::String*, int32_t type)
{
    s_Calls.push_back("threaded " + osk::ToUtf8(message) + " " + std::to_string(type));
}

osk::Class* s_PilotClass = nullptr;
osk::Class* s_HandlerClass = nullptr;
osk::Class* s_OtherHandlerClass = nullptr;

void DefinePilot(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    const osk::Type* string = osk::ByVal(c.string);
    s_HandlerClass = osk::ClassBuilder(image, "Mechs.Tests", "Handler", sizeof(osk::Delegate))
                         .Parent(c.multicastDelegate)
                         .Sealed()
                         .Done();
    s_OtherHandlerClass = osk::ClassBuilder(image, "Mechs.Tests", "OtherHandler", sizeof(osk::Delegate))
                              .Parent(c.multicastDelegate)
                              .Sealed()
                              .Done();
    s_PilotClass =
        osk::ClassBuilder(image, "Mechs.Tests", "Pilot", sizeof(osk::Object))
            .Method("FocusA", &osk::StaticInvoker<&Pilot_FocusA>::Invoke, voidType, {{"focus", boolean}}, kStatic)
            .Method("FocusB", &osk::StaticInvoker<&Pilot_FocusB>::Invoke, voidType, {{"focus", boolean}}, kStatic)
            .Method("DeepLink", &osk::StaticInvoker<&Pilot_DeepLink>::Invoke, voidType, {{"url", string}}, kStatic)
            .Method("QuitYes", &osk::StaticInvoker<&Pilot_QuitYes>::Invoke, boolean, {}, kStatic)
            .Method("QuitNo", &osk::StaticInvoker<&Pilot_QuitNo>::Invoke, boolean, {}, kStatic)
            .Method("QuitFails", &osk::StaticInvoker<&Pilot_QuitFails>::Invoke, boolean, {}, kStatic)
            .Method("Quitting", &osk::StaticInvoker<&Pilot_Quitting>::Invoke, voidType, {}, kStatic)
            .Method("LowMemory", &osk::StaticInvoker<&Pilot_LowMemory>::Invoke, voidType, {}, kStatic)
            .Method("LogMain", &osk::StaticInvoker<&Pilot_LogMain>::Invoke, voidType,
                    {{"message", string}, {"stackTrace", string}, {"type", osk::ByVal(c.int32)}}, kStatic)
            .Method("LogThreaded", &osk::StaticInvoker<&Pilot_LogThreaded>::Invoke, voidType,
                    {{"message", string}, {"stackTrace", string}, {"type", osk::ByVal(c.int32)}}, kStatic)
            .Done();
}
osk::ImageRegistration s_PilotPart(TevraEngine::kCoreModuleImageName, &DefinePilot, 903);

osk::Delegate* Handler(const char* method, osk::Class* delegateClass = nullptr)
{
    for (const osk::Method* each : s_PilotClass->methods)
    {
        if (std::strcmp(each->name, method) == 0)
            return osk::NewDelegate(delegateClass != nullptr ? delegateClass : s_HandlerClass, nullptr, each);
    }
    return nullptr;
}

osk::Delegate* Handlers(std::initializer_list<const char*> methods)
{
    osk::Delegate* combined = nullptr;
    for (const char* method : methods)
        combined = osk::CombineDelegates(combined, Handler(method));
    return combined;
}

// Script code filling a handler field, as the subscription of a script would.
void SetField(const char* name, osk::Object* value)
{
    for (osk::Field* field : Application::GetClass()->fields)
    {
        if (std::strcmp(field->name, name) == 0)
        {
            osk::StoreReference(static_cast<osk::Object**>(field->staticAddress), value);
            return;
        }
    }
    FAIL() << "no field " << name;
}

void RecordException(const LogEntryData& entry, LogType type, bool)
{
    if (type == kLogTypeException)
        s_LoggedExceptions.push_back(entry.message);
}

const char* const kHandlerFields[] = {"lowMemory",    "s_LogCallbackHandler", "s_LogCallbackHandlerThreaded",
                                      "focusChanged", "deepLinkActivated",    "wantsToQuit",
                                      "quitting"};

class ApplicationCallbackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_LoggedExceptions.clear();
        GlobalCallbacks::Get().logMessage.Register(&RecordException);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logMessage.Unregister(&RecordException);
        for (const char* field : kHandlerFields)
            SetField(field, nullptr);
    }
    LogCapture m_Capture;
};

TEST_F(ApplicationCallbackTest, WithNoHandlerNothingIsCalledAndQuittingIsAllowed)
{
    Application::CallLowMemory();
    Application::InvokeFocusChanged(true);
    Application::InvokeDeepLinkActivated(osk::NewString("mechs://bay/3"));
    Application::CallLogCallback(osk::NewString("m"), osk::NewString(""), 3, true);
    Application::Internal_ApplicationQuit();
    EXPECT_TRUE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(ApplicationCallbackTest, FocusDeepLinkAndQuitHandlersAreCalledInSubscriptionOrder)
{
    SetField("focusChanged", Handlers({"FocusA", "FocusB"}));
    SetField("deepLinkActivated", Handlers({"DeepLink"}));
    SetField("wantsToQuit", Handlers({"QuitYes"}));
    SetField("quitting", Handlers({"Quitting"}));
    SetField("lowMemory", Handlers({"LowMemory"}));

    Application::InvokeFocusChanged(false);
    Application::InvokeFocusChanged(true);
    Application::InvokeDeepLinkActivated(osk::NewString("mechs://bay/3"));
    Application::CallLowMemory();
    if (Application::Internal_ApplicationWantsToQuit())
        Application::Internal_ApplicationQuit();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A focus false", "B focus false", "A focus true", "B focus true",
                                                 "link mechs://bay/3", "low memory", "asked yes", "quitting"}));
}

TEST_F(ApplicationCallbackTest, TheQuitRequestStopsAtTheFirstRefusalAndLogsFailuresWithoutVeto)
{
    struct Case
    {
        std::initializer_list<const char*> functions;
        bool allowed;
        std::vector<std::string> asked;
        size_t logged;
    };
    const Case cases[] = {
        {{"QuitNo", "QuitYes"}, false, {"asked no"}, 0},
        {{"QuitFails", "QuitYes"}, true, {"asked fails", "asked yes"}, 1},
        {{"QuitYes", "QuitFails", "QuitNo"}, false, {"asked yes", "asked fails", "asked no"}, 1},
        {{"QuitYes", "QuitYes"}, true, {"asked yes", "asked yes"}, 0},
    };
    for (const Case& c : cases)
    {
        s_Calls.clear();
        s_LoggedExceptions.clear();
        SetField("wantsToQuit", Handlers(c.functions));
        EXPECT_EQ(Application::Internal_ApplicationWantsToQuit(), c.allowed);
        EXPECT_EQ(s_Calls, c.asked);
        ASSERT_EQ(s_LoggedExceptions.size(), c.logged);
        if (c.logged != 0)
        {
            EXPECT_NE(s_LoggedExceptions[0].find("pilot still aboard"), std::string::npos) << s_LoggedExceptions[0];
        }
    }
}

TEST_F(ApplicationCallbackTest, AQuitHandlerOfAnotherDelegateClassIsRefused)
{
    // Combining refuses mixed classes, so the list is doctored by hand.
    osk::Delegate* mixed = Handlers({"QuitYes", "QuitYes"});
    osk::SetArrayElement(mixed->invocationList, 1, Handler("QuitYes", s_OtherHandlerClass));
    SetField("wantsToQuit", mixed);
    const RaisedScriptException raised = CatchScriptException([] { Application::Internal_ApplicationWantsToQuit(); });
    EXPECT_EQ(raised.className, "System.InvalidCastException");
    EXPECT_EQ(s_Calls, std::vector<std::string>{"asked yes"});
}

TEST_F(ApplicationCallbackTest, LogMessagesReachTheMainThreadHandlersOnlyFromTheMainThread)
{
    SetField("s_LogCallbackHandler", Handlers({"LogMain"}));
    SetField("s_LogCallbackHandlerThreaded", Handlers({"LogThreaded"}));
    Application::CallLogCallback(osk::NewString("on main"), osk::NewString(""), 2, true);
    Application::CallLogCallback(osk::NewString("elsewhere"), osk::NewString(""), 0, false);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"main on main 2", "threaded on main 2", "threaded elsewhere 0"}));
}

TEST_F(ApplicationCallbackTest, AFailingHandlerPropagatesToTheEngine)
{
    SetField("quitting", osk::CombineDelegates(Handler("QuitFails"), Handler("Quitting")));
    const RaisedScriptException raised = CatchScriptException([] { Application::Internal_ApplicationQuit(); });
    EXPECT_EQ(raised.className, "System.InvalidOperationException");
    EXPECT_EQ(s_Calls, std::vector<std::string>{"asked fails"});
}

TEST(ApplicationForwards, ThePlatformCodeComesFromTheEngineAndANullURLIsRefused)
{
    EXPECT_EQ(Application::get_platform(), kApplicationPlatformCode);
    const RaisedScriptException raised = CatchScriptException([] { Application::OpenURL(nullptr); });
    EXPECT_EQ(raised.className, "System.ArgumentNullException");
}
} // namespace
