// The quality settings' stored form, defaults, consistency rules and the choice of the current
// level at load.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Testing/LogCapture.h"

using namespace settings_tests;

namespace
{
// Keeps list order, so one comparison checks the number of levels, their order and their names.
std::vector<std::string> LevelNames(const QualitySettings& quality)
{
    std::vector<std::string> names;
    for (const QualitySettings::QualitySetting& level : quality.GetQualityLevels())
        names.push_back(Str(level.name));
    return names;
}

// Stand in for the saved preference. Without one, StoredLevel hands back the index it was given,
// so a loaded 4 stays 4; with one, the preference is returned unclamped and the settings must
// bring it into range.
int s_StoredLevel = 0;
bool s_HasStoredLevel = false;
int StoredLevel(int loaded)
{
    return s_HasStoredLevel ? s_StoredLevel : loaded;
}

// A level as the first stored version held it: the skinning setting under its old name and the
// sync flag instead of the sync count.
struct VersionOneLevel
{
    core::string name{"Old"};
    int blendWeights = 4;
    bool syncToVBL = true;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is passed on just to transfer functions that have SetVersion; for the others
        // the branch is dropped at compile time, so one Transfer serves both kinds.
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        // A name can have any length, so the data is padded before the next field. The flag below
        // gets the same treatment. Dropping either call shifts what follows in the written bytes.
        transfer.Align();
        transfer.Transfer(blendWeights, "blendWeights");
        transfer.Transfer(syncToVBL, "syncToVBL");
        transfer.Align();
    }
};

// The outer record carries version 5 while its level carries version 1, so the outer form is
// current and just the level needs converting. The list starts with one level for the test to
// adjust.
struct StoredQualitySettings
{
    int currentQuality = 0;
    std::vector<VersionOneLevel> levels = std::vector<VersionOneLevel>(1);
    int strippedMaximumLODLevel = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{5}); })
            transfer.SetVersion(5);
        transfer.Transfer(currentQuality, "m_CurrentQuality");
        transfer.Transfer(levels, "m_QualitySettings");
        transfer.Align();
        transfer.Transfer(strippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
};
// A level of the old stored forms: its name and one value, enough to follow it through the reader.
struct OldFormLevel
{
    core::string name;
    int pixelLightCount = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(pixelLightCount, "pixelLightCount");
    }
};

// The form of version 4: the list, then the per-platform defaults the player no longer keeps.
struct VersionFourQualitySettings
{
    // The mobile default is the one index here with the value 1, so a result of 1 cannot have come
    // from the current, standalone or editor value.
    int currentQuality = 5;
    std::vector<OldFormLevel> levels;
    int standaloneDefault = 4;
    int mobileDefault = 1;
    int editorQuality = 5;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(currentQuality, "m_CurrentQuality");
        transfer.Transfer(levels, "m_QualitySettings");
        transfer.Align();
        transfer.Transfer(standaloneDefault, "m_DefaultStandaloneQuality");
        transfer.Transfer(mobileDefault, "m_DefaultMobileQuality");
        transfer.Transfer(editorQuality, "m_EditorQuality");
    }
};

