// The graphics settings' defaults, stored form (plain stream, type tree, checked read of older
// data, reference remapping), post-reset, built-in job lookup, tiers and the choice of the
// running platform's defines.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Testing/LogCapture.h"

using namespace settings_tests;

namespace
{
// Listed in order of enum value, 0 for Deferred to 7 for LensFlare, which differs from the stored
// order: storage puts screen-space shadows (3) before the legacy deferred entry (2). Loops over
// this table therefore check lookup by type and say nothing about stream order.
constexpr BuiltinShaderType kTypes[] = {
    BuiltinShaderType::Deferred,           BuiltinShaderType::DeferredReflections, BuiltinShaderType::LegacyDeferred,
    BuiltinShaderType::ScreenSpaceShadows, BuiltinShaderType::DepthNormals,        BuiltinShaderType::MotionVectors,
    BuiltinShaderType::LightHalo,          BuiltinShaderType::LensFlare,
};

// Shader references 101 to 108 by built-in type, a value in every other field.
void Fill(GraphicsSettings& settings)
{
    for (BuiltinShaderType type : kTypes)
    {
        BuiltinShaderSettings& entry = settings.GetBuiltinShaderSettings(type);
        // The offset of 101 keeps a filled reference distinct from the null ID 0, even for
        // Deferred, whose enum value is 0. Lens flare, value 7, gets 108.
        entry.m_Shader.SetInstanceID(101 + static_cast<int>(type));
        // The modes run 0, 1, 2, 0, 1, 2, 0, 1 over the eight types. Neighbours differ, so a swap
        // of adjacent entries shows, and five of the eight differ from the construction default of
        // 1.
        entry.m_Mode = static_cast<int>(type) % 3;
    }
    // The list getters return the live containers, so these calls append to whatever is there.
    // Filling the same object twice would double the lists and fail the size checks in
    // ExpectFilled.
    settings.GetAlwaysIncludedShaders().push_back(PPtr<Shader>::FromInstanceID(201));
    settings.GetAlwaysIncludedShaders().push_back(PPtr<Shader>::FromInstanceID(202));
    settings.GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>::FromInstanceID(301));
    settings.SetSpritesDefaultMaterial(PPtr<Material>::FromInstanceID(401));
    settings.SetCustomRenderPipeline(PPtr<ScriptBehaviour>::FromInstanceID(501));
    settings.SetTransparencySortMode(3);
    settings.SetTransparencySortAxis(Vector3f(0.0f, 1.0f, 0.5f));
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        TierGraphicsSettings values;
        values.renderingPath = tier + 1;
        values.hdrMode = 2;
        // Gives 25, 50 and 75 for the three tiers. With rendering paths 1, 2 and 3 and the flag
        // patterns below, no two tiers are equal, so a mixed-up tier is noticed.
        values.realtimeGICPUUsage = 25 * (tier + 1);
        values.useCascadedShadowMaps = tier != 0;
        values.prefer32BitShadowMaps = tier == 1;
        values.enableLPPV = tier == 2;
        values.useHDR = true;
        settings.SetTierSettings(tier, values);
    }
    // The second set has just its top bit on, which would expose a loss of bit 31 or a signed
    // conversion on the way through storage.
    settings.GetShaderDefinesPerShaderCompiler().push_back(PlatformShaderDefines{14, 0x1u, 0x80000000u, 0xFFu});
    settings.GetShaderDefinesPerShaderCompiler().push_back(PlatformShaderDefines{21, 0x10u, 0x20u, 0x40u});
    settings.SetLightsUseLinearIntensity(true);
    settings.SetLightsUseColorTemperature(true);
    settings.SetLogWhenShaderIsCompiled(true);
}

