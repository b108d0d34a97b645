// Script log output through TevraEngine.Debug, its message log and the default sink, against the
// engine's log: the entries filed, their types and contexts, the message log's filter, and a sink
// put in place by script code.
#include <gtest/gtest.h>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/Debug/DebugLogHandlerBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/DebugLogHandler.h"
#include "ScriptApi/CoreModule/LogType.h"
#include "ScriptApi/CoreModule/MessageLog.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/TevraException.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::Debug;
using TevraEngine::MessageLog;

namespace
{
// Each test drives the script log through Debug, the message log or the sink interface, then reads
// back what arrived. RecordEntry, registered with the engine's logMessage callback while a test
// runs, copies entries into s_Entries, and Entries() returns them by value. Once ReplaceSink has
// put a RecordingSink into the message log, the s_Sink statics hold what was written and s_Entries
// stays empty. The message log outlives a test, so TearDown must put its flag, filter and sink
// back. Tests that loop over cases clear s_Entries before each one.
struct RecordedEntry
{
    std::string message;
    std::string stackTrace;
    int32_t mode;
    // Stays 0 when a call carries no context, and also when the call comes from a worker thread.
    int32_t instanceID;
    LogType type;
};

// Guards s_Entries, because the callback can run on another thread, as it does for the worker in
// the context test.
std::mutex s_EntriesMutex;
std::vector<RecordedEntry> s_Entries;

// Copies the texts into strings of its own, so a record does not depend on the LogEntryData after
// the callback returns.
void RecordEntry(const LogEntryData& entry, LogType type, bool)
{
    std::lock_guard<std::mutex> lock(s_EntriesMutex);
    s_Entries.push_back({entry.message, entry.stackTrace, entry.mode, entry.instanceID, type});
}

// A sink of script code: remembers what it was handed, in static fields the collector scans.
struct RecordingSink : osk::Object
{
    OSK_CLASS(osk::Object);
    static void FormatAndWrite(RecordingSink* self, int32_t logType, osk::Object* context, osk::String* format,
                               osk::Array* arguments);
    static void WriteException(RecordingSink* self, osk::Object* exception, osk::Object* context);
};

// The class definition below registers these four addresses as fields of RecordingSink. Another
// reference static needs a line there too, and a reset in TearDown.
osk::Object* s_SinkException = nullptr;
osk::Object* s_SinkContext = nullptr;
osk::Object* s_SinkArguments = nullptr;
osk::Object* s_SinkFormat = nullptr;
// SetUp puts this back to -1, so a type left by an earlier test cannot pass for a new one.
int32_t s_SinkLogType = -1;
int s_SinkWrites = 0;

// Keeps the format and the arguments apart and unformatted, so a test can check each. Nothing is
// passed on to the engine's log.
void RecordingSink::FormatAndWrite(RecordingSink*, int32_t logType, osk::Object* context, osk::String* format,
                                   osk::Array* arguments)
{
    s_SinkLogType = logType;
    osk::StoreReference(&s_SinkContext, context);
    osk::StoreReference(&s_SinkFormat, static_cast<osk::Object*>(format));
    osk::StoreReference(&s_SinkArguments, static_cast<osk::Object*>(arguments));
    ++s_SinkWrites;
}

// Shares s_SinkContext and s_SinkWrites with FormatAndWrite but leaves s_SinkLogType as it was,
// since an exception comes without a log type.
void RecordingSink::WriteException(RecordingSink*, osk::Object* exception, osk::Object* context)
{
    osk::StoreReference(&s_SinkException, exception);
    osk::StoreReference(&s_SinkContext, context);
    ++s_SinkWrites;
}

osk::Class* ObjectArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().object, 1);
}

