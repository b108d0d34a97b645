/*
 * Drives NSUserDefaults against a real JSON file in a temporary folder, mostly by changing one
 * store and then reading the file or opening a second store on the same path. Together the tests
 * fix the lookup order, which is launch value, stored value, registered default, and the rule that
 * only stored values reach the disk. They also fix when that happens: each change is written
 * before its setter returns, so no test needs synchronize to save. Damaged files and failed writes
 * must be logged and leave a usable store.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <csignal>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
class NSUserDefaultsTest : public TemporaryFolderTest
{
protected:
    std::string StorePath() const { return PathOf("Preferences/game.json"); }

    // Sets one value of every kind.
    static bool SetEveryKind(NSUserDefaults& store)
    {
        // The chain stops at the first setter that fails, so true means all five were stored. The
        // integer needs more than 32 bits, and 0.1 has different nearest values as float and
        // double, so a narrowed or widened entry would show up in ExpectEveryKind.
        return store.setBool(true, "flag") && store.setInteger(-1234567890123LL, "big") &&
               store.setFloat(0.1f, "volume") && store.setDouble(0.1, "ratio") &&
               store.setObject("Ada \"the\" Pilot", "name");
    }

    static void ExpectEveryKind(const NSUserDefaults& store)
    {
        // ASSERT_TRUE returns from this helper only; a calling test carries on after a failure
        // here.
        NSPropertyListValue value;
        ASSERT_TRUE(store.valueForKey("flag", value));
        EXPECT_EQ(NSPropertyListValue::Bool(true), value);
        ASSERT_TRUE(store.valueForKey("big", value));
        EXPECT_EQ(NSPropertyListValue::Integer(-1234567890123LL), value);
        ASSERT_TRUE(store.valueForKey("volume", value));
        EXPECT_EQ(NSPropertyListValue::kFloat, value.kind);
        // A float is held in the double field real, where 0.1f is about 0.100000001, not 0.1.
        // Casting back to float makes the comparison exact.
        EXPECT_EQ(0.1f, static_cast<float>(value.real));
        ASSERT_TRUE(store.valueForKey("ratio", value));
        EXPECT_EQ(NSPropertyListValue::Double(0.1), value);
        ASSERT_TRUE(store.valueForKey("name", value));
        EXPECT_EQ(NSPropertyListValue::String("Ada \"the\" Pilot"), value);
    }
};
} // namespace

TEST_F(NSUserDefaultsTest, EveryKindIsSetReadBackAndDeleted)
{
    {
        // The inner scope ends this store before the file is read and opened again.
        NSUserDefaults store(StorePath().c_str());
        ASSERT_TRUE(SetEveryKind(store));
        ExpectEveryKind(store);
        EXPECT_TRUE(store.removeObjectForKey("name"));
        // Removing a key that was never set counts as success, not as a failed change.
        EXPECT_TRUE(store.removeObjectForKey("never-set"));
        NSPropertyListValue value;
        EXPECT_FALSE(store.valueForKey("name", value));
        EXPECT_EQ(NSPropertyListValue::kNone, value.kind);
    }
    // The file is readable JSON with one typed entry per key.
    const std::string text = ReadFile("Preferences/game.json");
    // This pins the exact layout, including the two-space indent, so a change to the writer's
    // formatting fails here even when the data is the same.
    EXPECT_NE(std::string::npos, text.find("\"big\": {\n    \"integer\": -1234567890123\n  }")) << text;
    EXPECT_EQ(std::string::npos, text.find("\"name\"")) << text;

    NSUserDefaults reopened(StorePath().c_str());
    NSPropertyListValue value;
    ASSERT_TRUE(reopened.valueForKey("ratio", value));
    EXPECT_EQ(NSPropertyListValue::Double(0.1), value);
    EXPECT_FALSE(reopened.valueForKey("name", value));
}

TEST_F(NSUserDefaultsTest, FloatsThatAreNotNumbersSurviveTheFile)
{
    {
        // JSON numbers cannot express NaN or infinity, so such values are written as strings, and
        // the reader must turn them back into numbers of the same kind.
        NSUserDefaults store(StorePath().c_str());
        ASSERT_TRUE(store.setFloat(std::numeric_limits<float>::quiet_NaN(), "nan"));
        ASSERT_TRUE(store.setDouble(-std::numeric_limits<double>::infinity(), "low"));
        // An ordinary entry beside the special ones shows that they do not cost the file its other
        // values.
        ASSERT_TRUE(store.setInteger(1, "after"));
    }
    // The capture must exist before the store is opened, since loading happens in the constructor
    // and a complaint about the file would be logged there.
    LogCapture capture;
    NSUserDefaults reopened(StorePath().c_str());
    EXPECT_EQ("", capture.Text());
    NSPropertyListValue value;
    ASSERT_TRUE(reopened.valueForKey("nan", value));
    EXPECT_EQ(NSPropertyListValue::kFloat, value.kind);
    // NaN compares unequal even to itself, so isnan is needed instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(value.real));
    ASSERT_TRUE(reopened.valueForKey("low", value));
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), value.real);
    EXPECT_TRUE(reopened.valueForKey("after", value));
    EXPECT_NE(std::string::npos, ReadFile("Preferences/game.json").find("\"float\": \"NaN\""))
        << ReadFile("Preferences/game.json");
}

TEST_F(NSUserDefaultsTest, ASecondProcessReadsWhatTheFirstWroteBeforeItWasKilled)
{
    // The child inherits a copy of any output still buffered; emptying the buffers first keeps it
    // from being printed twice.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        NSUserDefaults store(StorePath().c_str());
        const bool stored = SetEveryKind(store);
        // No synchronize, no clean exit: every change must already be on disk.
        if (stored)
            raise(SIGKILL);
        // Reached when storing failed. _exit leaves without running the exit handlers or the rest
        // of the test run inside the child.
        _exit(1);
    }
    int status = 0;
    // The parent opens the file only after the child has ended, so nothing is still being written.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Death by SIGKILL is the child's success signal: a failed setter ends in exit code 1 instead,
    // which fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed to store";

    NSUserDefaults store(StorePath().c_str());
    ExpectEveryKind(store);
    // No temporary file is left beside the store.
    EXPECT_EQ(0, system(("test $(ls '" + PathOf("Preferences") + "' | wc -l) -eq 1").c_str()));
}

TEST_F(NSUserDefaultsTest, AWriteThatFailsIsReportedAndTheValueKeptForTheRun)
{
    MakeFolder("readonly", 0755); // owned by root: an ordinary user cannot write in it
    const std::string path = PathOf("readonly/Preferences/game.json");
    EXPECT_TRUE(RunWithoutPrivileges(
        [&]
        {
            LogCapture capture;
            NSUserDefaults store(path.c_str());
            // The setter must do both: return false and log the failure.
            if (store.setInteger(7, "level") || !capture.Contains("Cannot write"))
                return false;
            // The value is still readable from memory although it never reached the disk.
            NSPropertyListValue value;
            if (!store.valueForKey("level", value) || value.integer != 7)
                return false;
            // The change is still unsaved, so synchronize has to report failure as well.
            return !store.synchronize();
        }));
    // The folder for the store could not be made either, so nothing may be left behind.
    EXPECT_FALSE(PathExists("readonly/Preferences"));
}

TEST_F(NSUserDefaultsTest, ABadFileIsReportedSetAsideAndTheStoreStartsEmpty)
{
    // The last entries fail on finer points: 3.5 is not an integer, "Nope" is not an accepted name
    // for a float, two kinds in one entry are ambiguous, and 99999999999999999999 exceeds the
    // 64-bit maximum of 9223372036854775807. One bad entry condemns the whole file.
    const char* const cases[] = {
        "{\"level\": {\"integer\": 3}, \"name\": {\"stri", // truncated
        "level = 3\n",                                     // not JSON
        "",                                                // empty
        "[1, 2, 3]",                                       // not an object
        "{\"level\": 3}",                                  // an entry without its kind
        "{\"level\": {\"integer\": \"three\"}}",           // a value of the wrong type
        "{\"level\": {\"integer\": 3.5}}",
        "{\"level\": {\"float\": \"Nope\"}}",
        "{\"level\": {\"colour\": 3}}", // an unknown kind
        "{\"level\": {\"integer\": 3, \"float\": 3}}",
        "{\"level\": {\"integer\": 99999999999999999999}}",
    };
    MakeFolder("Preferences");
    for (const char* content : cases)
    {
        SCOPED_TRACE(content);
        WriteFile("Preferences/game.json", content);
        LogCapture capture;
        NSUserDefaults store(StorePath().c_str());
        EXPECT_TRUE(capture.Contains("is unreadable")) << capture.Text();
        EXPECT_TRUE(capture.Contains("set aside as '" + StorePath() + ".corrupt'")) << capture.Text();
        NSPropertyListValue value;
        EXPECT_FALSE(store.valueForKey("level", value));
        // The damaged content is moved aside unchanged, so it can still be inspected or recovered.
        EXPECT_EQ(content, ReadFile("Preferences/game.json.corrupt"));
        EXPECT_FALSE(PathExists("Preferences/game.json"));
        // The store must accept changes after the bad file is gone. This creates a new game.json,
        // which the next pass overwrites.
        EXPECT_TRUE(store.setInteger(4, "level"));
        // Without this the name would be taken in the next pass, and the file set aside would get
        // a numbered name instead of the one expected above.
        ASSERT_EQ(0, unlink(PathOf("Preferences/game.json.corrupt").c_str()));
    }

    // An earlier file set aside is kept: the next one gets a name of its own.
    WriteFile("Preferences/game.json", "first");
    NSUserDefaults first(StorePath().c_str());
    WriteFile("Preferences/game.json", "second");
    NSUserDefaults second(StorePath().c_str());
    EXPECT_EQ("first", ReadFile("Preferences/game.json.corrupt"));
    EXPECT_EQ("second", ReadFile("Preferences/game.json.corrupt-1"));
}

TEST_F(NSUserDefaultsTest, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    MakeFolder("Preferences");
    // The brackets are balanced, so the depth limit is the only reason to refuse this text. A
    // reader that recursed 100000 levels could overflow the stack before reporting anything.
    WriteFile("Preferences/game.json", std::string(100000, '[') + std::string(100000, ']'));
    LogCapture capture;
    NSUserDefaults store(StorePath().c_str());
    EXPECT_TRUE(capture.Contains("nested deeper than 64 levels")) << capture.Text();
}

TEST_F(NSUserDefaultsTest, RegisteredDefaultsAreReadButNeverWritten)
{
    NSUserDefaults store(StorePath().c_str());
    NSPropertyListValue defaults;
    defaults.Set("music", NSPropertyListValue::Bool(true));
    defaults.Set("level", NSPropertyListValue::Integer(1));
    store.registerDefaults(defaults);

    NSPropertyListValue value;
    ASSERT_TRUE(store.valueForKey("music", value));
    EXPECT_EQ(NSPropertyListValue::Bool(true), value);
    // A stored 5 hides the registered 1; removing the stored entry uncovers the 1 again, so
    // removal does not make the key unknown.
    ASSERT_TRUE(store.setInteger(5, "level"));
    ASSERT_TRUE(store.valueForKey("level", value));
    EXPECT_EQ(5, value.integer);
    ASSERT_TRUE(store.removeObjectForKey("level"));
    ASSERT_TRUE(store.valueForKey("level", value));
    EXPECT_EQ(1, value.integer);
    // "music" was readable throughout, but only through the registered defaults, so the file must
    // not mention it.
    EXPECT_EQ(std::string::npos, ReadFile("Preferences/game.json").find("music"));
}

TEST_F(NSUserDefaultsTest, ALaunchValueIsReadBeforeTheStoredOneAndNeverWritten)
{
    // The same key gets a different number in each layer, 42 at launch, 7 and later 9 stored, 1
    // registered, so the value read tells which layer answered.
    NSUserDefaults store(StorePath().c_str());
    ASSERT_TRUE(store.setInteger(7, "seed"));
    NSPropertyListValue defaults;
    defaults.Set("seed", NSPropertyListValue::Integer(1));
    store.registerDefaults(defaults);
    store.setArgumentValue(NSPropertyListValue::Integer(42), "seed");

    NSPropertyListValue value;
    ASSERT_TRUE(store.valueForKey("seed", value));
    EXPECT_EQ(42, value.integer);
    // A change the game makes is stored, yet the launch's value stays the one read.
    ASSERT_TRUE(store.setInteger(9, "seed"));
    ASSERT_TRUE(store.valueForKey("seed", value));
    EXPECT_EQ(42, value.integer);
    EXPECT_NE(std::string::npos, ReadFile("Preferences/game.json").find("9"));
    EXPECT_EQ(std::string::npos, ReadFile("Preferences/game.json").find("42"));
    store.setArgumentValue(NSPropertyListValue::Integer(5), nullptr);
    // Looking up the empty key shows that null was not taken to mean an empty name.
    EXPECT_FALSE(store.valueForKey("", value)) << "a null key sets nothing";
}
