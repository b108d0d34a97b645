// The keywords and masks shader compiler plug-ins configure, and the queries the shader code
// makes of them.
#include <gtest/gtest.h>
#include "Runtime/PluginInterface/RenderHooks.h"
#include "Runtime/PluginInterface/ShaderCompilerExtPluginConfigure.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
ShaderKeywordSet SetWithBit(int32_t index)
{
    ShaderKeywordSet set;
    set.Enable(index);
    return set;
}

TEST(ShaderCompilerExtPluginConfigure, AReservedKeywordIsSeenInAnySetThatHoldsIt)
{
    // The shared instance is used because ShaderKeywordsReservedByPlugins takes only a keyword
    // set. Nothing here takes the reservation back, so it outlives this test.
    TevraShaderCompilerExtPluginConfigure& configure = GetShaderCompilerExtPluginConfigure();
    configure.ReserveKeyword("PLUGIN_RESERVED_A");
    const int32_t index = GetGlobalKeywordMap().Find("PLUGIN_RESERVED_A");
    // Both bounds are asserted rather than expected, so a failure ends the test before the index
    // is used to enable a bit.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, ShaderKeywordSet::kGlobalKeywordCount);

    ShaderKeywordSet mixed = SetWithBit(index);
    const int32_t other = GetGlobalKeywordMap().Create("PLUGIN_NOT_RESERVED");
    mixed.Enable(other);
    EXPECT_TRUE(ShaderKeywordsReservedByPlugins(mixed));
    EXPECT_FALSE(ShaderKeywordsReservedByPlugins(SetWithBit(other)));
    EXPECT_FALSE(ShaderKeywordsReservedByPlugins(ShaderKeywordSet{}));
}

TEST(ShaderCompilerExtPluginConfigure, ANullNameReservesNothing)
{
    TevraShaderCompilerExtPluginConfigure configure;
    // Comparing the count before and after shows that a null name adds no entry to the global map
    // either.
    const uint32_t keywords = GetGlobalKeywordMap().GetCount();
    configure.ReserveKeyword(nullptr);
    EXPECT_EQ(keywords, GetGlobalKeywordMap().GetCount());
    EXPECT_TRUE(configure.GetReservedKeywords().IsEmpty());
}

TEST(ShaderCompilerExtPluginConfigure, AKeywordTheGlobalMapRefusesIsNotReserved)
{
    TevraShaderCompilerExtPluginConfigure configure;
    // The capture has to exist before the call whose message it looks for.
    LogCapture capture;
    configure.ReserveKeyword("");
    EXPECT_TRUE(capture.Contains("cannot reserve keyword ''"));
    EXPECT_TRUE(configure.GetReservedKeywords().IsEmpty());
}

TEST(ShaderCompilerExtPluginConfigure, MasksAccumulate)
{
    TevraShaderCompilerExtPluginConfigure configure;
    configure.SetMask1(0x1);
    configure.SetMask1(0x8);
    configure.SetMask2(0x80000000u);
    // 0x1 and 0x8 combine to 0x9; a setter that overwrote the mask would leave 0x8.
    EXPECT_EQ(0x9u, configure.GetMask1());
    EXPECT_EQ(0x80000000u, configure.GetMask2());
}

TEST(ShaderCompilerExtPluginConfigure, WithoutPluginRecordsNoProgramOrKindIsHandled)
{
    // 31 and 32 lie on either side of the end of a 32-bit mask; -1 and 1000 lie outside it too.
    for (int32_t value : {-1, 0, 5, 31, 32, 1000})
    {
        EXPECT_FALSE(AnyPluginHandlesGpuProgram(value)) << value;
        EXPECT_FALSE(AnyPluginHandlesSubProgramKind(value)) << value;
    }
}

TEST(RenderHooks, WithoutHooksOnlyModeZeroAnswersTrue)
{
    struct Case
    {
        int32_t mode;
        bool expected;
    };
    // Mode -1 checks that negative modes answer false as well, not just the positive ones.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, false}, Case{-1, false}})
        EXPECT_EQ(c.expected, QueryRenderHooks(7, c.mode)) << "mode " << c.mode;
    NotifyRenderHooks(1, 0); // nothing to call
}
} // namespace
