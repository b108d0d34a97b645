// The scripting host with a loaded scripting manager: the core module's log hooks, the class
// table behind wrapper creation, and the engine exception of the core module.
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Scripting/Tests/HostTestImage.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/Scripting/Tests/LogEntryRecorder.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Scripting/Tests/ScriptExceptionsFatalScope.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

// A component type without a script class of its own.
class HostTestComponent : public Component
{
    DECLARE_OBJECT_CLASS(HostTestComponent, Component)
    HostTestComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    ~HostTestComponent() override = default;
};
template <class TransferFunction>
void HostTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_CLASS(HostTestComponent, 940303, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(HostTestComponent)

namespace
{
// Log mode expected on the entry of a script exception. Filtering by it keeps unrelated log output
// from changing the entry counts.
constexpr int32_t kScriptExceptionMode = 0x420100;

// Adds three things to the loaded manager: log hooks that start clean for each test, native
// objects that are destroyed while the manager is still there, and script exceptions that do not
// end the process.
class ScriptingHostWithManagerTest : public LoadedManagerTest
{
protected:
    void SetUp() override
    {
        // The manager is loaded before the hooks are reset, so the counts and flags a test sees
        // start after the loading.
        LoadedManagerTest::SetUp();
        managertests::GetCoreLogHooks().Reset();
    }
    void TearDown() override
    {
        // The hooks are reset before anything is torn down, so a handler or utility that a test
        // told to raise no longer does so while objects and manager go away.
        managertests::GetCoreLogHooks().Reset();
        // Objects go before the base class takes the manager down, and the collection comes last,
        // when both are gone.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        LoadedManagerTest::TearDown();
        osk::Collect();
    }
    // The fixture keeps the pointer and destroys the object in TearDown. A test must not destroy
    // it itself, or it would be destroyed twice.
    template <class T>
    T* Create()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }
    // Lets the host method Calls.Fail throw, so the exception carries a script stack. With logging
    // off the script log handler is not asked here, which is why the tests can expect handlerCalls
    // to be 1 after a single LogException.
    static ScriptingExceptionPtr Raise(const char* message)
    {
        ScriptingInvocation invocation(hosttests::GetHostMethod("Calls", "Fail"));
        invocation.AddString(message);
        invocation.logException = false;
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        invocation.Invoke(&exception, false);
        return exception;
    }

    // As a member it is in force from before SetUp until after TearDown, not just during the test
    // body.
    ScriptExceptionsFatalScope m_NotFatal{false};
    std::vector<Object*> m_Objects;
};

TEST_F(ScriptingHostWithManagerTest, AScriptLogHandlerThatTakesTheExceptionEndsTheLogging)
{
    managertests::CoreLogHooks& hooks = managertests::GetCoreLogHooks();
    // The handler reports the exception as dealt with, so no entry in the exception mode may
    // follow.
    hooks.handled = true;
    GameObject* context = Create<GameObject>();
    ScriptingExceptionPtr exception = Raise("handled");
    LogEntryRecorder log;
    Scripting::LogException(exception, context->GetInstanceID());
    EXPECT_EQ(hooks.handlerCalls, 1);
    // The instance ID given to LogException reaches the handler as the script object of that
    // GameObject. The next check is needed because two null pointers would also compare equal.
    EXPECT_EQ(hooks.lastContext, context->GetCachedScriptingObject().Get());
    EXPECT_NE(hooks.lastContext, nullptr);
    EXPECT_TRUE(log.WithMode(kScriptExceptionMode).empty());
}

TEST_F(ScriptingHostWithManagerTest, AnExceptionNoHandlerTakesIsLoggedWithTheUtilityTexts)
{
    ScriptingExceptionPtr exception = Raise("boom");
    LogEntryRecorder log;
    // Instance ID 0 stands for no context: the handler is still asked, but with a null object.
    Scripting::LogException(exception, 0);
    EXPECT_EQ(managertests::GetCoreLogHooks().handlerCalls, 1);
    EXPECT_EQ(managertests::GetCoreLogHooks().lastContext, nullptr);
    const std::vector<LogEntryRecorder::Entry> entries = log.WithMode(kScriptExceptionMode);
    ASSERT_EQ(entries.size(), 1u);
    // The message is the bare text, and the class name travels apart from it in secondText. Of the
    // two traces, the stripped one lacks the "  at " before the frame.
    EXPECT_EQ(entries[0].message, "boom");
    EXPECT_EQ(entries[0].stackTrace, "  at HostTests.Calls:Fail (System.String)\n");
    EXPECT_EQ(entries[0].strippedStackTrace, "HostTests.Calls:Fail (System.String)\n");
    EXPECT_EQ(entries[0].secondText, "InvalidOperationException");
}

// The handler's own exception escapes its invocation and is logged, without asking the handler
// again: a handler that always raises must not call itself without end.
TEST_F(ScriptingHostWithManagerTest, AHandlerThatRaisesIsNotAskedAgain)
{
    managertests::GetCoreLogHooks().handlerRaises = true;
    ScriptingExceptionPtr exception = Raise("original");
    LogEntryRecorder log;
    Scripting::LogException(exception, 0);
    EXPECT_EQ(managertests::GetCoreLogHooks().handlerCalls, 1);
    const std::vector<LogEntryRecorder::Entry> entries = log.WithMode(kScriptExceptionMode);
    // LogException was called once but leaves two entries: the handler's own exception comes
    // first, as it escapes while the original is still waiting to be logged.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "handler failed");
    EXPECT_EQ(entries[1].message, "original");
    // The guard is per call: the next exception asks the handler again.
    Scripting::LogException(exception, 0);
    EXPECT_EQ(managertests::GetCoreLogHooks().handlerCalls, 2);
}

TEST_F(ScriptingHostWithManagerTest, AFailedTextExtractionLogsWhyAndAnEmptyEntry)
{
    managertests::GetCoreLogHooks().extractStringRaises = true;
    ScriptingExceptionPtr exception = Raise("hidden");
    LogEntryRecorder log;
    Scripting::LogExceptionDirect(exception, 0);
    // Entries are read without a mode filter because the explanation is an entry of its own, and
    // the test leaves its mode open.
    const std::vector<LogEntryRecorder::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The class named here is that of the second exception, thrown by the text utility. The
    // exception being logged is an InvalidOperationException, and its text "hidden" appears in
    // neither entry.
    EXPECT_EQ(entries[0].message, "Couldn't extract exception string from exception (another exception of class "
                                  "'ArgumentException' was thrown while processing the stack trace)");
    EXPECT_EQ(entries[1].mode, kScriptExceptionMode);
    EXPECT_EQ(entries[1].message, "");
    EXPECT_EQ(entries[1].stackTrace, "");
    EXPECT_EQ(entries[1].strippedStackTrace, "");
}

// One row feeds the script side with scriptTrace and raises, then states the full and the
// processed trace expected back. The raises flag also says whether the console must show the
// failure message.
struct ProviderCase
{
    const char* name;
    const char* scriptTrace;
    bool raises;
    int32_t mode;
    const char* stackTrace;
    const char* processed;
};

TEST_F(ScriptingHostWithManagerTest, TheStackTraceProviderAsksTheScriptSide)
{
    const ProviderCase cases[] = {
        {"file and line appended", "TevraEngine.Debug:Log (Object)\nGame:Update ()\n", false, kLogModeLog,
         "TevraEngine.Debug:Log (Object)\nGame:Update ()\n\n[Game.src line 3]",
         // the bracketed file-and-line line is itself dropped by the clean-up
         "TevraEngine.Debug:Log (Object)\nGame:Update ()\n"},
        {"logged from script: nothing appended", "Game:Update ()\n", false, kLogModeLog | kLogModeFromScript,
         "Game:Update ()\n", "Game:Update ()\n"},
        {"no stack", "", false, kLogModeLog, "", ""},
        {"the utility raises", "Game:Update ()\n", true, kLogModeLog, "", ""},
        {"no stack trace asked for", "Game:Update ()\n", false, kLogModeLog | kLogModeDontExtractStacktrace, "", ""},
    };
    for (const ProviderCase& c : cases)
    {
        managertests::CoreLogHooks& hooks = managertests::GetCoreLogHooks();
        // Both hooks are set for every row, so a row that raises does not affect the one after it.
        hooks.stackTrace = c.scriptTrace;
        hooks.extractStackTraceRaises = c.raises;
        LogCapture console;
        core::string processed, full, file("Game.src");
        int32_t line = 3, column = 1;
        Scripting::LogStackTraceCallback(core::string("message"), processed, full, file, &line, &column, c.mode, 0);
        EXPECT_EQ(std::string(full.c_str()), c.stackTrace) << c.name;
        EXPECT_EQ(std::string(processed.c_str()), c.processed) << c.name;
        // Compared with the flag instead of with true, so the message must be present when the
        // utility raises and absent in every other row.
        EXPECT_EQ(console.Contains("Failed to extract oskrel stacktrace from Log message"), c.raises) << c.name;
    }
    // A thread without a runtime thread gets nothing, even with a script stack to read.
    managertests::GetCoreLogHooks().stackTrace = "Game:Update ()\n";
    // The hook now has a trace to give, and the last row left its raising flag off, so the empty
    // result has to come from the thread. The single worker is started without being attached to
    // the script runtime.
    threadtests::RunConcurrently(1,
                                 [](int)
                                 {
                                     core::string processed, full, file;
                                     int32_t line = 0, column = 0;
                                     Scripting::LogStackTraceCallback(core::string("message"), processed, full, file,
                                                                      &line, &column, kLogModeLog, 0);
                                     EXPECT_TRUE(full.empty());
                                 });
}

TEST_F(ScriptingHostWithManagerTest, TheEngineExceptionComesFromTheCoreModule)
{
    ScriptingExceptionPtr exception = Scripting::CreateTevraException("state %d", 4);
    ASSERT_NE(exception, nullptr);
    // With the core module loaded the builder finds the engine's own class. Comparing class
    // pointers is stricter than comparing names, since a class of the same name from another image
    // would not pass.
    EXPECT_EQ(exception->klass,
              managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "TevraException"));
    EXPECT_EQ(osk::GetExceptionMessage(exception.Get()), "state 4");
}

