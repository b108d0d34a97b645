// Equality checks of script code: what passes silently, the texts of a failure, raised as
// TevraEngine.AssertionFailure or logged as an assertion entry by the static flag, and engine
// objects compared by the engine-object rule.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "ScriptApi/CoreModule/AssertionChecks.h"
#include "ScriptApi/CoreModule/AssertionFailure.h"
#include "ScriptApi/CoreModule/AssertionMessages.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;
using te::AssertionChecks;

struct Entry
{
    LogType type;
    std::string message;
};
std::vector<Entry> s_Entries;

// Keeps entries of every type, so anything a check logs beyond the expected assertion shows up in
// the count.
void RecordEntry(const LogEntryData& entry, LogType type, bool)
{
    s_Entries.push_back({type, entry.message});
}

// What a check did: the class, message field and message property of what it raised, or the
// log entries it wrote.
struct Outcome
{
    // Stays empty when nothing was raised, which is how the tests recognise a check that passed or
    // only logged.
    std::string raisedClass;
    std::string raisedMessage;   // the exception's own message
    std::string messageProperty; // what its message property answers
    std::vector<Entry> entries;
};

// Runs one check from a clean entry list and turns both ways of failing into plain data, so a test
// can compare them without its own try block. Only script exceptions are caught; any other C++
// exception passes through to the test framework. The message property is read just for the exact
// AssertionFailure class, because the cast needs it, and stays empty for others such as a
// NullReferenceException.
template <class Check>
Outcome RunCheck(Check&& check)
{
    s_Entries.clear();
    Outcome outcome;
    try
    {
        check();
    }
    catch (const osk::ScriptException& raised)
    {
        osk::Object* exception = raised.GetException();
        outcome.raisedClass = osk::GetFullName(exception->klass);
        outcome.raisedMessage = osk::GetExceptionMessage(exception);
        if (exception->klass == te::AssertionFailure::GetClass())
            outcome.messageProperty =
                osk::ToUtf8(te::AssertionFailure::get_Message(static_cast<te::AssertionFailure*>(exception)));
    }
    outcome.entries = s_Entries;
    return outcome;
}

// Makes a new string object per call, so two calls with the same text give distinct references.
// Null stays null and stands for a missing value or message.
osk::String* S(const char* text)
{
    return text != nullptr ? osk::NewString(text) : nullptr;
}

// "Assertion failure. Values are not equal.\nExpected: <actual> == <expected>"
std::string EqualityText(const std::string& actual, const std::string& expected)
{
    // The checks take the expected value first, but the text prints the actual one first:
    // CheckEqual(3, 4) gives "4 == 3".
    return std::string("Assertion failure. Values are not equal.\nExpected: ") + actual + " == " + expected;
}

// The raise flag is static and shared by all tests, so it is set to true on both sides of a test;
// otherwise one that turns it off would make later failures log instead of raise. The log handler
// is registered after the base setup and removed before the base teardown.
class AssertionTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        GlobalCallbacks::Get().logMessage.Register(&RecordEntry);
        AssertionChecks::set_raiseExceptions(true);
    }
    void TearDown() override
    {
        AssertionChecks::set_raiseExceptions(true);
        GlobalCallbacks::Get().logMessage.Unregister(&RecordEntry);
        EngineObjectsTest::TearDown();
    }
    LogCapture m_Capture;
};

TEST_F(AssertionTest, TheFlagIsSetFromTheFirstUseAndPassingChecksDoNothing)
{
    EXPECT_TRUE(AssertionChecks::get_raiseExceptions());
    // A passing check must neither raise nor log, so it is run under both settings of the flag.
    for (bool raise : {true, false})
    {
        AssertionChecks::set_raiseExceptions(raise);
        const Outcome outcome = RunCheck(
            [&]
            {
                AssertionChecks::CheckEqual(7, 7);
                AssertionChecks::CheckEqualInt32(-3, -3, S("same"));
                // Distinct string objects of equal text are equal under the default equality.
                AssertionChecks::CheckEqualReference(osk::Corlib().string, S("mech"), S("mech"), S("texts"));
                AssertionChecks::CheckEqualReference(osk::Corlib().object, nullptr, nullptr, nullptr);
            });
        EXPECT_EQ(outcome.raisedClass, "") << raise;
        EXPECT_TRUE(outcome.entries.empty()) << raise;
    }
}

TEST_F(AssertionTest, AFailureRaisesTheComposedTextWithTheUserMessageOnItsOwnLine)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; their script
        // strings are created when the check runs.
        void (*check)();
        // The two differ once the user gives a message. For "ammo count" the exception's own
        // message ends at "4 == 3", while the property adds a line break and "ammo count" after
        // it.
        std::string message;  // the composed text
        std::string property; // the message property
    };
    const Case cases[] = {
        {"integers", [] { AssertionChecks::CheckEqual(3, 4); }, EqualityText("4", "3"), EqualityText("4", "3")},
        {"integers with a message", [] { AssertionChecks::CheckEqualInt32(3, 4, S("ammo count")); },
         EqualityText("4", "3"), EqualityText("4", "3") + "\nammo count"},
        {"texts", [] { AssertionChecks::CheckEqualReference(osk::Corlib().string, S("left"), S("right"), S("arm")); },
         EqualityText("right", "left"), EqualityText("right", "left") + "\narm"},
        {"null against a text",
         [] { AssertionChecks::CheckEqualReference(osk::Corlib().string, nullptr, S("x"), nullptr); },
         EqualityText("x", ""), EqualityText("x", "")},
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = RunCheck(c.check);
        EXPECT_EQ(outcome.raisedClass, "TevraEngine.AssertionFailure") << c.name;
        EXPECT_EQ(outcome.raisedMessage, c.message) << c.name;
        EXPECT_EQ(outcome.messageProperty, c.property) << c.name;
        EXPECT_TRUE(outcome.entries.empty()) << c.name;
    }
}