// The form of versions 3 and older: the six levels as named fields ("Simple" left out here).
struct NamedLevelsQualitySettings
{
    // Every level is named "x" and has its own light count, 9 down to 5, so a reader that puts a
    // level in the wrong slot or leaves a default in place is noticed.
    OldFormLevel fastest{"x", 9}, fast{"x", 8}, good{"x", 7}, beautiful{"x", 6}, fantastic{"x", 5};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fastest, "Fastest");
        transfer.Transfer(fast, "Fast");
        transfer.Transfer(good, "Good");
        transfer.Transfer(beautiful, "Beautiful");
        transfer.Transfer(fantastic, "Fantastic");
    }
};
} // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a namespace
// that encloses its template. The type string equals that of the current levels, so the old record
// appears in a type tree under the same type name.
template <>
struct SerializeTraits<OldFormLevel>
{
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    static void Transfer(OldFormLevel& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Gives the version 1 level the current type name as well; what differs from today's level is then
// its version and its fields, which is what the reader has to convert.
template <>
struct SerializeTraits<VersionOneLevel>
{
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    static void Transfer(VersionOneLevel& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

namespace
{
// Keeps the tests away from the real saved preference: the writer is replaced by one that records,
// and both hooks are put back afterwards. Tests that need a particular stored level install their
// own query and can leave it in place, since TearDown restores the saved one.
class QualitySettingsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // Saved before anything is replaced; TearDown runs even after a failed assertion, so a
        // test that stops early does not leak its hooks into the next.
        m_SavedQuery = GetStoredQualityLevelQuery();
        m_SavedWriter = GetStoredQualityLevelWriter();
        s_WrittenLevels.clear();
        SetStoredQualityLevelWriter(&RecordWrittenLevel);
    }
    void TearDown() override
    {
        SetStoredQualityLevelQuery(m_SavedQuery);
        // Tests of the settings record the written level instead of writing the preferences.
        SetStoredQualityLevelWriter(m_SavedWriter);
        SettingsTest::TearDown();
    }
    // Static, as is the list it fills, because its address is installed as the writer and it is
    // then called without a fixture object. The list therefore outlives a test and is cleared in
    // SetUp.
    static void RecordWrittenLevel(int level) { s_WrittenLevels.push_back(level); }

    StoredQualityLevelQuery m_SavedQuery = nullptr;
    StoredQualityLevelWriter m_SavedWriter = nullptr;
    static std::vector<int> s_WrittenLevels;
};
std::vector<int> QualitySettingsTest::s_WrittenLevels;
} // namespace

// Names and order are the stored format. A field renamed, moved or added in the settings' transfer
// shows up here, and such a change needs thought about data already written.
TEST_F(QualitySettingsTest, StoredFieldsInTheirStoredOrder)
{
    QualitySettings* quality = CreateReset<QualitySettings>();
    TypeTree tree;
    GenerateTree(*quality, tree);
    EXPECT_EQ(ChildNames(tree, 0),
              (std::vector<std::string>{"m_CurrentQuality", "m_QualitySettings", "m_StrippedMaximumLODLevel"}));
    const int levels = tree.FindChild(0, "m_QualitySettings");
    EXPECT_STREQ(tree.GetTypeName(levels), "vector");
    // A list is described by an "Array" node whose "data" child stands for one element, so the six
    // levels of the reset settings still give a single level node.
    const int level = tree.FindChild(tree.FindChild(levels, "Array"), "data");
    EXPECT_STREQ(tree.GetTypeName(level), "QualitySetting");
    EXPECT_EQ(ChildNames(tree, level), (std::vector<std::string>{"name",
                                                                 "pixelLightCount",
                                                                 "shadows",
                                                                 "shadowResolution",
                                                                 "shadowProjection",
                                                                 "shadowCascades",
                                                                 "shadowDistance",
                                                                 "shadowNearPlaneOffset",
                                                                 "shadowCascade2Split",
                                                                 "shadowCascade4Split",
                                                                 "shadowmaskMode",
                                                                 "skinWeights",
                                                                 "textureQuality",
                                                                 "anisotropicTextures",
                                                                 "antiAliasing",
                                                                 "softParticles",
                                                                 "softVegetation",
                                                                 "realtimeReflectionProbes",
                                                                 "billboardsFaceCameraPosition",
                                                                 "vSyncCount",
                                                                 "lodBias",
                                                                 "maximumLODLevel",
                                                                 "streamingMipmapsActive",
                                                                 "streamingMipmapsAddAllCameras",
                                                                 "streamingMipmapsMemoryBudget",
                                                                 "streamingMipmapsRenderersPerFrame",
                                                                 "streamingMipmapsMaxLevelReduction",
                                                                 "streamingMipmapsMaxFileIORequests",
                                                                 "particleRaycastBudget",
                                                                 "asyncUploadTimeSlice",
                                                                 "asyncUploadBufferSize",
                                                                 "asyncUploadPersistentBuffer",
                                                                 "resolutionScalingFixedDPIFactor"}));
}

// The stored form's root: one node "Base" of the registered class name, with no meta flags of
// its own, holding the fields; the class registers its (empty) clean-up callback.
TEST_F(QualitySettingsTest, TheTypeTreeRootIsBaseOfTheClassNameAndTheClassNamesItsCleanup)
{
    QualitySettings* quality = CreateReset<QualitySettings>();
    TypeTree tree;
    GenerateTree(*quality, tree);
    EXPECT_STREQ("Base", tree.GetFieldName(0));
    EXPECT_STREQ("QualitySettings", tree.GetTypeName(0));
    EXPECT_STREQ(quality->GetType()->className, tree.GetTypeName(0));
    EXPECT_EQ(0, tree.GetNode(0).m_Level);
    // The bit for aligned children is masked out because it is the one flag the root may carry
    // here; any other flag left set fails the check and is printed.
    EXPECT_EQ(0u, tree.GetNode(0).m_MetaFlag & ~uint32_t(kMetaAnyChildAligns)) << tree.GetNode(0).m_MetaFlag;
    EXPECT_EQ(3, tree.GetChildCount(0));
    // Node 0 has depth 0, so a later node at depth 0 would be a second root.
    for (int node = 1; node < tree.GetNodeCount(); ++node)
        EXPECT_GT(tree.GetNode(node).m_Level, 0) << "one root only";

    const ClassCodeRegistration* code = FindClassCodeRegistration(47);
    ASSERT_NE(nullptr, code);
    EXPECT_EQ(&QualitySettingsClassCleanup, code->cleanupCallback);
    EXPECT_EQ(nullptr, code->initCallback);
    EXPECT_EQ(nullptr, code->postInitCallback);
}

// Samples at least one value from every default level, not the whole table. Other tests build on
// these defaults: the anti-aliasing of 2 in "Very High" and the shadow projection of 1 reappear in
// their expectations.
TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsWithUltraCurrent)
{
    QualitySettings* quality = CreateReset<QualitySettings>();
    EXPECT_EQ(LevelNames(*quality),
              (std::vector<std::string>{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}));
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    const auto& levels = quality->GetQualityLevels();
    EXPECT_EQ(levels[3].shadowCascades, 2);
    EXPECT_EQ(levels[4].antiAliasing, 2);
    EXPECT_EQ(levels[5].skinWeights, 255);
    EXPECT_FLOAT_EQ(levels[1].lodBias, 0.4f);
    EXPECT_EQ(levels[2].particleRaycastBudget, 64);
    EXPECT_EQ(levels[0].shadowProjection, 1);
    EXPECT_EQ(levels[0].asyncUploadBufferSize, 16);
}

TEST_F(QualitySettingsTest, LevelsSurviveBothReaders)
{
    QualitySettings* source = CreateReset<QualitySettings>();
    // The changed values sit in the second level and index 1 is current, so a reader that mixes up
    // the levels or falls back to index 0 is noticed.
    std::vector<QualitySettings::QualitySetting> levels(2);
    levels[0].name = "Battery";
    levels[1].name = "Sharp";
    levels[1].antiAliasing = 4;
    levels[1].vSyncCount = 2;
    levels[1].softVegetation = true;
    levels[1].shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.6f);
    levels[1].resolutionScalingFixedDPIFactor = 0.75f;
    source->SetQualityLevels(levels, 1);

