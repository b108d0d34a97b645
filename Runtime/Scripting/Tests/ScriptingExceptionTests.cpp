/*
 * Checks how native code builds, raises, describes and logs script exceptions, using table-driven
 * cases and no fixture. The builders are tested by the class and message of the object they
 * return, the raising functions by catching osk::ScriptException and unpacking the object it
 * carries. The tests for text extraction and logging need an exception that a script method really
 * threw, so they get theirs from one helper that invokes a host method. That helper hands the
 * exception back through an out parameter, and its callers first turn fatal script exceptions off
 * for their own scope.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/HostTestImage.h"
#include "Runtime/Scripting/Tests/LogEntryRecorder.h"
#include "Runtime/Scripting/Tests/ScriptExceptionsFatalScope.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// A null exception yields "(none)" instead of a dereference, so a missing object shows up as an
// ordinary class name mismatch in the test output.
std::string ClassOf(ScriptingExceptionPtr exception)
{
    return exception != nullptr ? osk::GetFullName(exception->klass) : std::string("(none)");
}

struct CreatedCase
{
    const char* name;
    std::function<ScriptingExceptionPtr()> create;
    const char* className;
    const char* message;
};

TEST(ScriptingExceptions, BuildersMakeTheirClassWithTheFormattedMessage)
{
    const CreatedCase cases[] = {
        {"argument", [] { return Scripting::CreateArgumentException("bad %s %d", "index", 3); },
         "System.ArgumentException", "bad index 3"},
        {"invalid operation", [] { return Scripting::CreateInvalidOperationException("not now"); },
         "System.InvalidOperationException", "not now"},
        {"null reference", [] { return Scripting::CreateNullReferenceException(); }, "System.NullReferenceException",
         ""},
        {"by name", [] { return Scripting::CreateException("System", "FormatException", "%05d", 42); },
         "System.FormatException", "00042"},
        // Without the engine's exception class the message still travels, in a System.Exception.
        {"engine", [] { return Scripting::CreateTevraException("engine %s", "failure"); }, "System.Exception",
         "engine failure"},
    };
    for (const CreatedCase& c : cases)
    {
        ScriptingExceptionPtr exception = c.create();
        // The collection runs while the new exception is held by nothing but this local pointer,
        // so the class and message read below also show that the object survives it.
        osk::Collect();
        // ASSERT leaves the whole test, not just this row: the checks below dereference the
        // pointer, and later rows do not run after a null one.
        ASSERT_NE(exception, nullptr) << c.name;
        EXPECT_EQ(ClassOf(exception), c.className) << c.name;
        EXPECT_EQ(osk::GetExceptionMessage(exception.Get()), c.message) << c.name;
    }
    // Kept out of the table because just the class is fixed here; the message may change without
    // breaking the test.
    ScriptingExceptionPtr argumentNull = Scripting::CreateArgumentNullException("target");
    EXPECT_EQ(ClassOf(argumentNull), "System.ArgumentNullException");
}

TEST(ScriptingExceptions, ALongMessageIsCutTo5119Characters)
{
    // 6000 formatted characters must come back as 5119, so 881 are lost. As they are all the same
    // letter, the test fixes the length and not which end is cut.
    const std::string text(6000, 'x');
    ScriptingExceptionPtr exception = Scripting::CreateArgumentException("%s", text.c_str());
    EXPECT_EQ(osk::GetExceptionMessage(exception.Get()), std::string(5119, 'x'));
}

struct RaisedCase
{
    const char* name;
    // The callable has to leave by a C++ throw; returning normally counts as a failure of the row.
    std::function<void()> raise;
    const char* className;
    const char* message;
};

TEST(ScriptingExceptions, RaisingThrowsTheExceptionIntoTheCaller)
{
    // The last rows pin the null cases: raising a null exception turns into a
    // NullReferenceException with an empty message, while RaiseIfNull on a null pointer gives the
    // same class with the text "(null)".
    const RaisedCase cases[] = {
        {"null reference", [] { Scripting::RaiseNullReferenceException(); }, "System.NullReferenceException", ""},
        {"null reference with text", [] { Scripting::RaiseNullReferenceException("gone %d", 1); },
         "System.NullReferenceException", "gone 1"},
        {"argument", [] { Scripting::RaiseArgumentException("bad %c", 'q'); }, "System.ArgumentException", "bad q"},
        {"invalid operation", [] { Scripting::RaiseInvalidOperationException("busy"); },
         "System.InvalidOperationException", "busy"},
        {"system", [] { Scripting::RaiseSystemException("FormatException", "format %s", "wrong"); },
         "System.FormatException", "format wrong"},
        {"engine", [] { Scripting::RaiseTevraException("engine"); }, "System.Exception", "engine"},
        {"given", [] { Scripting::RaiseException(Scripting::CreateInvalidOperationException("given")); },
         "System.InvalidOperationException", "given"},
        {"given null", [] { Scripting::RaiseException(SCRIPTING_NULL); }, "System.NullReferenceException", ""},
        {"null pointer", [] { Scripting::RaiseIfNull(nullptr); }, "System.NullReferenceException", "(null)"},
    };
    for (const RaisedCase& c : cases)
    {
        // Without this flag a function that returned without throwing would skip the catch block,
        // and the row would pass with nothing checked.
        bool raised = false;
        try
        {
            c.raise();
        }
        catch (const osk::ScriptException& exception)
        {
            raised = true;
            ScriptingExceptionPtr object = exception.GetException();
            EXPECT_EQ(ClassOf(object), c.className) << c.name;
            EXPECT_EQ(osk::GetExceptionMessage(object.Get()), c.message) << c.name;
        }
        EXPECT_TRUE(raised) << c.name;
    }
    // A pointer that is not null comes back unchanged, so the check can stand inside an expression
    // that goes on to use the pointer.
    int value = 0;
    EXPECT_EQ(Scripting::RaiseIfNull(&value), &value);
}

TEST(ScriptingExceptions, UnsupportedEnumMessageNamesTypeFieldAndClass)
{
    // The field must be found first, because a null field gives an empty message instead of an
    // error, as the last check shows.
    ScriptingFieldPtr field = Scripting::GetFieldByName(hosttests::GetHostClass("Holder"), "mode");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(std::string(Scripting::FormatUnsupportedEnumMessage(field).c_str()),
              "Unsupported enum type 'System.Int64' used for field 'mode' in class 'Holder'");
    EXPECT_TRUE(Scripting::FormatUnsupportedEnumMessage(nullptr).empty());
}

// Gets an exception with a real script stack by letting Calls.Fail throw it. Logging is off, so
// the call adds no entry of its own to what a test records later; the out parameter is the way the
// exception gets back here.
ScriptingExceptionPtr RaiseThroughScript(const char* message)
{
    ScriptingInvocation invocation(hosttests::GetHostMethod("Calls", "Fail"));
    invocation.AddString(message);
    invocation.logException = false;
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception, false);
    return exception;
}

TEST(ScriptingExceptions, ExtractedTextHasMessageAndCleanedStackTrace)
{
    ScriptExceptionsFatalScope notFatal(false);
    ScriptingExceptionPtr exception = RaiseThroughScript("broken");
    ASSERT_NE(exception, nullptr);
    Scripting::ScriptingExceptionText text;
    Scripting::ExtractExceptionText(exception, text);
    EXPECT_EQ(std::string(text.message.c_str()), "System.InvalidOperationException: broken");
    EXPECT_EQ(std::string(text.stackTrace.c_str()), "  at HostTests.Calls:Fail (System.String)\n");
    // The processed trace is the raw one without the leading "  at " of the frame; the line break
    // at its end stays.
    EXPECT_EQ(std::string(text.processedStackTrace.c_str()), "HostTests.Calls:Fail (System.String)\n");
    EXPECT_EQ(std::string(text.sourceFile.c_str()), "currently not available on oskrel");
    EXPECT_EQ(text.line, -1);
    EXPECT_EQ(text.column, -1);

    // The same text object is passed again on purpose: a null exception must clear the "broken"
    // texts left by the call above.
    Scripting::ExtractExceptionText(SCRIPTING_NULL, text);
    EXPECT_TRUE(text.message.empty());
    EXPECT_TRUE(text.stackTrace.empty());
}

TEST(ScriptingExceptions, DirectLogEntryPutsTheGivenMessageFirst)
{
    ScriptExceptionsFatalScope notFatal(false);
    ScriptingExceptionPtr exception = RaiseThroughScript("inner");
    LogEntryRecorder log;
    // The two calls differ in their last argument. With true the entry reaches the listeners, with
    // false it does not, and the instance IDs 77 and 78 tell which one arrived.
    Scripting::LogExceptionDirect(exception, 77, "While loading: ", true);
    Scripting::LogExceptionDirect(exception, 78, nullptr, false);
    const std::vector<LogEntryRecorder::Entry> entries = log.WithMode(0x420100);
    ASSERT_EQ(entries.size(), 1u); // the second one is not forwarded to the listeners
    EXPECT_EQ(entries[0].message, "While loading: System.InvalidOperationException: inner");
    EXPECT_EQ(entries[0].instanceID, 77);
    EXPECT_EQ(entries[0].file, "currently not available on oskrel");
    EXPECT_TRUE(log.Console().Contains("System.InvalidOperationException: inner"));
    // The first and last position agree when the prefixed text occurs no more than once, so this
    // catches a message printed twice. The second call has no prefix and does not disturb the
    // search.
    EXPECT_EQ(log.Console().Text().find("While loading: System.InvalidOperationException: inner"),
              log.Console().Text().rfind("While loading: System.InvalidOperationException: inner"));
}
} // namespace
