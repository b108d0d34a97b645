// The application callbacks the engine calls by name: the handlers script code put in the
// fields are called in order, the quit request asks each function until one refuses, and log
// messages reach the main-thread handlers only when logged on the main thread.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/CommandLine.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::Application;

namespace
{
// Handlers append one text per call, so comparing the whole list checks which functions ran and in
// what order. It is a global because the handlers are plain functions called without a target
// object.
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
// Records the call before raising, so the list shows it was reached even though no answer comes
// back. No return statement follows because the raise leaves by exception.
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
// The type is written as its number, so the log test can check that it arrives unchanged: "on
// main" with type 2 gives "main on main 2".
void Pilot_LogMain(osk::String* message, osk::String*, int32_t type)
{
    s_Calls.push_back("main " + osk::ToUtf8(message) + " " + std::to_string(type));
}
void Pilot_LogThreaded(osk::String* message, osk::String*, int32_t type)
{
    s_Calls.push_back("threaded " + osk::ToUtf8(message) + " " + std::to_string(type));
}

// Two delegate classes of handlers, and the class holding the handler functions.
struct PilotHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};
struct OtherHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};
struct Pilot : osk::Object
{
    OSK_CLASS(osk::Object);
};

OSK_DEFINE_NAMED_CLASS(PilotHandler, "Handler", TevraEngine::kCoreModuleImageName, "Mechs.Tests")
{
    d.Sealed();
}

OSK_DEFINE_CLASS(OtherHandler, TevraEngine::kCoreModuleImageName, "Mechs.Tests")
{
    d.Sealed();
}

// The strings registered here are what Handler looks up, so a rename must be carried into the
// tests' handler lists. The functions differ in parameters and result, yet Handler wraps them in
// the same delegate class by default; whoever fills a field must pick a function that suits it.
OSK_DEFINE_CLASS(Pilot, TevraEngine::kCoreModuleImageName, "Mechs.Tests")
{
    d.Method<&Pilot_FocusA>("FocusA", "focus");
    d.Method<&Pilot_FocusB>("FocusB", "focus");
    d.Method<&Pilot_DeepLink>("DeepLink", "url");
    d.Method<&Pilot_QuitYes>("QuitYes");
    d.Method<&Pilot_QuitNo>("QuitNo");
    d.Method<&Pilot_QuitFails>("QuitFails");
    d.Method<&Pilot_Quitting>("Quitting");
    d.Method<&Pilot_LowMemory>("LowMemory");
    d.Method<&Pilot_LogMain>("LogMain", "message", "stackTrace", "type");
    d.Method<&Pilot_LogThreaded>("LogThreaded", "message", "stackTrace", "type");
}

// Finds the method by exact, case-sensitive name and wraps it in a delegate with a null target,
// since the functions are static. An unknown name gives null instead of a test failure, so check
// the spelling first when a handler seems not to run.
osk::Delegate* Handler(const char* method, osk::Class* delegateClass = nullptr)
{
    for (const osk::Method* each : Pilot::GetClass()->methods)
    {
        if (std::strcmp(each->name, method) == 0)
            return osk::NewDelegate(delegateClass != nullptr ? delegateClass : PilotHandler::GetClass(), nullptr, each);
    }
    return nullptr;
}

// Appends one delegate at a time, starting from null, so the call order is the order of the names:
// {"FocusA", "FocusB"} calls A first. An empty list gives null, the same as an unset field.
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
            // Replaces whatever the field held; handlers set earlier are not kept. Null empties
            // the field, which is how TearDown uses this.
            osk::StoreReference(static_cast<osk::Object**>(field->staticAddress), value);
            return;
        }
    }
    // FAIL returns from this helper alone: the calling test is marked as failed but goes on
    // running.
    FAIL() << "no field " << name;
}

void RecordException(const LogEntryData& entry, LogType type, bool)
{
    if (type == kLogTypeException)
        s_LoggedExceptions.push_back(entry.message);
}

// The fields are static and outlive a test, so TearDown clears these seven. A test that fills
// another handler field must add it here, or its handler stays in place for the tests that follow.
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

// An unset field is a no-op for the notifications and a yes for the quit request: with nobody to
// refuse, quitting goes ahead.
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
    // Asks first and notifies only when allowed. A refusal would leave "quitting" out of the
    // recorded calls and fail the comparison below.
    if (Application::Internal_ApplicationWantsToQuit())
        Application::Internal_ApplicationQuit();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A focus false", "B focus false", "A focus true", "B focus true",
                                                 "link mechs://bay/3", "low memory", "asked yes", "quitting"}));
}