    // The first round reads the bytes in the current layout, the second goes through a type tree.
    // Both must give the same settings.
    for (bool withTree : {false, true})
    {
        // A constructed object has no levels yet, unlike a reset one, so whatever is found below
        // came from the data.
        QualitySettings* read = Construct<QualitySettings>();
        if (withTree)
            ASSERT_TRUE(RoundTripWithTree(*source, *read));
        else
            ASSERT_TRUE(ReadPlain(*read, WritePlain(*source)));
        EXPECT_EQ(LevelNames(*read), (std::vector<std::string>{"Battery", "Sharp"})) << withTree;
        EXPECT_EQ(read->GetCurrentIndex(), 1);
        const QualitySettings::QualitySetting& sharp = read->GetQualityLevels()[1];
        EXPECT_EQ(sharp.antiAliasing, 4);
        EXPECT_EQ(sharp.vSyncCount, 2);
        EXPECT_TRUE(sharp.softVegetation);
        EXPECT_FLOAT_EQ(sharp.shadowCascade4Split.z, 0.6f);
        EXPECT_FLOAT_EQ(sharp.resolutionScalingFixedDPIFactor, 0.75f);
    }
}

TEST_F(QualitySettingsTest, TruncatedDataIsRefused)
{
    LogCapture capture;
    QualitySettings* source = CreateReset<QualitySettings>();
    std::vector<uint8_t> bytes = WritePlain(*source);
    // The cuts fall before the data, inside the current index, right after the level count, in the
    // middle, and one byte short of the end. With 8 bytes kept, the count promises six levels and
    // none follows.
    for (size_t keep : {size_t{0}, size_t{3}, size_t{8}, bytes.size() / 2, bytes.size() - 1})
    {
        QualitySettings* read = Construct<QualitySettings>();
        EXPECT_FALSE(ReadPlain(*read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep))) << keep;
    }
    // A level count far beyond the data is refused without allocating for it.
    bytes[4] = 0xFF;
    // Bytes 4 to 7 become FF FF FF 7F, in little-endian order 0x7FFFFFFF or 2147483647. That is
    // the largest positive 32-bit count, so a test for negative numbers lets it through and the
    // comparison with the remaining data has to stop it.
    bytes[5] = 0xFF;
    bytes[6] = 0xFF;
    bytes[7] = 0x7F;
    QualitySettings* read = Construct<QualitySettings>();
    EXPECT_FALSE(ReadPlain(*read, bytes));
    EXPECT_TRUE(capture.Contains("invalid element count")) << capture.Text();
}

