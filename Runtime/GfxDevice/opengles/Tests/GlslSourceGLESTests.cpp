// Preparing GLSL program texts: the split into stages, the instancing placeholder, the clip
// distance mask and each rewrite of the stage texts, as tables of input, options and result.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The size is passed along with the pointer, so the length comes from the std::string and not from
// a search for a terminator.
core::string GlslText(const std::string& s)
{
    return core::string(s.c_str(), s.size(), kMemTempAlloc);
}

std::string GlslStr(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}

// Sets just the version and the missing vertex textures; everything else stays at the defaults of
// the options type. The ES 2 rows below lean on those defaults: they expect uniform buffers and
// explicit locations to be off and dynamic uniform indexing to be on.
GlslSourceOptionsGLES GlslES2()
{
    GlslSourceOptionsGLES o;
    o.majorVersion = 2;
    o.minorVersion = 0;
    o.hasVertexTextures = false;
    return o;
}
// Base of the other ES 3 and desktop option sets, directly or through GlslES31, so a change here
// reaches their rows as well.
GlslSourceOptionsGLES GlslES30()
{
    GlslSourceOptionsGLES o;
    o.hasUniformBuffers = true;
    o.hasVertexTextures = true;
    o.majorVersion = 3;
    o.minorVersion = 0;
    return o;
}
// Explicit uniform locations are what separates this set from ES 3.0 in the define rows: with them
// the location define keeps its 1, without them it becomes 0.
GlslSourceOptionsGLES GlslES31()
{
    GlslSourceOptionsGLES o = GlslES30();
    o.hasExplicitUniformLocations = true;
    o.minorVersion = 1;
    return o;
}
// Keeps the feature flags of ES 3.1 and changes the kind of context and the version, so the
// desktop rows differ from the ES rows by the version rule alone.
GlslSourceOptionsGLES GlslGL43()
{
    GlslSourceOptionsGLES o = GlslES31();
    o.isESContext = false;
    o.majorVersion = 4;
    o.minorVersion = 3;
    return o;
}

struct SplitCase
{
    const char* name;
    std::string combined;
    // Indexed by the stage constants. The rows fill it as unused slot, vertex, fragment, geometry,
    // hull, domain; a stage that is absent from the combined text is expected to be empty.
    std::string stages[kGlslStageCountGLES];
};

class GlslSplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(GlslSplitTest, CutsTheStagesAndPutsTheCommonTextOnTop)
{
    core::string texts[kGlslStageCountGLES];
    SplitGlslSourceGLES(GlslText(GetParam().combined), texts);
    // Starts at the vertex stage, so slot 0 is never compared and its empty string in the rows is
    // just a filler. The stage symbol in the message tells which of the texts differs.
    for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
        EXPECT_EQ(GetParam().stages[stage], GlslStr(texts[stage])) << GetGlslStageSymbolGLES(stage);
}

