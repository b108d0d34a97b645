// Preferences as scripts keep them: values of each kind through the script class and the
// engine's bodies into the application's store file, the defaults of missing keys and of reads
// of another kind, "@" in keys, refused writes raised as the preferences exception, and values
// that a new store over the same file (the next run of the game) reads back.
#include <gtest/gtest.h>
#include <string>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::PlayerPrefs;

namespace
{
// Takes UTF-8 bytes, so the tests can pass plain literals where the script class wants script
// strings; Text below is the way back.
osk::String* S(const char* text)
{
    return osk::NewString(text);
}

// Gives a null string a text of its own. Without that, a getter that answered null could not be
// told from one that answered the empty string, and the checks against "" below would prove less.
std::string Text(osk::String* string)
{
    return string == nullptr ? std::string("<null>") : osk::ToUtf8(string);
}

// Relative to the temporary folder, so it goes through PathOf wherever a full path is needed. Its
// parts follow from SetUp: "home" is the home directory set there, and the file's name is the
// bundle identifier from Info.plist. Change either there and this must change too.
const char* const kStoreFile = "home/.local/share/Preferences/com.example.mechs.json";

class ScriptPlayerPrefsTest : public TemporaryFolderTest
{
protected:
    // The folders and Info.plist are made before the home directory and the main bundle are
    // pointed at them. The asserts stop a test whose preferences would otherwise go to some other
    // place than the temporary folder. "other" stays empty and serves as a second home in the
    // restart test.
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        MakeFolder("home");
        MakeFolder("other");
        MakeFolder("Game.app");
        WriteFile("Game.app/Info.plist", "{\"CFBundleIdentifier\": \"com.example.mechs\"}");
        ASSERT_TRUE(foundation::SetHomeDirectory(PathOf("home").c_str()));
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
    }

    // The home directory and the main bundle are static settings that outlast the fixture, so they
    // are given up before the base class finishes with the folder they point into.
    void TearDown() override
    {
        foundation::SetHomeDirectory(nullptr);
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
};
} // namespace

TEST_F(ScriptPlayerPrefsTest, ValuesOfEachKindAreReadBackAsStored)
{
    PlayerPrefs::SetInt(S("level"), -42);
    PlayerPrefs::SetFloat(S("volume"), 0.75f);
    // The last two bytes are one accented letter in UTF-8, so the text has to survive the
    // conversions both ways and not just plain ASCII.
    PlayerPrefs::SetString(S("pilot"), S("Ada Lovelace \xC3\xA9"));
    EXPECT_EQ(-42, PlayerPrefs::GetInt(S("level")));
    // The default differs from the stored value here and below, so an answer of 9 would show that
    // the stored value was passed over.
    EXPECT_EQ(-42, PlayerPrefs::GetInt(S("level"), 9));
    // Exact comparison is sound because 0.75 has an exact binary form; a value such as 0.1 could
    // differ after a trip through a wider type.
    EXPECT_EQ(0.75f, PlayerPrefs::GetFloat(S("volume")));
    EXPECT_EQ(0.75f, PlayerPrefs::GetFloat(S("volume"), 9.0f));
    EXPECT_EQ("Ada Lovelace \xC3\xA9", Text(PlayerPrefs::GetString(S("pilot"))));
    EXPECT_EQ("Ada Lovelace \xC3\xA9", Text(PlayerPrefs::GetString(S("pilot"), S("x"))));
    EXPECT_TRUE(PlayerPrefs::HasKey(S("level")));

    // A value of one key is replaced, also by one of another kind.
    PlayerPrefs::SetInt(S("level"), 7);
    EXPECT_EQ(7, PlayerPrefs::GetInt(S("level")));
    PlayerPrefs::SetString(S("level"), S("seven"));
    // The string took the place of the number 7, so the integer read finds no integer and gives
    // -1. An answer of 7 would mean that both kinds were kept side by side under one key.
    EXPECT_EQ(-1, PlayerPrefs::GetInt(S("level"), -1));
    EXPECT_EQ("seven", Text(PlayerPrefs::GetString(S("level"))));

    PlayerPrefs::DeleteKey(S("pilot"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("pilot")));
    EXPECT_EQ("none", Text(PlayerPrefs::GetString(S("pilot"), S("none"))));
}

