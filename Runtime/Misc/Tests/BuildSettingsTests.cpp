/*
 * Tests how BuildSettings is registered, stored, read back, refused and queried. Most storage
 * tests fill a build with MakeBuild, send it through a plain or type tree stream into a fresh
 * object, and compare the two. Class hashes are compared apart from the other fields, because
 * reading sorts them while the source keeps its insertion order. The refusal tests check that data
 * of an unsupported engine version leaves an empty manager with its refused flag set, and the last
 * tests cover level names, scene lookup and damaged streams.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"
#include "Runtime/Testing/LogCapture.h"

using namespace settings_tests;

namespace
{
// Copies into standard strings, so that one EXPECT_EQ compares a whole list, order included, and
// prints both sides when they differ.
std::vector<std::string> Strings(const dynamic_array<core::string>& texts)
{
    std::vector<std::string> result;
    for (const core::string& text : texts)
        result.push_back(Str(text));
    return result;
}

// Clears first, so the list ends up holding exactly the given values, empty texts included.
// SceneIndexByNameOrPath relies on this to swap the scenes halfway through.
void Assign(dynamic_array<core::string>& texts, std::initializer_list<const char*> values)
{
    texts.clear();
    for (const char* value : values)
        texts.push_back(core::string(value));
}

const TypeRecord* ClassType(int32_t classID)
{
    return TypeManager::Get().FindTypeByClassID(classID);
}

// Order matters: the same entries in another sequence count as different, which is why callers
// sort the source first. The sizes are compared before the loop, so indexing b stays in range.
bool SameHashes(const dynamic_array<BuildSettings::ClassHash>& a, const dynamic_array<BuildSettings::ClassHash>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].first != b[i].first || a[i].second != b[i].second)
            return false;
    }
    return true;
}

// Type-tree data of a layout without m_Version.
struct Unversioned
{
    dynamic_array<core::string> scenes;
    // Writes the scene list under the same name and with the same padding as BuildSettings does,
    // so the reader can match the field it finds.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scenes, "scenes");
        transfer.Align();
    }
};

// Supplies the filled build and the comparisons that the tests below share.
class BuildSettingsTest : public SettingsTest
{
protected:
    // A build of three scenes with every field away from its default.
    BuildSettings& MakeBuild(const char* version = "2019.2.21v1")
    {
        BuildSettings& build = *Construct<BuildSettings>();
        Assign(build.scenes, {"Assets/Scenes/Menu.scn", "Assets/Scenes/Battle.scn", "Assets/Other/Menu.scn"});
        Assign(build.preloadedPlugins, {"libaudio"});
        Assign(build.enabledVRDevices, {"None", "Oculus"});
        // The empty tag sits between two others, so a round trip also shows that a text of length
        // zero keeps its place.
        Assign(build.buildTags, {"release", "", "mech"});
        build.buildGUID = GUID(9, 8, 7, 6);
        build.hasShadows = false;
        build.hasSoftShadows = false;
        build.hasLocalLightShadows = true;
        build.enableDynamicBatching = false;
        build.isDebugBuild = false;
        build.usesOnMouseEvents = false;
        build.hasClusterRendering = true;
        build.m_Version.assign(version);
        // The four entries cover the kinds of key a stream can hold: registered classes (IDs 1 and
        // 4), no class at all, and a placeholder for an ID that has no registered class.
        build.runtimeClassHashes.push_back(BuildSettings::ClassHash(ClassType(1), Hash128(5, 6)));
        build.runtimeClassHashes.push_back(BuildSettings::ClassHash(nullptr, Hash128(7, 8)));
        build.runtimeClassHashes.push_back(
            BuildSettings::ClassHash(TypeManager::Get().GetPlaceholderType(4242424), Hash128(1, 2)));
        build.runtimeClassHashes.push_back(BuildSettings::ClassHash(ClassType(4), Hash128(3, 4)));
        // The larger hash goes in first, so a reader that sorted script hashes as it does class
        // hashes would be noticed. The graphics APIs, 17 before 11, work the same way.
        build.scriptHashes.push_back(BuildSettings::ScriptHash(Hash128(20, 21), Hash128(22, 23)));
        build.scriptHashes.push_back(BuildSettings::ScriptHash(Hash128(10, 11), Hash128(12, 13)));
        build.m_GraphicsAPIs.push_back(17);
        build.m_GraphicsAPIs.push_back(11);
        return build;
    }

    // Sorts a copy by type and then by hash, which is the order a reader is expected to leave. The
    // build itself stays as it was filled.
    static dynamic_array<BuildSettings::ClassHash> SortedClassHashes(const BuildSettings& build)
    {
        dynamic_array<BuildSettings::ClassHash> sorted(build.runtimeClassHashes);
        std::sort(sorted.begin(), sorted.end(),
                  [](const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b)
                  {
                      // Type records are separate objects, and only std::less guarantees a total
                      // order over pointers to them. The resulting order depends on addresses, so
                      // it can be computed but not written down as a fixed list.
                      if (a.first != b.first)
                          return std::less<const TypeRecord*>()(a.first, b.first);
                      return a.second < b.second;
                  });
        return sorted;
    }

    // Leaves out runtimeClassHashes, whose order legitimately differs between a source and its
    // copy.
    static void ExpectSameExceptClassHashes(const BuildSettings& a, const BuildSettings& b)
    {
        EXPECT_EQ(Strings(a.scenes), Strings(b.scenes));
        EXPECT_EQ(Strings(a.preloadedPlugins), Strings(b.preloadedPlugins));
        EXPECT_EQ(Strings(a.enabledVRDevices), Strings(b.enabledVRDevices));
        EXPECT_EQ(Strings(a.buildTags), Strings(b.buildTags));
        EXPECT_TRUE(a.buildGUID == b.buildGUID);
        EXPECT_EQ(a.hasShadows, b.hasShadows);
        EXPECT_EQ(a.hasSoftShadows, b.hasSoftShadows);
        EXPECT_EQ(a.hasLocalLightShadows, b.hasLocalLightShadows);
        EXPECT_EQ(a.enableDynamicBatching, b.enableDynamicBatching);
        EXPECT_EQ(a.isDebugBuild, b.isDebugBuild);
        EXPECT_EQ(a.usesOnMouseEvents, b.usesOnMouseEvents);
        EXPECT_EQ(a.hasClusterRendering, b.hasClusterRendering);
        EXPECT_EQ(Str(a.m_Version), Str(b.m_Version));
        // A difference in size leaves this helper at once, so the loop never indexes past the end
        // of b. The calling test goes on regardless.
        ASSERT_EQ(a.scriptHashes.size(), b.scriptHashes.size());
        for (size_t i = 0; i < a.scriptHashes.size(); ++i)
        {
            EXPECT_TRUE(a.scriptHashes[i].first == b.scriptHashes[i].first) << i;
            EXPECT_TRUE(a.scriptHashes[i].second == b.scriptHashes[i].second) << i;
        }
        EXPECT_EQ(std::vector<int32_t>(a.m_GraphicsAPIs.begin(), a.m_GraphicsAPIs.end()),
                  std::vector<int32_t>(b.m_GraphicsAPIs.begin(), b.m_GraphicsAPIs.end()));
    }

    // Does not look at m_Version: a refused load keeps the version it read, while a new object
    // holds 1.6.0, and this helper serves both cases.
    static void ExpectEmptyAsConstructed(const BuildSettings& build)
    {
        EXPECT_TRUE(build.scenes.empty());
        EXPECT_TRUE(build.preloadedPlugins.empty());
        EXPECT_TRUE(build.enabledVRDevices.empty());
        EXPECT_TRUE(build.buildTags.empty());
        EXPECT_FALSE(build.buildGUID.IsValid());
        EXPECT_TRUE(build.runtimeClassHashes.empty());
        EXPECT_TRUE(build.scriptHashes.empty());
        EXPECT_TRUE(build.m_GraphicsAPIs.empty());
        // These six flags start out true, so empty data does not mean that every flag is false;
        // hasClusterRendering is the one that starts false.
        EXPECT_TRUE(build.hasShadows && build.hasSoftShadows && build.hasLocalLightShadows &&
                    build.enableDynamicBatching && build.isDebugBuild && build.usesOnMouseEvents);
        EXPECT_FALSE(build.hasClusterRendering);
    }
};
} // namespace

TEST_F(BuildSettingsTest, RegistrationAndSlot)
{
    const TypeRecord* type = TypeOf<BuildSettings>();
    EXPECT_EQ(141, type->persistentTypeID);
    EXPECT_STREQ("BuildSettings", type->className);
    EXPECT_TRUE(type->IsDerivedFrom(TypeOf<GlobalGameManager>()));

    // Requires that the slot is empty when the test begins, so the pointer found later can only be
    // the one set here.
    EXPECT_EQ(nullptr, GetBuildSettingsPtr());
    BuildSettings& build = *Construct<BuildSettings>();
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kBuildSettings, &build));
    EXPECT_EQ(&build, GetBuildSettingsPtr());
    EXPECT_EQ(&build, &GetBuildSettings());
    // Clearing the slot is tested, and it also keeps the context from pointing at this test's
    // object afterwards.
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kBuildSettings, nullptr));
    EXPECT_EQ(nullptr, GetBuildSettingsPtr());
}

TEST_F(BuildSettingsTest, ConstructionGivesTheDefaults)
{
    BuildSettings& build = *Construct<BuildSettings>();
    ExpectEmptyAsConstructed(build);
    EXPECT_EQ("1.6.0", Str(build.m_Version));
    EXPECT_TRUE(build.levels.empty());
    // The constructed version 1.6.0 is itself one that IsSupportedVersion rejects, yet nothing is
    // refused here: refusal results from loading, not from construction.
    EXPECT_FALSE(build.WasRefused());
    // Reset and CheckConsistency keep the base behaviour: nothing changes.
    build.scenes.push_back(core::string("a.scn"));
    build.Reset();
    build.CheckConsistency();
    EXPECT_EQ(1u, build.scenes.size());
}

// Pins the stored layout by name, type, order and padding. A failure here means that data written
// earlier may no longer match the plain reader.
TEST_F(BuildSettingsTest, TypeTreeListsTheStoredFormInOrder)
{
    TypeTree tree;
    GenerateTree(*Construct<BuildSettings>(), tree);
    EXPECT_EQ("BuildSettings", Str(core::string(tree.GetTypeName(0))));
    EXPECT_EQ(2, tree.GetNode(0).m_Version);
    struct Expected
    {
        const char* name;
        const char* type;
        bool alignAfter;
    };
    // Padding follows only the last of the seven bools, so they are stored as consecutive bytes.
    // An added, moved or renamed field must be entered here at its stored position.
    const Expected expected[] = {
        {"scenes", "vector", true},
        {"preloadedPlugins", "vector", true},
        {"enabledVRDevices", "vector", true},
        {"buildTags", "vector", true},
        {"buildGUID", "GUID", false},
        {"hasShadows", "bool", false},
        {"hasSoftShadows", "bool", false},
        {"hasLocalLightShadows", "bool", false},
        {"enableDynamicBatching", "bool", false},
        {"isDebugBuild", "bool", false},
        {"usesOnMouseEvents", "bool", false},
        {"hasClusterRendering", "bool", true},
        {"m_Version", "string", false},
        {"runtimeClassHashes", "map", false},
        {"scriptHashes", "map", false},
        {"m_GraphicsAPIs", "vector", true},
    };
    size_t index = 0;
    for (int child = tree.GetFirstChild(0); child != TypeTree::kNone; child = tree.GetNextSibling(child), ++index)
    {
        // A field beyond the table ends the test here, before the table is read out of range.
        ASSERT_LT(index, sizeof(expected) / sizeof(expected[0]));
        const TypeTreeNode& node = tree.GetNode(child);
        EXPECT_EQ(expected[index].name, Str(core::string(tree.GetFieldName(child))));
        EXPECT_EQ(expected[index].type, Str(core::string(tree.GetTypeName(child)))) << expected[index].name;
        EXPECT_EQ(expected[index].alignAfter, (node.m_MetaFlag & kMetaAlignAfter) != 0) << expected[index].name;
    }
    // Catches missing fields at the end, which the loop cannot see: with 15 children the index
    // would stop at 15 against the 16 expected.
    EXPECT_EQ(sizeof(expected) / sizeof(expected[0]), index);

    // Each scene path is a string padded after its characters.
    const int scenesArray = tree.FindChild(tree.FindChild(0, "scenes"), "Array");
    EXPECT_EQ("string", Str(core::string(tree.GetTypeName(tree.FindChild(scenesArray, "data")))));

    // runtimeClassHashes: map / Array / data pair / first "Type*" (4 bytes), second "Hash128".
    const int classArray = tree.FindChild(tree.FindChild(0, "runtimeClassHashes"), "Array");
    ASSERT_NE(TypeTree::kNone, classArray);
    EXPECT_EQ((std::vector<std::string>{"size", "data"}), ChildNames(tree, classArray));
    const int pair = tree.FindChild(classArray, "data");
    EXPECT_EQ("pair", Str(core::string(tree.GetTypeName(pair))));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), ChildNames(tree, pair));
    const int first = tree.FindChild(pair, "first");
    EXPECT_EQ("Type*", Str(core::string(tree.GetTypeName(first))));
    // The key is a type pointer in memory but takes only four bytes in the stream, the size of a
    // class ID.
    EXPECT_EQ(4, tree.GetNode(first).m_ByteSize);
    const int second = tree.FindChild(pair, "second");
    EXPECT_EQ("Hash128", Str(core::string(tree.GetTypeName(second))));
    // A hash is described as sixteen separate byte fields, bytes[0] onwards, rather than as an
    // array with a size.
    EXPECT_EQ(16, tree.GetChildCount(second));
    EXPECT_EQ("bytes[0]", Str(core::string(tree.GetFieldName(tree.GetFirstChild(second)))));
    EXPECT_EQ("UInt8", Str(core::string(tree.GetTypeName(tree.GetFirstChild(second)))));

    const int scriptPair = tree.FindChild(tree.FindChild(tree.FindChild(0, "scriptHashes"), "Array"), "data");
    EXPECT_EQ("Hash128", Str(core::string(tree.GetTypeName(tree.FindChild(scriptPair, "first")))));
    EXPECT_EQ("Hash128", Str(core::string(tree.GetTypeName(tree.FindChild(scriptPair, "second")))));
}

// The plain stream carries no field names, so this passes only if writing and reading go through
// the fields in the same order.
TEST_F(BuildSettingsTest, PlainRoundTripKeepsEveryFieldAndSortsClassHashes)
{
    BuildSettings& source = MakeBuild();
    BuildSettings& copy = *Construct<BuildSettings>();
    ASSERT_TRUE(ReadPlain(copy, WritePlain(source)));
    ExpectSameExceptClassHashes(source, copy);
    // The copy is passed as it was read, so this checks the reader's sorting as well as the
    // contents.
    EXPECT_TRUE(SameHashes(SortedClassHashes(source), copy.runtimeClassHashes));
    EXPECT_FALSE(copy.WasRefused());

    // The placeholder of an unknown class keeps its class ID; -1 stays null.
    bool placeholder = false, none = false;
    for (const BuildSettings::ClassHash& entry : copy.runtimeClassHashes)
    {
        // Flags are gathered over the whole loop because the positions of these entries depend on
        // the addresses of the type records.
        placeholder |= entry.first != nullptr && entry.first->persistentTypeID == 4242424;
        // Null alone would not tell a stored null key from a class that could not be resolved, so
        // the hash stored with it is checked too.
        none |= entry.first == nullptr && entry.second == Hash128(7, 8);
    }
    EXPECT_TRUE(placeholder);
    EXPECT_TRUE(none);
}

// Compares the hashes without their classes. TypeTreeReaderResolvesStoredClassIDs checks the
// pairs, so when only that test fails, the fault lies in resolving IDs and not in reading hashes.
TEST_F(BuildSettingsTest, TypeTreeRoundTripKeepsEveryField)
{
    BuildSettings& source = MakeBuild();
    BuildSettings& copy = *Construct<BuildSettings>();
    ASSERT_TRUE(RoundTripWithTree(source, copy));
    ExpectSameExceptClassHashes(source, copy);
    // The hashes themselves arrive whatever the reader makes of the class IDs.
    ASSERT_EQ(source.runtimeClassHashes.size(), copy.runtimeClassHashes.size());
    std::vector<Hash128> sourceHashes, copyHashes;
    for (size_t i = 0; i < source.runtimeClassHashes.size(); ++i)
    {
        sourceHashes.push_back(source.runtimeClassHashes[i].second);
        copyHashes.push_back(copy.runtimeClassHashes[i].second);
    }
    // Both sides are sorted by hash alone, because the copy's entries are ordered by type first.
    std::sort(sourceHashes.begin(), sourceHashes.end());
    std::sort(copyHashes.begin(), copyHashes.end());
    EXPECT_TRUE(sourceHashes == copyHashes);
}

// The stricter companion of the test above: every stored ID must lead to the same type record that
// the source held, placeholder and null included.
TEST_F(BuildSettingsTest, TypeTreeReaderResolvesStoredClassIDs)
{
    BuildSettings& source = MakeBuild();
    BuildSettings& copy = *Construct<BuildSettings>();
    ASSERT_TRUE(RoundTripWithTree(source, copy));
    EXPECT_TRUE(SameHashes(SortedClassHashes(source), copy.runtimeClassHashes));
}

// The three gameObject entries go in as (9, 1), (2, 7), (2, 3) and must come out as (2, 3), (2,
// 7), (9, 1). Where the transform group lands relative to them depends on addresses, so it is not
// spelled out.
TEST_F(BuildSettingsTest, ClassHashesStoredInAnyOrderAreHeldSorted)
{
    BuildSettings& source = MakeBuild();
    source.runtimeClassHashes.clear();
    // Same class twice: ordered by the first half of the hash, then by the second.
    const TypeRecord* gameObject = ClassType(1);
    const TypeRecord* transform = ClassType(4);
    source.runtimeClassHashes.push_back(BuildSettings::ClassHash(transform, Hash128(1, 1)));
    source.runtimeClassHashes.push_back(BuildSettings::ClassHash(gameObject, Hash128(9, 1)));
    source.runtimeClassHashes.push_back(BuildSettings::ClassHash(gameObject, Hash128(2, 7)));
    source.runtimeClassHashes.push_back(BuildSettings::ClassHash(gameObject, Hash128(2, 3)));
    source.runtimeClassHashes.push_back(BuildSettings::ClassHash(nullptr, Hash128(0, 0)));
    BuildSettings& copy = *Construct<BuildSettings>();
    ASSERT_TRUE(ReadPlain(copy, WritePlain(source)));
    ASSERT_EQ(5u, copy.runtimeClassHashes.size());
    // Each neighbouring pair must be strictly increasing. That is possible because the five
    // entries all differ; a duplicate would fail here.
    for (size_t i = 1; i < copy.runtimeClassHashes.size(); ++i)
    {
        const BuildSettings::ClassHash& a = copy.runtimeClassHashes[i - 1];
        const BuildSettings::ClassHash& b = copy.runtimeClassHashes[i];
        EXPECT_TRUE(std::less<const TypeRecord*>()(a.first, b.first) || (a.first == b.first && a.second < b.second))
            << i;
    }
    EXPECT_TRUE(SameHashes(SortedClassHashes(source), copy.runtimeClassHashes));
    // Script hashes keep their stored order.
    EXPECT_TRUE(copy.scriptHashes[0].first == Hash128(20, 21));
}

// The cases surround the lowest accepted version, 5.0.0a1: 5.0.0a0 is just below it and fails.
// 4.99.99p9 fails as well, so a large minor number does not make up for a smaller major one.
TEST_F(BuildSettingsTest, StoredEngineVersionsAreChecked)
{
    const struct
    {
        const char* version;
        bool accepted;
    } cases[] = {
        {"2019.2.21v1", true}, {"5.0.0a1", true},  {"5.0.0b1", true},  {"5.0.0", true},  {"5.1.0f3", true},
        {"2022.3.1f1", true},  {"4.7.2f1", false}, {"5.0.0a0", false}, {"1.6.0", false}, {"4.99.99p9", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.accepted, BuildSettings::IsSupportedVersion(core::string(c.version))) << c.version;

        // Both objects are new for each case, so a refusal in one round cannot influence the next.
        BuildSettings& source = MakeBuild(c.version);
        BuildSettings& copy = *Construct<BuildSettings>();
        // Created before the read and kept through awakening, so the message is caught whichever
        // of the two steps writes it.
        LogCapture capture;
        // The refusal ends nothing: the reading returns and the manager says what happened.
        ReadPlain(copy, WritePlain(source));
        copy.AwakeFromLoad(kAwakeFromLoadFromFile);
        EXPECT_EQ(!c.accepted, copy.WasRefused()) << c.version;
        EXPECT_EQ(!c.accepted, capture.Contains("Incompatible build settings.")) << c.version << ": " << capture.Text();
        // The stored version survives even a refusal, so the manager can still tell which version
        // the data had.
        EXPECT_EQ(c.version, Str(copy.m_Version));
        if (c.accepted)
        {
            // Awakening built one level name for each of the three scenes. The graphics APIs are
            // the last stored field, so finding both shows that reading went on to the end.
            EXPECT_EQ(3, copy.GetLevelCount()) << c.version;
            EXPECT_EQ(2u, copy.m_GraphicsAPIs.size());
        }
        else
        {
            // Nothing of the refused data is kept, and nothing after the version was read.
            ExpectEmptyAsConstructed(copy);
            EXPECT_EQ(0, copy.GetLevelCount());
            EXPECT_EQ(-1, copy.GetSceneIndex(core::string("Menu")));
        }
    }
}

// With no version in the data, m_Version keeps the constructor's 1.6.0, which is not supported, so
// the load is refused. The read itself still reports success; only WasRefused shows the outcome.
TEST_F(BuildSettingsTest, TypeTreeDataWithoutAVersionIsRefused)
{
    Unversioned stored;
    stored.scenes.push_back(core::string("Assets/Old.scn"));
    BuildSettings& build = *Construct<BuildSettings>();
    LogCapture capture;
    ASSERT_TRUE(ReadStored(build, stored, 1));
    EXPECT_TRUE(build.WasRefused());
    EXPECT_TRUE(capture.Contains("Incompatible build settings.")) << capture.Text();
    EXPECT_TRUE(build.scenes.empty());
    EXPECT_EQ("1.6.0", Str(build.m_Version));
}

// The refused flag describes the latest load, not the object's whole life, so the same object can
// be loaded again.
TEST_F(BuildSettingsTest, AGoodLoadAfterARefusedOneIsAccepted)
{
    BuildSettings& build = *Construct<BuildSettings>();
    {
        // The inner block ends the capture before the second load. The result of this read is
        // ignored, because only the flag matters here.
        LogCapture capture;
        ReadPlain(build, WritePlain(MakeBuild("4.0.0f1")));
    }
    ASSERT_TRUE(build.WasRefused());
    ASSERT_TRUE(ReadPlain(build, WritePlain(MakeBuild())));
    EXPECT_FALSE(build.WasRefused());
    EXPECT_EQ(3u, build.scenes.size());
}

// Level names are made during awakening, one for each scene and numbered from 0. They do not
// depend on the scene paths.
TEST_F(BuildSettingsTest, LevelNamesFollowTheScenes)
{
    BuildSettings& build = MakeBuild();
    build.AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ((std::vector<std::string>{"level0", "level1", "level2"}), Strings(build.levels));
    EXPECT_EQ("level1", Str(build.GetLevelName(1)));
    // Covers the first index past the end, negative values and the smallest int. That one is
    // written as a subtraction because the literal 2147483648 does not fit an int.
    for (int outside : {3, -1, 1000, -2147483647 - 1})
        EXPECT_EQ("", Str(build.GetLevelName(outside))) << outside;

    // A second awakening with fewer scenes drops the extra names.
    build.scenes.pop_back();
    // Names are rebuilt to match the scenes, so level2 must be gone rather than left over from the
    // first awakening.
    build.AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ((std::vector<std::string>{"level0", "level1"}), Strings(build.levels));
}

// A scene is found by its bare name, by its path without the leading "Assets/" and the extension,
// or by its full stored path, ignoring case. The lookup works on the scene list itself, so no
// awakening is needed first.
TEST_F(BuildSettingsTest, SceneIndexByNameOrPath)
{
    BuildSettings& build = MakeBuild();
    // "menu" fits scenes 0 and 2 and yields the lower index; "Other/Menu" reaches the later one.
    // "Battle.scn" fails because an extension is accepted only as part of the full path.
    const struct
    {
        const char* name;
        int index;
    } cases[] = {
        {"menu", 0},
        {"MENU", 0},
        {"Battle", 1},
        {"Scenes/Battle", 1},
        {"Assets/Scenes/Battle.scn", 1},
        {"assets/scenes/battle.SCN", 1},
        {"Other/Menu", 2},
        {"Assets/Other/Menu", -1}, // the name keeps its folder: only scene paths lose "Assets/"
        {"Battle.scn", -1},
        {"Scenes/Battle.scn", -1},
        {"Nothing", -1},
        {"", -1},
        {"/", -1},
        {"Assets", -1},
        {"Other/Menu/", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, build.GetSceneIndex(core::string(c.name))) << c.name;

    // "Assets/" is removed only as a whole first folder.
    Assign(build.scenes, {"AssetsMore/Level.scn", "assets/Level.scn", "Deep/Assets/Level.scn"});
    // Cutting "Assets" without its slash would turn "AssetsMore/Level" into "More/Level", and this
    // lookup would then wrongly succeed.
    EXPECT_EQ(-1, build.GetSceneIndex(core::string("More/Level")));
    // All three scenes have the bare name "Level", so the first one wins.
    EXPECT_EQ(0, build.GetSceneIndex(core::string("Level")));
    EXPECT_EQ(0, build.GetSceneIndex(core::string("AssetsMore/Level")));
    // Guards against cutting the folder but leaving its slash, which would make "assets/Level.scn"
    // answer to "/Level".
    EXPECT_EQ(-1, build.GetSceneIndex(core::string("/Level")));
    EXPECT_EQ(2, build.GetSceneIndex(core::string("Deep/Assets/Level")));
    // Scene 1 is shortened to "Level", and scene 2 keeps "Assets" in the middle of its path, so
    // neither equals "Assets/Level".
    EXPECT_EQ(-1, build.GetSceneIndex(core::string("Assets/Level")));
    // The whole stored path, extension included, picks scene 1 although scene 0 comes earlier and
    // has the same bare name.
    EXPECT_EQ(1, build.GetSceneIndex(core::string("assets/Level.scn")));
}

// Cuts a valid stream at many places and then damages a count, expecting a failed read each time.
TEST_F(BuildSettingsTest, DamagedStreamsAreRefusedWithoutCrashing)
{
    const std::vector<uint8_t> bytes = WritePlain(MakeBuild());
    // The first cut leaves an empty stream, and no cut reaches the full size, so every prefix
    // lacks at least one byte. The step of 7 is no multiple of four, so the cuts fall inside
    // fields as well as between them.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        LogCapture capture;
        BuildSettings& copy = *Construct<BuildSettings>();
        EXPECT_FALSE(
            ReadPlain(copy, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))))
            << cut;
    }
    // A scene count far beyond the stream.
    std::vector<uint8_t> corrupted = bytes;
    // The stream starts with the scene count, 3, in little-endian order. Setting its highest byte
    // to 0x7F makes it 0x7F000003, or 2130706435, which is still positive, so a check for negative
    // counts alone would not stop it.
    corrupted[3] = 0x7F;
    LogCapture capture;
    BuildSettings& copy = *Construct<BuildSettings>();
    EXPECT_FALSE(ReadPlain(copy, corrupted));
    // No scene may be left behind, not even those whose bytes are intact after the damaged count.
    EXPECT_TRUE(copy.scenes.empty());
}