// The counterpart of Fill: it recomputes the expected values with the same formulas, so a change
// to one needs the same change in the other. It takes a non-const reference, as Fill does, and
// reads through the same getters.
void ExpectFilled(GraphicsSettings& settings)
{
    for (BuiltinShaderType type : kTypes)
    {
        const BuiltinShaderSettings& entry = settings.GetBuiltinShaderSettings(type);
        EXPECT_EQ(101 + static_cast<int>(type), entry.m_Shader.GetInstanceID()) << static_cast<int>(type);
        EXPECT_EQ(static_cast<int>(type) % 3, entry.m_Mode) << static_cast<int>(type);
    }
    // ASSERT guards the indexing that follows, since a short list would otherwise be read out of
    // bounds. It returns from this helper alone; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(2u, settings.GetAlwaysIncludedShaders().size());
    EXPECT_EQ(202, settings.GetAlwaysIncludedShaders()[1].GetInstanceID());
    ASSERT_EQ(1u, settings.GetPreloadedShaders().size());
    EXPECT_EQ(301, settings.GetPreloadedShaders()[0].GetInstanceID());
    EXPECT_EQ(401, settings.GetSpritesDefaultMaterial().GetInstanceID());
    EXPECT_EQ(501, settings.GetCustomRenderPipeline());
    EXPECT_EQ(3, settings.GetTransparencySortMode());
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.5f), settings.GetTransparencySortAxis());
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        const TierGraphicsSettings& values = settings.GetTierSettings(tier);
        EXPECT_EQ(tier + 1, values.renderingPath);
        EXPECT_EQ(2, values.hdrMode);
        EXPECT_EQ(25 * (tier + 1), values.realtimeGICPUUsage);
        EXPECT_EQ(tier != 0, values.useCascadedShadowMaps);
        EXPECT_EQ(tier == 1, values.prefer32BitShadowMaps);
        EXPECT_EQ(tier == 2, values.enableLPPV);
        EXPECT_TRUE(values.useHDR);
    }
    ASSERT_EQ(2u, settings.GetShaderDefinesPerShaderCompiler().size());
    const PlatformShaderDefines& first = settings.GetShaderDefinesPerShaderCompiler()[0];
    EXPECT_EQ(14, first.shaderPlatform);
    EXPECT_EQ(0x1u, first.defines_Tier1);
    EXPECT_EQ(0x80000000u, first.defines_Tier2);
    EXPECT_EQ(0xFFu, first.defines_Tier3);
    EXPECT_EQ(0x40u, settings.GetShaderDefinesPerShaderCompiler()[1].defines_Tier3);
    EXPECT_TRUE(settings.GetLightsUseLinearIntensity());
    EXPECT_TRUE(settings.GetLightsUseColorTemperature());
    EXPECT_TRUE(settings.GetLogWhenShaderIsCompiled());
}

// A set of defines stored with any number of words.
struct StoredWords : dynamic_array<uint32_t>
{
    // A type of its own rather than an alias for the array, so that the two specialisations below
    // can give it its own stored form without touching other arrays of uint32_t.
    StoredWords() : dynamic_array<uint32_t>(kMemTempAlloc) {}
};

// A define entry as another writer might store it.
struct StoredDefines
{
    // Field names, type name and order mirror the real entry, as the type-tree test lists them.
    // The difference is that a set here can hold zero, one or several words, which lets a test
    // produce data the real writer does not.
    int32_t shaderPlatform = 0;
    StoredWords tier1, tier2, tier3;

    static const char* GetTypeString() { return "PlatformShaderDefines"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(shaderPlatform, "shaderPlatform");
        transfer.Transfer(tier1, "defines_Tier1");
        transfer.Transfer(tier2, "defines_Tier2");
        transfer.Transfer(tier3, "defines_Tier3");
    }
};
} // namespace

namespace serialize_detail
{
// A trait specialised for an array template does not match a class derived from it, so the derived
// type has to be named here. The specialisation must come before the first use that would
// instantiate the trait for StoredWords.
template <>
struct IsArrayContainer<StoredWords> : std::true_type
{
};
} // namespace serialize_detail

// Stores the words as an array under the type name the type-tree test expects for a real define
// set. That way the reader meets a familiar type with an unusual element count.
template <>
struct SerializeTraits<StoredWords>
{
    static const char* GetTypeString() { return "fixed_bitset"; }
    template <class TransferFunction>
    static void Transfer(StoredWords& data, TransferFunction& transfer)
    {
        // The callback sizes the container once the element count is known, and added words start
        // at zero.
        transfer_detail::TransferArray(
            data, [&](size_t count) { data.resize_initialized(count, 0u, true); }, transfer);
    }
};

namespace
{
// Adds nothing to the shared fixture; it exists so that these tests run under a suite name of
// their own.
class GraphicsSettingsTest : public SettingsTest
{
};
} // namespace

