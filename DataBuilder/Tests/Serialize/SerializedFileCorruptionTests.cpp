/*
 * Feeds serialized files to the loader through the fixture's OpenBytes and checks the result code,
 * the log and the objects read back. SerializedFileWriter produces the bytes; they are then
 * damaged in place, cut short, or written with settings or raw objects that lead the loader down a
 * special path. WriteSmallFile supplies a fixed layout whose offsets several tests patch, so a
 * change to the written format must be followed there first. A successful open leaves the file in
 * the fixture's m_File, which the tests query before closing it or opening another. Log checks
 * need a LogCapture that already exists when the open or read under test runs.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

using namespace serialized_file_test;

namespace
{
// Names the path under which the bytes given to OpenBytes are reported. The refusals checked here
// log it even when a more precise message precedes it, except for a newer file version, which must
// not log it.
const char kUnknownError[] = "Unknown error occurred while loading 'mem:/test.assets'.";

// The header words (metadata size at 0, file size at 4, version at 8, data offset at 12) are
// big-endian even in a little-endian file, so they can't go through Put. The shifts run 24, 16, 8,
// 0: the value 21 is stored as 00 00 00 15 in hex. The caller must keep offset + 3 inside the
// vector.
void Put32BE(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
// Each shifted byte is widened to uint32_t first; a plain uint8_t would be promoted to int, and a
// byte of 0x80 or more shifted by 24 would reach the sign bit.
uint32_t Get32BE(const std::vector<uint8_t>& bytes, size_t offset)
{
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) | (uint32_t(bytes[offset + 2]) << 8) |
           bytes[offset + 3];
}
// Writes in the host's byte order, which has to match the little-endian body of the file. Offsets
// such as 37 are not aligned for T, hence memcpy and not a pointer cast. Callers spell out T
// because it sets the width: a local ID needs int64_t, while a bare 5 would be deduced as int and
// change only four of its eight bytes.
template <class T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof(T));
}
// Counterpart of Put with the same limits: host byte order, any alignment, and no check that
// offset + sizeof(T) lies inside the vector.
template <class T>
T Get(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// A version 20 little-endian file without trees: objects 1 and 2 (fills 0 and 1), optionally
// one external and a script reference (1, 5) used by object 1. Its metadata, from offset 20:
// "2019.2.21v1" (12 bytes), platform, tree flag, the type count at 37 and one type record
// (23 bytes, 39 with a script), the object count, then 20-byte object records from a 4-aligned
// offset.
struct SmallFile
{
    // Tests overwrite values in place and insert nothing, so the offsets below stay valid after a
    // corruption.
    std::vector<uint8_t> bytes;
    size_t objectCount; // offset of the object count
    size_t objects;     // offset of the first object record
    size_t scriptCount; // offset of the script reference count
    // Offset of the external count, which follows the script references and so moves with their
    // number.
    size_t externalCount;
};

// Trees are switched off whatever the caller passes. The offsets hold for the default version,
// byte order and engine version; settings that change one of these would move the fields, and the
// expectations at the end are there to show it.
SmallFile WriteSmallFile(bool withScript, SerializedFileWriter::Settings settings = {})
{
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    // -1 stands for no script; any other value is an index into the file's script references.
    int16_t script = -1;
    if (withScript)
    {
        FileIdentifier external;
        external.pathName = "scripts.assets";
        // The external is added first because the reference stores the file index that AddExternal
        // returns. The first external gets 1, as 0 means the file itself, which gives the
        // reference (1, 5).
        script = writer.AddScriptReference({writer.AddExternal(external), 5});
    }
    SerializedFileTestObject* a = NewObjectUnregistered<SerializedFileTestObject>();
    SerializedFileTestObject* b = NewObjectUnregistered<SerializedFileTestObject>();
    Fill(*a, 0);
    Fill(*b, 1);
    writer.AddObject(*a, 1, script);
    writer.AddObject(*b, 2, script);
    SmallFile file;
    EXPECT_TRUE(writer.Write(file.bytes));
    // The objects were created unregistered, so they are paired with the matching delete, and they
    // stay alive until Write has returned.
    DeleteObjectWithoutUnregister(a);
    DeleteObjectWithoutUnregister(b);
    // The type count at 37 takes 4 bytes, so the type record starts at 41 and ends at 41 + 23 =
    // 64, or at 41 + 39 = 80 when it also holds a script ID.
    file.objectCount = withScript ? 80 : 64;
    // Gives 68 or 84. Both are multiples of 4, so no padding comes between the count and the
    // records.
    file.objects = file.objectCount + 4;
    // Two object records of 20 bytes each lie in between.
    file.scriptCount = file.objects + 40;
    // The script reference count takes 4 bytes; one reference adds a file index of 4 and a local
    // ID of 8, hence 16.
    file.externalCount = file.scriptCount + (withScript ? 16 : 4);
    // The layout assumed above.
    EXPECT_EQ(1, Get<int32_t>(file.bytes, 37));
    // Reading known values back at the computed offsets catches a shifted layout here, before a
    // corruption lands on the wrong field and is refused for another reason than the one its case
    // names.
    EXPECT_EQ(2, Get<int32_t>(file.bytes, file.objectCount));
    EXPECT_EQ(1, Get<int64_t>(file.bytes, file.objects));
    EXPECT_EQ(2, Get<int64_t>(file.bytes, file.objects + 20));
    EXPECT_EQ(withScript ? 1 : 0, Get<int32_t>(file.bytes, file.scriptCount));
    EXPECT_EQ(withScript ? 1 : 0, Get<int32_t>(file.bytes, file.externalCount));
    return file;
}

// Object record fields, from the record's offset.
constexpr size_t kRecordStart = 8;
// Offset of the field that holds the object's byte size, not the length of the record, which is
// 20. The local ID fills the first 8 bytes and the byte start the next 4.
constexpr size_t kRecordSize = 12;
// Offset of the index into the file's type records; with one record, 0 is the only valid value.
constexpr size_t kRecordType = 16;
} // namespace

// Every case starts from a new file that is first opened intact, so the refusal that follows can
// only come from the one change its lambda makes.
TEST_F(SerializedFileTest, CorruptionsAreRefusedWithALogEntry)
{
    struct Case
    {
        const char* name;
        // Needed by the cases that damage a script reference or its external, since the plain file
        // has neither.
        bool withScript;
        // Changes the bytes in place, using the offsets that belong to this very file.
        std::function<void(SmallFile&)> corrupt;
        const char* message; // besides the unknown-error message; null: none required
    };
    // The two wrap cases target sums computed in 32 bits. A byte start of 0 minus the data offset
    // makes the sum exactly 0, and a size of 0xFFFFFFF0 added to a byte start can come out small;
    // both would pass a bounds check that let the sum overflow. The fixed offsets follow from the
    // layout: the platform is at 20 + 12 = 32, and the script type index at 46, five bytes into
    // the type record at 41.
    const Case cases[] = {
        {"metadata size beyond the file", false, [](SmallFile& f) { Put32BE(f.bytes, 0, Get32BE(f.bytes, 4)); },
         "metadata size"},
        {"metadata size of all ones", false, [](SmallFile& f) { Put32BE(f.bytes, 0, 0xFFFFFFFFu); }, nullptr},
        {"empty metadata", false, [](SmallFile& f) { Put32BE(f.bytes, 0, 0); }, nullptr},
        {"file size 0", false, [](SmallFile& f) { Put32BE(f.bytes, 4, 0); }, nullptr},
        {"file size beyond the stream", false, [](SmallFile& f) { Put32BE(f.bytes, 4, Get32BE(f.bytes, 4) + 1); },
         nullptr},
        {"data offset beyond the file", false, [](SmallFile& f) { Put32BE(f.bytes, 12, Get32BE(f.bytes, 4) + 1); },
         nullptr},
        {"endianness byte 2", false, [](SmallFile& f) { f.bytes[16] = 2; }, nullptr},
        {"data offset and byte start wrap 32 bits", false,
         [](SmallFile& f) { Put<uint32_t>(f.bytes, f.objects + kRecordStart, 0u - Get32BE(f.bytes, 12)); }, nullptr},
        {"byte start and size wrap 32 bits", false,
         [](SmallFile& f) { Put<uint32_t>(f.bytes, f.objects + kRecordSize, 0xFFFFFFF0u); }, nullptr},
        {"object one byte past the file", false,
         [](SmallFile& f)
         {
             // The second object's size field: 20 skips the first record. Its data ends the file,
             // so one more byte reaches past the end.
             const size_t size = f.objects + 20 + kRecordSize;
             Put<uint32_t>(f.bytes, size, Get<uint32_t>(f.bytes, size) + 1);
         },
         nullptr},
        {"negative type count", false, [](SmallFile& f) { Put<int32_t>(f.bytes, 37, -1); }, "invalid type count"},
        {"type count beyond the metadata", false, [](SmallFile& f) { Put<int32_t>(f.bytes, 37, 0x7FFFFFFF); },
         "invalid type count"},
        {"negative object count", false, [](SmallFile& f) { Put<int32_t>(f.bytes, f.objectCount, -1); },
         "invalid object count"},
        {"object count beyond the metadata", false,
         [](SmallFile& f) { Put<int32_t>(f.bytes, f.objectCount, 0x10000000); }, "invalid object count"},
        {"negative script reference count", false, [](SmallFile& f) { Put<int32_t>(f.bytes, f.scriptCount, -2); },
         "invalid script reference count"},
        {"negative external count", false, [](SmallFile& f) { Put<int32_t>(f.bytes, f.externalCount, -1); },
         "invalid external count"},
        {"type index out of range", false, [](SmallFile& f) { Put<uint32_t>(f.bytes, f.objects + kRecordType, 1); },
         "names stored type 1 of 1"},
        {"type index of all ones", false,
         [](SmallFile& f) { Put<uint32_t>(f.bytes, f.objects + 20 + kRecordType, 0xFFFFFFFFu); }, "names stored type"},
        {"script type index out of range", true, [](SmallFile& f) { Put<int16_t>(f.bytes, 46, 3); },
         "script type index 3 of 1 script references"},
        {"script reference to a missing external", true,
         [](SmallFile& f) { Put<int32_t>(f.bytes, f.scriptCount + 4, 2); }, "names file 2 of 1 externals"},
        {"script reference to a negative file", true,
         [](SmallFile& f) { Put<int32_t>(f.bytes, f.scriptCount + 4, -1); }, "names file -1"},
        {"local ID listed twice", false, [](SmallFile& f) { Put<int64_t>(f.bytes, f.objects + 20, 1); },
         "lists local ID 1 twice"},
        {"target platform 2", false, [](SmallFile& f) { Put<int32_t>(f.bytes, 32, 2); },
         "The file can not be loaded because it was created for another build target that is not compatible with "
         "this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used "
         "by.\nFile's Build target is: 2\n"},
        {"engine version without terminator", false, [](SmallFile& f) { memset(f.bytes.data() + 20, 'x', 17); },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmallFile file = WriteSmallFile(c.withScript);
        // Stops the test if the intact file doesn't open, because a refusal after the corruption
        // would then prove nothing.
        ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(file.bytes));
        c.corrupt(file);
        // Created after the intact open, so the log holds only what the damaged file causes.
        LogCapture capture;
        EXPECT_EQ(SerializedFile::kOpenFailed, OpenBytes(file.bytes));
        EXPECT_TRUE(capture.Contains(kUnknownError)) << capture.Text();
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        }
        CloseFile();
    }
}

// Cuts a valid file at each length from 0 to one byte less than the whole and expects a refusal
// with the unknown error for each. This covers cuts inside the header, the metadata and the object
// data alike.
TEST_F(SerializedFileTest, TruncationAtEveryOffsetIsRefused)
{
    for (const bool bigEndian : {false, true})
    {
        SerializedFileWriter::Settings settings;
        // The two forms differ in version as well as in byte order, so both an old and a recent
        // layout go through all the cuts.
        settings.version = bigEndian ? 9 : 20;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        SerializedFileTestObject* a = NewObjectUnregistered<SerializedFileTestObject>();
        Fill(*a, 2);
        writer.AddObject(*a, 1);
        // One source object can be written under several local IDs; the gap between 1 and 9 is
        // allowed.
        writer.AddObject(*a, 9);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        DeleteObjectWithoutUnregister(a);
        // Shows that the uncut bytes open, so the missing tail is what gets the shorter copies
        // refused.
        ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            LogCapture capture;
            const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + length);
            // An assertion and not an expectation, so that the first wrong length ends the test
            // instead of repeating the failure for thousands of similar ones.
            ASSERT_EQ(SerializedFile::kOpenFailed, OpenBytes(truncated)) << length << " of " << bytes.size();
            ASSERT_TRUE(capture.Contains(kUnknownError)) << length;
        }
    }
}

// A file may list its objects in any order. The loader sorts the entries by local ID, and each
// must keep its own data range when it moves.
TEST_F(SerializedFileTest, AnUnsortedObjectTableIsSortedSoEveryObjectIsFound)
{
    SmallFile file = WriteSmallFile(false);
    // Object 1's record now says 5: the table reads 5, 2.
    Put<int64_t>(file.bytes, file.objects, 5);
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(file.bytes));
    ASSERT_EQ(2u, m_File->GetObjectCount());
    // After sorting the table reads 2, 5, so the first entry is the one stored second.
    EXPECT_EQ(2, m_File->GetObjects()[0].localID);
    EXPECT_EQ(5, m_File->GetHighestLocalID());
    // The fills tell whether the data moved with the IDs: the renumbered object still holds fill 0
    // and object 2 holds fill 1. If only the IDs had been sorted, the two would be swapped.
    for (const auto& [localID, seed] : {std::pair<int64_t, int>{5, 0}, {2, 1}})
    {
        SerializedFileTestObject* object = NewReadTarget();
        EXPECT_TRUE(m_File->ReadObject(localID, 1, true, nullptr, nullptr, *object));
        EXPECT_TRUE(HoldsFill(*object, seed));
        DeleteReadTarget(object);
    }
}

// Both limits apply while the stored tree is loaded, so the open itself fails and the object's
// data is never read.
TEST_F(SerializedFileTest, TreesTooDeepOrTooWideAreRefused)
{
    struct Case
    {
        const char* name;
        // Level at which the leaves are placed; the levels between the root and the leaves get one
        // node each.
        int depth;
        int width;
    };
    const Case cases[] = {{"50 levels below the root", 50, 1}, {"5001 children", 1, 5001}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree tree;
        tree.AddNode("SerializedFileTestObject", "Base", 0, -1, 0);
        // With depth 50 this adds levels 1 to 49 and the single leaf below goes to level 50. With
        // depth 1 it adds nothing, and the 5001 leaves become direct children of the root.
        for (int level = 1; level < c.depth; ++level)
            tree.AddNode("Deep", "m_Deep", level, -1, 0);
        for (int i = 0; i < c.width; ++i)
            tree.AddNode("int", "m_Leaf", c.depth, 4, 0);
        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        const uint8_t data[4] = {};
        writer.AddRawObject(1, kSerializedFileTestObjectClassID, &tree, data, sizeof(data));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        LogCapture capture;
        EXPECT_EQ(SerializedFile::kOpenFailed, OpenBytes(bytes));
        EXPECT_TRUE(capture.Contains("Unable to load type information from this file.")) << capture.Text();
        EXPECT_TRUE(capture.Contains(kUnknownError));
    }
}

// A version that is too new has its own result code and message, so callers can tell it from
// damage. One that is too old ends like any other broken file.
TEST_F(SerializedFileTest, HeaderVersionsOutsideTheReadRangeAreRefused)
{
    SmallFile file = WriteSmallFile(false);
    {
        // One above 20, the version this file was written with.
        Put32BE(file.bytes, 8, 21);
        LogCapture capture;
        EXPECT_EQ(SerializedFile::kOpenNewerVersion, OpenBytes(file.bytes));
        EXPECT_TRUE(capture.Contains("Failed to load 'mem:/test.assets' because it was serialized with a newer "
                                     "version of Tevra. (Has a higher SerializedFile version)"));
        EXPECT_FALSE(capture.Contains(kUnknownError));
    }
    {
        Put32BE(file.bytes, 8, 1);
        LogCapture capture;
        EXPECT_EQ(SerializedFile::kOpenFailed, OpenBytes(file.bytes));
        // Exactly one print: the old version gets no message that explains it, only the unknown
        // error.
        ASSERT_EQ(1u, capture.Prints().size()) << capture.Text();
        EXPECT_TRUE(capture.Contains(kUnknownError));
    }
    {
        // 19 bytes are one short of the 20-byte header. The missing path shows that a file that
        // can't be opened at all is reported in the same way, under its own name.
        LogCapture capture;
        EXPECT_EQ(SerializedFile::kOpenFailed,
                  OpenBytes(std::vector<uint8_t>(file.bytes.begin(), file.bytes.begin() + 19)));
        EXPECT_EQ(SerializedFile::kOpenFailed, OpenPath("mem:/missing.assets"));
        EXPECT_TRUE(capture.Contains("Unknown error occurred while loading 'mem:/missing.assets'."));
    }
}

// The metadata must be used up exactly. Here its contents are intact and only the stated size is
// one too large, so no count or index check has anything to report and the unknown error stands
// alone.
TEST_F(SerializedFileTest, OneByteOfSlackAfterTheMetadataFailsWithOnlyTheUnknownError)
{
    SmallFile file = WriteSmallFile(false);
    Put32BE(file.bytes, 0, Get32BE(file.bytes, 0) + 1);
    LogCapture capture;
    EXPECT_EQ(SerializedFile::kOpenFailed, OpenBytes(file.bytes));
    ASSERT_EQ(1u, capture.Prints().size()) << capture.Text();
    EXPECT_TRUE(capture.Contains(kUnknownError));
}

// The writer gets no objects and therefore stores no types. Versions 9 and 15 refuse such a file
// with the type information message, while 16 and 20 open it.
TEST_F(SerializedFileTest, FilesWithoutTypesNeedVersion16)
{
    for (const int version : {9, 15, 16, 20})
    {
        SCOPED_TRACE(version);
        SerializedFileWriter::Settings settings;
        settings.version = version;
        SerializedFileWriter writer(settings);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        LogCapture capture;
        if (version < 16)
        {
            EXPECT_EQ(SerializedFile::kOpenFailed, OpenBytes(bytes));
            EXPECT_TRUE(capture.Contains("Unable to load type information from this file."));
        }
        else
        {
            EXPECT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes)) << capture.Text();
            // An empty object table has no highest ID, which is reported as 0.
            EXPECT_EQ(0, m_File->GetHighestLocalID());
        }
    }
}

// From version 16 a stored type's class ID is kept as stored: only -1 (no class) is followed by a
// script ID. Another negative ID names no class, and the record holds no script ID to read.
TEST_F(SerializedFileTest, LaterFilesKeepANegativeClassIDWithoutAScriptID)
{
    SmallFile file = WriteSmallFile(false);
    const size_t classID = 41; // the first type record's class ID
    // Confirms that 41, right after the 4-byte type count at 37, really is the class ID before it
    // is overwritten.
    ASSERT_EQ(kSerializedFileTestObjectClassID, Get<int32_t>(file.bytes, classID));
    for (const int32_t stored : {-5, INT32_MIN})
    {
        SCOPED_TRACE(stored);
        // A new copy for each value, so that one change doesn't carry over into the next round or
        // into the -1 part below.
        std::vector<uint8_t> bytes = file.bytes;
        Put<int32_t>(bytes, classID, stored);
        LogCapture capture;
        ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes)) << capture.Text();
        ASSERT_EQ(2u, m_File->GetObjects().size());
        const TypeRecord* type = nullptr;
        LocalSerializedObjectIdentifier script;
        MemLabelId label = kMemDefault;
        // The lookup still succeeds for object 2: the object is listed and only its class is
        // missing. A null result would mean that the object itself wasn't found.
        ASSERT_NE(nullptr, m_File->GetProduceData(2, type, script, label));
        EXPECT_EQ(nullptr, type) << "a negative class ID names no class";
        CloseFile();
    }
    // -1 is followed by a script ID: this record holds none, so its old type hash is read as one and
    // the metadata runs short.
    std::vector<uint8_t> bytes = file.bytes;
    Put<int32_t>(bytes, classID, -1);
    LogCapture capture;
    EXPECT_EQ(SerializedFile::kOpenFailed, OpenBytes(bytes));
}

// Without trees the data can only be read with the current class layouts, so the writing engine's
// version has to match. Stored trees, the built-in resources option or a file without objects lift
// that check.
TEST_F(SerializedFileTest, EngineVersionIsCheckedOnlyForFilesWithoutTrees)
{
    struct Case
    {
        const char* version;
        bool typeTrees;
        uint32_t options;
        bool opens;
    };
    // Text after a line feed takes part in the decision: "\n2" opens whatever stands before it,
    // even nothing, while "\n3" is refused although the expected version precedes it. Without a
    // line feed the whole string must be equal, so one trailing space is enough to fail.
    const Case cases[] = {
        {"2019.2.21v1", false, 0, true},
        {"anything at all\n2", false, 0, true},
        {"\n2", false, 0, true},
        {"2019.2.20f1", false, 0, false},
        {"2019.2.21v1\n3", false, 0, false},
        {"2019.2.21v1 ", false, 0, false},
        {"2019.2.20f1", false, kTransferBuiltinResourceFile, true},
        {"2019.2.20f1", true, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriter::Settings settings;
        settings.engineVersion = c.version;
        settings.typeTrees = c.typeTrees;
        SerializedFileWriter writer(settings);
        SerializedFileTestObject* a = NewObjectUnregistered<SerializedFileTestObject>();
        writer.AddObject(*a, 1);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        DeleteObjectWithoutUnregister(a);
        LogCapture capture;
        // The options reach the loader with the open call; they are not stored in the file.
        EXPECT_EQ(c.opens ? SerializedFile::kOpenSucceeded : SerializedFile::kOpenFailed, OpenBytes(bytes, c.options));
        if (!c.opens)
        {
            EXPECT_TRUE(capture.Contains(std::string("Invalid serialized file version. File: \"mem:/test.assets\". "
                                                     "Expected version: 2019.2.21v1. Actual version: ") +
                                         c.version + "."))
                << capture.Text();
        }
    }
    // Without objects nothing is checked.
    SerializedFileWriter::Settings settings;
    // The same version and missing trees as in the refused fourth case, so the absent object makes
    // the difference.
    settings.engineVersion = "2019.2.20f1";
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    EXPECT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
}

// Checks that one stored type used with two scripts becomes two types in memory, because a type
// record holds a single script index.
TEST_F(SerializedFileTest, Version16ObjectsWithDifferentScriptsGetTypeVariants)
{
    SerializedFileWriter::Settings settings;
    settings.version = 16;
    SerializedFileWriter writer(settings);
    // File index 0 refers to this file itself. The returned indices follow the order of the calls,
    // here 0 and 1.
    const int16_t first = writer.AddScriptReference({0, 100});
    const int16_t second = writer.AddScriptReference({0, 200});
    SerializedFileTestObject* a = NewObjectUnregistered<SerializedFileTestObject>();
    Fill(*a, 1);
    writer.AddObject(*a, 1, first);
    writer.AddObject(*a, 2, second);
    // Returning to the first script must find the existing record again; a third type here would
    // mean that variants are made per object.
    writer.AddObject(*a, 3, first);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    DeleteObjectWithoutUnregister(a);
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    // One stored record; the second script splits off a variant of it.
    ASSERT_EQ(2u, m_File->GetStoredTypes().size());
    EXPECT_EQ(first, m_File->GetStoredTypes()[0].scriptTypeIndex);
    EXPECT_EQ(second, m_File->GetStoredTypes()[1].scriptTypeIndex);
    EXPECT_EQ(0u, m_File->GetObjects()[0].typeIndex);
    EXPECT_EQ(1u, m_File->GetObjects()[1].typeIndex);
    EXPECT_EQ(0u, m_File->GetObjects()[2].typeIndex);
    const TypeRecord* type = nullptr;
    LocalSerializedObjectIdentifier script;
    MemLabelId label = kMemDefault;
    ASSERT_TRUE(m_File->GetProduceData(2, type, script, label));
    // Object 2 has to lead through its variant to the second reference, local ID 200, and not to
    // the 100 of the original record.
    EXPECT_EQ(200, script.localIdentifierInFile);
    // Variants read like the record they came from.
    SerializedFileTestObject* object = NewReadTarget();
    EXPECT_TRUE(m_File->ReadObject(2, 1, true, nullptr, nullptr, *object));
    EXPECT_TRUE(HoldsFill(*object, 1));
    DeleteReadTarget(object);
}

// Objects with the same script must share one variant however their scripts alternate: 600 objects
// and 300 scripts have to end with 300 types.
TEST_F(SerializedFileTest, ManyScriptsEachGetOneVariantOfTheStoredType)
{
    SerializedFileWriter::Settings settings;
    settings.version = 16;
    SerializedFileWriter writer(settings);
    const int kScripts = 300;
    for (int i = 0; i < kScripts; ++i)
        writer.AddScriptReference({0, 1000 + i});
    SerializedFileTestObject* a = NewObjectUnregistered<SerializedFileTestObject>();
    // 7 and 300 have no common factor, so each run of 300 objects visits every script once in a
    // mixed order: i = 42 uses script 294, and i = 43 uses 301 % 300 = 1. In total each script
    // serves two objects.
    for (int i = 0; i < 2 * kScripts; ++i)
        writer.AddObject(*a, i + 1, static_cast<int16_t>((i * 7) % kScripts));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    DeleteObjectWithoutUnregister(a);
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    EXPECT_EQ(size_t(kScripts), m_File->GetStoredTypes().size());
    for (int i = 0; i < 2 * kScripts; ++i)
    {
        const TypeRecord* type = nullptr;
        LocalSerializedObjectIdentifier script;
        MemLabelId label = kMemDefault;
        ASSERT_TRUE(m_File->GetProduceData(i + 1, type, script, label));
        ASSERT_EQ(1000 + (i * 7) % kScripts, script.localIdentifierInFile) << i;
        // Local IDs run from 1 without gaps and the table is sorted, so the object with ID i + 1
        // is entry i.
        const uint32_t typeIndex = m_File->GetObjects()[static_cast<size_t>(i)].typeIndex;
        ASSERT_EQ((i * 7) % kScripts, m_File->GetStoredTypes()[typeIndex].scriptTypeIndex);
    }
}

// Reading through a stored tree may leave bytes of the object unread without a log entry, as long
// as the fields the tree describes are there.
TEST_F(SerializedFileTest, ACheckedReadThatStopsShortIsNotReported)
{
    TypeTree oldTree;
    OldLayoutTree(oldTree);
    std::vector<uint8_t> old = OldLayoutStream("short", 3, "t");
    // Eight bytes that the old tree doesn't describe; the read ends in front of them.
    old.insert(old.end(), 8, 0);
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    writer.AddRawObject(1, kSerializedFileTestObjectClassID, &oldTree, old.data(), old.size());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    SerializedFileTestObject* object = NewReadTarget();
    LogCapture capture;
    // Set by ReadObject when it goes through the stored tree. Starting at false makes the
    // expectation below depend on the call.
    bool checked = false;
    EXPECT_TRUE(m_File->ReadObject(1, 1, true, nullptr, &checked, *object));
    EXPECT_TRUE(checked);
    EXPECT_EQ(3, object->m_Number);
    EXPECT_EQ("", capture.Text());
    DeleteReadTarget(object);
}

// Follows a class whose ID has changed: first the remap table alone, then raw objects stored under
// a former ID, then a stored tree whose root still has the former name. The table has to be built
// before any of this and is cleared at the end.
TEST_F(SerializedFileTest, FormerClassIDsLoadAsTheirCurrentClass)
{
    BuildClassIDRemapTable();
    struct Case
    {
        int32_t stored;
        int32_t expected;
    };
    // Former IDs map to the current class, while a current ID and the unlisted 31099 come back
    // unchanged. The negative -7 becomes -1, no class.
    const Case table[] = {{kRenamedObjectFormerIDs[0], kSerializedFileRenamedObjectClassID},
                          {kRenamedObjectFormerIDs[1], kSerializedFileRenamedObjectClassID},
                          {kRenamedObjectFormerID, kSerializedFileRenamedObjectClassID},
                          {kSerializedFileTestObjectClassID, kSerializedFileTestObjectClassID},
                          {31099, 31099},
                          {-7, -1}};
    for (const Case& c : table)
        EXPECT_EQ(c.expected, RemapClassID(c.stored)) << c.stored;

    SerializedFileRenamedObject* source = NewObjectUnregistered<SerializedFileRenamedObject>();
    source->m_Number = 55;
    // A probe file supplies the class's tree and the exact bytes of one object, which are needed
    // to write raw objects under another class ID.
    SerializedFileWriter probe(SerializedFileWriter::Settings{});
    probe.AddObject(*source, 1);
    std::vector<uint8_t> probeBytes;
    ASSERT_TRUE(probe.Write(probeBytes));
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(probeBytes));
    // The entry and, below, the tree are copied because the file they belong to is closed before
    // they are used. The entry's start counts from the beginning of the file, so it indexes
    // probeBytes directly.
    const SerializedFile::ObjectEntry entry = m_File->GetObjects()[0];
    const std::vector<uint8_t> stream(probeBytes.begin() + entry.start,
                                      probeBytes.begin() + entry.start + entry.byteSize);
    TypeTree tree = *m_File->GetStoredTypes()[0].tree;
    CloseFile();
    DeleteObjectWithoutUnregister(source);

    // Stored under a former ID: loads as the class that names it, every object of that ID.
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    writer.AddRawObject(4, kRenamedObjectFormerIDs[1], &tree, stream.data(), stream.size());
    // An unrelated class between the two renamed objects; it must keep its own type when the
    // former ID gets a substitute.
    writer.AddRawObject(5, kSerializedFileTestObjectClassID, nullptr, nullptr, 0);
    writer.AddRawObject(6, kRenamedObjectFormerIDs[1], &tree, stream.data(), stream.size());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    EXPECT_EQ(SerializedFileRenamedObject::GetTypeStatic(), m_File->GetStoredClass(4));
    EXPECT_EQ(SerializedFileTestObject::GetTypeStatic(), m_File->GetStoredClass(5));
    EXPECT_EQ(SerializedFileRenamedObject::GetTypeStatic(), m_File->GetStoredClass(6));
    // One stored type more for the substitute, shared by both objects of the former ID.
    EXPECT_EQ(3u, m_File->GetStoredTypes().size());
    SerializedFileRenamedObject* object = nullptr;
    // Starts at true so that the false expected after each read must come from ReadObject.
    bool checked = true;
    for (int64_t localID : {4, 6})
    {
        object = NewObjectUnregistered<SerializedFileRenamedObject>();
        EXPECT_TRUE(m_File->ReadObject(localID, 1, true, nullptr, &checked, *object));
        EXPECT_FALSE(checked);
        EXPECT_EQ(55, object->m_Number);
        DeleteObjectWithoutUnregister(object);
    }
    CloseFile();

    // The tree as the former class stored it: its root names that class, and it ends with a field
    // the class has since dropped (so the stored tree is read through). The fields are read by
    // name. (Stored under the former ID, the substitute record keeps no tree while the file's
    // type hash is zero, as this writer leaves it: the object is read plain, as above.)
    TypeTree former;
    // Copies every node and changes only the root: its type name, and its byte size to -1, since
    // the added field would make a stored size wrong.
    for (int node = 0; node < tree.GetNodeCount(); ++node)
    {
        const TypeTreeNode& stored = tree.GetNode(node);
        former.AddNode(node == 0 ? "FormerRenamedObject" : tree.GetTypeName(node), tree.GetFieldName(node),
                       stored.m_Level, node == 0 ? -1 : stored.m_ByteSize, stored.m_MetaFlag);
    }
    former.AddNode("int", "m_Dropped", 1, 4, 0);
    std::vector<uint8_t> formerStream = stream;
    // Four zero bytes for the added int, so that the data matches the tree it is stored with.
    formerStream.insert(formerStream.end(), 4, 0);
    SerializedFileWriter formerWriter(SerializedFileWriter::Settings{});
    // Stored under the current class ID this time, so no substitute record is involved and the
    // tree comparison alone decides how the object is read.
    formerWriter.AddRawObject(4, kSerializedFileRenamedObjectClassID, &former, formerStream.data(),
                              formerStream.size());
    ASSERT_TRUE(formerWriter.Write(bytes));
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    object = NewObjectUnregistered<SerializedFileRenamedObject>();
    LogCapture capture;
    EXPECT_TRUE(m_File->ReadObject(4, 1, true, nullptr, &checked, *object)) << capture.Text();
    EXPECT_TRUE(checked) << "the trees differ in their root's class";
    EXPECT_EQ(55, object->m_Number);
    DeleteObjectWithoutUnregister(object);
    CloseFile();

    ClearClassIDRemapTable();
    // With the table cleared a former ID is returned unchanged, like any unlisted one.
    EXPECT_EQ(kRenamedObjectFormerIDs[0], RemapClassID(kRenamedObjectFormerIDs[0]));
}

// Local ID 12000 is replaced when the external is the default resources file, recognised by its
// path or by its GUID; otherwise the result is -1.
TEST_F(SerializedFileTest, BuiltinScriptSubstitutesTheDefaultResourcesScript)
{
    struct Case
    {
        const char* path;
        uint32_t guidWord2;
        int64_t localID;
        int32_t expected;
    };
    // The path must match exactly, including case, as the fourth row shows. A value of 14 in GUID
    // word 2 is enough under any path, 13 is not, and the neighbouring ID 12001 fails even with
    // the right path.
    const Case table[] = {{"library/tevra default resources", 0, 12000, 218},
                          {"elsewhere", 14, 12000, 218},
                          {"library/tevra default resources", 0, 12001, -1},
                          {"Library/Tevra Default Resources", 0, 12000, -1},
                          {"elsewhere", 13, 12000, -1}};
    for (const Case& c : table)
    {
        FileIdentifier external;
        external.pathName = c.path;
        external.guid.data[2] = c.guidWord2;
        EXPECT_EQ(c.expected, BuiltinScriptSubstitute(external, c.localID)) << c.path << " " << c.localID;
    }

    // An object of no class whose script is that one becomes an object of class 218.
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    FileIdentifier builtin;
    builtin.pathName = "library/tevra default resources";
    const int16_t script = writer.AddScriptReference({writer.AddExternal(builtin), 12000});
    const int16_t other = writer.AddScriptReference({writer.AddExternal(builtin), 12001});
    TypeTree tree;
    const uint8_t data[4] = {};
    // Both objects are stored with class -1 and differ only in their script, so the script alone
    // gives the first one a class and leaves the second without.
    writer.AddRawObject(1, -1, &tree, data, sizeof(data), script);
    writer.AddRawObject(2, -1, &tree, data, sizeof(data), other);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    ASSERT_NE(nullptr, m_File->GetStoredClass(1));
    EXPECT_EQ(218, m_File->GetStoredClass(1)->persistentTypeID);
    EXPECT_EQ(nullptr, m_File->GetStoredClass(2));
}