OSK_DEFINE_CLASS(RecordingSink, TevraEngine::kCoreModuleImageName, "TevraEngine.Tests")
{
    // The message log holds its sink as a plain object and writes through ILogSink, so the class
    // has to implement that interface to stand in for the default sink.
    d.Implements<TevraEngine::ILogSink>();
    d.Field("s_Exception", &s_SinkException, osk::kPrivate);
    d.Field("s_Context", &s_SinkContext, osk::kPrivate);
    d.Field("s_Arguments", &s_SinkArguments, osk::kPrivate);
    d.Field("s_Format", &s_SinkFormat, osk::kPrivate);
    // The function is static and takes the instance as its first parameter. kReceiverFirst
    // accounts for it, so four parameters are described here for a function of five.
    OSK_METHOD(FormatAndWrite, osk::Param("logType", &TevraEngine::GetLogTypeClass),
               osk::Param("context", &TevraEngine::Object::GetClass), "format", osk::Param("args", &ObjectArrayClass),
               osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(WriteException, osk::Param("exception", [] { return osk::Corlib().exception; }),
               osk::Param("context", &TevraEngine::Object::GetClass), osk::kReceiverFirst, osk::kVirtual);
}

// Allocation does not set the message; the explicit constructor call does. The exception is only
// built here, not thrown.
osk::Object* NewTevraException(const char* message)
{
    auto* exception =
        static_cast<TevraEngine::TevraException*>(osk::AllocateObject(TevraEngine::TevraException::GetClass()));
    TevraEngine::TevraException::Ctor(exception, osk::NewString(message));
    return exception;
}

class ScriptLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        {
            // The inner block releases the mutex before the callback is registered, and the list
            // is empty before the first entry can arrive.
            std::lock_guard<std::mutex> lock(s_EntriesMutex);
            s_Entries.clear();
        }
        GlobalCallbacks::Get().logMessage.Register(&RecordEntry);
        m_Log = static_cast<MessageLog*>(Debug::get_logger());
        // Read before any test can call ReplaceSink, so this is the sink that TearDown must put
        // back.
        m_SavedSink = m_Log->m_Sink;
        s_SinkWrites = 0;
        s_SinkLogType = -1;
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logMessage.Unregister(&RecordEntry);
        // Flag and filter return to fixed values, enabled and Log, not to saved ones. Only the
        // sink is remembered by SetUp.
        m_Log->m_Enabled = true;
        m_Log->m_FilterType = static_cast<int32_t>(TevraEngine::LogType::Log);
        osk::StoreReference(&m_Log->m_Sink, m_SavedSink);
        // Drops the references so that the objects of this test can be collected and the next test
        // does not find them.
        osk::StoreReference(&s_SinkException, static_cast<osk::Object*>(nullptr));
        osk::StoreReference(&s_SinkContext, static_cast<osk::Object*>(nullptr));
        osk::StoreReference(&s_SinkArguments, static_cast<osk::Object*>(nullptr));
        osk::StoreReference(&s_SinkFormat, static_cast<osk::Object*>(nullptr));
    }
    // Copies under the lock, so callers can walk the result while further entries are filed.
    std::vector<RecordedEntry> Entries()
    {
        std::lock_guard<std::mutex> lock(s_EntriesMutex);
        return s_Entries;
    }
    // No constructor runs, as RecordingSink has no instance fields to set. The message log's field
    // then holds the new sink.
    void ReplaceSink() { osk::StoreReference(&m_Log->m_Sink, osk::AllocateObject(RecordingSink::GetClass())); }

    LogCapture m_Capture;
    MessageLog* m_Log = nullptr;
    osk::Object* m_SavedSink = nullptr; // kept alive by the message log or the static
};

TEST_F(ScriptLogTest, EachDebugCallFilesOneEntryOfItsTypeFromScript)
{
    struct Case
    {
        const char* name;
        void (*write)(osk::Object*);
        // The whole mode is compared, not single bits: a warning must give exactly 0x200 | 0x4000,
        // that is 0x4200.
        int32_t mode;
        LogType type;
    };
    const Case cases[] = {
        {"Log", &Debug::Log, 0x400 | 0x4000, kLogTypeLog},
        {"LogError", &Debug::LogError, 0x100 | 0x4000, kLogTypeError},
        {"LogWarning", &Debug::LogWarning, 0x200 | 0x4000, kLogTypeWarning},
        {"LogAssertion", &Debug::LogAssertion, 0x200000 | 0x4000, kLogTypeAssert},
        // A behaviour's print is the debug log's message.
        {"print", &TevraEngine::ScriptBehaviour::Print, 0x400 | 0x4000, kLogTypeLog},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(s_EntriesMutex);
            s_Entries.clear();
        }
        c.write(osk::NewString(std::string("from ") + c.name));
        const std::vector<RecordedEntry> entries = Entries();
        // Asserted rather than expected, because the lines below index the first entry.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, std::string("from ") + c.name);
        EXPECT_EQ(entries[0].mode, c.mode);
        EXPECT_EQ(entries[0].type, c.type);
        EXPECT_EQ(entries[0].instanceID, 0);
    }
}

TEST_F(ScriptLogTest, MessageObjectsBecomeTextNullAndNumbersInTheInvariantCulture)
{
    Debug::Log(nullptr);
    const float value = 1.5f;
    Debug::LogWarning(osk::Box(osk::Corlib().single, &value));
    const int32_t number = -42;
    Debug::LogError(osk::Box(osk::Corlib().int32, &number));
    const std::vector<RecordedEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, TevraEngine::kMessageLogNullText);
    // The decimal point must not follow the user's culture; one with a decimal comma would give
    // "1,5".
    EXPECT_EQ(entries[1].message, "1.5");
    EXPECT_EQ(entries[2].message, "-42");
}