TEST_F(AssertionTest, WithoutRaisingAFailureWritesOneAssertionEntryAndReturns)
{
    AssertionChecks::set_raiseExceptions(false);
    struct Case
    {
        const char* name;
        void (*check)();
        std::string logged;
    };
    // In the log the user message comes before the composed text, the reverse of the exception's
    // property: "heat" stands above the equality text. ReportFailure takes the composed text first
    // and the user message second, so ("broken", "why") is logged as "why" and then "broken". With
    // both null a fixed text is logged.
    const Case cases[] = {
        {"no user message", [] { AssertionChecks::CheckEqual(1, 2); }, EqualityText("2", "1")},
        {"a user message", [] { AssertionChecks::CheckEqualInt32(1, 2, S("heat")); },
         "heat\n" + EqualityText("2", "1")},
        {"reported without message", [] { AssertionChecks::ReportFailure(nullptr, nullptr); }, "Assertion failed"},
        {"reported with both", [] { AssertionChecks::ReportFailure(S("broken"), S("why")); }, "why\nbroken"},
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = RunCheck(c.check);
        EXPECT_EQ(outcome.raisedClass, "") << c.name;
        ASSERT_EQ(outcome.entries.size(), 1u) << c.name;
        EXPECT_EQ(outcome.entries[0].type, kLogTypeAssert) << c.name;
        EXPECT_EQ(outcome.entries[0].message, c.logged) << c.name;
    }
}

TEST_F(AssertionTest, EngineObjectsCompareByTheEngineObjectRule)
{
    ::GameObject* left = MakeGameObject("Left");
    ::GameObject* right = MakeGameObject("Right");
    te::GameObject* leftScript = Wrap<te::GameObject>(left);
    te::GameObject* rightScript = Wrap<te::GameObject>(right);
    osk::Class* gameObjectClass = te::GameObject::GetClass();

    EXPECT_EQ(RunCheck([&] { AssertionChecks::CheckEqual(leftScript, leftScript, nullptr); }).raisedClass, "");
    const Outcome different = RunCheck([&] { AssertionChecks::CheckEqual(leftScript, rightScript, S("pair")); });
    EXPECT_EQ(different.raisedClass, "TevraEngine.AssertionFailure");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The texts of the two objects in between are not compared; the next line checks the last five
    // characters, the line break and "pair".
    EXPECT_EQ(different.messageProperty.rfind("Assertion failure. Values are not equal.\nExpected: ", 0), 0u);
    EXPECT_EQ(different.messageProperty.substr(different.messageProperty.size() - 5), "\npair");
    // The generic check of an engine class goes the same way.
    EXPECT_EQ(RunCheck([&] { AssertionChecks::CheckEqualReference(gameObjectClass, leftScript, rightScript, nullptr); })
                  .raisedClass,
              "TevraEngine.AssertionFailure");

    // A destroyed object equals null, by both forms; a live one does not.
    te::Object::DestroyImmediate(rightScript);
    // The wrapper is still used below although its engine object is gone. From here on the native
    // pointer named right must not be touched.
    osk::Collect();
    EXPECT_EQ(RunCheck([&] { AssertionChecks::CheckEqual(nullptr, rightScript, nullptr); }).raisedClass, "");
    EXPECT_EQ(RunCheck([&] { AssertionChecks::CheckEqualReference(gameObjectClass, nullptr, rightScript, nullptr); })
                  .raisedClass,
              "");
    // The counterpart of the checks above: null against a live object fails, so those passed
    // because the object was destroyed and not because null matches any object.
    EXPECT_EQ(RunCheck([&] { AssertionChecks::CheckEqual(nullptr, leftScript, nullptr); }).raisedClass,
              "TevraEngine.AssertionFailure");
}

// The values are equal, so a check that compared them before using the comparer would pass
// silently. The last argument is the comparer and the null before it is the absent user message.
// The error is a null reference, not an assertion failure, even with the raise flag on.
TEST_F(AssertionTest, ANullComparerIsANullReference)
{
    EXPECT_EQ(RunCheck([] { AssertionChecks::CheckEqualInt32(1, 1, nullptr, nullptr); }).raisedClass,
              "System.NullReferenceException");
    EXPECT_EQ(
        RunCheck([] { AssertionChecks::CheckEqualReference(osk::Corlib().string, S("a"), S("a"), nullptr, nullptr); })
            .raisedClass,
        "System.NullReferenceException");
}
} // namespace