TEST_F(QualitySettingsTest, ConsistencyBringsValuesIntoRange)
{
    QualitySettings* quality = Construct<QualitySettings>();
    std::vector<QualitySettings::QualitySetting> levels(1);
    QualitySettings::QualitySetting& level = levels[0];
    level.antiAliasing = 3;
    level.skinWeights = 3;
    level.shadowCascades = 3;
    level.lodBias = 0.0f;
    level.shadows = 7;
    level.vSyncCount = -2;
    level.maximumLODLevel = 12;
    level.streamingMipmapsMaxLevelReduction = 0;
    level.shadowDistance = -4.0f;
    quality->SetQualityLevels(levels);
    quality->CheckConsistency();
    const QualitySettings::QualitySetting& fixed = quality->GetQualityLevels()[0];
    // Some values have gaps in their range and move to an accepted neighbour: 3 samples and 3
    // cascades go down to 2, while 3 skin weights go up to 4. The others are clamped to a bound,
    // such as 7 to 2 for shadows, 12 to 7 for the LOD level and 0 to 0.01 for the bias.
    EXPECT_EQ(fixed.antiAliasing, 2);
    EXPECT_EQ(fixed.skinWeights, 4);
    EXPECT_EQ(fixed.shadowCascades, 2);
    EXPECT_FLOAT_EQ(fixed.lodBias, 0.01f);
    EXPECT_EQ(fixed.shadows, 2);
    EXPECT_EQ(fixed.vSyncCount, 0);
    EXPECT_EQ(fixed.maximumLODLevel, 7);
    EXPECT_EQ(fixed.streamingMipmapsMaxLevelReduction, 1);
    EXPECT_FLOAT_EQ(fixed.shadowDistance, 0.0f);

    // An empty stored list becomes one "High" level.
    QualitySettings* empty = Construct<QualitySettings>();
    // Writing and reading this object shows that a count of zero is valid data. The reader leaves
    // the list empty, and the replacement level comes from the consistency check.
    QualitySettings* stored = Construct<QualitySettings>(); // as constructed: no levels
    ASSERT_TRUE(ReadPlain(*empty, WritePlain(*stored)));
    EXPECT_EQ(empty->GetQualitySettingsCount(), 0);
    empty->CheckConsistency();
    EXPECT_EQ(LevelNames(*empty), (std::vector<std::string>{"High"}));
}

