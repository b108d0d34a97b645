/*
 * Checks the functions that follow a byte stream along its type tree, either to show it to a
 * visitor or to swap its byte order in place. A test writes or hand-builds a stream, gets the
 * matching tree, and runs the walk or the swap over both. Recorder turns a walk into a list of
 * events and a map of covered bytes, which the checks then read. For objects held by reference,
 * TwoClasses supplies the layouts that the owner's tree does not contain. Streams are built in
 * host order and walked as little-endian, so the tests assume a little-endian host.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/TypeTreeStreamWalker.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/Tests/SerializeTestObjects.h"
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

using namespace serialize_test;

namespace
{
// Records what the walk shows: which bytes it handed out, the events in order, and the values
// of named 4-byte scalars.
class Recorder : public TypeTreeStreamVisitor
{
public:
    // The base has to be the start of the very buffer that is walked, since ByteArray works out
    // offsets by subtracting it.
    Recorder(const uint8_t* base, size_t size) : covered(size, false), m_Base(base) {}

    void BeginStruct(const TypeTreeIterator& node, int depth) override
    {
        events.push_back("{" + std::string(node.Name()) + "@" + std::to_string(depth));
    }
    void EndStruct(const TypeTreeIterator& node, int) override { events.push_back("}" + std::string(node.Name())); }
    // The node here is the inner one called "Array", so the field's name comes from its father.
    // Five elements in m_Numbers give "[m_Numbers#5".
    void BeginArray(const TypeTreeIterator& node, int, int32_t count) override
    {
        events.push_back("[" + std::string(node.Father().Name()) + "#" + std::to_string(count));
    }
    void EndArray(const TypeTreeIterator&, int) override { events.push_back("]"); }
    // The bytes are still in the stream's order and memcpy reads them in host order, so in a
    // big-endian walk the recorded values are byte-swapped. Any 4-byte scalar is recorded as an
    // integer, a float as its bit pattern. An offset beyond the stream makes at() throw.
    void Scalar(const TypeTreeIterator& node, int, uint8_t* bytes, size_t size, size_t offset) override
    {
        for (size_t i = 0; i < size; ++i)
            covered.at(offset + i) = true;
        if (size == 4)
        {
            int32_t value = 0;
            memcpy(&value, bytes, 4);
            events.push_back(std::string(node.Name()) + "=" + std::to_string(value));
        }
    }
    // Receives a pointer instead of an offset. Strings arrive here, named after their father:
    // "m_Name:walked" for a field, "data:..." for a string that is itself an array element.
    void ByteArray(const TypeTreeIterator& node, int, const uint8_t* bytes, size_t size) override
    {
        events.push_back(std::string(node.Father().Name()) + ":" +
                         std::string(reinterpret_cast<const char*>(bytes), size));
        for (size_t i = 0; i < size; ++i)
            covered.at(static_cast<size_t>(bytes - m_Base) + i) = true;
    }

    std::vector<bool> covered;
    std::vector<std::string> events;

private:
    const uint8_t* m_Base;
};

// Compares whole events, so "data:" matches only an empty string and not every event that begins
// that way.
bool Has(const std::vector<std::string>& events, const std::string& event)
{
    for (const std::string& e : events)
    {
        if (e == event)
            return true;
    }
    return false;
}

// Bytes the walk handed out neither as scalars nor as byte arrays must be alignment padding:
// zero, and fewer than 4 in a row.
void ExpectOnlyPaddingUncovered(const std::vector<uint8_t>& bytes, const Recorder& recorder)
{
    // The run starts again at each covered byte, so separate gaps do not add up. Array counts have
    // to be handed out too: even a zero count would leave four uncovered bytes in a row and fail.
    size_t run = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (recorder.covered[i])
        {
            run = 0;
            continue;
        }
        ++run;
        EXPECT_LT(run, 4u) << "offset " << i;
        EXPECT_EQ(0, bytes[i]) << "offset " << i;
    }
}

TestRecord EmptyRecord()
{
    return TestRecord();
}

std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// "Base" holding an array whose element is a struct of `fields` fields that store nothing.
void BuildEmptyElementTree(TypeTree& tree, int fields)
{
    // Nodes are appended parent first, with the level giving the nesting. Only "size" takes bytes,
    // so a complete stream is the 4-byte count alone, whatever the count says.
    tree.AddNode("Record", "Base", 0, -1, kMetaNone);
    tree.AddNode("vector", "m_List", 1, -1, kMetaNone);
    tree.AddNode("Array", "Array", 2, -1, kMetaNone);
    tree.AddNode("int", "size", 3, 4, kMetaNone);
    tree.AddNode("Holder", "data", 3, 0, kMetaNone);
    for (int i = 0; i < fields; ++i)
        tree.AddNode("Nothing", "m_Nothing", 4, 0, kMetaNone);
}
} // namespace

TEST(TypeTreeStreamWalkerTests, WalkOfWrittenRecordsCoversTheWholeStreamInFieldOrder)
{
    struct Case
    {
        const char* name;
        TestRecord (*make)();
    };
    const Case cases[] = {{"filled", &MakeFilledRecord}, {"empty", &EmptyRecord}};
    for (const Case& c : cases)
    {
        TestRecord record = c.make();
        std::vector<uint8_t> bytes = WriteRecord(record);
        TypeTree tree;
        GenerateRecordTree(record, tree);
        Recorder recorder(bytes.data(), bytes.size());
        std::string error;
        ASSERT_TRUE(WalkTypeTreeStream(tree, bytes.data(), bytes.size(), false, recorder, &error)) << c.name << error;
        EXPECT_TRUE(error.empty());
        ExpectOnlyPaddingUncovered(bytes, recorder);
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ("{Base@0", recorder.events.front()) << c.name;
        EXPECT_EQ("}Base", recorder.events.back()) << c.name;
        // Index 0 is the opening of the root, so index 1 shows that the first field is visited
        // first.
        EXPECT_EQ("m_Int=" + std::to_string(record.m_Int), recorder.events[1]) << c.name;
        EXPECT_TRUE(Has(recorder.events, "m_Name:" + std::string(record.m_Name.c_str()))) << c.name;
        EXPECT_TRUE(Has(recorder.events, "[m_Numbers#" + std::to_string(record.m_Numbers.size()))) << c.name;
        EXPECT_TRUE(Has(recorder.events, "[m_Inners#" + std::to_string(record.m_Inners.size()))) << c.name;
    }
    // The filled record's strings inside arrays of structs come out whole.
    TestRecord filled = MakeFilledRecord();
    std::vector<uint8_t> bytes = WriteRecord(filled);
    TypeTree tree;
    GenerateRecordTree(filled, tree);
    Recorder recorder(bytes.data(), bytes.size());
    ASSERT_TRUE(WalkTypeTreeStream(tree, bytes.data(), bytes.size(), false, recorder, nullptr));
    EXPECT_TRUE(Has(recorder.events, "m_Label:longer label"));
    EXPECT_TRUE(Has(recorder.events, "data:gamma ray"));
    // An empty string in an array still has to produce an event, although it hands out no bytes.
    EXPECT_TRUE(Has(recorder.events, "data:"));
}

TEST(TypeTreeStreamWalkerTests, SwappedStreamsReadBackEqualThroughTheCheckedReader)
{
    TestRecord source = MakeFilledRecord();
    const std::vector<uint8_t> little = WriteRecord(source);
    TypeTree tree;
    GenerateRecordTree(source, tree);
    std::vector<uint8_t> big = little;
    std::string error;
    ASSERT_TRUE(SwapTypeTreeStream(tree, big.data(), big.size(), &error)) << error;
    // Without this, a swap that did nothing could pass for a correct one in a comparison of two
    // equal streams.
    ASSERT_NE(little, big);
    // The test suite's own swapper, written separately, agrees byte for byte.
    std::vector<uint8_t> expected = little;
    ASSERT_TRUE(SwapStream(tree, expected));
    EXPECT_EQ(expected, big);

    TestRecord copy;
    SafeBinaryRead reader(tree, big.data(), big.size(), kTransferSwapEndian);
    reader.Transfer(copy, "Base");
    ASSERT_FALSE(reader.HasError());
    // Closes the circle: the swapped stream is read into a new record, and writing that record has
    // to give the original bytes again.
    EXPECT_EQ(little, WriteRecord(copy));

    // A walk of the big-endian stream reads its counts in that order and sees the same arrays.
    std::vector<uint8_t> littleCopy = little;
    Recorder fromLittle(littleCopy.data(), littleCopy.size());
    Recorder fromBig(big.data(), big.size());
    ASSERT_TRUE(WalkTypeTreeStream(tree, littleCopy.data(), littleCopy.size(), false, fromLittle, nullptr));
    ASSERT_TRUE(WalkTypeTreeStream(tree, big.data(), big.size(), true, fromBig, nullptr));
    // Coverage and array counts can be compared between the two walks, but the scalar events
    // cannot, as Recorder notes those in host order.
    EXPECT_EQ(fromLittle.covered, fromBig.covered);
    EXPECT_TRUE(Has(fromBig.events, "[m_Numbers#5"));
}

TEST(TypeTreeStreamWalkerTests, ObjectStreamsOfEngineClassesWalkAndSwap)
{
    SerializeTestObject* object = CreateObjectFromCode<SerializeTestObject>();
    object->SetName("walked");
    // Four different bytes, so any wrong order shows. In decimal the value is 16909060, which the
    // event check below expects.
    object->m_Value = 0x01020304;
    object->m_Text = "abc";
    object->m_Parts.push_back(PPtr<Object>::FromInstanceID(12));
    object->m_Parts.push_back(PPtr<Object>::FromInstanceID(-4));
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToVector(*object, written, kTransferNoOptions);
    TypeTree tree;
    // Uses the same transfer options as the write above, because the tree has to describe exactly
    // the fields that were written.
    ASSERT_TRUE(GenerateTypeTreeCached(object, kTransferNoOptions, tree));
    std::vector<uint8_t> little = ToVector(written);

    Recorder recorder(little.data(), little.size());
    std::string error;
    ASSERT_TRUE(WalkTypeTreeStream(tree, little.data(), little.size(), false, recorder, &error)) << error;
    EXPECT_TRUE(Has(recorder.events, "m_Name:walked"));
    EXPECT_TRUE(Has(recorder.events, "m_Value=16909060"));
    EXPECT_TRUE(Has(recorder.events, "[m_Parts#2"));

    std::vector<uint8_t> big = little;
    ASSERT_TRUE(SwapTypeTreeStream(tree, big.data(), big.size(), &error)) << error;
    SerializeTestObject* copy = CreateObjectFromCode<SerializeTestObject>();
    {
        SafeBinaryRead reader(tree, big.data(), big.size(), kTransferSwapEndian);
        copy->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
    }
    EXPECT_STREQ("walked", copy->GetName());
    EXPECT_EQ(0x01020304, copy->m_Value);
    EXPECT_EQ(std::string("abc"), copy->m_Text.c_str());
    ASSERT_EQ(2u, copy->m_Parts.size());
    // A negative ID has all its high bytes set, so this also shows that the sign survives the swap
    // and the read.
    EXPECT_EQ(-4, copy->m_Parts[1].GetInstanceID());
    DestroySingleObject(copy);
    DestroySingleObject(object);
}

TEST(TypeTreeStreamWalkerTests, EveryTruncationIsRefusedAndLeavesTheStreamUnswapped)
{
    TestRecord record = MakeFilledRecord();
    const std::vector<uint8_t> whole = WriteRecord(record);
    TypeTree tree;
    GenerateRecordTree(record, tree);
    // Size 0 is included, where the vector may hand over a null pointer. Even that has to fail
    // with a message.
    for (size_t size = 0; size < whole.size(); ++size)
    {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        std::string error;
        EXPECT_FALSE(SwapTypeTreeStream(tree, bytes.data(), bytes.size(), &error)) << size;
        EXPECT_FALSE(error.empty()) << size;
        // The swap works in place, so it has to find the fault before it changes the first byte.
        // Otherwise a refused stream would be left half swapped.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole.begin())) << size;
    }
    // One byte too many is refused as well.
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    std::string error;
    EXPECT_FALSE(SwapTypeTreeStream(tree, longer.data(), longer.size(), &error));
    EXPECT_NE(std::string::npos, error.find("describes")) << error;
}

TEST(TypeTreeStreamWalkerTests, CorruptCountsAndTreesAreRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        void (*build)(TypeTree&);
        std::vector<int32_t> words; // the stream, as 4-byte values
        const char* reason;
    };
    // Captures nothing, so it converts to the plain function pointer that Case::build holds, as do
    // the lambdas in the table.
    auto intArray = [](TypeTree& tree)
    {
        tree.AddNode("Record", "Base", 0, -1, kMetaNone);
        tree.AddNode("vector", "m_Values", 1, -1, kMetaNone);
        tree.AddNode("Array", "Array", 2, -1, kMetaNone);
        tree.AddNode("int", "size", 3, 4, kMetaNone);
        tree.AddNode("int", "data", 3, 4, kMetaNone);
    };
    // In each row the reason has to be part of the error text. Three 4-byte elements need 12 bytes
    // where 8 are left, so the count is refused before any element is visited. The huge count
    // would overflow 32 bits if multiplied by 4, yet has to be refused in the same way.
    const Case cases[] = {
        {"negative count", intArray, {-1}, "negative count -1"},
        {"count beyond the stream", intArray, {3, 7, 8}, "exceeds the 8 bytes left"},
        {"huge count", intArray, {0x7FFFFFFF, 1}, "exceeds the 4 bytes left"},
        {"no data node",
         [](TypeTree& tree)
         {
             tree.AddNode("Record", "Base", 0, -1, kMetaNone);
             tree.AddNode("Array", "Array", 1, -1, kMetaNone);
             tree.AddNode("int", "size", 2, 4, kMetaNone);
         },
         {0},
         "without a 4-byte \"size\""},
        {"odd scalar size",
         [](TypeTree& tree)
         {
             tree.AddNode("Record", "Base", 0, -1, kMetaNone);
             tree.AddNode("Odd", "m_Odd", 1, 3, kMetaNone);
         },
         {0},
         "byte size 3"},
        {"variable-size leaf",
         [](TypeTree& tree)
         {
             tree.AddNode("Record", "Base", 0, -1, kMetaNone);
             tree.AddNode("Odd", "m_Odd", 1, -1, kMetaNone);
         },
         {0},
         "byte size -1"},
        {"too deep",
         [](TypeTree& tree)
         {
             tree.AddNode("Record", "Base", 0, -1, kMetaNone);
             // Builds a chain from level 1 to 59 with the only stored value at level 60. The
             // stream's single word is enough for that value, so nothing but the depth is wrong.
             for (int level = 1; level < 60; ++level)
                 tree.AddNode("Nest", "m_Nest", level, -1, kMetaNone);
             tree.AddNode("int", "m_Leaf", 60, 4, kMetaNone);
         },
         {0},
         "nests deeper"},
        {"padding beyond the end",
         [](TypeTree& tree)
         {
             tree.AddNode("Record", "Base", 0, -1, kMetaNone);
             tree.AddNode("int", "m_A", 1, 4, kMetaNone);
             // The two fields end at byte 5 and the alignment asks for three more, up to 8. The
             // loop below makes the stream exactly 5 bytes long, so only the padding is missing.
             tree.AddNode("UInt8", "m_B", 1, 1, kMetaAlignAfter);
         },
         {0},
         "stream ends inside"},
        // Elements that store nothing cannot be bounded by the stream's length; their walk is.
        {"empty elements", [](TypeTree& tree) { BuildEmptyElementTree(tree, 400); }, std::vector<int32_t>(16000, 0),
         "more fields than the stream can hold"},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        c.build(tree);
        std::vector<int32_t> words = c.words;
        // Sets the count to the number of bytes behind it, 15999 * 4 = 63996, so one byte per
        // element would be enough. With 400 fields in each element the walk would still make about
        // 25.6 million field visits, which the limit on fields has to stop.
        if (std::string(c.name) == "empty elements")
            words[0] = static_cast<int32_t>((words.size() - 1) * 4);
        std::vector<uint8_t> bytes(words.size() * 4);
        memcpy(bytes.data(), words.data(), bytes.size());
        if (std::string(c.name) == "padding beyond the end")
            bytes.push_back(9);
        const std::vector<uint8_t> before = bytes;
        std::string error;
        EXPECT_FALSE(SwapTypeTreeStream(tree, bytes.data(), bytes.size(), &error)) << c.name;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.name << ": " << error;
        EXPECT_EQ(before, bytes) << c.name;
    }
}

TEST(TypeTreeStreamWalkerTests, ElementsThatStoreNothingWalkWithinTheStreamsBudget)
{
    struct Case
    {
        int32_t count;
        size_t trailing;
        bool walks;
    };
    // A count behind no bytes walks while it stays within the stream's own size.
    const Case cases[] = {{0, 0, true}, {3, 0, true}, {4, 0, true}, {5, 0, false}, {1 << 17, 1 << 17, false}};
    for (const Case& c : cases)
    {
        TypeTree tree;
        BuildEmptyElementTree(tree, 2);
        std::vector<uint8_t> bytes(4 + c.trailing, 0);
        memcpy(bytes.data(), &c.count, 4);
        Recorder recorder(bytes.data(), bytes.size());
        std::string error;
        const bool walked = WalkTypeTreeStream(tree, bytes.data(), bytes.size(), false, recorder, &error);
        // Rows with trailing bytes are judged by the error text alone. A walk that succeeded would
        // leave no such text and fail here too.
        if (c.trailing == 0)
            EXPECT_EQ(c.walks, walked) << c.count << " " << error;
        else
            EXPECT_NE(std::string::npos, error.find("exceeds")) << c.count << " " << error;
        if (walked)
        {
            size_t holders = 0;
            // Elements lie at depth 3, below the root, m_List and its array. Each has to be
            // announced although it stores nothing, so a count of 4 gives four openings.
            for (const std::string& event : recorder.events)
                holders += event == "{data@3" ? 1 : 0;
            EXPECT_EQ(static_cast<size_t>(c.count), holders);
        }
    }
}

namespace
{
void IntField(TypeTreeGenerate& generate, const char* name)
{
    generate.BeginTransfer(name, "int", kMetaNone);
    // The size applies to the node currently open, so it has to be set between the begin and the
    // end.
    generate.SetCurrentByteSize(4);
    generate.EndTransfer();
}

// An owner with one int and a registry of objects held by reference, described as the engine
// describes it: its one template entry.
void OwnerTree(TypeTree& tree)
{
    TypeTreeGenerate generate(tree);
    generate.BeginTransfer("Base", "Owner", kMetaNone);
    IntField(generate, "m_Ref");
    DescribeReferenceRegistry(generate);
    generate.EndTransfer();
}

// The layout of a held class: one int, named as given.
void HeldTree(TypeTree& tree, const char* className, const char* field)
{
    TypeTreeGenerate generate(tree);
    generate.BeginTransfer("Base", className, kMetaNone);
    IntField(generate, field);
    generate.EndTransfer();
}

void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// Stores the length, the characters and zeros up to the next multiple of 4: "Thing" takes 4 + 5 +
// 3 = 12 bytes and an empty string 4. Padding is measured from the start of the vector, so the
// vector has to begin where the stream does.
void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
{
    AppendInt(bytes, static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

void AppendRecord(std::vector<uint8_t>& bytes, const char* className, const char* ns, const char* assembly)
{
    AppendString(bytes, className);
    AppendString(bytes, ns);
    AppendString(bytes, assembly);
}

class TwoClasses : public ReferencedClassLayouts
{
public:
    TwoClasses()
    {
        HeldTree(m_Thing, "Thing", "m_Value");
        HeldTree(m_Other, "Other", "m_Count");
    }
    // Notes every request, including those for unknown classes, so a test can check which were
    // made and in what order. Only the class name decides the answer; namespace and assembly are
    // just recorded. The returned trees are members and live as long as this object.
    const TypeTree* Find(const std::string& className, const std::string& ns, const std::string& assembly) override
    {
        asked.push_back(ns + "." + className + "@" + assembly);
        if (className == "Thing")
            return &m_Thing;
        return className == "Other" ? &m_Other : nullptr;
    }
    std::vector<std::string> asked;

private:
    TypeTree m_Thing;
    TypeTree m_Other;
};

// The owner's stream: the field, then entries of Thing, none and Other, then the end marker.
std::vector<uint8_t> RegistryStream(const char* secondClass = "Other")
{
    // The field takes bytes 0 to 3, Thing's entry 4 to 35, the empty record 36 to 47, Other's
    // entry 48 to 79 and the end marker 80 to 123. The empty record and the marker have no object
    // data behind them.
    std::vector<uint8_t> bytes;
    AppendInt(bytes, 0);
    AppendRecord(bytes, "Thing", "Game", "Game");
    AppendInt(bytes, 77);
    AppendRecord(bytes, "", "", "");
    AppendRecord(bytes, secondClass, "Game", "Game");
    AppendInt(bytes, 5);
    AppendRecord(bytes, "Terminus", "TevraEngine.DMAT", "FAKE_ASM");
    return bytes;
}
} // namespace

TEST(TypeTreeStreamWalkerTests, ARegistryRepeatsItsTemplateEntryAndReadsEachHeldClassThroughItsLayout)
{
    TypeTree owner;
    OwnerTree(owner);
    std::vector<uint8_t> bytes = RegistryStream();
    TwoClasses layouts;
    Recorder recorder(bytes.data(), bytes.size());
    std::string error;
    ASSERT_TRUE(WalkTypeTreeStream(owner, bytes.data(), bytes.size(), false, recorder, &error, &layouts)) << error;
    EXPECT_EQ(layouts.asked, (std::vector<std::string>{"Game.Thing@Game", "Game.Other@Game"}))
        << "the empty record and the end marker name no class";
    EXPECT_TRUE(Has(recorder.events, "m_Value=77"));
    EXPECT_TRUE(Has(recorder.events, "m_Count=5"));
    EXPECT_TRUE(Has(recorder.events, "class:Terminus"));
    size_t entries = 0;
    for (const std::string& event : recorder.events)
        entries += event == "{xxxxxxxx@2" ? 1 : 0;
    // Thing, the empty record, Other and the end marker each repeat the one template entry of the
    // owner's tree.
    EXPECT_EQ(entries, 4u);
    ExpectOnlyPaddingUncovered(bytes, recorder);

    // Swapped into big-endian order through the same layouts, every scalar turns round.
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapTypeTreeStream(owner, swapped.data(), swapped.size(), &error, &layouts)) << error;
    // Thing's m_Value follows the owner's int and the record (12 + 8 + 8 bytes).
    ASSERT_EQ(bytes[32], 77);
    // 77 is stored as 4D 00 00 00 and becomes 00 00 00 4D, so the value moves from byte 32 to byte
    // 35.
    EXPECT_EQ(swapped[32], 0);
    EXPECT_EQ(swapped[35], 77);
}

TEST(TypeTreeStreamWalkerTests, ARegistryThatCannotBeFollowedEndsTheWalkWithItsReason)
{
    TypeTree owner;
    OwnerTree(owner);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool withLayouts;
        const char* reason;
    };
    const std::vector<uint8_t> whole = RegistryStream();
    // The cut at 30 falls inside Thing's assembly name: its length of 4 has been read, but only
    // bytes 28 and 29 remain. Dropping the last 40 bytes leaves 84, which ends right after the
    // length of "Terminus", so nothing remains for its 8 characters.
    std::vector<Case> cases = {
        {"unknown held class", RegistryStream("Vanished"), true, "no layout for the class Game.Vanished (Game)"},
        {"no layouts at all", whole, false, "no layout for the class Game.Thing (Game)"},
        {"cut inside an entry", std::vector<uint8_t>(whole.begin(), whole.begin() + 30), true,
         "exceeds the 2 bytes left"},
        {"cut before the end marker", std::vector<uint8_t>(whole.begin(), whole.end() - 40), true,
         "exceeds the 0 bytes left"},
    };
    for (Case& c : cases)
    {
        TwoClasses layouts;
        // The base visitor is enough here, as only the result and the error text matter.
        TypeTreeStreamVisitor visitor;
        std::string error;
        EXPECT_FALSE(WalkTypeTreeStream(owner, c.bytes.data(), c.bytes.size(), false, visitor, &error,
                                        c.withLayouts ? &layouts : nullptr))
            << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // A cut at every byte is refused cleanly.
    for (size_t size = 0; size < whole.size(); ++size)
    {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        TwoClasses layouts;
        TypeTreeStreamVisitor visitor;
        EXPECT_FALSE(WalkTypeTreeStream(owner, cut.data(), cut.size(), false, visitor, nullptr, &layouts)) << size;
    }
}