// A message passes when its type number is not above the filter. With filter 2, warnings (2) and
// errors (0) pass and logs (3) do not. Filter 4 is the special case: it refuses all three and lets
// only exceptions through. Exceptions pass every filter in the table and are stopped only by the
// enabled flag.
TEST_F(ScriptLogTest, TheFilterAndTheEnabledFlagDecideWhatIsWritten)
{
    struct Case
    {
        int32_t filter;
        bool enabled;
        bool log, warning, error, exception;
    };
    const Case cases[] = {
        {3, true, true, true, true, true},      {2, true, false, true, true, true},
        {0, true, false, false, true, true},    {4, true, false, false, false, true},
        {3, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " enabled " << c.enabled);
        m_Log->m_FilterType = c.filter;
        m_Log->m_Enabled = c.enabled;
        {
            std::lock_guard<std::mutex> lock(s_EntriesMutex);
            s_Entries.clear();
        }
        Debug::Log(osk::NewString("log"));
        Debug::LogWarning(osk::NewString("warning"));
        Debug::LogError(osk::NewString("error"));
        Debug::LogException(NewTevraException("exception"));
        std::vector<std::string> written;
        for (const RecordedEntry& entry : Entries())
            written.push_back(entry.message);
        std::vector<std::string> expected;
        if (c.log)
            expected.push_back("log");
        if (c.warning)
            expected.push_back("warning");
        if (c.error)
            expected.push_back("error");
        // Must hold before the next line, which would otherwise step past the end of written.
        ASSERT_GE(written.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + expected.size()), expected);
        EXPECT_EQ(written.size(), expected.size() + (c.exception ? 1u : 0u));
        if (c.exception)
        {
            // A search, because the entry holds more than the message. The class name has a
            // capital E, so "TevraException" alone does not match.
            EXPECT_NE(written.back().find("exception"), std::string::npos) << written.back();
        }
    }
}

TEST_F(ScriptLogTest, ExceptionsAreFiledAsExceptionEntriesWithTheirClassMessageAndStackTrace)
{
    Debug::LogException(NewTevraException("the reactor is gone"));
    const std::vector<RecordedEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, kLogTypeException);
    EXPECT_NE(entries[0].message.find("TevraException"), std::string::npos) << entries[0].message;
    EXPECT_NE(entries[0].message.find("the reactor is gone"), std::string::npos) << entries[0].message;

    const RaisedScriptException raised = CatchScriptException([] { Debug::LogException(nullptr); });
    EXPECT_EQ(raised.className, "System.ArgumentNullException");
    // Still the one entry from the first call: the null exception raised an error and filed
    // nothing.
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(ScriptLogTest, LogTypesAndOptionsMapToTheEngineModeBits)
{
    struct Case
    {
        int32_t logType;
        int32_t option;
        int32_t mode;
    };
    // Types 7 and -1, outside the range 0 to 4, get the same bits as type 1. Option 1 adds
    // 0x40000, so the last row expects 0x44400.
    const Case cases[] = {
        {0, 0, 0x100 | 0x4000},     {1, 0, 0x200000 | 0x4000},        {2, 0, 0x200 | 0x4000},
        {3, 0, 0x400 | 0x4000},     {4, 0, 0x20000 | 0x4000},         {7, 0, 0x200000 | 0x4000},
        {-1, 0, 0x200000 | 0x4000}, {3, 1, 0x400 | 0x40000 | 0x4000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.logType << " option " << c.option);
        {
            std::lock_guard<std::mutex> lock(s_EntriesMutex);
            s_Entries.clear();
        }
        // Calls the handler directly, past the message log, so neither filter nor enabled flag
        // plays a part.
        TevraEngine::DebugLogHandler::Internal_Log(c.logType, c.option, osk::NewString("text"), nullptr);
        const std::vector<RecordedEntry> entries = Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].mode, c.mode);
    }
    const RaisedScriptException raised =
        CatchScriptException([] { TevraEngine::DebugLogHandler::Internal_Log(3, 0, nullptr, nullptr); });
    EXPECT_EQ(raised.className, "System.ArgumentNullException");
}