TEST_F(GraphicsSettingsTest, ConstructionDefaults)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    for (BuiltinShaderType type : kTypes)
    {
        // The default mode is 1, not 0, so an entry that was merely zeroed would fail here.
        EXPECT_EQ(1, settings->GetBuiltinShaderSettings(type).m_Mode);
        EXPECT_EQ(0, settings->GetBuiltinShaderSettings(type).m_Shader.GetInstanceID());
    }
    EXPECT_TRUE(settings->GetAlwaysIncludedShaders().empty());
    EXPECT_TRUE(settings->GetPreloadedShaders().empty());
    EXPECT_EQ(0, settings->GetCustomRenderPipeline());
    EXPECT_EQ(0, settings->GetTransparencySortMode());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), settings->GetTransparencySortAxis());
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        EXPECT_EQ(0, settings->GetTierSettings(tier).renderingPath);
        EXPECT_FALSE(settings->GetTierSettings(tier).useHDR);
    }
    // Until SelectPlatformShaderDefines finds a match, the current entry carries platform -1 and
    // empty sets. A caller can tell from the platform that nothing has been chosen yet.
    EXPECT_EQ(-1, settings->GetCurrentPlatformShaderDefines().shaderPlatform);
    EXPECT_EQ(0u, settings->GetCurrentPlatformShaderDefines().defines_Tier1);
    EXPECT_FALSE(settings->GetLightsUseLinearIntensity());
    EXPECT_FALSE(settings->GetLightsUseColorTemperature());
    EXPECT_FALSE(settings->GetRealtimeAreaLightsAllowed());
    EXPECT_FALSE(settings->GetLogWhenShaderIsCompiled());
}

TEST_F(GraphicsSettingsTest, EveryTypeOutsideOneToSevenSelectsTheDeferredEntry)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    const BuiltinShaderSettings* deferred = &settings->GetBuiltinShaderSettings(BuiltinShaderType::Deferred);
    // Covers the first value past LensFlare (7), a far larger one and two negatives. Comparing
    // addresses proves that the very same entry comes back, not one with equal contents.
    for (int value : {8, -1, 100, INT32_MIN})
        EXPECT_EQ(deferred, &settings->GetBuiltinShaderSettings(static_cast<BuiltinShaderType>(value))) << value;
    // Collects the entries seen so far, so that each new one is compared with all before it: one
    // comparison for value 1, up to seven for value 7. This shows that the eight types share no
    // storage.
    std::vector<const BuiltinShaderSettings*> seen{deferred};
    for (int value = 1; value <= 7; ++value)
    {
        const BuiltinShaderSettings* entry = &settings->GetBuiltinShaderSettings(static_cast<BuiltinShaderType>(value));
        for (const BuiltinShaderSettings* other : seen)
            EXPECT_NE(other, entry) << value;
        seen.push_back(entry);
    }
}

TEST_F(GraphicsSettingsTest, TierIndicesOutOfRangeReadTheNearestTier)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    Fill(*settings);
    // Fill stores tier + 1 as the rendering path, so the result names the tier that was read:
    // index -1 gives 1 (tier 0) and index 3 gives 3 (tier 2). Index 1 is the in-range control.
    EXPECT_EQ(1, settings->GetTierSettings(-1).renderingPath);
    EXPECT_EQ(3, settings->GetTierSettings(3).renderingPath);
    EXPECT_EQ(2, settings->GetTierSettings(1).renderingPath);
}