TEST_F(ApplicationCallbackTest, TheQuitRequestStopsAtTheFirstRefusalAndLogsFailuresWithoutVeto)
{
    struct Case
    {
        // An initializer_list only points at its elements. They live as long as the cases array,
        // but a Case copied out of it would not keep them alive.
        std::initializer_list<const char*> functions;
        bool allowed;
        std::vector<std::string> asked;
        size_t logged;
    };
    // In the first row the refusal ends the walk, so QuitYes is not asked. In the second the raise
    // is logged and counts as no objection; QuitYes is still asked and quitting is allowed. In the
    // third the walk goes on past the failure and QuitNo then refuses, giving three calls, one
    // logged exception and the answer false.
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
    // Two functions were combined so that there is a second slot to overwrite; the first keeps the
    // expected class.
    osk::SetArrayElement(mixed->invocationList, 1, Handler("QuitYes", OtherHandler::GetClass()));
    SetField("wantsToQuit", mixed);
    const RaisedScriptException raised = CatchScriptException([] { Application::Internal_ApplicationWantsToQuit(); });
    EXPECT_EQ(raised.className, "System.InvalidCastException");
    // One entry shows that the class is checked as each function's turn comes, not for the whole
    // list up front. The failed cast leaves the request as an exception, whereas an exception
    // raised inside an asked function is logged and passed over.
    EXPECT_EQ(s_Calls, std::vector<std::string>{"asked yes"});
}

TEST_F(ApplicationCallbackTest, LogMessagesReachTheMainThreadHandlersOnlyFromTheMainThread)
{
    SetField("s_LogCallbackHandler", Handlers({"LogMain"}));
    SetField("s_LogCallbackHandlerThreaded", Handlers({"LogThreaded"}));
    // The last argument says whether the message was logged on the main thread. True reaches both
    // fields, the main-thread one first; false reaches the threaded one alone.
    Application::CallLogCallback(osk::NewString("on main"), osk::NewString(""), 2, true);
    Application::CallLogCallback(osk::NewString("elsewhere"), osk::NewString(""), 0, false);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"main on main 2", "threaded on main 2", "threaded elsewhere 0"}));
}

TEST_F(ApplicationCallbackTest, AFailingHandlerPropagatesToTheEngine)
{
    // QuitFails serves here merely as a function that raises; its bool result never matters.
    // Unlike the quit request, this notification does not catch: the exception reaches the caller
    // and Quitting, next in the list, is not called.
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

// A launch option reaches scripts as the value after its switch: null when the switch is absent,
// empty when nothing follows it; the switch matches without regard to case and a null name is
// refused.
TEST(ApplicationForwards, ALaunchSwitchGivesScriptsTheValueAfterIt)
{
    // The command line is state of the whole process, so it is put back after the table has
    // replaced it row by row.
    const int savedArgc = GetArgc();
    const char* const* savedArgv = GetArgv();
    struct Case
    {
        std::vector<const char*> arguments;
        const char* name;
        const char* expected; // null: no value
    };
    // The first argument is the program name. In the second row the switch is found behind another
    // switch and its value, in different case, and yields "5". In the fourth, "-other" follows
    // directly and is not taken as the value, nor is the later "4". In the fifth the word lacks
    // its dash, so it is no switch and the result is null.
    const std::vector<Case> cases = {
        {{"TevraPlayer", "-botMatchLevel", "3"}, "botMatchLevel", "3"},
        {{"TevraPlayer", "-stackTraceLogType", "None", "-BOTMATCHLEVEL", "5"}, "botMatchLevel", "5"},
        {{"TevraPlayer", "-botMatchLevel"}, "botMatchLevel", ""},
        {{"TevraPlayer", "-botMatchLevel", "-other", "4"}, "botMatchLevel", ""},
        {{"TevraPlayer", "botMatchLevel", "3"}, "botMatchLevel", nullptr},
        {{"TevraPlayer", "-botMatchLevel", "3"}, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SetupArgv(static_cast<int>(c.arguments.size()), c.arguments.data());
        osk::String* value = Application::GetArgumentValue(osk::NewString(c.name));
        if (c.expected == nullptr)
            EXPECT_EQ(value, nullptr) << c.name << " of " << c.arguments.size() << " arguments";
        else
        {
            ASSERT_NE(value, nullptr) << c.name << " of " << c.arguments.size() << " arguments";
            EXPECT_EQ(osk::ToUtf8(value), c.expected);
        }
    }
    SetupArgv(savedArgc, savedArgv);
    const RaisedScriptException raised = CatchScriptException([] { Application::GetArgumentValue(nullptr); });
    EXPECT_EQ(raised.className, "System.ArgumentNullException");
}
} // namespace
