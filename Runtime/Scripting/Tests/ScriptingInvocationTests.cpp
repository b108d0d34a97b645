/*
 * Tests the argument record and the calls made with it, from adding values to getting a result or
 * an exception back. Arguments go into numbered slots, each with a kind and a pointer; the
 * invocation adds the method, the logging choice and the context ID, then checks and runs the
 * call. Values arrive on the script side in a shared record that the host method fills and the
 * test reads. The cases then turn to the limits: too many arguments, a missing method, copies that
 * outlive their source, and exceptions that are logged, handed back or fatal.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/HostTestImage.h"
#include "Runtime/Scripting/Tests/LogEntryRecorder.h"
#include "Runtime/Scripting/Tests/ScriptExceptionsFatalScope.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
using hosttests::kImageName;
using hosttests::kNamespace;

ScriptingMethodPtr CallsMethod(const char* name)
{
    return hosttests::GetHostMethod("Calls", name);
}

ScriptingClassPtr HostClass(const char* name)
{
    return hosttests::GetHostClass(name);
}

// Several tests let an exception escape from Calls.Fail. With fatal exceptions on, the first of
// them would end the test process, so the setting is held off for the life of the fixture.
class ScriptingInvocationTest : public testing::Test
{
protected:
    ScriptExceptionsFatalScope m_NotFatal{false};
};

TEST_F(ScriptingInvocationTest, ANewRecordHasNoArgumentsAndOnlyNullPointerSlots)
{
    ScriptingInvocation invocation(CallsMethod("Twice"));
    EXPECT_EQ(invocation.GetCount(), 0);
    // Reads each slot up to the maximum, although the count is 0: unused slots must hold null and
    // not leftover memory.
    for (int i = 0; i < ScriptingArguments::kMaxArgs; ++i)
        EXPECT_EQ(invocation.InPointers()[i], nullptr) << i;
    EXPECT_EQ(invocation.objectInstanceIDContextForException, 0);
    EXPECT_TRUE(invocation.logException);
    EXPECT_EQ(invocation.valueReceiver, nullptr);
}

TEST_F(ScriptingInvocationTest, EveryArgumentKindReachesTheMethod)
{
    // The record is shared state that outlives a single test. Clearing it keeps values of an
    // earlier call from passing as those of this one.
    hosttests::GetReceived() = {};
    ScriptingArrayPtr array = Scripting::NewArray(osk::Corlib().int32, 4, 5);
    ScriptingObjectPtr object = Scripting::NewObject(HostClass("Wrapper"));
    hosttests::Vector3 vector = {1.5f, -2.0f, 3.25f};
    int32_t out = 0;

    // Uses twelve arguments, the most a record can hold. They have to be added in the order of the
    // method's parameters, as the slots are matched by position.
    ScriptingInvocation invocation(CallsMethod("Record"));
    invocation.AddBoolean(true);
    invocation.AddInt(21);
    invocation.AddFloat(0.5f);
    invocation.AddString("héllo");
    invocation.AddObject(object);
    invocation.AddStruct(&vector);
    invocation.AddArray(array);
    invocation.AddEnum(3);
    // This value does not fit into 32 bits, so an argument cut down to an int on its way would be
    // noticed; the same goes for the unsigned value with all 64 bits set.
    invocation.AddInt64(-(int64_t(1) << 40));
    invocation.AddIntPtr(intptr_t(-7));
    invocation.AddUInt64(~uint64_t(0));
    invocation.AddOutPointer(&out);
    ASSERT_TRUE(invocation.Check());
    // Collects between adding and invoking. The script string from AddString is held by no local
    // variable here, so the record itself must keep it alive until the call.
    osk::Collect();

    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr result = invocation.Invoke(&exception, false);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    // The int32 result arrives as a boxed object and has to be unboxed before it can be compared.
    EXPECT_EQ(*static_cast<int32_t*>(Scripting::UnboxObject(result)), 42);
    EXPECT_EQ(out, 22);
    const hosttests::Received& r = hosttests::GetReceived();
    EXPECT_TRUE(r.boolean);
    EXPECT_EQ(r.integer, 21);
    EXPECT_EQ(r.single, 0.5f);
    EXPECT_EQ(r.text, "héllo");
    EXPECT_EQ(r.objectClass, HostClass("Wrapper"));
    EXPECT_EQ(r.vector.x, 1.5f);
    EXPECT_EQ(r.vector.z, 3.25f);
    EXPECT_EQ(r.arrayLength, 5u);
    EXPECT_EQ(r.mode, 3);
    EXPECT_EQ(r.int64, -(int64_t(1) << 40));
    EXPECT_EQ(r.pointer, -7);
    EXPECT_EQ(r.uint64, ~uint64_t(0));
    // GetBoolean goes by the kind of the slot: slot 1 holds the int 21, which is not zero, and
    // still reads as false. Index 12 lies one past the last slot and gives false as well.
    EXPECT_TRUE(invocation.GetBoolean(0));
    EXPECT_FALSE(invocation.GetBoolean(1));
    EXPECT_FALSE(invocation.GetBoolean(12));
}

TEST_F(ScriptingInvocationTest, AThirteenthArgumentIsRefusedWithALogEntry)
{
    ScriptingArguments arguments;
    // Fills the slots with 0 to 11, so that each value equals its index and an overwritten slot
    // can be recognised.
    for (int i = 0; i < ScriptingArguments::kMaxArgs; ++i)
        arguments.AddInt(i);
    LogCapture capture;
    arguments.AddInt(12);
    arguments.AddString("thirteen");
    arguments.AddOutPointer(&arguments);
    EXPECT_EQ(arguments.GetCount(), ScriptingArguments::kMaxArgs);
    EXPECT_TRUE(capture.Contains("Too many arguments"));
    // The last slot must still hold 11. The refused 12 has neither replaced it nor raised the
    // count.
    EXPECT_EQ(*static_cast<int32_t*>(arguments.InPointers()[11]), 11);
}

// A copy's by-value pointers lead to its own slots: the copy stays valid when the original is
// gone or changed.
TEST_F(ScriptingInvocationTest, ACopyPointsAtItsOwnValueSlots)
{
    int32_t out = 0;
    hosttests::Vector3 vector = {4, 5, 6};
    // Allocated on the heap so that it can be wiped and freed while the copy stays in use.
    auto* original = new ScriptingArguments();
    original->AddBoolean(true);
    original->AddInt(9);
    original->AddString("copied");
    original->AddStruct(&vector);
    original->AddOutPointer(&out);
    ScriptingArguments copy(*original);
    ASSERT_EQ(copy.GetCount(), 5);
    for (int i = 0; i < copy.GetCount(); ++i)
        EXPECT_EQ(copy.GetKind(i), original->GetKind(i)) << i;
    // The int is stored by value, so each record needs a pointer to its own storage. Had the
    // pointer been copied as it was, it would lead into the original.
    EXPECT_NE(copy.InPointers()[1], original->InPointers()[1]);
    EXPECT_EQ(copy.InPointers()[2], original->InPointers()[2]); // the same script string
    // Struct and out arguments are pointers to the caller's memory and are copied unchanged, so
    // vector and out must outlive every record that refers to them.
    EXPECT_EQ(copy.InPointers()[3], &vector);
    EXPECT_EQ(copy.InPointers()[4], &out);
    // Overwriting the bytes before the delete makes the check reliable: freed memory might still
    // hold 9 by chance, but a pointer into the wiped original would not find it.
    memset(static_cast<void*>(original), 0xAB, sizeof(*original));
    delete original;
    EXPECT_TRUE(copy.GetBoolean(0));
    EXPECT_EQ(*static_cast<int32_t*>(copy.InPointers()[1]), 9);
    EXPECT_EQ(
        Scripting::ScriptingStringToCoreString(ScriptingStringPtr(static_cast<osk::String*>(copy.InPointers()[2]))),
        "copied");

    ScriptingArguments assigned;
    assigned.AddFloat(1.0f);
    assigned = copy;
    // Assignment replaces the earlier float instead of appending to it, so the count is 5 and not
    // 6.
    EXPECT_EQ(assigned.GetCount(), 5);
    EXPECT_EQ(*static_cast<int32_t*>(assigned.InPointers()[1]), 9);
    EXPECT_NE(assigned.InPointers()[1], copy.InPointers()[1]);
}

TEST_F(ScriptingInvocationTest, AdjustToMethodDropsSurplusArguments)
{
    ScriptingInvocation invocation(CallsMethod("Twice"));
    invocation.AddInt(5);
    invocation.AddInt(6);
    invocation.AddInt(7);
    EXPECT_FALSE(invocation.MatchesMethod(invocation.method));
    EXPECT_FALSE(invocation.Check());
    // With three arguments for a method that takes one, the check fails and null comes back in
    // place of a result.
    EXPECT_EQ(invocation.CheckAndInvoke(), nullptr);
    // Cuts from the end: of 5, 6 and 7 the 5 is kept, the freed slots go back to null, and the
    // call then returns 10.
    invocation.AdjustToMethod(invocation.method);
    EXPECT_EQ(invocation.GetCount(), 1);
    EXPECT_EQ(invocation.InPointers()[1], nullptr);
    EXPECT_TRUE(invocation.MatchesMethod(invocation.method));
    ScriptingObjectPtr result = invocation.CheckAndInvoke();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(Scripting::UnboxObject(result)), 10);
    // Fewer arguments than parameters are left alone.
    ScriptingInvocation none(CallsMethod("Twice"));
    none.AdjustToMethod(none.method);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(ScriptingInvocationTest, ANullMethodIsRefusedWithALogEntry)
{
    LogCapture capture;
    ScriptingInvocation invocation(HostClass("Calls"), "NoSuchMethod");
    EXPECT_EQ(invocation.method, nullptr);
    EXPECT_FALSE(invocation.Check());
    EXPECT_TRUE(capture.Contains("Failed to call function because it was null"));
    // Emptied so that the next search finds the entry written by Invoke and not the one left by
    // Check.
    capture.Clear();
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    EXPECT_EQ(invocation.Invoke(&exception, false), nullptr);
    // No script code ran, so there is no exception to hand back. A null exception therefore does
    // not prove that the method was called; the log entry is the sign of the refusal.
    EXPECT_EQ(exception, nullptr);
    EXPECT_TRUE(capture.Contains("Failed to call function because it was null"));
    EXPECT_FALSE(invocation.InvokeBool());
    EXPECT_EQ(invocation.CheckAndInvoke(), nullptr);
}

TEST_F(ScriptingInvocationTest, MethodsAreFoundByObjectClassOrAssemblyName)
{
    ScriptingObjectPtr wrapper = Scripting::NewObject(HostClass("Wrapper"));
    Scripting::RunDefaultConstructor(wrapper);
    ScriptingInvocation byObject(wrapper, "GetTag");
    ASSERT_NE(byObject.method, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(Scripting::UnboxObject(byObject.Invoke())), 7);

    EXPECT_NE(ScriptingInvocation(HostClass("Calls"), "Twice").method, nullptr);
    // By assembly name the scripting manager finds the class: without one, nothing is found
    // (its lookup is tested with the manager).
    EXPECT_EQ(ScriptingInvocation(kImageName, kNamespace, "Calls", "IsPositive").method, nullptr);
    LogCapture capture;
    // A null object has no class to search, which gives an invocation with a null method, the same
    // state as an unknown method name.
    EXPECT_EQ(ScriptingInvocation(SCRIPTING_NULL, "GetTag").method, nullptr);
}

struct InvokeBoolCase
{
    const char* method;
    int32_t argument;
    bool expected;
};

TEST_F(ScriptingInvocationTest, InvokeBoolIsTrueOnlyForABoxedTrueWithoutAnException)
{
    const InvokeBoolCase cases[] = {
        {"IsPositive", 3, true},   // boxed true
        {"IsPositive", -3, false}, // boxed false
        {"Twice", 1, false},       // a boxed int32 whose first byte is 1 is not a boolean
    };
    for (const InvokeBoolCase& c : cases)
    {
        ScriptingInvocation invocation(CallsMethod(c.method));
        invocation.AddInt(c.argument);
        EXPECT_EQ(invocation.InvokeBool(), c.expected) << c.method << " " << c.argument;
    }
    LogEntryRecorder log;
    ScriptingInvocation failing(CallsMethod("Fail"));
    failing.AddString("no result");
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    // False can mean a false result or a failed call. A caller that needs to tell them apart has
    // to pass the exception pointer and look at it, as done here.
    EXPECT_FALSE(failing.InvokeBool(&exception));
    EXPECT_NE(exception, nullptr);
}

TEST_F(ScriptingInvocationTest, AnEscapedExceptionIsLoggedAndHandedBackWhenNotFatal)
{
    LogEntryRecorder log;
    ScriptingInvocation invocation(CallsMethod("Fail"));
    invocation.AddString("boom");
    invocation.objectInstanceIDContextForException = 1234;
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    // Logging does not use the exception up: it is written as an entry and also handed to the
    // caller, while the result is null.
    EXPECT_EQ(invocation.Invoke(&exception, false), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(osk::GetExceptionMessage(exception.Get()), "boom");

    const std::vector<LogEntryRecorder::Entry> entries = log.WithMode(0x420100);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mode, 0x420100);
    // The context ID set on the invocation ends up in the entry, which ties the message to an
    // object.
    EXPECT_EQ(entries[0].instanceID, 1234);
    EXPECT_NE(entries[0].message.find("boom"), std::string::npos);
    EXPECT_EQ(entries[0].secondText, "InvalidOperationException");
    EXPECT_NE(entries[0].strippedStackTrace.find("HostTests.Calls:Fail (System.String)"), std::string::npos)
        << "[" << entries[0].strippedStackTrace << "][" << entries[0].stackTrace << "][" << entries[0].message << "]";
    EXPECT_EQ(entries[0].strippedStackTrace.find("at "), std::string::npos) << entries[0].strippedStackTrace;
    EXPECT_EQ(entries[0].line, -1);
    EXPECT_EQ(entries[0].column, -1);
}

TEST_F(ScriptingInvocationTest, ACallerThatHandlesExceptionsItselfGetsNoLogEntry)
{
    LogEntryRecorder log;
    ScriptingInvocation invocation(CallsMethod("Fail"));
    invocation.AddString("quiet");
    // Turns off just the log entry; the exception still comes back through the pointer, and
    // handling it is now up to the caller.
    invocation.logException = false;
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    EXPECT_EQ(invocation.Invoke(&exception, false), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_TRUE(log.WithMode(0x420100).empty());
}

// Stands outside the fixture, whose member would turn fatal exceptions off; this test needs them
// on.
TEST(ScriptingInvocationDeathTest, AnEscapedExceptionEndsTheProcessWhenFatal)
{
    ScriptExceptionsFatalScope fatal(true);
    // The statement runs in a child process, so sending standard output to standard error there
    // leaves the test's own output alone. The flush has to come before dup2, or text still in the
    // buffer would be written to the new target. The pattern also fixes the order of the two
    // messages.
    EXPECT_DEATH(
        {
            // The log prints to standard output; the death test reads standard error.
            fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            ScriptingInvocation invocation(CallsMethod("Fail"));
            invocation.AddString("fatal boom");
            invocation.Invoke();
        },
        // The log entry first, then the runtime's unhandled-exception event.
        "InvalidOperationException: fatal boom.*Unhandled script exception: fatal boom");
}
} // namespace