// The common text is what stands before the first block. It keeps its line break and gets one more
// before the stage, so "uniform float a;\n" and "v;" give "uniform float a;\n\nv;"; with no common
// text the stage starts at once. The line breaks next to #ifdef and #endif are dropped. A block of
// just two line breaks counts as absent and stays empty instead of holding the common text alone.
// An inner #if takes its own #endif, so the stage ends at the matching one.
INSTANTIATE_TEST_SUITE_P(
    Rows, GlslSplitTest,
    testing::Values(
        SplitCase{"VertexAndFragmentOnly",
                  "#version 300 es\n#ifdef VERTEX\nvoid main(){gl_Position=vec4(0);}\n#endif\n"
                  "#ifdef FRAGMENT\nout highp vec4 c;void main(){c=vec4(1);}\n#endif\n",
                  {"", "#version 300 es\n\nvoid main(){gl_Position=vec4(0);}",
                   "#version 300 es\n\nout highp vec4 c;void main(){c=vec4(1);}", "", "", ""}},
        SplitCase{"AStageOfTwoCharactersGetsNoCommonText",
                  "uniform float a;\n#ifdef VERTEX\nv;\n#endif\n#ifdef FRAGMENT\n\n#endif\n",
                  {"", "uniform float a;\n\nv;", "", "", "", ""}},
        SplitCase{"AllFiveStagesInTheirOwnOrder",
                  "#ifdef DOMAIN\nddd\n#endif\n#ifdef HULL\nhhh\n#endif\n#ifdef GEOMETRY\nggg\n#endif\n"
                  "#ifdef FRAGMENT\nfff\n#endif\n#ifdef VERTEX\nvvv\n#endif\n",
                  {"", "vvv", "fff", "ggg", "hhh", "ddd"}},
        SplitCase{"NoBlocksAtAllIsNoStage", "  \n#version 300 es\nvoid main(){}\n", {"", "", "", "", "", ""}},
        SplitCase{"NestedConditionsStayInsideTheirStage",
                  "#ifdef VERTEX\n#if A\nx\n#endif\ny\n#endif\n",
                  {"", "#if A\nx\n#endif\ny", "", "", "", ""}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// The first two occurrences are never recorded. The find still returns true, because its result
// tells that the placeholder is present, not that there is anything to overwrite, and writing with
// an empty offset list must leave the text unchanged.
TEST(GlslInstancingPlaceholder, TwoOccurrencesRecordNoOffsetsAndLeaveTheTextAsItIs)
{
    const std::string source = "int a[TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE]; int b[TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE];";
    core::string text = GlslText(source);
    dynamic_array<uint64_t> offsets(kMemTempAlloc);
    EXPECT_TRUE(FindInstancingPlaceholdersGLES(text, offsets));
    EXPECT_TRUE(offsets.empty());
    WriteInstancingArraySizeGLES(text, offsets, 2);
    EXPECT_EQ(source, GlslStr(text));
}

// The placeholder has 35 characters. The third one follows two placeholders, a space and " x", so
// it starts at 2 * 35 + 3 = 73, and the fourth at 3 * 35 + 4 = 109. The x directly before the
// third shows that the match is a plain substring search, not one for whole identifiers.
TEST(GlslInstancingPlaceholder, TheThirdAndLaterAreOverwrittenWithTheSizePaddedToTheSameLength)
{
    const std::string p = "TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE";
    const std::string source = p + " " + p + " x" + p + " " + p + ";";
    core::string text = GlslText(source);
    dynamic_array<uint64_t> offsets(kMemTempAlloc);
    ASSERT_TRUE(FindInstancingPlaceholdersGLES(text, offsets));
    // Has to stop the test on a mismatch, since the next lines index both entries.
    ASSERT_EQ(2u, offsets.size());
    EXPECT_EQ(2 * p.size() + 3, offsets[0]);
    EXPECT_EQ(3 * p.size() + 4, offsets[1]);

    WriteInstancingArraySizeGLES(text, offsets, 2);
    const std::string two = "2" + std::string(34, ' ');
    EXPECT_EQ(p + " " + p + " x" + two + " " + two + ";", GlslStr(text));
    // Writes over the earlier result with the same offsets. They stay valid because each write
    // fills exactly 35 characters: "2" with 34 spaces, then "128" with 32.
    WriteInstancingArraySizeGLES(text, offsets, 128);
    const std::string big = "128" + std::string(32, ' ');
    EXPECT_EQ(p + " " + p + " x" + big + " " + big + ";", GlslStr(text));
}

// The text is just the beginning of the placeholder, which must not count as a match.
TEST(GlslInstancingPlaceholder, ATextWithoutItIsNotAPlaceholderText)
{
    dynamic_array<uint64_t> offsets(kMemTempAlloc);
    EXPECT_FALSE(FindInstancingPlaceholdersGLES(GlslText("TEVRA_RUNTIME_INSTANCING"), offsets));
}

// The numbers behind the markers are bit masks: 3 | 12 = 15. A marker inside a comment counts too,
// and the last one, which has no number and ends the text, adds nothing.
TEST(GlslClipDistances, EveryMarkerOfTheVertexTextIsOredInOnlyWithClipDistances)
{
    const core::string text = GlslText("// HLSLcc_ClipDistances_3\nfoo HLSLcc_ClipDistances_12;HLSLcc_ClipDistances_");
    EXPECT_EQ(15u, GetClipDistanceMaskGLES(text, true));
    EXPECT_EQ(0u, GetClipDistanceMaskGLES(text, false));
}

// Chooses the function a row runs through. The two fragment values call the same function and
// differ in its retry flag; the last value runs the version upgrade without the other rewrites.
enum RewriteStage
{
    kRewriteVertex,
    kRewriteFragment,
    kRewriteFragmentRetry,
    kRewriteOther,
    kRewriteVersionOnly
};

struct RewriteCase
{
    const char* name;
    RewriteStage stage;
    GlslSourceOptionsGLES options;
    std::string input;
    std::string expected;
};

class GlslRewriteTest : public testing::TestWithParam<RewriteCase>
{
};

TEST_P(GlslRewriteTest, GivesTheExpectedText)
{
    const RewriteCase& row = GetParam();
    core::string text = GlslText(row.input);
    // Each function edits the text in place. The vertex one also returns whether the text is
    // accepted, so every vertex row must be an accepted text; refusal has its own test below.
    switch (row.stage)
    {
        case kRewriteVertex: EXPECT_TRUE(PrepareVertexTextGLES(text, row.options)); break;
        case kRewriteFragment: PrepareFragmentTextGLES(text, row.options, false); break;
        case kRewriteFragmentRetry: PrepareFragmentTextGLES(text, row.options, true); break;
        case kRewriteOther: PrepareOtherStageTextGLES(text, row.options); break;
        case kRewriteVersionOnly: UpgradeGlslVersionGLES(text, row.options); break;
    }
    EXPECT_EQ(row.expected, GlslStr(text));
}

// The three define blocks differ in their digits alone, so switching a define off replaces one
// character and keeps the length of the text.
const std::string kGlslDefines = "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n#define TEVRA_SUPPORTS_UNIFORM_LOCATION 1\n";
const std::string kGlslDefinesOff = "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 0\n#define TEVRA_SUPPORTS_UNIFORM_LOCATION 0\n";
// The ES 3.0 result: uniform buffers are there, explicit uniform locations are not.
const std::string kGlslLocationOff = "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n#define TEVRA_SUPPORTS_UNIFORM_LOCATION 0\n";

GlslSourceOptionsGLES GlslES32()
{
    GlslSourceOptionsGLES o = GlslES31();
    o.minorVersion = 2;
    return o;
}
// Combines the two conditions under which the external image extension line is removed from a
// vertex text.
GlslSourceOptionsGLES GlslNvidiaNoVertexTextures()
{
    GlslSourceOptionsGLES o = GlslES30();
    o.hasVertexTextures = false;
    o.isNvidia = true;
    return o;
}
GlslSourceOptionsGLES GlslNoDynamicIndexing()
{
    GlslSourceOptionsGLES o = GlslES2();
    o.hasDynamicUniformIndexing = false;
    return o;
}

// The version number is major * 100 + minor * 10, so 3.1 gives 310 and 4.3 gives 430. It is raised
// only within the same kind, ES or desktop, and "#version 100" stays. A define matches only if its
// line ends after the digit, so "10" is left alone. Dropping the extension line keeps its line
// break, and so the numbering of later lines. The precision retry swaps the 33 characters of the
// first #ifdef line for "#if 1" and 28 spaces. The text cut off at "#versio" checks that the
// search stops at the end.
INSTANTIATE_TEST_SUITE_P(
    Rows, GlslRewriteTest,
    testing::Values(
        RewriteCase{"ES2SwitchesBothDefinesOff", kRewriteVertex, GlslES2(), "#version 100\n" + kGlslDefines,
                    "#version 100\n" + kGlslDefinesOff},
        RewriteCase{"ES2FragmentToo", kRewriteFragment, GlslES2(), kGlslDefines, kGlslDefinesOff},
        RewriteCase{"ES30LeavesTheVersionAndSwitchesTheLocationDefineOff", kRewriteVertex, GlslES30(),
                    "#version 300 es\n" + kGlslDefines, "#version 300 es\n" + kGlslLocationOff},
        RewriteCase{"ES31UpgradesTheVersionAndKeepsTheDefines", kRewriteVertex, GlslES31(),
                    "#version 300 es\n" + kGlslDefines, "#version 310 es\n" + kGlslDefines},
        RewriteCase{"ES32UpgradesTheFragmentVersion", kRewriteFragment, GlslES32(), "#version 300 es\nprecision",
                    "#version 320 es\nprecision"},
        RewriteCase{"Version100IsNeverUpgraded", kRewriteVertex, GlslES32(), "#version 100\nx", "#version 100\nx"},
        RewriteCase{"DesktopUpgradesADesktopLine", kRewriteVersionOnly, GlslGL43(), "#version 150\nx",
                    "#version 430\nx"},
        RewriteCase{"DesktopNeverMakesAnESLineAVersionESDoesNotHave", kRewriteVersionOnly, GlslGL43(),
                    "#version 300 es\nx", "#version 300 es\nx"},
        RewriteCase{"ESLeavesADesktopLine", kRewriteVersionOnly, GlslES32(), "#version 150\nx", "#version 150\nx"},
        RewriteCase{"TheVersionIsNeverLowered", kRewriteVersionOnly, GlslES31(), "#version 320 es\nx",
                    "#version 320 es\nx"},
        RewriteCase{"ATextWithoutAVersionLineStaysAsItIs", kRewriteVersionOnly, GlslES32(),
                    "#define A 1\n#if A\n#endif\n#versio", "#define A 1\n#if A\n#endif\n#versio"},
        RewriteCase{"OnlyTheFirstVersionLineCounts", kRewriteVersionOnly, GlslES31(),
                    "#version 300 es\n#version 300 es\n", "#version 310 es\n#version 300 es\n"},
        RewriteCase{"ADefineWithMoreOnItsLineIsNotTheDefine", kRewriteVertex, GlslES2(),
                    "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 10\n", "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 10\n"},
        RewriteCase{"OnlyTheFirstDefineIsPatched", kRewriteVertex, GlslES2(),
                    "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1",
                    "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 0\n#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1"},
        RewriteCase{"NvidiaWithoutVertexTexturesDropsTheExternalImageExtension", kRewriteVertex,
                    GlslNvidiaNoVertexTextures(), "a\n#extension GL_OES_EGL_image_external : require\nb",
                    "a\n\nb"},
        RewriteCase{"TheExtensionLineToTheEndOfTheText", kRewriteVertex, GlslNvidiaNoVertexTextures(),
                    "a\n#extension GL_OES_EGL_image_external : enable", "a\n"},
        RewriteCase{"PrecisionRetryTakesTheHighBranchAtTheSameLength", kRewriteFragmentRetry, GlslES2(),
                    "#ifdef GL_FRAGMENT_PRECISION_HIGH\nA\n#endif\n#ifdef GL_FRAGMENT_PRECISION_HIGH\n",
                    "#if 1" + std::string(28, ' ') + "\nA\n#endif\n#ifdef GL_FRAGMENT_PRECISION_HIGH\n"},
        RewriteCase{"NoPrecisionRewriteOnTheFirstAttempt", kRewriteFragment, GlslES2(),
                    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n", "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"},
        RewriteCase{"DynamicIndexingSwitchesItsDefineOn", kRewriteFragment, GlslES2(),
                    "#define TEVRA_DYNAMIC_INDEX_ES2 0\n", "#define TEVRA_DYNAMIC_INDEX_ES2 1\n"},
        RewriteCase{"WithoutDynamicIndexingTheDefineStaysOff", kRewriteFragment, GlslNoDynamicIndexing(),
                    "#define TEVRA_DYNAMIC_INDEX_ES2 0\n", "#define TEVRA_DYNAMIC_INDEX_ES2 0\n"},
        RewriteCase{"OtherStagesUpgradeWithExplicitLocations", kRewriteOther, GlslES32(),
                    "#version 310 es\n" + kGlslDefines, "#version 320 es\n" + kGlslDefines},
        RewriteCase{"OtherStagesSwitchTheDefinesOffWithout", kRewriteOther, GlslES2(), "#version 310 es\n" + kGlslDefines,
                    "#version 310 es\n" + kGlslDefinesOff}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

TEST(GlslVertexText, VertexTexturesWithoutTheirSupportAreRefusedWithTheError)
{
    // Both spellings of a texture read have to be recognised, each in a text of its own.
    for (const char* source : {"vec4 c = texture2D(s, uv);", "tex2D(s, uv)"})
    {
        // Made anew for each source, so the error of the first cannot satisfy the check of the
        // second.
        LogCapture capture;
        core::string text = GlslText(std::string("#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n") + source);
        EXPECT_FALSE(PrepareVertexTextGLES(text, GlslES2()));
        EXPECT_TRUE(capture.Contains("GLES20: vprog textures are used, but not supported.")) << source;
        // A refused text comes back unchanged: the define still reads 1, although these options
        // switch it to 0 in an accepted text.
        EXPECT_EQ(std::string("#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n") + source, GlslStr(text));
    }
}
} // namespace