TEST_F(GraphicsSettingsTest, TheTypeTreeHoldsTheStoredFieldsInStoredOrder)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    TypeTree tree;
    GenerateTree(*settings, tree);
    // The root's version decides how stored data is treated on reading, as the light flag test
    // shows. The tests that read hand-made data pass the same 12 to be handled as current data.
    EXPECT_EQ(12, tree.GetNode(0).m_Version);
    // The plain stream carries no field names, so its reader depends on this exact order. Moving a
    // field would make it take one field's bytes for another's, while the reader with a type tree
    // finds fields by name.
    EXPECT_EQ(ChildNames(tree, 0), (std::vector<std::string>{"m_Deferred",
                                                             "m_DeferredReflections",
                                                             "m_ScreenSpaceShadows",
                                                             "m_LegacyDeferred",
                                                             "m_DepthNormals",
                                                             "m_MotionVectors",
                                                             "m_LightHalo",
                                                             "m_LensFlare",
                                                             "m_AlwaysIncludedShaders",
                                                             "m_PreloadedShaders",
                                                             "m_SpritesDefaultMaterial",
                                                             "m_CustomRenderPipeline",
                                                             "m_TransparencySortMode",
                                                             "m_TransparencySortAxis",
                                                             "m_TierSettings_Tier1",
                                                             "m_TierSettings_Tier2",
                                                             "m_TierSettings_Tier3",
                                                             "m_ShaderDefinesPerShaderCompiler",
                                                             "m_LightsUseLinearIntensity",
                                                             "m_LightsUseColorTemperature",
                                                             "m_LogWhenShaderIsCompiled"}));
    auto typeOf = [&](int parent, const char* name)
    { return std::string(tree.GetTypeName(tree.FindChild(parent, name))); };
    // An array field has a child "Array", whose child "data" describes one element. The lookup
    // walks those levels to reach the element's node.
    auto element = [&](const char* list)
    { return tree.FindChild(tree.FindChild(tree.FindChild(0, list), "Array"), "data"); };

    const int deferred = tree.FindChild(0, "m_LensFlare");
    EXPECT_EQ("BuiltinShaderSettings", std::string(tree.GetTypeName(deferred)));
    // The mode is stored before the shader reference, so the first bytes of the whole stream are a
    // mode.
    EXPECT_EQ(ChildNames(tree, deferred), (std::vector<std::string>{"m_Mode", "m_Shader"}));
    EXPECT_EQ("int", typeOf(deferred, "m_Mode"));
    EXPECT_EQ("PPtr<Shader>", typeOf(deferred, "m_Shader"));
    EXPECT_EQ("vector", typeOf(0, "m_AlwaysIncludedShaders"));
    EXPECT_EQ("PPtr<Shader>", std::string(tree.GetTypeName(element("m_AlwaysIncludedShaders"))));
    EXPECT_EQ("PPtr<ShaderVariantCollection>", std::string(tree.GetTypeName(element("m_PreloadedShaders"))));
    EXPECT_EQ("PPtr<Material>", typeOf(0, "m_SpritesDefaultMaterial"));
    EXPECT_EQ("PPtr<ScriptBehaviour>", typeOf(0, "m_CustomRenderPipeline"));
    // Alignment after a list puts the next field on an aligned offset. The flag is part of the
    // stored layout, so a writer and a reader that disagree on it would lose their place in the
    // stream.
    for (const char* aligned : {"m_AlwaysIncludedShaders", "m_PreloadedShaders", "m_ShaderDefinesPerShaderCompiler"})
        EXPECT_NE(0u, tree.GetNode(tree.FindChild(0, aligned)).m_MetaFlag & kMetaAlignAfter) << aligned;
    const int axis = tree.FindChild(0, "m_TransparencySortAxis");
    EXPECT_EQ("Vector3f", std::string(tree.GetTypeName(axis)));
    EXPECT_NE(0u, tree.GetNode(axis).m_MetaFlag & 0x200000u);

    const int tier = tree.FindChild(0, "m_TierSettings_Tier2");
    EXPECT_EQ("TierGraphicsSettings", std::string(tree.GetTypeName(tier)));
    EXPECT_EQ(ChildNames(tree, tier),
              (std::vector<std::string>{"renderingPath", "hdrMode", "realtimeGICPUUsage", "useCascadedShadowMaps",
                                        "prefer32BitShadowMaps", "enableLPPV", "useHDR"}));
    EXPECT_EQ("bool", typeOf(tier, "useHDR"));
    // The flag sits on the last of the tier's four bools, so the next tier, or the defines list
    // after the third one, starts aligned.
    EXPECT_NE(0u, tree.GetNode(tree.FindChild(tier, "useHDR")).m_MetaFlag & kMetaAlignAfter);

    const int defines = element("m_ShaderDefinesPerShaderCompiler");
    EXPECT_EQ("PlatformShaderDefines", std::string(tree.GetTypeName(defines)));
    EXPECT_EQ(ChildNames(tree, defines),
              (std::vector<std::string>{"shaderPlatform", "defines_Tier1", "defines_Tier2", "defines_Tier3"}));
    const int set = tree.FindChild(defines, "defines_Tier3");
    EXPECT_EQ("fixed_bitset", std::string(tree.GetTypeName(set)));
    EXPECT_NE(0u, tree.GetNode(set).m_MetaFlag & kMetaAlignAfter);
    // Bits are stored as whole 32-bit words in an ordinary array. A stored set therefore has a
    // word count of its own, which need not be 1.
    EXPECT_EQ("unsigned int", typeOf(tree.FindChild(set, "Array"), "data"));
    for (const char* flag : {"m_LightsUseLinearIntensity", "m_LightsUseColorTemperature", "m_LogWhenShaderIsCompiled"})
        EXPECT_EQ("bool", typeOf(0, flag)) << flag;
}