TEST_F(ScriptingHostWithManagerTest, WrappersTakeTheScriptClassOfTheTypeOrItsNearestBase)
{
    GameObject* gameObject = Create<GameObject>();
    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(gameObject);
    // The wrapper is looked at after a collection, so it must have lived through it while this
    // local pointer referred to it.
    osk::Collect();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->klass, managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "GameObject"));
    // Checks the link in both directions: the wrapper leads back to its native object, and asking
    // again by object or by instance ID returns the same wrapper instead of a second one.
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), gameObject);
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(gameObject), wrapper);
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(gameObject->GetInstanceID()), wrapper);

    // HostTestComponent has no script class, so the search moves up to its base, Component, and
    // the wrapper takes that class.
    HostTestComponent* component = Create<HostTestComponent>();
    ScriptingObjectPtr componentWrapper = Scripting::GetOrCreateScriptingWrapper(component);
    ASSERT_NE(componentWrapper, nullptr);
    EXPECT_EQ(componentWrapper->klass,
              managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "Component"));

    // The walk stops before the root type: an engine object whose only scripted base is Object
    // gets no wrapper.
    EXPECT_EQ(Scripting::FindScriptingClassForNativeType(TypeOf<Object>()), nullptr);
    // The lookup by type has to agree with the class that the wrapper above was given.
    EXPECT_EQ(Scripting::FindScriptingClassForNativeType(TypeOf<HostTestComponent>()),
              managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "Component"));
}
} // namespace