TEST_F(QualitySettingsTest, LoadPicksTheStoredPreferenceClampedToTheLevels)
{
    SetStoredQualityLevelQuery(&StoredLevel);
    const struct
    {
        bool hasPreference;
        int preference;
        // With six levels the index runs from 0 to 5, so a preference of 9 becomes 5 and -3
        // becomes 0. In the last row no preference exists and the stored index 4 is kept.
        int current;
    } cases[] = {{true, 9, 5}, {true, -3, 0}, {true, 2, 2}, {false, 0, 4}};
    for (const auto& c : cases)
    {
        s_HasStoredLevel = c.hasPreference;
        s_StoredLevel = c.preference;
        QualitySettings* source = CreateReset<QualitySettings>();
        // Moves the source off the default index 5, so a final 4 proves that the index travelled
        // through the data.
        source->SetQualityLevel(4, true);
        QualitySettings* read = Construct<QualitySettings>();
        ASSERT_TRUE(ReadPlain(*read, WritePlain(*source)));
        // The preference comes into play here, after the read. The current level must be switched
        // together with the index, which the name comparison below checks.
        read->AwakeFromLoad(kAwakeFromLoadFromFile);
        EXPECT_EQ(read->GetCurrentIndex(), c.current) << c.preference;
        EXPECT_EQ(Str(read->GetCurrent().name), Str(read->GetQualityLevels()[c.current].name));
    }
}

TEST_F(QualitySettingsTest, LevelsOfTheFirstVersionKeepTheirSkinningAndSync)
{
    // Both flag values are tried because a default vSyncCount could satisfy one of them by chance,
    // but not both: true must become a count of 1 and false a count of 0.
    for (bool sync : {true, false})
    {
        QualitySettings* quality = Construct<QualitySettings>();
        StoredQualitySettings stored;
        stored.levels[0].syncToVBL = sync;
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        // The tree describes the old record's fields under the real class's type, as stored data
        // of that class would have it. The reader follows this tree, so it can meet "blendWeights"
        // and "syncToVBL", which the current layout no longer has.
        generate.TransferRoot(stored, quality->GetType());
        BinaryWrite writer;
        writer.Transfer(stored, "Base");
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
        quality->VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        ASSERT_EQ(quality->GetQualitySettingsCount(), 1);
        const QualitySettings::QualitySetting& level = quality->GetQualityLevels()[0];
        EXPECT_EQ(Str(level.name), "Old");
        // The 4 was written as "blendWeights" and must arrive in the renamed field.
        EXPECT_EQ(level.skinWeights, 4);
        EXPECT_EQ(level.vSyncCount, sync ? 1 : 0);
    }
}

TEST_F(QualitySettingsTest, VersionFourDataTakesTheNewLevelNamesAndTheMobileDefault)
{
    const struct
    {
        size_t levelCount;
        // The rows differ just in the number of levels. Six old levels take the new names by
        // position, "Fastest" becoming "Very Low" and "Fantastic" becoming "Ultra"; a list of five
        // keeps its own names.
        bool renamed;
    } cases[] = {{6, true}, {5, false}};
    for (const auto& c : cases)
    {
        QualitySettings* quality = Construct<QualitySettings>();
        VersionFourQualitySettings stored;
        // Position matters: the index of a name here is the index of its new name in the default
        // list.
        const char* const oldNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        for (size_t i = 0; i < c.levelCount; ++i)
            stored.levels.push_back(OldFormLevel{oldNames[i], int(i)});
        ASSERT_TRUE(ReadStored(*quality, stored, 4)) << c.levelCount;
        EXPECT_EQ(quality->GetCurrentIndex(), 1) << "the stored mobile default";
        ASSERT_EQ(quality->GetQualitySettingsCount(), int(c.levelCount));
        const std::vector<std::string> names = LevelNames(*quality);
        EXPECT_EQ(names[0], c.renamed ? "Very Low" : "Fastest") << c.levelCount;
        EXPECT_EQ(names[c.levelCount - 1], c.renamed ? "Ultra" : "Beautiful") << c.levelCount;
        // The light count was written as the level's index, so level 3 must still hold 3 after
        // renaming. Index 3 exists in both the six-level and the five-level case.
        EXPECT_EQ(quality->GetQualityLevels()[3].pixelLightCount, 3) << "the stored values stay";
    }
}