TEST_F(GraphicsSettingsTest, EveryFieldSurvivesBothReaders)
{
    GraphicsSettings* source = Construct<GraphicsSettings>();
    Fill(*source);
    for (bool withTree : {false, true})
    {
        SCOPED_TRACE(withTree ? "type tree" : "plain stream");
        // A fresh object for each reader, so values left by the first pass cannot make the second
        // one succeed.
        GraphicsSettings* read = Construct<GraphicsSettings>();
        // The googletest assertion macros are built to be used as unbraced branches, so the else
        // below still pairs with this if.
        if (withTree)
            ASSERT_TRUE(RoundTripWithTree(*source, *read));
        else
            ASSERT_TRUE(ReadPlain(*read, WritePlain(*source)));
        ExpectFilled(*read);
    }
}

TEST_F(GraphicsSettingsTest, EachDefineSetIsStoredAsOneWord)
{
    GraphicsSettings* source = Construct<GraphicsSettings>();
    // Serves as the baseline. The list's own count is written even for an empty list, so the
    // difference between the two sizes is exactly one entry: 4 + 3 * 8 = 28 bytes.
    const std::vector<uint8_t> empty = WritePlain(*source);
    source->GetShaderDefinesPerShaderCompiler().push_back(PlatformShaderDefines{9, 1u, 2u, 3u});
    const std::vector<uint8_t> one = WritePlain(*source);
    // The platform, then per set its word count (1) and the word.
    ASSERT_EQ(empty.size() + 4 + 3 * 8, one.size());
}

TEST_F(GraphicsSettingsTest, DefineSetsStoredWithOtherWordCountsKeepTheirFirstWord)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    std::vector<StoredDefines> stored(1);
    stored[0].shaderPlatform = 5;
    // Three cases in one entry: two words, of which 0x9 must be dropped, no word at all, and the
    // usual single word. The last set also shows that the odd lengths before it do not shift what
    // is read next.
    stored[0].tier1.push_back(0x5u);
    stored[0].tier1.push_back(0x9u);
    stored[0].tier3.push_back(0x7u);
    // Wraps the list as the sole stored field, under the name the settings use, so that the
    // checked reader can match it.
    OneField<std::vector<StoredDefines>> field{stored, "m_ShaderDefinesPerShaderCompiler"};
    ASSERT_TRUE(ReadStored(*settings, field, 12));
    ASSERT_EQ(1u, settings->GetShaderDefinesPerShaderCompiler().size());
    const PlatformShaderDefines& read = settings->GetShaderDefinesPerShaderCompiler()[0];
    EXPECT_EQ(5, read.shaderPlatform);
    EXPECT_EQ(0x5u, read.defines_Tier1);
    EXPECT_EQ(0u, read.defines_Tier2) << "no word: no defines";
    EXPECT_EQ(0x7u, read.defines_Tier3);
}

TEST_F(GraphicsSettingsTest, ReferencesAreVisitedInStoredOrder)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    Fill(*settings);
    RecordingFunctor functor;
    // Moves every ID well clear of the originals, so 101 becomes 1101. The functor records the IDs
    // it was given, while the getters below show that the new ones were written back into the
    // settings.
    functor.offset = 1000;
    PPtrRemapTransfer remap(&functor, true);
    settings->VirtualTransfer(remap);
    // Built-in shaders in stored order: depth-normals (105) before motion vectors (106), screen-
    // space shadows (104) before the legacy deferred (103).
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{101, 102, 104, 103, 105, 106, 107, 108, 201, 202, 301, 401, 501}));
    EXPECT_EQ(1101, settings->GetBuiltinShaderSettings(BuiltinShaderType::Deferred).m_Shader.GetInstanceID());
    EXPECT_EQ(1202, settings->GetAlwaysIncludedShaders()[1].GetInstanceID());
    EXPECT_EQ(1301, settings->GetPreloadedShaders()[0].GetInstanceID());
    EXPECT_EQ(1401, settings->GetSpritesDefaultMaterial().GetInstanceID());
    EXPECT_EQ(1501, settings->GetCustomRenderPipeline());
}

