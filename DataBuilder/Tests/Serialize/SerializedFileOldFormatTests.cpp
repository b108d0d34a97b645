/*
 * Builds serialized files of versions 5 to 8 and 10 byte by byte and checks how the reader opens
 * them. OldFile holds type records, object records and external paths; its Build lays out data and
 * metadata first and fills in the header last, because the header states the final sizes. The
 * tests hand the bytes to the fixture's OpenBytes and look at the result through m_File. The
 * payloads are a stream cut out of a freshly written file, a hand-made script behaviour and a
 * stream in an older layout.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Testing/LogCapture.h"

using namespace serialized_file_test;

namespace
{
// Files of versions the writer does not produce (before 11), laid out by hand, little-endian.
struct OldFile
{
    struct Type
    {
        int32_t classID;
        // Borrowed: Build reads through this pointer, so the tree must outlive that call.
        const TypeTree* tree;
    };
    struct Entry
    {
        int32_t localID;
        // Written as given. The tests put the class ID here, not an index into types, so the
        // reader has to find the type record by class.
        int32_t typeField;
        int16_t classID;
        std::vector<uint8_t> bytes;
    };
    int version = 8;
    std::vector<Type> types;
    std::vector<Entry> objects;
    std::vector<std::string> externals;

    // Collects the object data, then the metadata that points into it, and joins them in the order
    // the version asks for. Before 9 that is header, data, a zero byte, metadata; from 9 on it is
    // header, metadata, padding, data.
    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> data;
        std::vector<uint32_t> starts;
        for (const Entry& entry : objects)
        {
            // Aligned relative to the start of the data, not of the file: objects of 5 and 3 bytes
            // start at 0 and 8.
            while (data.size() % 8 != 0)
                data.push_back(0);
            starts.push_back(static_cast<uint32_t>(data.size()));
            data.insert(data.end(), entry.bytes.begin(), entry.bytes.end());
        }
        // Before 9 the data follows the header and starts count from the file's start.
        const uint32_t base = version >= 9 ? 0 : 20;
        std::vector<uint8_t> meta;
        if (version >= 7)
            Text(meta, "2019.2.21v1");
        if (version >= 8)
            Put<int32_t>(meta, 9);
        Put<int32_t>(meta, static_cast<int32_t>(types.size()));
        for (const Type& type : types)
        {
            Put<int32_t>(meta, type.classID);
            dynamic_array<uint8_t> blob(kMemTempAlloc);
            WriteTypeTree(*type.tree, blob, version, false);
            meta.insert(meta.end(), blob.begin(), blob.end());
        }
        if (version >= 7)
            Put<int32_t>(meta, 0);
        Put<int32_t>(meta, static_cast<int32_t>(objects.size()));
        // A record takes 20 bytes: four 32-bit values, then two of 16 bits. An object at 8 within
        // the data gets the start value 28 in version 8, but 8 in version 10, where starts count
        // from the data offset.
        for (size_t i = 0; i < objects.size(); ++i)
        {
            Put<int32_t>(meta, objects[i].localID);
            Put<uint32_t>(meta, base + starts[i]);
            Put<uint32_t>(meta, static_cast<uint32_t>(objects[i].bytes.size()));
            Put<int32_t>(meta, objects[i].typeField);
            Put<int16_t>(meta, objects[i].classID);
            Put<uint16_t>(meta, 0);
        }
        Put<int32_t>(meta, static_cast<int32_t>(externals.size()));
        for (const std::string& path : externals)
        {
            // The record of an external grows at the front. For "library/other.assets", 21 bytes
            // with its closing zero, version 5 writes 16 + 4 + 21 = 41 bytes, and version 6 puts
            // one more zero byte, the empty string, before them.
            if (version >= 6)
                Text(meta, "");
            if (version >= 5)
            {
                meta.insert(meta.end(), 16, 0);
                Put<int32_t>(meta, 0);
            }
            Text(meta, path);
        }
        if (version >= 5)
            Text(meta, "");

        std::vector<uint8_t> file(20, 0);
        if (version >= 9)
        {
            file.insert(file.end(), meta.begin(), meta.end());
            // Makes the data offset a multiple of 8, so the objects are aligned in the file too: a
            // 20-byte header and 50 bytes of metadata give an offset of 72.
            while (file.size() % 8 != 0)
                file.push_back(0);
            const uint32_t dataOffset = static_cast<uint32_t>(file.size());
            file.insert(file.end(), data.begin(), data.end());
            Header(file, static_cast<uint32_t>(meta.size()), dataOffset);
        }
        else
        {
            file.insert(file.end(), data.begin(), data.end());
            file.push_back(0); // the endianness byte opens the block
            file.insert(file.end(), meta.begin(), meta.end());
            // The size includes the endianness byte, so file size minus metadata size is the
            // position of that byte.
            Header(file, static_cast<uint32_t>(meta.size() + 1), 0);
        }
        return file;
    }

    template <class T>
    static void Put(std::vector<uint8_t>& out, T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
    static void Text(std::vector<uint8_t>& out, const std::string& text)
    {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    // Writes four big-endian words, although the rest is little-endian: version 8 becomes 00 00 00
    // 08 at bytes 8 to 11. The file size is taken from the vector, so this has to run after the
    // last append.
    void Header(std::vector<uint8_t>& file, uint32_t metadataSize, uint32_t dataOffset) const
    {
        const uint32_t words[4] = {metadataSize, static_cast<uint32_t>(file.size()), static_cast<uint32_t>(version),
                                   dataOffset};
        for (int w = 0; w < 4; ++w)
        {
            for (int b = 0; b < 4; ++b)
                file[w * 4 + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
        }
    }
};

// A script behaviour's stored layout: a 12-byte reference, an aligned byte, then "m_Script".
void ScriptBehaviourTree(TypeTree& tree)
{
    tree.AddNode("ScriptBehaviour", "Base", 0, -1, 0);
    tree.AddNode("PPtr<GameObject>", "m_GameObject", 1, 12, 0);
    // The alignment after this byte moves the next field from 13 to 16, where ScriptBehaviourData
    // puts the file ID, with the path ID at 20.
    tree.AddNode("UInt8", "m_Enabled", 1, 1, kMetaAlignAfter);
    tree.AddNode("PPtr<Script>", "m_Script", 1, 12, 0);
}

// The reference sits at 16: 12 bytes, one byte aligned to 4.
std::vector<uint8_t> ScriptBehaviourData(int32_t fileID, int32_t pathID)
{
    std::vector<uint8_t> bytes(16, 0);
    OldFile::Put<int32_t>(bytes, fileID);
    OldFile::Put<int32_t>(bytes, pathID);
    return bytes;
}
} // namespace

// Takes a payload and its tree from a newly written file and wraps them in the old layouts. Both
// match the current class, so ReadObject is expected to use the plain read and report checked as
// false.
TEST_F(SerializedFileTest, FilesBeforeVersion9KeepTheirMetadataAtTheEnd)
{
    SerializedFileTestObject* source = NewObjectUnregistered<SerializedFileTestObject>();
    Fill(*source, 3);
    SerializedFileWriter probe(SerializedFileWriter::Settings{});
    probe.AddObject(*source, 1);
    std::vector<uint8_t> probeBytes;
    ASSERT_TRUE(probe.Write(probeBytes));
    DeleteObjectWithoutUnregister(source);
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(probeBytes));
    // Entry, tree and stream are copies because they are still needed after CloseFile.
    const SerializedFile::ObjectEntry entry = m_File->GetObjects()[0];
    const TypeTree tree = *m_File->GetStoredTypes()[0].tree;
    const std::vector<uint8_t> stream(probeBytes.begin() + entry.start,
                                      probeBytes.begin() + entry.start + entry.byteSize);
    CloseFile();

    // At 5, 6, 7 and 8 Build adds fields to the metadata; 10 has the metadata in front of the
    // data.
    for (const int version : {5, 6, 7, 8, 10})
    {
        SCOPED_TRACE(version);
        OldFile old;
        old.version = version;
        old.types.push_back({kSerializedFileTestObjectClassID, &tree});
        // The negative ID shows that the sign survives the step from the stored 32 bits to the
        // reader's 64.
        old.objects.push_back({-4, kSerializedFileTestObjectClassID, kSerializedFileTestObjectClassID, stream});
        old.externals.push_back("library/other.assets");
        const std::vector<uint8_t> bytes = old.Build();
        LogCapture capture;
        ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes)) << capture.Text();
        EXPECT_EQ(version, m_File->GetVersion());
        ASSERT_EQ(1u, m_File->GetExternalCount());
        EXPECT_STREQ("library/other.assets", m_File->GetExternal(0).pathName.c_str());
        SerializedFileTestObject* object = NewReadTarget();
        // Starts as the opposite of the expected value, so the check fails if ReadObject leaves it
        // alone.
        bool checked = true;
        EXPECT_TRUE(m_File->ReadObject(-4, 1, true, nullptr, &checked, *object)) << capture.Text();
        EXPECT_FALSE(checked);
        EXPECT_TRUE(HoldsFill(*object, 3));
        DeleteReadTarget(object);

        // Before 9 objects may not reach into the metadata block.
        if (version < 9)
        {
            std::vector<uint8_t> reaching = bytes;
            // Bytes 0 to 3 hold the metadata size, highest byte first. A single object needs no
            // padding, so the block begins right after the 20 header bytes and the stream.
            const size_t metadataStart = bytes.size() - (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                                         uint32_t(bytes[2]) << 8 | bytes[3]);
            EXPECT_EQ(20 + stream.size(), metadataStart);
            // The size field of the object record sits 12 bytes before the record's end; it is
            // found by its value.
            const uint32_t size = static_cast<uint32_t>(stream.size());
            size_t at = metadataStart;
            while (at + 4 <= reaching.size() && memcmp(reaching.data() + at, &size, 4) != 0)
                ++at;
            ASSERT_LT(at + 4, reaching.size());
            // The object ends exactly where the block begins, so a single extra byte already
            // reaches into it.
            const uint32_t larger = size + 1;
            memcpy(reaching.data() + at, &larger, 4);
            EXPECT_EQ(SerializedFile::kOpenFailed, OpenBytes(reaching));
        }
        CloseFile();
    }
}

// The object records carry no script reference here, so the reader has to locate "m_Script"
// through the stored tree and take it from the object's bytes. If it does not fit there, the whole
// file is refused.
TEST_F(SerializedFileTest, ScriptReferencesOfOldFilesComeFromTheObjectsOwnBytes)
{
    TypeTree tree;
    ScriptBehaviourTree(tree);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* external;
        bool opens;
        int32_t storedClassID; // of object 1 once open
        int64_t pathID;
    };
    std::vector<uint8_t> oneShort = ScriptBehaviourData(1, 77);
    // Leaves 23 bytes, while the reference needs bytes 16 to 23, the last of which is now gone.
    oneShort.pop_back();
    const Case cases[] = {
        {"reference to a script", ScriptBehaviourData(1, 77), "scripts.assets", true, 114, 77},
        {"negative path ID widened", ScriptBehaviourData(1, -2), "scripts.assets", true, 114, -2},
        {"built-in script substituted", ScriptBehaviourData(1, 12000), "library/tevra default resources", true, 218,
         12000},
        // "m_Script" starts at 16: it would be read past the object's bytes.
        {"reference beyond the object", std::vector<uint8_t>(12, 0), "scripts.assets", false, 0, 0},
        {"reference one byte short", oneShort, "scripts.assets", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OldFile old;
        old.version = 10;
        old.types.push_back({114, &tree});
        old.objects.push_back({1, 114, 114, c.bytes});
        // The second object refers to {1, 77} in each case. With path ID 77 in object 1 the two
        // share one entry; with -2 or 12000 there are two.
        old.objects.push_back({2, 114, 114, ScriptBehaviourData(1, 77)});
        old.externals.push_back(c.external);
        LogCapture capture;
        const int result = OpenBytes(old.Build());
        if (!c.opens)
        {
            EXPECT_EQ(SerializedFile::kOpenFailed, result);
            EXPECT_TRUE(capture.Contains("Script extraction failure")) << capture.Text();
            continue;
        }
        ASSERT_EQ(SerializedFile::kOpenSucceeded, result) << capture.Text();
        const TypeRecord* type = nullptr;
        LocalSerializedObjectIdentifier script;
        MemLabelId label = kMemDefault;
        ASSERT_TRUE(m_File->GetProduceData(1, type, script, label));
        ASSERT_NE(nullptr, type);
        EXPECT_EQ(c.storedClassID, type->persistentTypeID);
        if (c.storedClassID == 114)
        {
            EXPECT_EQ(1, script.localSerializedFileIndex);
            EXPECT_EQ(c.pathID, script.localIdentifierInFile);
        }
        // Equal references share one entry.
        EXPECT_EQ(c.pathID == 77 ? 1u : 2u, m_File->GetScriptReferences().size());
    }
}

// Two records carry the same class ID and the object names its type by that ID, so the reader has
// to choose. The stream fits the second tree; the first has no field for the name or the text.
TEST_F(SerializedFileTest, BeforeVersion16TheLaterRecordOfAClassIsUsed)
{
    TypeTree oldTree;
    OldLayoutTree(oldTree);
    TypeTree otherTree;
    otherTree.AddNode("SerializedFileTestObject", "Base", 0, -1, 0);
    otherTree.AddNode("int", "m_Number", 1, 4, 0);
    const std::vector<uint8_t> stream = OldLayoutStream("later", 8, "record");
    OldFile old;
    old.version = 10;
    old.types.push_back({kSerializedFileTestObjectClassID, &otherTree});
    old.types.push_back({kSerializedFileTestObjectClassID, &oldTree});
    old.objects.push_back({1, kSerializedFileTestObjectClassID, kSerializedFileTestObjectClassID, stream});
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(old.Build()));
    EXPECT_EQ(1u, m_File->GetObjects()[0].typeIndex);
    SerializedFileTestObject* object = NewReadTarget();
    bool checked = false;
    EXPECT_TRUE(m_File->ReadObject(1, 1, true, nullptr, &checked, *object));
    EXPECT_TRUE(checked);
    EXPECT_STREQ("later", object->GetName());
    EXPECT_EQ(8, object->m_Number);
    EXPECT_STREQ("record", object->m_Text.c_str());
    DeleteReadTarget(object);
}