TEST_F(ScriptPlayerPrefsTest, MissingKeysAnswerTheDefaults)
{
    EXPECT_EQ(0, PlayerPrefs::GetInt(S("missing")));
    EXPECT_EQ(7, PlayerPrefs::GetInt(S("missing"), 7));
    EXPECT_EQ(0.0f, PlayerPrefs::GetFloat(S("missing")));
    EXPECT_EQ(-2.5f, PlayerPrefs::GetFloat(S("missing"), -2.5f));
    // The empty string, never null, also for a null default.
    EXPECT_EQ("", Text(PlayerPrefs::GetString(S("missing"))));
    EXPECT_EQ("", Text(PlayerPrefs::GetString(S("missing"), nullptr)));
    EXPECT_EQ("fallback", Text(PlayerPrefs::GetString(S("missing"), S("fallback"))));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("missing")));
    // Deleting a key that was never stored has to pass quietly, without raising an exception.
    PlayerPrefs::DeleteKey(S("missing"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("missing")));
    // Holds only as long as nothing in this test stores a value, since a single successful set
    // creates the file.
    EXPECT_FALSE(PathExists(kStoreFile)) << "a read or a delete of nothing wrote the store";
}

TEST_F(ScriptPlayerPrefsTest, AReadOfAnotherKindAnswersTheDefault)
{
    PlayerPrefs::SetInt(S("i"), 3);
    PlayerPrefs::SetFloat(S("f"), 2.5f);
    PlayerPrefs::SetString(S("s"), S("4"));
    struct Case
    {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    // Each row expects its stored value in one column and the defaults passed below (-1, -1.0f and
    // "d") in the other two. So 2.5 under "f" is not cut down to the integer 2, and the text "4"
    // under "s" is not parsed into a number.
    const Case cases[] = {
        {"i", 3, -1.0f, "d"},
        {"f", -1, 2.5f, "d"},
        {"s", -1, -1.0f, "4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // The key is there whatever kind is asked for, so the defaults below come from the kind
        // not matching and not from a missing key.
        EXPECT_TRUE(PlayerPrefs::HasKey(S(c.key)));
        EXPECT_EQ(c.asInt, PlayerPrefs::GetInt(S(c.key), -1));
        EXPECT_EQ(c.asFloat, PlayerPrefs::GetFloat(S(c.key), -1.0f));
        EXPECT_EQ(c.asString, Text(PlayerPrefs::GetString(S(c.key), S("d"))));
    }
}

TEST_F(ScriptPlayerPrefsTest, AtSignsInKeysAreUnderscoresAndANullKeyIsTheEmptyKey)
{
    PlayerPrefs::SetInt(S("best@arena@1"), 12);
    EXPECT_EQ(12, PlayerPrefs::GetInt(S("best_arena_1")));
    // A key that mixes both spellings meets the same entry, because each "@" is replaced on reads
    // as well as on writes: all three spellings end as "best_arena_1".
    EXPECT_EQ(12, PlayerPrefs::GetInt(S("best_arena@1")));
    EXPECT_TRUE(PlayerPrefs::HasKey(S("best_arena_1")));
    PlayerPrefs::DeleteKey(S("best_arena_1"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("best@arena@1")));

    // Both arguments are null: the key becomes "" and the value is stored as the empty string. The
    // read below therefore answers "" and not its default "d", which shows that an entry exists.
    PlayerPrefs::SetString(nullptr, nullptr);
    EXPECT_TRUE(PlayerPrefs::HasKey(S("")));
    EXPECT_EQ("", Text(PlayerPrefs::GetString(S(""), S("d"))));
}

TEST_F(ScriptPlayerPrefsTest, ARefusedWriteRaisesThePreferencesExceptionFromEverySetter)
{
    // A file where the store's folder belongs: the store cannot be written, even by root.
    MakeFolder("home/.local");
    MakeFolder("home/.local/share");
    WriteFile("home/.local/share/Preferences", "in the way");

    struct Setter
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*write)();
    };
    const Setter setters[] = {
        {"SetInt", [] { PlayerPrefs::SetInt(S("level"), 1); }},
        {"SetFloat", [] { PlayerPrefs::SetFloat(S("volume"), 1.0f); }},
        {"SetString", [] { PlayerPrefs::SetString(S("pilot"), S("x")); }},
    };
    for (const Setter& setter : setters)
    {
        SCOPED_TRACE(setter.name);
        // Made anew for each setter, so that a log line from an earlier setter cannot satisfy the
        // check for a later one.
        LogCapture capture;
        const RaisedScriptException raised = CatchScriptException(setter.write);
        EXPECT_EQ("TevraEngine.PreferencesException", raised.className);
        EXPECT_EQ(TevraEngine::kPreferencesWriteFailedMessage, raised.message);
        EXPECT_TRUE(capture.Contains("Cannot write")) << capture.Text();
    }
    osk::Class* exceptionClass = TevraEngine::PreferencesException::GetClass();
    ASSERT_NE(nullptr, exceptionClass);
    // The parent is compared directly, so putting another class between the two would fail here
    // even though scripts could still catch it as the base exception.
    EXPECT_EQ(osk::Corlib().exception, exceptionClass->parent);

    // Once the store can be written again, the same calls succeed and reach the file.
    ASSERT_EQ(0, unlink(PathOf("home/.local/share/Preferences").c_str()));
    // An empty class name is how CatchScriptException tells that nothing was raised.
    EXPECT_EQ("", CatchScriptException([] { PlayerPrefs::SetInt(S("level"), 2); }).className);
    EXPECT_NE(std::string::npos, ReadFile(kStoreFile).find("\"level\""));
}

