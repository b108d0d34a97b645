/*
 * Exercises TagManager from two sides: direct calls that register and look up tags, layers and
 * sorting layers, and serialized data that is written, read back, cut short or built by hand. The
 * fixture creates and destroys the managers, and its helpers run the plain binary path or the type
 * tree path, so most tests only prepare input and check lookups. Small structs with their own
 * Transfer methods stand in for stored layouts that differ from the current one. Across these
 * paths the same numbers hold: user tags count up from 20000 in list order, layers 0 to 7 are
 * built in, and a failed name lookup gives -1.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Converts to std::string so that gtest can compare with literals and print both sides on failure.
// The length comes from size(), not from a search for the terminator.
std::string Str(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// The stored layout of version 1: 32 separate layer fields instead of "layers".
struct TagManagerVersion1Data
{
    dynamic_array<core::string> tags;
    core::string layers[32];
    dynamic_array<SortingLayerEntry> sortingLayers;

    // One Transfer serves both the type tree generator and the binary writer, so the tree matches
    // the bytes as long as both passes visit the same fields in the same order.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "tags");
        transfer.Align();
        for (int layer = 0; layer < 32; ++layer)
        {
            char name[32];
            // The number does not restart at the switch of prefix: layer 7 becomes "Builtin Layer
            // 7" and layer 8 becomes "User Layer 8". The names matter because they end up in the
            // type tree.
            snprintf(name, sizeof(name), layer < 8 ? "Builtin Layer %d" : "User Layer %d", layer);
            transfer.Transfer(layers[layer], name);
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
        transfer.Align();
    }
};

// Only the tag list of the current layout.
struct TagsOnlyData
{
    dynamic_array<core::string> tags;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "tags");
        transfer.Align();
    }
};

SortingLayerEntry Sorting(const char* name, uint32_t uniqueID)
{
    SortingLayerEntry entry;
    entry.name.assign(name);
    entry.uniqueID = uniqueID;
    return entry;
}

class TagManagerTest : public testing::Test
{
protected:
    // gtest calls this even when an ASSERT has left the test early, so tests never destroy
    // managers themselves. Each test gets a new fixture, which is why the list need not be
    // cleared.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

    // Every manager in these tests should come from here, because only objects in m_Objects are
    // destroyed at the end.
    TagManager* Create()
    {
        TagManager* tags = CreateObjectFromCode<TagManager>();
        m_Objects.push_back(tags);
        return tags;
    }

    // Copies the bytes into a vector so that they outlive the local writer. The check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::vector<uint8_t> WritePlain(TagManager& tags, uint32_t options = kTransferNoOptions)
    {
        BinaryWrite writer(options);
        tags.VirtualTransfer(writer);
        EXPECT_FALSE(writer.HasError());
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }

    // Reads into a new manager, so nothing registered earlier can hide a lost field. The options
    // must match those used for writing. AtEnd catches a reader that stops early, which HasError
    // alone would not show.
    TagManager* ReadPlain(const std::vector<uint8_t>& bytes, uint32_t options = kTransferNoOptions)
    {
        TagManager* tags = Create();
        BinaryRead reader(bytes.data(), bytes.size(), options);
        tags->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        EXPECT_TRUE(reader.AtEnd());
        return tags;
    }

    // Reads stored data of any layout through its type tree, as a file of another version.
    template <class Data>
    TagManager* ReadWithTree(Data& data, int16_t version)
    {
        // The tree is generated from the data's own layout but with TagManager as the root type,
        // so the manager under test receives fields it may not know and may miss some that it
        // does.
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.TransferRoot(data, TypeOf<TagManager>());
        // The generated root describes the helper struct, so the version is set by hand. It has to
        // be in place before the read below, which gets its view of the stored layout from this
        // tree.
        tree.GetNode(0).m_Version = version;
        BinaryWrite writer;
        writer.Transfer(data, "Base");
        TagManager* tags = Create();
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
        tags->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        return tags;
    }

    // A project's settings: three tags, two user layers, three sorting layers.
    void FillProject(TagManager& tags)
    {
        tags.RegisterTag(20000, "Enemy");
        tags.RegisterTag(20001, "Ally");
        tags.RegisterTag(20002, "Loot");
        tags.RegisterLayer(8, "Units");
        tags.RegisterLayer(31, "Last");
        dynamic_array<SortingLayerEntry> sorting;
        sorting.push_back(Sorting("Back", 7));
        // "Default" sits in the middle and the IDs are not in ascending order, so a read that
        // reorders the list or assumes index 0 is noticed.
        sorting.push_back(Sorting("Default", 0));
        sorting.push_back(Sorting("Front", 3));
        m_Sorting = sorting;
    }

    // Checks lookups in both directions, one unnamed layer, and one built-in tag and layer, so it
    // also fails when loading a project damages the built-in names. Sorting layers are left to the
    // caller.
    void ExpectProject(const TagManager& tags)
    {
        EXPECT_EQ(20000, tags.TagNameToNumber("Enemy"));
        EXPECT_EQ(20001, tags.TagNameToNumber("Ally"));
        EXPECT_EQ(20002, tags.TagNameToNumber("Loot"));
        EXPECT_EQ("Loot", Str(tags.TagNumberToName(20002)));
        EXPECT_EQ("Units", Str(tags.LayerToName(8)));
        EXPECT_EQ("Last", Str(tags.LayerToName(31)));
        EXPECT_EQ(31, tags.LayerNameToIndex("Last"));
        EXPECT_EQ("", Str(tags.LayerToName(9)));
        EXPECT_EQ(5, tags.TagNameToNumber("MainCamera"));
        EXPECT_EQ("UI", Str(tags.LayerToName(5)));
    }

    std::vector<Object*> m_Objects;
    dynamic_array<SortingLayerEntry> m_Sorting;
};
} // namespace

TEST_F(TagManagerTest, AFreshManagerKnowsTheBuiltInNames)
{
    TagManager* tags = Create();
    const char* const builtinTags[] = {"Untagged", "Respawn",    "Finish", "EditorOnly",
                                       "",         "MainCamera", "Player", "GameController"};
    for (uint32_t tag = 0; tag < 8; ++tag)
    {
        EXPECT_EQ(builtinTags[tag], Str(tags->TagNumberToName(tag))) << tag;
        // Number 4 has no name, and an empty name is not a key: looking it up gives -1, not 4. The
        // reverse check therefore applies only to named tags.
        if (builtinTags[tag][0] != 0)
        {
            EXPECT_EQ(static_cast<int32_t>(tag), tags->TagNameToNumber(builtinTags[tag]));
        }
    }
    EXPECT_EQ(-1, tags->TagNameToNumber("NoSuchTag"));
    EXPECT_EQ(-1, tags->TagNameToNumber(""));
    EXPECT_EQ(-1, tags->TagNameToNumber(nullptr));
    EXPECT_EQ("", Str(tags->TagNumberToName(20000)));

    const char* const builtinLayers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    // Goes past the built-in table to show that user layers 8 to 31 start out empty. The condition
    // also keeps the index inside the eight-element array.
    for (uint32_t layer = 0; layer < 32; ++layer)
        EXPECT_EQ(layer < 8 ? builtinLayers[layer] : "", Str(tags->LayerToName(layer))) << layer;
    EXPECT_EQ(2, tags->LayerNameToIndex("Ignore Raycast"));
    EXPECT_EQ(-1, tags->LayerNameToIndex("Nope"));

    ASSERT_EQ(1u, tags->GetSortingLayers().size());
    EXPECT_EQ("Default", Str(tags->GetSortingLayers()[0].name));
    EXPECT_EQ(0u, tags->GetSortingLayers()[0].uniqueID);
    EXPECT_EQ(0, tags->GetDefaultSortingLayer());

    // The instance and the type must give the same answer about object references.
    EXPECT_TRUE(tags->HasNoObjectReferences());
    EXPECT_TRUE(HasNoObjectReferencesAttribute(TypeOf<TagManager>()));
    EXPECT_TRUE(TypeOf<TagManager>()->isSealed);
    EXPECT_EQ(78, TypeOf<TagManager>()->persistentTypeID);
    EXPECT_STREQ("TagManager", tags->GetName());
}

TEST_F(TagManagerTest, LayerIndicesOutOfRangeAreReported)
{
    TagManager* tags = Create();
    LogCapture capture;
    // Valid indices are 0 to 31, so 32 is the first one refused. The lookup still returns an empty
    // name besides logging.
    EXPECT_EQ("", Str(tags->LayerToName(32)));
    EXPECT_TRUE(capture.Contains("Layer index out of bounds")) << capture.Text();
    capture.Clear();
    tags->RegisterLayer(32, "Beyond");
    EXPECT_TRUE(capture.Contains("out of bounds")) << capture.Text();
    // The refused call must not leave half a mapping behind: the name stays unknown too.
    EXPECT_EQ(-1, tags->LayerNameToIndex("Beyond"));
}

TEST_F(TagManagerTest, RegisteringATakenNameOrNumberKeepsTheFirstMapping)
{
    TagManager* tags = Create();
    struct Case
    {
        uint32_t tag;
        const char* name;
        const char* message;
    };
    // The first case reuses a name held by tag 6, the second a number held by "MainCamera". The
    // third gives an empty name to the unnamed number 4, which must log nothing.
    const Case cases[] = {
        {20000, "Player", "Default GameObject Tag: Player already registered"},
        {5, "Camera2", "Default GameObject Tag for name: Camera2 already registered"},
        {4, "", nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps a message from one registration from satisfying the
        // check of the next.
        LogCapture capture;
        tags->RegisterTag(c.tag, c.name);
        if (c.message != nullptr)
            EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        else
            EXPECT_EQ("", capture.Text());
    }
    // A conflict on either side drops the whole pair: "Player" stays 6 and 20000 stays unnamed,
    // while 5 stays "MainCamera" and "Camera2" stays unknown.
    EXPECT_EQ(6, tags->TagNameToNumber("Player"));
    EXPECT_EQ("", Str(tags->TagNumberToName(20000)));
    EXPECT_EQ("MainCamera", Str(tags->TagNumberToName(5)));
    EXPECT_EQ(-1, tags->TagNameToNumber("Camera2"));

    LogCapture capture;
    // Layers follow the same rule: "UI" already belongs to 5, so 9 stays empty, and 1 already has
    // a name, so "Glass" is not added. The two messages differ in wording, so one capture can
    // serve both.
    tags->RegisterLayer(9, "UI");
    EXPECT_TRUE(capture.Contains("Default GameObject BitMask: UI already registered")) << capture.Text();
    EXPECT_EQ("", Str(tags->LayerToName(9)));
    tags->RegisterLayer(1, "Glass");
    EXPECT_TRUE(capture.Contains("Default GameObject BitMask for name: Glass already registered")) << capture.Text();
    EXPECT_EQ("TransparentFX", Str(tags->LayerToName(1)));
    EXPECT_EQ(-1, tags->LayerNameToIndex("Glass"));
}

TEST_F(TagManagerTest, ResetForgetsTheProjectsNames)
{
    TagManager* tags = Create();
    FillProject(*tags);
    // Reset must do two things: drop the user names and leave the built-in ones registered, as on
    // a new manager.
    tags->Reset();
    EXPECT_EQ(-1, tags->TagNameToNumber("Enemy"));
    EXPECT_EQ("", Str(tags->LayerToName(8)));
    EXPECT_EQ(5, tags->TagNameToNumber("MainCamera"));
    EXPECT_EQ("Default", Str(tags->LayerToName(0)));
}

TEST_F(TagManagerTest, PlainStreamLayout)
{
    TagManager* tags = Create();
    tags->RegisterTag(20000, "Enemy");
    const std::vector<uint8_t> bytes = WritePlain(*tags);
    // tags: count 1, length 5, "Enemy", 3 bytes padding.
    const uint8_t head[] = {1,  0, 0, 0, 5, 0, 0, 0, 'E', 'n', 'e', 'm', 'y', 0,   0,   0,
                            32, 0, 0, 0, 7, 0, 0, 0, 'D', 'e', 'f', 'a', 'u', 'l', 't', 0};
    ASSERT_GE(bytes.size(), sizeof(head));
    EXPECT_EQ(0, memcmp(head, bytes.data(), sizeof(head)));
    // sorting layers: count 1, "Default" padded, uniqueID 0.
    const uint8_t tail[] = {1, 0, 0, 0, 7, 0, 0, 0, 'D', 'e', 'f', 'a', 'u', 'l', 't', 0, 0, 0, 0, 0};
    // Measured back from the end, so this check does not depend on the size of the layer block.
    EXPECT_EQ(0, memcmp(tail, bytes.data() + bytes.size() - sizeof(tail), sizeof(tail)));
    // Between them the 32 layer names: 5 named built-in layers, 27 empty ones.
    const size_t layers = 4 + (4 + 8) + (4 + 16) + (4 + 16) + (4 + 8) + (4 + 4) + 27 * 4;
    EXPECT_EQ(16 + layers + sizeof(tail), bytes.size());
}

TEST_F(TagManagerTest, PlainStreamRoundTrip)
{
    TagManager* tags = Create();
    FillProject(*tags);
    // Sorting layers come from stored data only; put them in through a read.
    TagManager* source = ReadPlain(WritePlain(*tags));
    ExpectProject(*source);

    TagManager* withSorting = Create();
    {
        BinaryWrite writer;
        dynamic_array<core::string> userTags;
        userTags.push_back(core::string("Enemy"));
        userTags.push_back(core::string("Ally"));
        userTags.push_back(core::string("Loot"));
        // A plain stream holds no field names, as the layout test shows, so these three transfers
        // must follow the order in which the manager reads: tags, layers, sorting layers.
        writer.Transfer(userTags, "tags");
        dynamic_array<core::string> layers;
        layers.resize_initialized(32);
        layers[8] = "Units";
        layers[31] = "Last";
        writer.Transfer(layers, "layers");
        writer.Transfer(m_Sorting, "m_SortingLayers");
        BinaryRead reader(writer.GetData(), writer.GetSize());
        withSorting->VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
    }
    ExpectProject(*withSorting);
    ASSERT_EQ(3u, withSorting->GetSortingLayers().size());
    // The stored list has "Default" at position 1, and the read must keep it there instead of
    // moving it to the front.
    EXPECT_EQ(1, withSorting->GetDefaultSortingLayer());

    TagManager* back = ReadPlain(WritePlain(*withSorting));
    ExpectProject(*back);
    ASSERT_EQ(3u, back->GetSortingLayers().size());
    EXPECT_EQ("Back", Str(back->GetSortingLayers()[0].name));
    EXPECT_EQ(7u, back->GetSortingLayers()[0].uniqueID);
    EXPECT_EQ("Front", Str(back->GetSortingLayers()[2].name));
    EXPECT_EQ(3u, back->GetSortingLayers()[2].uniqueID);
    EXPECT_EQ(1, back->GetDefaultSortingLayer());
}

TEST_F(TagManagerTest, EmptyTagNamesAreWrittenSoLaterTagsKeepTheirNumbers)
{
    // Written for a file (flag bit 0), empty names are written too: leaving them out would move
    // every later tag down one number.
    TagManager* tags = Create();
    tags->RegisterTag(20000, "A");
    tags->RegisterTag(20001, "");
    tags->RegisterTag(20003, "D"); // 20002 was never named
    // The list position gives the number, so 20001 and 20002 must both take a slot: "D" is the
    // fourth entry and comes back as 20000 + 3. The same flag is passed to both directions.
    TagManager* back = ReadPlain(WritePlain(*tags, kTransferFileReferences), kTransferFileReferences);
    EXPECT_EQ(20000, back->TagNameToNumber("A"));
    EXPECT_EQ(20003, back->TagNameToNumber("D"));
    EXPECT_EQ("", Str(back->TagNumberToName(20001)));
    // Reading blank entries must not turn the empty string into a findable tag.
    EXPECT_EQ(-1, back->TagNameToNumber(""));

    TagsOnlyData stored;
    stored.tags.push_back(core::string("A"));
    stored.tags.push_back(core::string(""));
    stored.tags.push_back(core::string("C"));
    TagManager* read = ReadWithTree(stored, 2);
    // The type tree path must count blanks as well: "C" is at index 2, so it becomes 20002, not
    // 20001.
    EXPECT_EQ(20002, read->TagNameToNumber("C"));
}

TEST_F(TagManagerTest, StoredBuiltInLayerNamesAreIgnored)
{
    BinaryWrite writer;
    dynamic_array<core::string> noTags;
    writer.Transfer(noTags, "tags");
    dynamic_array<core::string> layers;
    layers.resize_initialized(32);
    layers[0] = "";
    layers[1] = "Glass";
    // Layer 3 has no built-in name, yet the stored one is still ignored: the index decides, not
    // whether the slot is free. The empty entry for layer 0 likewise must not erase "Default".
    layers[3] = "Three";
    layers[8] = "Units";
    writer.Transfer(layers, "layers");
    dynamic_array<SortingLayerEntry> sorting;
    writer.Transfer(sorting, "m_SortingLayers");
    TagManager* tags = ReadPlain(std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize()));
    EXPECT_EQ("Default", Str(tags->LayerToName(0)));
    EXPECT_EQ("TransparentFX", Str(tags->LayerToName(1)));
    EXPECT_EQ("", Str(tags->LayerToName(3)));
    EXPECT_EQ("Units", Str(tags->LayerToName(8)));
}

TEST_F(TagManagerTest, TheDefaultSortingLayerIsFoundOrInserted)
{
    struct Case
    {
        std::vector<std::pair<const char*, uint32_t>> stored;
        std::vector<std::pair<const char*, uint32_t>> expected;
        int32_t defaultIndex;
    };
    // The default layer is recognized by uniqueID 0, not by its name: "Ground" with ID 0 counts,
    // so nothing is inserted and the index is 2. Without such an entry, "Default" is put in front
    // and the others move down by one.
    const Case cases[] = {
        {{{"Back", 4}, {"Front", 9}}, {{"Default", 0}, {"Back", 4}, {"Front", 9}}, 0},
        {{{"Back", 4}, {"Front", 9}, {"Ground", 0}}, {{"Back", 4}, {"Front", 9}, {"Ground", 0}}, 2},
        {{}, {{"Default", 0}}, 0},
    };
    for (const Case& c : cases)
    {
        BinaryWrite writer;
        dynamic_array<core::string> noTags;
        writer.Transfer(noTags, "tags");
        dynamic_array<core::string> layers;
        layers.resize_initialized(32);
        writer.Transfer(layers, "layers");
        dynamic_array<SortingLayerEntry> sorting;
        for (const auto& entry : c.stored)
            sorting.push_back(Sorting(entry.first, entry.second));
        writer.Transfer(sorting, "m_SortingLayers");
        TagManager* tags = ReadPlain(std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize()));
        // Must be an ASSERT, since the loop below indexes the manager's list by the expected size.
        ASSERT_EQ(c.expected.size(), tags->GetSortingLayers().size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(c.expected[i].first, Str(tags->GetSortingLayers()[i].name));
            EXPECT_EQ(c.expected[i].second, tags->GetSortingLayers()[i].uniqueID);
        }
        EXPECT_EQ(c.defaultIndex, tags->GetDefaultSortingLayer());
    }
}

TEST_F(TagManagerTest, TypeTreeOfTheStoredForm)
{
    TagManager* tags = Create();
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // Generating the tree goes through the same VirtualTransfer as reading and writing, so it
    // shows the field list that the manager currently stores.
    tags->VirtualTransfer(generate);
    ASSERT_FALSE(tree.IsEmpty());
    EXPECT_EQ("TagManager", Str(core::string(tree.GetTypeName(0))));
    EXPECT_EQ(2, tree.GetNode(0).m_Version);
    const int tagList = tree.FindChild(0, "tags");
    const int layerList = tree.FindChild(0, "layers");
    const int sorting = tree.FindChild(0, "m_SortingLayers");
    ASSERT_NE(TypeTree::kNone, tagList);
    ASSERT_NE(TypeTree::kNone, layerList);
    ASSERT_NE(TypeTree::kNone, sorting);
    // Exactly three children means that all layers sit in one list, with no separate field per
    // layer as in version 1.
    EXPECT_EQ(3, tree.GetChildCount(0));
    EXPECT_EQ("vector", Str(core::string(tree.GetTypeName(tagList))));
    // A vector node wraps an "Array" node, whose "data" child describes one element, hence the two
    // nested lookups.
    const int tagData = tree.FindChild(tree.FindChild(tagList, "Array"), "data");
    ASSERT_NE(TypeTree::kNone, tagData);
    EXPECT_EQ("string", Str(core::string(tree.GetTypeName(tagData))));
    const int entry = tree.FindChild(tree.FindChild(sorting, "Array"), "data");
    ASSERT_NE(TypeTree::kNone, entry);
    EXPECT_EQ("SortingLayerEntry", Str(core::string(tree.GetTypeName(entry))));
    const int name = tree.FindChild(entry, "name");
    const int uniqueID = tree.FindChild(entry, "uniqueID");
    ASSERT_NE(TypeTree::kNone, name);
    ASSERT_NE(TypeTree::kNone, uniqueID);
    EXPECT_EQ("string", Str(core::string(tree.GetTypeName(name))));
    EXPECT_EQ("unsigned int", Str(core::string(tree.GetTypeName(uniqueID))));
    EXPECT_EQ(4, tree.GetNode(uniqueID).m_ByteSize);
    EXPECT_EQ(2, tree.GetChildCount(entry)) << "the flag byte is not stored";
}

TEST_F(TagManagerTest, TypeTreeReaderRoundTrip)
{
    TagManager* tags = Create();
    FillProject(*tags);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    tags->VirtualTransfer(generate);
    BinaryWrite writer;
    tags->VirtualTransfer(writer);
    TagManager* back = Create();
    // Tree and bytes come from the same manager, so the layouts agree. This covers the tree-driven
    // reader without any conversion between versions.
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    back->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    ExpectProject(*back);
}

TEST_F(TagManagerTest, Version1DataHoldsSeparateLayerFields)
{
    TagManagerVersion1Data stored;
    stored.tags.push_back(core::string("Enemy"));
    // Built-in slots are ignored in the old layout too, so layer 1 must remain "TransparentFX".
    stored.layers[1] = "Renamed";
    stored.layers[8] = "";
    stored.layers[9] = "Nine";
    stored.layers[31] = "Last";
    stored.sortingLayers.push_back(Sorting("Back", 5));
    stored.sortingLayers.push_back(Sorting("Default", 0));
    TagManager* tags = ReadWithTree(stored, 1);
    EXPECT_EQ(20000, tags->TagNameToNumber("Enemy"));
    EXPECT_EQ("TransparentFX", Str(tags->LayerToName(1)));
    EXPECT_EQ("", Str(tags->LayerToName(8)));
    EXPECT_EQ("Nine", Str(tags->LayerToName(9)));
    EXPECT_EQ("Last", Str(tags->LayerToName(31)));
    ASSERT_EQ(2u, tags->GetSortingLayers().size());
    EXPECT_EQ(1, tags->GetDefaultSortingLayer());
}

TEST_F(TagManagerTest, FieldsMissingFromStoredDataKeepTheirDefaults)
{
    TagsOnlyData stored;
    stored.tags.push_back(core::string("Enemy"));
    stored.tags.push_back(core::string("Ally"));
    // The tree has no node for layers or sorting layers, so those must stay as in a new manager,
    // while the tags that are present are still taken.
    TagManager* tags = ReadWithTree(stored, 2);
    EXPECT_EQ(20001, tags->TagNameToNumber("Ally"));
    EXPECT_EQ("Default", Str(tags->LayerToName(0)));
    EXPECT_EQ("", Str(tags->LayerToName(8)));
    ASSERT_EQ(1u, tags->GetSortingLayers().size());
    EXPECT_EQ("Default", Str(tags->GetSortingLayers()[0].name));
    EXPECT_EQ(0, tags->GetDefaultSortingLayer());
}

TEST_F(TagManagerTest, DamagedStreamsAreRefusedWithoutHarm)
{
    TagManager* tags = Create();
    FillProject(*tags);
    const std::vector<uint8_t> bytes = WritePlain(*tags);
    // The full stream is 248 bytes. The cuts leave nothing, stop inside the tag count, stop two
    // letters into "Enemy", stop in the layer list at byte 124, and drop the last byte of the
    // final uniqueID.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), bytes.size() / 2, bytes.size() - 1})
    {
        TagManager* damaged = Create();
        LogCapture capture;
        BinaryRead reader(bytes.data(), cut);
        damaged->VirtualTransfer(reader);
        EXPECT_TRUE(reader.HasError()) << cut;
        EXPECT_EQ(5, damaged->TagNameToNumber("MainCamera")) << "built-in names survive";
        EXPECT_EQ("UI", Str(damaged->LayerToName(5)));
        // Holds even for cuts that end before the sorting layers are reached: a failed read must
        // not leave the list empty.
        EXPECT_FALSE(damaged->GetSortingLayers().empty());
    }
    // A tag count far beyond the stream.
    std::vector<uint8_t> huge = bytes;
    const int32_t count = 0x7FFFFFFF;
    // Overwrites only the leading tag count. "Enemy" is still in the bytes, but with an impossible
    // count the list is refused as a whole, so the name must not be registered.
    memcpy(huge.data(), &count, 4);
    TagManager* damaged = Create();
    LogCapture capture;
    BinaryRead reader(huge.data(), huge.size());
    damaged->VirtualTransfer(reader);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(-1, damaged->TagNameToNumber("Enemy"));
}

TEST_F(TagManagerTest, TagsBeyondTheUserRangeAreNotRegistered)
{
    TagsOnlyData stored;
    // User tags run from 20000 to 30000, which is 10001 numbers, so 10002 names exceed the range
    // by exactly one.
    for (int i = 0; i < 10002; ++i)
    {
        char name[16];
        snprintf(name, sizeof(name), "t%05d", i);
        stored.tags.push_back(core::string(name));
    }
    BinaryWrite writer;
    // Writes just the tag list with its alignment, and the two lists below complete the stream.
    writer.Transfer(stored, "Base");
    dynamic_array<core::string> layers;
    layers.resize_initialized(32);
    writer.Transfer(layers, "layers");
    dynamic_array<SortingLayerEntry> sorting;
    writer.Transfer(sorting, "m_SortingLayers");
    LogCapture capture;
    // ReadPlain also expects the end of the stream, so the surplus tag must still be consumed, or
    // the layers would be read from the wrong place.
    TagManager* tags = ReadPlain(std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize()));
    EXPECT_TRUE(capture.Contains("The project defines 10002 tags; only the first 10001 are kept")) << capture.Text();
    // Both sides of the limit: index 10000 gets the last number, 30000, while "t10001" would need
    // 30001 and is dropped in both directions.
    EXPECT_EQ(30000, tags->TagNameToNumber("t10000"));
    EXPECT_EQ(-1, tags->TagNameToNumber("t10001"));
    EXPECT_EQ("", Str(tags->TagNumberToName(30001)));
}
