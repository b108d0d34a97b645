/*
 * Checks that a shader property name coming from a script string gets the same integer ID as that
 * name interned by engine code. A helper builds the script string, forces a collection and
 * converts it, and the tests compare the result with FastPropertyName.
 */
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Export/Graphics/ScriptingStringToPropertyID.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
// Collecting between creation and conversion makes a string that the collector wrongly freed show
// up as a wrong ID.
int32_t IdOfScriptString(const std::string& utf8)
{
    ScriptingStringPtr string = Scripting::NewStringUtf8WithLength(utf8.data(), int32_t(utf8.size()));
    // The string lives only on this stack while the collector runs.
    osk::Collect();
    return ScriptingStringToPropertyID(string);
}

std::string Repeat(const char* piece, size_t count)
{
    std::string result;
    for (size_t i = 0; i < count; ++i)
        result += piece;
    return result;
}

// New names get consecutive IDs, so two fresh names interned around the call differ by exactly 1
// if the call added none.
TEST(ScriptingStringToPropertyID, NullStringGivesMinusOneAndInternsNothing)
{
    const int32_t before = FastPropertyName::FromName("PropertyIdProbeBeforeNull").index;
    EXPECT_EQ(ScriptingStringToPropertyID(ScriptingStringPtr(nullptr)), -1);
    const int32_t after = FastPropertyName::FromName("PropertyIdProbeAfterNull").index;
    // Nothing took an id between the two probes.
    EXPECT_EQ(after, before + 1);
}

// Names passed from script code against the same name interned by engine code.
struct NameCase
{
    const char* what;
    std::string utf8;
};

TEST(ScriptingStringToPropertyID, ScriptNamesGetTheIdsOfTheSameNamesFromEngineCode)
{
    // The lengths lie on both sides of the buffer limit: 1 + 498 is 499 and 1 + 499 is 500. In the
    // last case 600 characters take 1200 bytes, so mixing up the two counts would show.
    const NameCase cases[] = {
        {"a plain name", "_PropertyIdPlain"},
        {"an empty string", ""},
        {"a built-in name", "_WorldSpaceCameraPos"},
        {"a name with non-ASCII characters", "_Farbe\xC3\xA4\xE2\x82\xAC"},
        {"499 characters, the most the stack buffer takes", "_" + std::string(498, 'a')},
        {"500 characters, one past the stack buffer", "_" + std::string(499, 'b')},
        {"4000 characters", "_" + std::string(3999, 'c')},
        {"600 two-byte characters", Repeat("\xC3\xA9", 600)},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t id = IdOfScriptString(c.utf8);
        EXPECT_NE(id, -1);
        // The script string goes first, so for a new name the engine's lookup must find the entry
        // that the conversion made.
        EXPECT_EQ(id, FastPropertyName::FromName(c.utf8.c_str()).index);
        EXPECT_EQ(IdOfScriptString(c.utf8), id) << "the same name a second time";
        EXPECT_STREQ(FastPropertyName{id}.GetName(), c.utf8.c_str());
    }
}

// This exact text shares the answer -1 with a null string instead of getting an ID of its own.
TEST(ScriptingStringToPropertyID, NoninitNameGivesMinusOne)
{
    EXPECT_EQ(IdOfScriptString("<noninit>"), -1);
}

// The names are rebuilt from the bare integer, so the ID alone must be enough to tell a built-in
// name from another.
TEST(ScriptingStringToPropertyID, BuiltinNamesKeepTheirTag)
{
    const int32_t id = IdOfScriptString("_WorldSpaceCameraPos");
    EXPECT_TRUE(FastPropertyName{id}.IsBuiltin());
    EXPECT_FALSE(FastPropertyName{IdOfScriptString("_PropertyIdNotBuiltin")}.IsBuiltin());
}
} // namespace