TEST_F(QualitySettingsTest, NamedLevelsOfOldDataOverlayTheSixDefaultLevels)
{
    const struct
    {
        int16_t version;
        // Data of version 3 keeps the default projection of 1, while versions 2 and 1 end with 0
        // in every level, including the one missing from the record.
        int shadowProjection;
    } cases[] = {{3, 1}, {2, 0}, {1, 0}};
    for (const auto& c : cases)
    {
        QualitySettings* quality = Construct<QualitySettings>();
        NamedLevelsQualitySettings stored;
        ASSERT_TRUE(ReadStored(*quality, stored, c.version)) << c.version;
        // Slot 2 belongs to "Simple", which the record does not hold, so it shows the default
        // "Medium" between the overlaid levels. "Good" lands in slot 3 with its light count of 7.
        EXPECT_EQ(LevelNames(*quality), (std::vector<std::string>{"x", "x", "Medium", "x", "x", "x"})) << c.version;
        const std::vector<QualitySettings::QualitySetting>& levels = quality->GetQualityLevels();
        EXPECT_EQ(levels[0].pixelLightCount, 9);
        EXPECT_EQ(levels[3].pixelLightCount, 7);
        EXPECT_EQ(levels[2].pixelLightCount, 1) << "a missing field leaves the default level";
        EXPECT_FLOAT_EQ(levels[5].shadowDistance, 150.0f) << "fields the old record lacks keep the default's";
        for (const QualitySettings::QualitySetting& level : levels)
            EXPECT_EQ(level.shadowProjection, c.shadowProjection) << c.version;
        EXPECT_EQ(quality->GetCurrentIndex(), 2) << "the mobile default when none is stored";
    }
}

TEST_F(QualitySettingsTest, SettingTheLevelAlwaysWritesThePreferenceAndApplies)
{
    QualitySettings* quality = CreateReset<QualitySettings>();
    // Gives the table a known start, so its first row asks for the level that is already current.
    quality->SetQualityLevel(3, true);
    const struct
    {
        int asked;
        bool expensive;
        int current;
        // The rows share one object and depend on their order, since a cheap change carries the
        // anti-aliasing over. It starts at 0, stays 0 in the second row, becomes 2 in the third,
        // and the last row still shows 2 at level 0 because that is what level 5 left behind.
        int antiAliasing;
    } cases[] = {
        {3, true, 3, 0},  // unchanged: written and applied again
        {4, false, 4, 0}, // "Very High" without the expensive change keeps the surface's anti-aliasing
        {4, true, 4, 2},  // with it the level's own
        {9, true, 5, 2},  // clamped to the top
        {-3, false, 0, 2},
    };
    for (const auto& c : cases)
    {
        // Cleared in every round, so the comparison below demands exactly one write per call. The
        // written value is the clamped index: asking for 9 records 5.
        s_WrittenLevels.clear();
        quality->SetQualityLevel(c.asked, c.expensive);
        EXPECT_EQ(quality->GetCurrentIndex(), c.current) << c.asked;
        EXPECT_EQ(s_WrittenLevels, std::vector<int>{c.current}) << c.asked;
        EXPECT_EQ(Str(quality->GetCurrent().name), Str(quality->GetQualityLevels()[size_t(c.current)].name)) << c.asked;
        // Checked against the table and not the level list, because the settings in force may
        // differ from the listed level. In the second row the list says 2 for "Very High" while 0
        // is in force.
        EXPECT_EQ(quality->GetCurrent().antiAliasing, c.antiAliasing) << c.asked;
    }
}

TEST_F(QualitySettingsTest, LoadingAnEmptyListWithoutTheConsistencyCheckGetsTheHighLevel)
{
    SetStoredQualityLevelQuery(nullptr);
    QualitySettings* stored = Construct<QualitySettings>();
    QualitySettings* read = Construct<QualitySettings>();
    ASSERT_TRUE(ReadPlain(*read, WritePlain(*stored)));
    // The list must still be empty at this point; otherwise the "High" level found below would say
    // nothing about the load step.
    ASSERT_EQ(read->GetQualitySettingsCount(), 0);
    read->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(LevelNames(*read), (std::vector<std::string>{"High"}));
    EXPECT_EQ(read->GetCurrentIndex(), 0);
    // Reads through the current level, which must have been filled along with the list.
    EXPECT_EQ(read->GetCurrent().pixelLightCount, 2);
}

