// The keywords and masks shader compiler plug-ins configure, and the queries the shader code
// makes of them.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/PluginInterface/RenderHooks.h"
#include "Runtime/PluginInterface/ShaderCompilerExtPluginConfigure.h"
#include "Runtime/Shaders/ShaderGlobalKeywordMap.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
PluginKeywordSet SetWithBit(int32_t index)
{
    PluginKeywordSet set;
    set.words[index / 64] |= uint64_t(1) << (index % 64);
    return set;
}

TEST(ShaderCompilerExtPluginConfigure, AReservedKeywordIsSeenInAnySetThatHoldsIt)
{
    TevraShaderCompilerExtPluginConfigure& configure = GetShaderCompilerExtPluginConfigure();
    configure.ReserveKeyword("PLUGIN_RESERVED_A");
    const int32_t index = ShaderGlobalKeywordMap::Find("PLUGIN_RESERVED_A");
    ASSERT_GE(index, 0);
    ASSERT_LT(index, kPluginKeywordCapacity);

    PluginKeywordSet mixed = SetWithBit(index);
    const int32_t other = ShaderGlobalKeywordMap::Create("PLUGIN_NOT_RESERVED");
    mixed.words[other / 64] |= uint64_t(1) << (other % 64);
    EXPECT_TRUE(ShaderKeywordsReservedByPlugins(mixed));
    EXPECT_FALSE(ShaderKeywordsReservedByPlugins(SetWithBit(other)));
    EXPECT_FALSE(ShaderKeywordsReservedByPlugins(PluginKeywordSet{}));
}

TEST(ShaderCompilerExtPluginConfigure, ANullNameReservesNothing)
{
    TevraShaderCompilerExtPluginConfigure configure;
    const uint32_t keywords = ShaderGlobalKeywordMap::GetCount();
    configure.ReserveKeyword(nullptr);
    EXPECT_EQ(keywords, ShaderGlobalKeywordMap::GetCount());
    for (uint64_t word : configure.GetReservedKeywords().words)
        EXPECT_EQ(0u, word);
}

TEST(ShaderCompilerExtPluginConfigure, KeywordsPastTheSetsCapacityAreRefused)
{
    TevraShaderCompilerExtPluginConfigure configure;
    // Fill the global map up to the set's capacity, so that the next keyword lands past it.
    for (int32_t i = 0; ShaderGlobalKeywordMap::GetCount() < uint32_t(kPluginKeywordCapacity); ++i)
        ShaderGlobalKeywordMap::Create(("FILLER_KEYWORD_" + std::to_string(i)).c_str());

    configure.ReserveKeyword(("FILLER_KEYWORD_LAST_FITTING"));
    const int32_t lastFitting = ShaderGlobalKeywordMap::Find("FILLER_KEYWORD_LAST_FITTING");
    LogCapture capture;
    configure.ReserveKeyword("PAST_THE_SET");
    EXPECT_GE(ShaderGlobalKeywordMap::Find("PAST_THE_SET"), kPluginKeywordCapacity);
    EXPECT_TRUE(capture.Contains("cannot reserve keyword 'PAST_THE_SET'"));

    // Only the keyword inside the set was reserved (lastFitting is inside unless the map was
    // already full before this test).
    const PluginKeywordSet& reserved = configure.GetReservedKeywords();
    int bits = 0;
    for (uint64_t word : reserved.words)
        bits += __builtin_popcountll(word);
    EXPECT_EQ(lastFitting < kPluginKeywordCapacity ? 1 : 0, bits);
}

TEST(ShaderCompilerExtPluginConfigure, MasksAccumulate)
{
    TevraShaderCompilerExtPluginConfigure configure;
    configure.SetMask1(0x1);
    configure.SetMask1(0x8);
    configure.SetMask2(0x80000000u);
    EXPECT_EQ(0x9u, configure.GetMask1());
    EXPECT_EQ(0x80000000u, configure.GetMask2());
}

TEST(ShaderCompilerExtPluginConfigure, WithoutPluginRecordsNoProgramOrKindIsHandled)
{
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
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, false}, Case{-1, false}})
        EXPECT_EQ(c.expected, QueryRenderHooks(7, c.mode)) << "mode " << c.mode;
    NotifyRenderHooks(1, 0); // nothing to call
}
} // namespace