TEST_F(ScriptPlayerPrefsTest, ValuesWrittenByAScriptSurviveARestart)
{
    PlayerPrefs::SetInt(S("wins@pilot"), 31);
    PlayerPrefs::SetFloat(S("volume"), 0.25f);
    PlayerPrefs::SetString(S("pilot"), S("Grace"));
    PlayerPrefs::SetInt(S("deleted"), 1);
    PlayerPrefs::DeleteKey(S("deleted"));

    // The next run: a store of its own opened on the same file.
    NSUserDefaults nextRun(PathOf(kStoreFile).c_str());
    NSPropertyListValue value;
    // The file holds the key in its underscore form, so a native reader has to ask for
    // "wins_pilot" and not for the name the script used.
    ASSERT_TRUE(nextRun.valueForKey("wins_pilot", value));
    EXPECT_EQ(NSPropertyListValue::kInteger, value.kind);
    EXPECT_EQ(31, value.integer);
    ASSERT_TRUE(nextRun.valueForKey("volume", value));
    EXPECT_EQ(NSPropertyListValue::kFloat, value.kind);
    // The stored real is compared as a double; 0.25 is exact in both widths, so no tolerance is
    // needed.
    EXPECT_EQ(0.25, value.real);
    ASSERT_TRUE(nextRun.valueForKey("pilot", value));
    EXPECT_EQ("Grace", value.string);
    EXPECT_FALSE(nextRun.valueForKey("deleted", value));

    // The standard store reopened from the file answers the script alike.
    ASSERT_TRUE(foundation::SetHomeDirectory(PathOf("other").c_str()));
    // Nothing was ever stored under this home, so the key is missing. That shows the standard
    // store follows the home directory, and that the reads after switching back are not answered
    // from values left over in memory.
    EXPECT_FALSE(PlayerPrefs::HasKey(S("pilot")));
    ASSERT_TRUE(foundation::SetHomeDirectory(PathOf("home").c_str()));
    EXPECT_EQ(31, PlayerPrefs::GetInt(S("wins@pilot")));
    EXPECT_EQ(0.25f, PlayerPrefs::GetFloat(S("volume")));
    EXPECT_EQ("Grace", Text(PlayerPrefs::GetString(S("pilot"))));
}
