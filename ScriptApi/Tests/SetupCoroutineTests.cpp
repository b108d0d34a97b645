// The script code the engine calls by name to step coroutines and to call methods by name.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/SetupCoroutine.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
using coroutinetests::Step;
using coroutinetests::Yield;
using TevraEngine::SetupCoroutine;

// Checks the two entry points of SetupCoroutine: InvokeMoveNext, which steps an enumerator and
// writes the outcome to an address, and InvokeMember, which finds a method by name and argument
// count. The routines and the Runner object come from the coroutinetests helpers, which keep a
// shared log of what ran. The tests read that log next to the returned values, so a step that ran
// when it should not have is seen too. The fixture resets the shared state before and after each
// test.
class SetupCoroutineTest : public testing::Test
{
protected:
    void SetUp() override { coroutinetests::Reset(); }
    void TearDown() override
    {
        // Reset comes before the collection, so that whatever the helpers let go of can be
        // reclaimed by it.
        coroutinetests::Reset();
        osk::Collect();
    }
};
} // namespace

TEST_F(SetupCoroutineTest, InvokeMoveNextStoresWhetherTheEnumeratorMoved)
{
    Step first;
    first.text = "first";
    osk::Object* routine = coroutinetests::NewRoutine(coroutinetests::AddProgram({first}), nullptr);
    // 7 is neither outcome, so reading 1 afterwards proves that the call wrote the byte.
    uint8_t moved = 7;
    SetupCoroutine::InvokeMoveNext(routine, reinterpret_cast<intptr_t>(&moved));
    EXPECT_EQ(moved, 1);
    // The program has a single step, so the second move finds nothing left: the byte goes from 1
    // to 0 and the log keeps its one entry.
    SetupCoroutine::InvokeMoveNext(routine, reinterpret_cast<intptr_t>(&moved));
    EXPECT_EQ(moved, 0) << "a finished enumerator";
    EXPECT_EQ(coroutinetests::Log(), (std::vector<std::string>{"first"}));
}

TEST_F(SetupCoroutineTest, InvokeMoveNextRefusesAZeroAddressBeforeTheEnumeratorRuns)
{
    Step first;
    first.text = "first";
    osk::Object* routine = coroutinetests::NewRoutine(coroutinetests::AddProgram({first}), nullptr);
    // With no place to store the outcome the call must raise first; the empty log shows that the
    // routine was not advanced.
    const RaisedScriptException zero = CatchScriptException([&] { SetupCoroutine::InvokeMoveNext(routine, 0); });
    EXPECT_EQ(zero.className, "System.ArgumentException");
    EXPECT_TRUE(coroutinetests::Log().empty());
    uint8_t moved = 0;
    // The address is valid here, so the null enumerator alone causes the exception, which is of
    // another class.
    const RaisedScriptException null =
        CatchScriptException([&] { SetupCoroutine::InvokeMoveNext(nullptr, reinterpret_cast<intptr_t>(&moved)); });
    EXPECT_EQ(null.className, "System.NullReferenceException");
}

TEST_F(SetupCoroutineTest, InvokeMemberFindsPrivateInstanceMethodsByNameAndArgumentCount)
{
    osk::Class* runnerClass = osk::FindClass(TevraEngine::GetCoreModuleImage(), coroutinetests::kNamespace, "Runner");
    ASSERT_NE(runnerClass, nullptr);
    osk::Object* runner = osk::AllocateObject(runnerClass);

    // Walk() is private and takes nothing; Rest(Single) takes the boxed argument.
    osk::Object* walk = SetupCoroutine::InvokeMember(runner, osk::NewString("Walk"), nullptr);
    ASSERT_NE(walk, nullptr);
    const float seconds = 2.0f;
    osk::Object* rest =
        SetupCoroutine::InvokeMember(runner, osk::NewString("Rest"), osk::Box(osk::Corlib().single, &seconds));
    ASSERT_NE(rest, nullptr);
    // Walk was invoked first but adds nothing to the log; the 2.0f that was boxed for Rest arrives
    // unboxed and is written as "2".
    EXPECT_EQ(coroutinetests::Log(), (std::vector<std::string>{"Rest 2"}));

    // A null argument asks for a method without parameters, any other for one with a single
    // parameter, so each row pairs a name with a count that has no match among the instance
    // methods.
    const struct
    {
        const char* name;
        bool withArgument;
        const char* raised;
    } refused[] = {
        {"Walk", true, "System.MissingMethodException"},                    // no Walk takes an argument
        {"Rest", false, "System.MissingMethodException"},                   // nor Rest none
        {"IsObjectScriptBehaviour", true, "System.MissingMethodException"}, // static methods are not members
        {"Missing", false, "System.MissingMethodException"},
    };
    for (const auto& test : refused)
    {
        SCOPED_TRACE(test.name);
        // The runner doubles as the argument, since a row needs just some object that is not null
        // to ask for one parameter.
        const RaisedScriptException raised = CatchScriptException(
            [&]
            { SetupCoroutine::InvokeMember(runner, osk::NewString(test.name), test.withArgument ? runner : nullptr); });
        EXPECT_EQ(raised.className, test.raised);
    }
    // The name is a valid one, so the exception is due to the null target and differs from that of
    // a failed lookup.
    const RaisedScriptException nullTarget =
        CatchScriptException([&] { SetupCoroutine::InvokeMember(nullptr, osk::NewString("Walk"), nullptr); });
    EXPECT_EQ(nullTarget.className, "System.NullReferenceException");
}