TEST_F(GraphicsSettingsTest, LightFlagsOfVersionTenOrOlderAreCleared)
{
    GraphicsSettings* source = Construct<GraphicsSettings>();
    source->SetLightsUseLinearIntensity(true);
    source->SetLightsUseColorTemperature(true);
    const std::vector<uint8_t> bytes = WritePlain(*source);
    // The versions on both sides of the boundary: 10 is the last one whose flags are dropped, 11
    // the first whose flags are kept.
    const struct
    {
        int16_t version;
        bool kept;
    } cases[] = {{9, false}, {10, false}, {11, true}, {12, true}};
    for (const auto& c : cases)
    {
        TypeTree tree;
        GenerateTree(*source, tree);
        // Changes the version alone and leaves layout and bytes as they are. The stored flags are
        // true in all four cases, so a false result comes from the version and not from the data.
        tree.GetNode(0).m_Version = c.version;
        GraphicsSettings* read = Construct<GraphicsSettings>();
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        read->VirtualTransfer(reader);
        // Rules out a failed read, which would also leave the flags of a new object false and make
        // the two older cases pass for the wrong reason.
        ASSERT_FALSE(reader.HasError());
        EXPECT_EQ(c.kept, read->GetLightsUseLinearIntensity()) << c.version;
        EXPECT_EQ(c.kept, read->GetLightsUseColorTemperature()) << c.version;
    }
}

TEST_F(GraphicsSettingsTest, FieldsMissingFromOlderDataKeepTheirValues)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    Fill(*settings);
    // The value 7 differs from the 3 set by Fill, so the check proves that the one stored field
    // really was read and the read was not skipped as a whole.
    OneField<int32_t> sortMode{7, "m_TransparencySortMode"};
    ASSERT_TRUE(ReadStored(*settings, sortMode, 12));
    EXPECT_EQ(7, settings->GetTransparencySortMode());
    // Puts back the value Fill had set, so that ExpectFilled can confirm that all the other fields
    // it checks kept theirs.
    settings->SetTransparencySortMode(3);
    ExpectFilled(*settings);

    // A stored light flag alone changes that flag only.
    OneField<bool> linear{false, "m_LightsUseLinearIntensity"};
    // Version 12 matters here: at 10 or below the light flags are cleared whatever was stored,
    // which would hide whether they are handled one by one.
    ASSERT_TRUE(ReadStored(*settings, linear, 12));
    EXPECT_FALSE(settings->GetLightsUseLinearIntensity());
    EXPECT_TRUE(settings->GetLightsUseColorTemperature());
}

TEST_F(GraphicsSettingsTest, PostResetKeepsTheShaderReferencesSpritesPipelineAndDefines)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    Fill(*settings);
    settings->ResetFromContext();
    for (BuiltinShaderType type : kTypes)
    {
        // Reset splits a built-in entry: the mode returns to 1 while the shader reference stays.
        // Deferred, for example, goes from mode 0 to 1 and keeps reference 101.
        EXPECT_EQ(1, settings->GetBuiltinShaderSettings(type).m_Mode);
        EXPECT_EQ(101 + static_cast<int>(type), settings->GetBuiltinShaderSettings(type).m_Shader.GetInstanceID());
    }
    EXPECT_EQ(2u, settings->GetAlwaysIncludedShaders().size());
    // The two shader lists are treated differently: the preloaded collections are dropped, whereas
    // the always-included shaders checked above remain.
    EXPECT_TRUE(settings->GetPreloadedShaders().empty());
    EXPECT_EQ(401, settings->GetSpritesDefaultMaterial().GetInstanceID());
    EXPECT_EQ(501, settings->GetCustomRenderPipeline());
    EXPECT_EQ(2u, settings->GetShaderDefinesPerShaderCompiler().size());
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        const TierGraphicsSettings& values = settings->GetTierSettings(tier);
        EXPECT_EQ(0, values.renderingPath);
        EXPECT_EQ(0, values.realtimeGICPUUsage);
        EXPECT_FALSE(values.useHDR || values.enableLPPV || values.useCascadedShadowMaps);
    }
    EXPECT_EQ(0, settings->GetTransparencySortMode());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), settings->GetTransparencySortAxis());
    EXPECT_FALSE(settings->GetLightsUseLinearIntensity());
    EXPECT_FALSE(settings->GetLightsUseColorTemperature());
    EXPECT_FALSE(settings->GetLogWhenShaderIsCompiled());
}