TEST_F(QualitySettingsTest, TheStrippedMaximumLODLevelRaisesTheLevelInForceWhileTheWorldPlays)
{
    QualitySettings* quality = Construct<QualitySettings>();
    std::vector<QualitySettings::QualitySetting> levels(1);
    const struct
    {
        int level;
        int stripped;
        // The larger of the two values wins: 0 and 2 give 2, 3 and 2 give 3, 1 and 0 give 1.
        int inForce;
    } cases[] = {{0, 2, 2}, {3, 2, 3}, {1, 0, 1}};
    for (const auto& c : cases)
    {
        levels[0].maximumLODLevel = c.level;
        // Both values are set anew in every round, so the shared object carries nothing over from
        // one row to the next.
        quality->SetStrippedMaximumLODLevel(c.stripped);
        quality->SetQualityLevels(levels);
        EXPECT_EQ(quality->GetMaximumLODLevelInForce(), c.inForce) << c.level << " " << c.stripped;
    }
}

TEST_F(QualitySettingsTest, NegativeShadowDistancesAreStoredAsZero)
{
    QualitySettings* quality = CreateReset<QualitySettings>();
    // A valid distance comes first, so the negative one has to replace 30 with 0 and cannot pass
    // by leaving the old value alone.
    for (float asked : {30.0f, -5.0f})
    {
        quality->SetShadowDistance(asked);
        const float expected = asked < 0.0f ? 0.0f : asked;
        EXPECT_FLOAT_EQ(quality->GetShadowDistance(), expected);
        // The setter must also change the current level's entry in the list, not just the value
        // the getter returns.
        EXPECT_FLOAT_EQ(quality->GetQualityLevels()[size_t(quality->GetCurrentIndex())].shadowDistance, expected);
    }
}

TEST_F(QualitySettingsTest, CorruptedDataIsRefusedByBothReaders)
{
    LogCapture capture;
    QualitySettings* source = CreateReset<QualitySettings>();
    const std::vector<uint8_t> bytes = WritePlain(*source);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // Built from the intact settings, so the tree is correct in every case and the damage is
    // confined to the bytes.
    source->VirtualTransfer(generate);
    // The level count follows the current index; the first level's name length follows the count.
    auto withWord = [&](size_t at, uint32_t value)
    {
        std::vector<uint8_t> changed = bytes;
        // Writes the value's lowest byte first, the order the stored data uses. For 0x7FFFFFFF the
        // four bytes are FF FF FF 7F; the rest of the copy stays as it was.
        for (int i = 0; i < 4; ++i)
            changed[at + size_t(i)] = uint8_t(value >> (8 * i));
        return changed;
    };
    const struct
    {
        const char* what;
        // Offsets in the data: the current index at 0, the level count at 4, the first name's
        // length at 8 and its characters from 12. As a signed number 0x80000000 is -2147483648,
        // and 0x10000000 asks for a name of 268435456 bytes.
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"the current index only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)},
        {"cut inside the first level", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)},
        {"cut before the stripped level", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"a level count beyond the data", withWord(4, 0x7FFFFFFFu)},
        {"a negative level count", withWord(4, 0x80000000u)},
        {"a name longer than the data", withWord(8, 0x10000000u)},
    };
    for (const auto& c : cases)
    {
        QualitySettings* plain = Construct<QualitySettings>();
        EXPECT_FALSE(ReadPlain(*plain, c.data)) << c.what;
        // A second object, so nothing the plain reader managed to store before failing can
        // influence this one.
        QualitySettings* checked = Construct<QualitySettings>();
        SafeBinaryRead reader(tree, c.data.data(), c.data.size());
        checked->VirtualTransfer(reader);
        // This reader reports failure through its error state after the transfer, where the plain
        // helper returns false.
        EXPECT_TRUE(reader.HasError()) << c.what;
        // Whatever was read, the consistency check and the load leave a usable level.
        checked->CheckConsistency();
        checked->AwakeFromLoad(kAwakeFromLoadFromFile);
        // In the "empty" case no level could be read at all, so the one required here must have
        // been added by the check or the load.
        EXPECT_GE(checked->GetQualitySettingsCount(), 1) << c.what;
    }
}