TEST_F(ScriptLogTest, TheContextNamesTheEntryOnTheMainThreadOnly)
{
    StartObjectModelForTests();
    TimeManager* native = CreateObjectFromCode<TimeManager>();
    auto* context = static_cast<TevraEngine::Object*>(osk::AllocateObject(TevraEngine::Object::GetClass()));
    // Ties the script object to the native one, which is where the entry's instance ID comes from.
    context->m_CachedPtr = reinterpret_cast<intptr_t>(native);

    Debug::LogErrorWithContext(osk::NewString("main"), context);
    std::thread worker(
        [context]
        {
            // Attaches the thread before it allocates a script string, and stays in force until
            // the lambda ends.
            osk::ThreadAttachGuard attach;
            Debug::LogWarningWithContext(osk::NewString("worker"), context);
        });
    // The join ensures that both entries exist before they are read. "main" was filed before the
    // worker started, so the order is fixed.
    worker.join();

    const std::vector<RecordedEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "main");
    EXPECT_EQ(entries[0].instanceID, native->GetInstanceID());
    EXPECT_NE(entries[0].instanceID, 0);
    EXPECT_EQ(entries[1].message, "worker");
    EXPECT_EQ(entries[1].instanceID, 0);
    // Cleared before the native object is destroyed, so the script object is not left with a
    // dangling pointer.
    context->m_CachedPtr = 0;
    DestroySingleObject(native);
}

TEST_F(ScriptLogTest, TheOverrideHookLeavesExceptionsToTheEngineUnlessScriptCodeReplacedTheSink)
{
    osk::Object* exception = NewTevraException("overheated");
    // False means the exception was not handled and nothing was written, which leaves the logging
    // to the caller.
    EXPECT_FALSE(Debug::CallOverridenDebugHandler(exception, nullptr));
    EXPECT_TRUE(Entries().empty());

    ReplaceSink();
    auto* context = static_cast<TevraEngine::Object*>(osk::AllocateObject(TevraEngine::Object::GetClass()));
    EXPECT_TRUE(Debug::CallOverridenDebugHandler(exception, context));
    EXPECT_EQ(s_SinkException, exception);
    EXPECT_EQ(s_SinkContext, context);
    EXPECT_TRUE(Entries().empty());

    // The enabled flag of the message log still applies.
    m_Log->m_Enabled = false;
    s_SinkWrites = 0;
    // True even though the disabled log wrote nothing: the result tells that the sink was
    // replaced, not that it was called.
    EXPECT_TRUE(Debug::CallOverridenDebugHandler(exception, nullptr));
    EXPECT_EQ(s_SinkWrites, 0);
}

TEST_F(ScriptLogTest, AReplacedSinkReceivesMessagesAsOneArgumentOfTheFixedFormat)
{
    ReplaceSink();
    Debug::LogWarning(osk::NewString("coolant low"));
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(s_SinkWrites, 1);
    EXPECT_EQ(s_SinkLogType, 2);
    EXPECT_EQ(osk::ToUtf8(static_cast<osk::String*>(s_SinkFormat)), TevraEngine::kMessageLogFormat);
    osk::Array* arguments = static_cast<osk::Array*>(s_SinkArguments);
    ASSERT_NE(arguments, nullptr);
    // The text travels as the single argument and not inside the format, so braces in a message
    // are not read as placeholders.
    ASSERT_EQ(arguments->length, 1u);
    EXPECT_EQ(osk::ToUtf8(static_cast<osk::String*>(osk::GetArrayElement(arguments, 0))), "coolant low");

    // A refused message never reaches the sink; a null sink fails only for a message that passes.
    m_Log->m_FilterType = 2;
    Debug::Log(osk::NewString("chatter"));
    EXPECT_EQ(s_SinkWrites, 1);
    osk::StoreReference(&m_Log->m_Sink, static_cast<osk::Object*>(nullptr));
    // Type 3 is above filter 2, so the call returns before it needs the sink. The error below,
    // type 0, passes and meets the null.
    Debug::Log(osk::NewString("chatter"));
    const RaisedScriptException raised = CatchScriptException([] { Debug::LogError(osk::NewString("x")); });
    EXPECT_EQ(raised.className, "System.NullReferenceException");
}

TEST_F(ScriptLogTest, TheDefaultSinkRaisesFormatExceptionForPlaceholdersWithoutArguments)
{
    osk::Object* sink = m_Log->m_Sink;
    const RaisedScriptException raised = CatchScriptException(
        [sink]
        {
            // The array has one element, so {0} is in range, even though it holds null, and {1} is
            // not.
            TevraEngine::ILogSink_FormatAndWrite(sink, 3, nullptr, osk::NewString("{0} {1}"),
                                                 osk::NewArray(osk::Corlib().object, 1));
        });
    EXPECT_EQ(raised.className, "System.FormatException");
    // Formatting fails before anything is filed, so no partial entry is left.
    EXPECT_TRUE(Entries().empty());
}
} // namespace