TEST_F(GraphicsSettingsTest, TheFirstDefineEntryOfThePlatformIsChosen)
{
    GraphicsSettings* settings = Construct<GraphicsSettings>();
    dynamic_array<PlatformShaderDefines>& entries = settings->GetShaderDefinesPerShaderCompiler();
    // An entry for another platform comes first, so taking the head of the list would fail. The
    // two entries for 21 hold different words in all tiers, which shows that the first match wins
    // and that the sets are not merged.
    entries.push_back(PlatformShaderDefines{14, 1u, 1u, 1u});
    entries.push_back(PlatformShaderDefines{21, 2u, 3u, 4u});
    entries.push_back(PlatformShaderDefines{21, 5u, 6u, 7u});
    settings->SelectPlatformShaderDefines(21);
    const PlatformShaderDefines& current = settings->GetCurrentPlatformShaderDefines();
    EXPECT_EQ(21, current.shaderPlatform);
    EXPECT_EQ(2u, current.defines_Tier1);
    EXPECT_EQ(3u, current.defines_Tier2);
    EXPECT_EQ(4u, current.defines_Tier3);

    // A platform without an entry leaves the chosen defines as they were.
    settings->SelectPlatformShaderDefines(9);
    // Platform 9 has no entry, so the earlier choice of 21 stays in force; there is no return to
    // the -1 of a new object. Code that switches platforms can go on seeing the previous one's
    // defines.
    EXPECT_EQ(21, settings->GetCurrentPlatformShaderDefines().shaderPlatform);
    EXPECT_EQ(4u, settings->GetCurrentPlatformShaderDefines().defines_Tier3);
}

TEST_F(GraphicsSettingsTest, TruncatedAndOversizedDataIsRefused)
{
    // Declared before the reads so that the messages they log are captured for the last check.
    LogCapture capture;
    GraphicsSettings* source = Construct<GraphicsSettings>();
    Fill(*source);
    std::vector<uint8_t> bytes = WritePlain(*source);
    TypeTree tree;
    GenerateTree(*source, tree);
    // The cuts fall at chosen places: no data, inside the first 4-byte field, two bytes into the
    // list count that starts at offset 128, halfway, and one byte short of complete.
    for (size_t keep : {size_t{0}, size_t{3}, size_t{130}, bytes.size() / 2, bytes.size() - 1})
    {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        GraphicsSettings* plain = Construct<GraphicsSettings>();
        EXPECT_FALSE(ReadPlain(*plain, cut)) << keep;
        GraphicsSettings* checked = Construct<GraphicsSettings>();
        // The tree describes the complete data while the size is that of the cut, so the reader
        // has to notice the end of the buffer by itself. It reports this through HasError, whereas
        // the plain read returns false.
        SafeBinaryRead reader(tree, cut.data(), cut.size());
        checked->VirtualTransfer(reader);
        EXPECT_TRUE(reader.HasError()) << keep;
    }
    // The always-included list's count follows the eight built-in entries (16 bytes each); a
    // count far beyond the data is refused without allocating for it.
    const size_t countAt = 8 * 16;
    // In little-endian order the four bytes make 0x7FFFFFFF, or 2147483647, in place of the real
    // count of 2. It is the largest positive 32-bit value, so a check for negative counts would
    // not catch it. The buffer is changed after the loop because the cuts are copied from it.
    bytes[countAt] = 0xFF;
    bytes[countAt + 1] = 0xFF;
    bytes[countAt + 2] = 0xFF;
    bytes[countAt + 3] = 0x7F;
    GraphicsSettings* read = Construct<GraphicsSettings>();
    EXPECT_FALSE(ReadPlain(*read, bytes));
    EXPECT_TRUE(capture.Contains("invalid element count")) << capture.Text();
}
