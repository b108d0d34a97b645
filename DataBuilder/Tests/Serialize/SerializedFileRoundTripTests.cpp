/*
 * Writes serialized files with SerializedFileWriter, opens them through the fixture and checks
 * what the reader gives back, for good input and for input it has to refuse. WriteThreeObjects
 * fills object i with seed i, so HoldsFill can tell which object an ID led to. ReadInto runs one
 * read and returns its result, the tree and whether the checked reader was used. The usual order
 * is write, open, read into a fresh target, delete the target. Log text is checked through a
 * LogCapture created before the call it observes.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <unistd.h>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include "DataBuilder/ArchiveWriter.h"
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

using namespace serialized_file_test;

namespace
{
struct Layout
{
    int version;
    bool typeTrees;
    bool bigEndian;
};

std::string Describe(const Layout& layout)
{
    return "version " + std::to_string(layout.version) + (layout.typeTrees ? " with trees" : " without trees") +
           (layout.bigEndian ? " big-endian" : " little-endian");
}

// Three objects of one class, written in the given layout, local IDs out of order on purpose.
std::vector<uint8_t> WriteThreeObjects(const Layout& layout, const std::vector<int64_t>& localIDs = {7, 2, 40})
{
    SerializedFileWriter::Settings settings;
    settings.version = layout.version;
    settings.typeTrees = layout.typeTrees;
    settings.bigEndian = layout.bigEndian;
    SerializedFileWriter writer(settings);
    std::vector<SerializedFileTestObject*> objects;
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        objects.push_back(NewObjectUnregistered<SerializedFileTestObject>());
        Fill(*objects.back(), static_cast<int>(i));
        // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
        // returns a value. After a failure the function goes on and returns the bytes it has.
        EXPECT_TRUE(writer.AddObject(*objects.back(), localIDs[i]));
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.Write(bytes)) << Describe(layout);
    // The sources are kept until Write has returned, and are deleted whether or not it succeeded.
    for (SerializedFileTestObject* object : objects)
        DeleteObjectWithoutUnregister(object);
    return bytes;
}

// What one ReadObject call reports. The tree stays null when the file stores none.
struct ReadOutcome
{
    bool complete = false;
    bool checked = false;
    const TypeTree* tree = nullptr;
};

// Begins with a fresh outcome, so nothing from an earlier read can slip into the checks.
ReadOutcome ReadInto(SerializedFile& file, int64_t localID, SerializedFileTestObject& object)
{
    ReadOutcome outcome;
    outcome.complete = file.ReadObject(localID, 1, true, &outcome.tree, &outcome.checked, object);
    return outcome;
}
} // namespace

// Eight versions, with and without trees, in both byte orders make 32 files, and three objects are
// read from each.
TEST_F(SerializedFileTest, WrittenFilesOpenAndReadBackInEveryLayout)
{
    const int versions[] = {9, 13, 14, 15, 16, 17, 19, 20};
    for (int version : versions)
    {
        for (bool typeTrees : {true, false})
        {
            for (bool bigEndian : {false, true})
            {
                const Layout layout{version, typeTrees, bigEndian};
                SCOPED_TRACE(Describe(layout));
                // Files before 13 always carry trees.
                const bool storesTrees = typeTrees || version < 13;
                ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(WriteThreeObjects(layout)));
                EXPECT_EQ(version, m_File->GetVersion());
                EXPECT_EQ(bigEndian, m_File->IsBigEndian());
                EXPECT_EQ(storesTrees, m_File->HasTypeTrees());
                EXPECT_EQ(9, m_File->GetTargetPlatform());
                EXPECT_STREQ("2019.2.21v1", m_File->GetEngineVersion().c_str());
                ASSERT_EQ(3u, m_File->GetObjectCount());
                // The reader lists objects by ascending local ID, not in the order 7, 2, 40 in
                // which they were added.
                EXPECT_EQ(2, m_File->GetObjects()[0].localID);
                EXPECT_EQ(40, m_File->GetHighestLocalID());
                EXPECT_EQ(SerializedFileTestObject::GetTypeStatic(), m_File->GetStoredClass(7));
                EXPECT_EQ(nullptr, m_File->GetStoredClass(8));

                const int64_t ids[] = {7, 2, 40};
                // The position in ids is the seed: ID 7 was filled with 0, ID 2 with 1 and ID 40
                // with 2.
                for (int seed = 0; seed < 3; ++seed)
                {
                    SerializedFileTestObject* object = NewReadTarget();
                    LogCapture capture;
                    const ReadOutcome outcome = ReadInto(*m_File, ids[seed], *object);
                    if (bigEndian && !storesTrees)
                    {
                        // Nothing can tell the reader how to swap the data: refused, not read.
                        EXPECT_FALSE(outcome.complete);
                        EXPECT_TRUE(capture.Contains("no type tree")) << capture.Text();
                        // Zero and not -1, the value a reset gives this field, so the refusal
                        // comes before the target is even reset.
                        EXPECT_EQ(0, object->m_Number);
                    }
                    else
                    {
                        EXPECT_TRUE(outcome.complete) << capture.Text();
                        EXPECT_TRUE(HoldsFill(*object, seed));
                        // Little-endian data with a matching layout takes the plain read.
                        // Big-endian data has to be swapped field by field with the help of the
                        // tree, which is the checked reader's work.
                        EXPECT_EQ(bigEndian, outcome.checked);
                        EXPECT_EQ(storesTrees, outcome.tree != nullptr);
                        EXPECT_TRUE(object->IsPersistent());
                        EXPECT_EQ("", capture.Text());
                    }
                    DeleteReadTarget(object);
                }
                CloseFile();
            }
        }
    }
}

// IDs that run without gaps are found by their distance from the first; IDs with gaps by a
// search. Either way every stored ID finds its own object and no other ID finds one.
TEST_F(SerializedFileTest, EveryStoredIDAndNoOtherFindsAnObject)
{
    // {7, 2, 40} and the table with the extremes have gaps, the other four do not. {3, 1, 2} shows
    // that the order of adding does not matter. The distance from INT64_MIN to INT64_MAX does not
    // fit a signed 64-bit value.
    const std::vector<std::vector<int64_t>> tables = {
        {1, 2, 3}, {3, 1, 2}, {-3, -2, -1}, {7, 2, 40}, {INT64_MIN, 0, INT64_MAX}, {5}};
    for (const std::vector<int64_t>& ids : tables)
    {
        SCOPED_TRACE(::testing::PrintToString(ids));
        ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(WriteThreeObjects({20, true, false}, ids)));
        for (size_t i = 0; i < ids.size(); ++i)
        {
            EXPECT_TRUE(m_File->HasObject(ids[i]));
            const TypeRecord* type = nullptr;
            LocalSerializedObjectIdentifier script;
            MemLabelId label = kMemTempAlloc;
            EXPECT_TRUE(m_File->GetProduceData(ids[i], type, script, label));
            EXPECT_NE(nullptr, type);
            SerializedFileTestObject* object = NewReadTarget();
            EXPECT_TRUE(ReadInto(*m_File, ids[i], *object).complete);
            EXPECT_TRUE(HoldsFill(*object, static_cast<int>(i))) << ids[i];
            DeleteReadTarget(object);
        }
        const int64_t lowest = *std::min_element(ids.begin(), ids.end());
        const int64_t highest = *std::max_element(ids.begin(), ids.end());
        // Near misses for the different tables: 4 and 6 lie beside 5, 41 follows 40, -4 precedes
        // -3, and the last two lie just inside the extremes.
        std::vector<int64_t> absent = {4, 6, 41, -4, INT64_MIN + 1, INT64_MAX - 1};
        // The neighbours of both ends catch an off-by-one in the distance: for {1, 2, 3} they are
        // 0 and 4. An extreme value has no such neighbour, and computing it would be signed
        // overflow, which is undefined.
        if (lowest != INT64_MIN)
            absent.push_back(lowest - 1);
        if (highest != INT64_MAX)
            absent.push_back(highest + 1);
        for (int64_t id : absent)
        {
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                continue;
            EXPECT_FALSE(m_File->HasObject(id)) << id;
            const TypeRecord* type = nullptr;
            LocalSerializedObjectIdentifier script;
            MemLabelId label = kMemTempAlloc;
            EXPECT_FALSE(m_File->GetProduceData(id, type, script, label)) << id;
            SerializedFileTestObject* object = NewReadTarget();
            EXPECT_FALSE(ReadInto(*m_File, id, *object).complete) << id;
            DeleteReadTarget(object);
        }
        CloseFile();
    }
}

TEST_F(SerializedFileTest, LocalIDsBeyondThirtyTwoBitsAreKeptWhole)
{
    // The low 32 bits of this value are 5, so a reader that cut IDs to 32 bits would find an
    // object under ID 5.
    const int64_t big = (int64_t(1) << 40) + 5;
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(WriteThreeObjects({20, true, false}, {big, -3, big + 1})));
    EXPECT_TRUE(m_File->HasObject(big));
    EXPECT_TRUE(m_File->HasObject(big + 1));
    EXPECT_FALSE(m_File->HasObject(5));
    EXPECT_EQ(big + 1, m_File->GetHighestLocalID());
    SerializedFileTestObject* object = NewReadTarget();
    EXPECT_TRUE(ReadInto(*m_File, big + 1, *object).complete);
    EXPECT_TRUE(HoldsFill(*object, 2));
    DeleteReadTarget(object);

    // Version 13 stores 32-bit IDs: the writer refuses what would not fit.
    SerializedFileWriter::Settings settings;
    settings.version = 13;
    SerializedFileWriter writer(settings);
    SerializedFileTestObject* source = NewObjectUnregistered<SerializedFileTestObject>();
    // The refusal is expected from Write; the result of AddObject is not looked at here.
    writer.AddObject(*source, big);
    std::vector<uint8_t> bytes;
    LogCapture capture;
    EXPECT_FALSE(writer.Write(bytes));
    EXPECT_TRUE(capture.Contains("does not fit"));
    DeleteObjectWithoutUnregister(source);
}

// Object 1 has no script reference and object 2 has one, so both results of GetProduceData are
// seen.
TEST_F(SerializedFileTest, ProduceDataGivesClassScriptAndTheObjectsLabel)
{
    SerializedFileWriter::Settings settings;
    SerializedFileWriter writer(settings);
    FileIdentifier scripts;
    scripts.pathName = "scripts.assets";
    // The writer counts externals from 1 and GetExternal counts from 0, so index 1 is
    // GetExternal(0). File ID 0 means the file itself. Adding the same path again returns the
    // index it already has.
    const int32_t scriptFile = writer.AddExternal(scripts);
    EXPECT_EQ(1, scriptFile);
    EXPECT_EQ(1, writer.AddExternal(scripts));
    const int16_t script = writer.AddScriptReference({scriptFile, 77});
    SerializedFileTestObject* a = NewObjectUnregistered<SerializedFileTestObject>();
    SerializedFileTestObject* b = NewObjectUnregistered<SerializedFileTestObject>();
    writer.AddObject(*a, 1);
    writer.AddObject(*b, 2, script);
    {
        // The refused second use of ID 2 leaves the writer usable: Write succeeds afterwards and
        // two objects come out.
        LogCapture capture;
        EXPECT_FALSE(writer.AddObject(*b, 2));
        EXPECT_TRUE(capture.Contains("Local ID 2 is used twice"));
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    DeleteObjectWithoutUnregister(a);
    DeleteObjectWithoutUnregister(b);

    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    ASSERT_EQ(1u, m_File->GetExternalCount());
    EXPECT_STREQ("scripts.assets", m_File->GetExternal(0).pathName.c_str());
    ASSERT_EQ(1u, m_File->GetScriptReferences().size());

    const TypeRecord* type = nullptr;
    LocalSerializedObjectIdentifier reference;
    // Starts with a label other than the expected one, so the check shows that GetProduceData has
    // set it.
    MemLabelId label = kMemDefault;
    ASSERT_TRUE(m_File->GetProduceData(1, type, reference, label));
    EXPECT_EQ(SerializedFileTestObject::GetTypeStatic(), type);
    // File index -1 with identifier 0 is how an object without a script is reported.
    EXPECT_EQ(-1, reference.localSerializedFileIndex);
    EXPECT_EQ(0, reference.localIdentifierInFile);
    EXPECT_EQ(kMemBaseObject.identifier, label.identifier);
    // The variables are used again as they are, so this call has to overwrite what the first one
    // left in them.
    ASSERT_TRUE(m_File->GetProduceData(2, type, reference, label));
    EXPECT_EQ(1, reference.localSerializedFileIndex);
    EXPECT_EQ(77, reference.localIdentifierInFile);
    EXPECT_FALSE(m_File->GetProduceData(3, type, reference, label));

    dynamic_array<int64_t> producible(kMemTempAlloc);
    m_File->GetProducibleLocalIDs(producible);
    ASSERT_EQ(2u, producible.size());
    EXPECT_EQ(1, producible[0]);
    EXPECT_EQ(2, producible[1]);

    // Externals added later keep the earlier ones where they are.
    const FileIdentifier* first = &m_File->GetExternal(0);
    // So many additions would make a plain growing array move its elements and change the address
    // of the first. The type is the loop index, so the returned reference is shown to be the new
    // entry.
    for (int i = 0; i < 200; ++i)
    {
        FileIdentifier added;
        added.pathName = ("extra" + std::to_string(i)).c_str();
        added.type = i;
        EXPECT_EQ(i, m_File->AddExternal(added).type);
    }
    EXPECT_EQ(first, &m_File->GetExternal(0));
    // Index 0 is "scripts.assets", so the added ones take 1 to 200 and "extra199" is the last.
    EXPECT_STREQ("extra199", m_File->GetExternal(200).pathName.c_str());
}

// Covers three kinds of target: an object added to the same file, one mapped to an external file,
// and one the writer has not been told about.
TEST_F(SerializedFileTest, ReferencesAreWrittenFromTheWritersMap)
{
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    SerializedFileRefObject* toOwn = CreateObjectFromCode<SerializedFileRefObject>();
    SerializedFileRefObject* toExternal = CreateObjectFromCode<SerializedFileRefObject>();
    SerializedFileRefObject* toUnknown = CreateObjectFromCode<SerializedFileRefObject>();
    SerializedFileRefObject* target = CreateObjectFromCode<SerializedFileRefObject>();
    SerializedFileRefObject* outside = CreateObjectFromCode<SerializedFileRefObject>();
    SerializedFileRefObject* stray = CreateObjectFromCode<SerializedFileRefObject>();
    toOwn->m_Target = PPtr<Object>(target);
    toExternal->m_Target = PPtr<Object>(outside);
    toUnknown->m_Target = PPtr<Object>(stray);
    // This is 25769803776, whose low 32 bits are zero: a path ID cut to 32 bits would read as 0
    // and fail the comparison.
    const int64_t farID = int64_t(3) << 33;
    writer.MapExternalObject(outside->GetInstanceID(), "sharedassets0.assets", farID);
    // The target is added three calls later, as ID 13, so this reference points forward and still
    // has to resolve in the written bytes.
    writer.AddObject(*toOwn, 10);
    writer.AddObject(*toExternal, 11);
    writer.AddObject(*toUnknown, 12);
    writer.AddObject(*target, 13);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    // The objects can go before the file is opened, because the checks need just the bytes. The
    // casts give the braced list a single element type.
    for (Object* object :
         {static_cast<Object*>(toOwn), static_cast<Object*>(toExternal), static_cast<Object*>(toUnknown),
          static_cast<Object*>(target), static_cast<Object*>(outside), static_cast<Object*>(stray)})
        DestroySingleObject(object);

    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    ASSERT_EQ(1u, m_File->GetExternalCount());
    EXPECT_STREQ("sharedassets0.assets", m_File->GetExternal(0).pathName.c_str());
    struct Expected
    {
        int64_t localID;
        int32_t fileID;
        int64_t pathID;
    };
    // File ID 0 with path ID 13 is an object of the same file, file ID 1 is the first external,
    // and 0 with 0 is the null reference that the unknown target becomes.
    const Expected table[] = {{10, 0, 13}, {11, 1, farID}, {12, 0, 0}};
    for (const Expected& expected : table)
    {
        const SerializedFile::ObjectEntry* entry = nullptr;
        for (const SerializedFile::ObjectEntry& candidate : m_File->GetObjects())
        {
            if (candidate.localID == expected.localID)
                entry = &candidate;
        }
        ASSERT_NE(nullptr, entry);
        // The empty name takes 4 bytes; the reference follows.
        int32_t fileID = 0;
        int64_t pathID = 0;
        // The 32-bit file ID lies at 4 and the 64-bit path ID at 8. The entry's start counts from
        // the beginning of the file, so it can index bytes directly.
        memcpy(&fileID, bytes.data() + entry->start + 4, 4);
        memcpy(&pathID, bytes.data() + entry->start + 8, 8);
        EXPECT_EQ(expected.fileID, fileID) << expected.localID;
        EXPECT_EQ(expected.pathID, pathID) << expected.localID;
    }
}

// The object is added as raw bytes with its own older tree, so the reader has to match the fields
// by that tree instead of reading them straight into the current class.
TEST_F(SerializedFileTest, AnOlderLayoutReadsThroughTheCheckedReader)
{
    for (int version : {9, 17, 20})
    {
        SCOPED_TRACE(version);
        SerializedFileWriter::Settings settings;
        settings.version = version;
        SerializedFileWriter writer(settings);
        TypeTree oldTree;
        OldLayoutTree(oldTree);
        const std::vector<uint8_t> old = OldLayoutStream("old one", 4242, "kept text");
        ASSERT_TRUE(writer.AddRawObject(5, kSerializedFileTestObjectClassID, &oldTree, old.data(), old.size()));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));

        SerializedFileTestObject* object = NewReadTarget();
        LogCapture capture;
        const ReadOutcome outcome = ReadInto(*m_File, 5, *object);
        EXPECT_TRUE(outcome.complete) << capture.Text();
        EXPECT_TRUE(outcome.checked);
        // The state is 1 after a read in which the stored tree differed from the layout of the
        // class.
        EXPECT_EQ(1, m_File->GetStoredTypes()[0].comparisonState);
        EXPECT_STREQ("old one", object->GetName());
        EXPECT_EQ(4242, object->m_Number);
        EXPECT_STREQ("kept text", object->m_Text.c_str());
        // Fields the old layout lacks keep what the reset gave them.
        EXPECT_EQ(1, object->m_Resets);
        EXPECT_EQ(-1, object->m_Big);
        DeleteReadTarget(object);
        CloseFile();
    }
}

TEST_F(SerializedFileTest, SizeMismatchesOfThePlainReadAreReported)
{
    SerializedFileTestObject* source = NewObjectUnregistered<SerializedFileTestObject>();
    Fill(*source, 1);
    SerializedFileWriter probe(SerializedFileWriter::Settings{});
    probe.AddObject(*source, 1);
    std::vector<uint8_t> plain;
    ASSERT_TRUE(probe.Write(plain));
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(plain));
    // Entry, stream and tree are copied out before CloseFile, because they are used to build the
    // other files.
    const SerializedFile::ObjectEntry entry = m_File->GetObjects()[0];
    std::vector<uint8_t> stream(plain.begin() + entry.start, plain.begin() + entry.start + entry.byteSize);
    TypeTree tree = *m_File->GetStoredTypes()[0].tree;
    CloseFile();

    // Four bytes of slack after a stream whose tree matches: the plain read stops short. The
    // report names the stored class as well as it can. Four bytes short: the reader stops at the
    // end of the stream, so the counts would agree; the report says the read ran out of bounds.
    std::vector<uint8_t> longer = stream;
    longer.insert(longer.end(), 4, 0);
    const std::vector<uint8_t> shorter(stream.begin(), stream.end() - 4);
    const std::string counts =
        "(Read " + std::to_string(stream.size()) + " bytes but expected " + std::to_string(longer.size()) + " bytes)";
    struct Case
    {
        int32_t storedClassID;
        // A reference and not a copy, so that a case can be recognised later by the address of its
        // data. The vectors must outlive the table.
        const std::vector<uint8_t>& data;
        std::string message;
    };
    // The first three cases differ in the stored class ID: one with a known name, one where just
    // the number can be reported, and -1, where neither is. A stream of 60 bytes would give "Read
    // 60 bytes but expected 64 bytes".
    const Case cases[] = {
        {kSerializedFileTestObjectClassID, longer,
         "Mismatched serialization in the builtin class 'SerializedFileTestObject'. " + counts},
        {31099, longer, "Mismatched serialization in the unknown class with type id '31099'. " + counts},
        {-1, longer, "Mismatched serialization in an unknown class. " + counts},
        {kSerializedFileTestObjectClassID, shorter,
         "ran out of bounds: its class 'SerializedFileTestObject' reads past the " + std::to_string(shorter.size()) +
             " bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        // The tree is that of the current class whatever class ID is stored, so the plain read is
        // used and checked stays false.
        writer.AddRawObject(1, c.storedClassID, &tree, c.data.data(), c.data.size());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
        SerializedFileTestObject* object = NewReadTarget();
        LogCapture capture;
        const ReadOutcome outcome = ReadInto(*m_File, 1, *object);
        EXPECT_FALSE(outcome.complete);
        EXPECT_FALSE(outcome.checked);
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        // What was read is kept.
        if (&c.data == &longer)
        {
            EXPECT_TRUE(HoldsFill(*object, 1));
        }
        else
        {
            EXPECT_FALSE(capture.Contains("Mismatched serialization")) << capture.Text();
        }
        DeleteReadTarget(object);
    }
    DeleteObjectWithoutUnregister(source);
}

// An object of zero bytes counts as a complete read: it gets its reset and no field is read,
// although the file stores a tree of the older layout for it.
TEST_F(SerializedFileTest, AnObjectOfNoBytesIsResetAndNotRead)
{
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    TypeTree oldTree;
    OldLayoutTree(oldTree);
    writer.AddRawObject(3, kSerializedFileTestObjectClassID, &oldTree, nullptr, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
    SerializedFileTestObject* object = NewReadTarget();
    // A value the reset does not produce, so that -1 afterwards shows that the reset ran.
    object->m_Number = 99;
    LogCapture capture;
    EXPECT_TRUE(ReadInto(*m_File, 3, *object).complete);
    EXPECT_EQ(1, object->m_Resets);
    EXPECT_EQ(-1, object->m_Number);
    // An absent ID is not the same as an empty object: the read fails, with no second reset and no
    // log text.
    EXPECT_FALSE(ReadInto(*m_File, 4, *object).complete);
    EXPECT_EQ(1, object->m_Resets);
    EXPECT_EQ("", capture.Text());
    DeleteReadTarget(object);
}

TEST_F(SerializedFileTest, BuiltinResourceFilesHideTheirObjects)
{
    ASSERT_EQ(SerializedFile::kOpenSucceeded,
              OpenBytes(WriteThreeObjects({20, true, false}), kTransferBuiltinResourceFile));
    SerializedFileTestObject* object = NewReadTarget();
    EXPECT_TRUE(ReadInto(*m_File, 2, *object).complete);
    // 63 has the six lowest bits set. The flag behind it was given when the file was opened, not
    // with the read.
    EXPECT_EQ(63u, object->GetHideFlags());
    DeleteReadTarget(object);
}

TEST_F(SerializedFileTest, AFileInsideAMountedArchiveOpensAndReads)
{
    const std::vector<uint8_t> bytes = WriteThreeObjects({20, true, false});
    ArchiveInputFile input;
    input.path = "level0";
    input.bytes = bytes;
    ArchiveInputFile other;
    other.path = "before";
    // This entry is listed ahead of level0, so the file under test does not have the archive to
    // itself.
    other.bytes.assign(333, 7);
    std::string error;
    ASSERT_TRUE(WriteArchiveFile(PathOf("data.tevra3d"), {other, input}, ArchiveWriteOptions(), error)) << error;
    // The entries of the archive appear under this prefix, which is why level0 is opened as m_Root
    // + "/Data/level0".
    ArchiveFileSystem archives(kMemFile, (m_Root + "/Data/").c_str());
    ASSERT_TRUE(archives.MountArchive(PathOf("data.tevra3d").c_str(), nullptr));
    ASSERT_TRUE(GetVirtualFileSystem().MountHandler(&archives));

    // EXPECT and not ASSERT: leaving the test at this point would skip UnmountHandler and leave
    // the file system with a pointer to the local archives.
    EXPECT_EQ(SerializedFile::kOpenSucceeded, OpenPath(m_Root + "/Data/level0"));
    SerializedFileTestObject* object = NewReadTarget();
    EXPECT_TRUE(ReadInto(*m_File, 40, *object).complete);
    EXPECT_TRUE(HoldsFill(*object, 2));
    DeleteReadTarget(object);
    // The file is closed while the archive it reads from is still mounted, and the handler is
    // taken out before archives is destroyed.
    CloseFile();
    GetVirtualFileSystem().UnmountHandler(&archives);
}

TEST_F(SerializedFileTest, AFileInsideALargerStreamOpensAtItsOffset)
{
    const std::vector<uint8_t> file = WriteThreeObjects({17, true, false});
    // Filler other than zero lies on both sides of the file, so a start at the wrong place would
    // meet bytes that are not a header.
    std::vector<uint8_t> stream(100, 0xAB);
    stream.insert(stream.end(), file.begin(), file.end());
    stream.insert(stream.end(), 50, 0xCD);
    WriteMemoryFile("mem:/test.assets", stream);
    // The last argument is an end position counted from the start of the stream, not a length: the
    // file takes the bytes from 100 up to its size + 100.
    ASSERT_EQ(SerializedFile::kOpenSucceeded,
              OpenPath("mem:/test.assets", 0, 100, static_cast<uint32_t>(file.size() + 100)));
    SerializedFileTestObject* object = NewReadTarget();
    EXPECT_TRUE(ReadInto(*m_File, 7, *object).complete);
    EXPECT_TRUE(HoldsFill(*object, 0));
    DeleteReadTarget(object);
    // An extent that ends before the file does refuses it.
    LogCapture capture;
    // With the end one byte earlier, the last byte of the file lies outside the extent.
    EXPECT_EQ(SerializedFile::kOpenFailed,
              OpenPath("mem:/test.assets", 0, 100, static_cast<uint32_t>(file.size() + 99)));
    EXPECT_TRUE(capture.Contains("Unknown error occurred while loading 'mem:/test.assets'."));

    // An extent the stream does not have makes no room for the sizes the header claims.
    std::vector<uint8_t> claims = file;
    // As big-endian header words these are 0xE0000000 and 0xF0000000. Both are below the extent of
    // 0xFFFFFFF0 passed to OpenPath, so the extent alone would not refuse them; the stream itself
    // holds no more than the small file.
    const uint8_t huge[8] = {0xE0, 0, 0, 0, 0xF0, 0, 0, 0}; // metadata size, file size
    std::copy(huge, huge + 8, claims.begin());
    WriteMemoryFile("mem:/test.assets", claims);
    EXPECT_EQ(SerializedFile::kOpenFailed, OpenPath("mem:/test.assets", 0, 0, 0xFFFFFFF0u));
}

// The same round trip through a path on disk, with the writer saving the file itself.
TEST_F(SerializedFileTest, ALooseFileOnDiskOpens)
{
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    SerializedFileTestObject* source = NewObjectUnregistered<SerializedFileTestObject>();
    Fill(*source, 4);
    writer.AddObject(*source, 1);
    ASSERT_TRUE(writer.WriteToFile(PathOf("loose.assets")));
    DeleteObjectWithoutUnregister(source);
    ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenPath(PathOf("loose.assets")));
    SerializedFileTestObject* object = NewReadTarget();
    EXPECT_TRUE(ReadInto(*m_File, 1, *object).complete);
    EXPECT_TRUE(HoldsFill(*object, 4));
    DeleteReadTarget(object);
}

TEST_F(SerializedFileTest, AFileOverFourGigabytesIsRefusedAsTooLarge)
{
    // Sparse: no disk space is used.
    const std::string path = PathOf("huge.assets");
    // truncate works on an existing file, so an empty one is created first and then extended.
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fclose(file);
    // This is 2^32 - 1, the largest size that 32 bits can hold, and it already counts as too
    // large.
    ASSERT_EQ(0, truncate(path.c_str(), 4294967295ll));
    LogCapture capture;
    EXPECT_EQ(SerializedFile::kOpenTooLarge, OpenPath(path));
    EXPECT_TRUE(capture.Contains("(4294967295 bytes) exceeds maximum. File name: '" + path + "'.")) << capture.Text();
    // The general message must not appear as well, because this case has its own result code and
    // its own text.
    EXPECT_FALSE(capture.Contains("Unknown error"));
}

TEST_F(SerializedFileTest, TheFileOwnsTheResourceImagesItIsGiven)
{
    WriteFile("level0.resS", "streamed bytes");
    WriteFile("level0.resG", "global bytes");
    ResourceImageGroup images;
    // The images are handed over through the group and are not deleted here; the file owns them
    // once it has been given them.
    images.images[kResourceImageGlobal] = TEVRA_NEW(ResourceImage, kMemFile)(PathOf("level0.resG").c_str());
    images.images[kResourceImageStreamed] = TEVRA_NEW(ResourceImage, kMemFile)(PathOf("level0.resS").c_str());
    WriteMemoryFile("mem:/test.assets", WriteThreeObjects({20, true, false}));
    // A file the fixture may still hold is closed before m_File gets a new one. The new file is
    // opened directly, because the image group is an argument of OpenForReading.
    CloseFile();
    m_File = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(SerializedFile::kOpenSucceeded,
              m_File->OpenForReading("mem:/test.assets", images, 7168, true, 0, 0, SerializedFile::kWholeStream));
    SerializedFileTestObject* object = NewReadTarget();
    EXPECT_TRUE(ReadInto(*m_File, 2, *object).complete);
    DeleteReadTarget(object);
    // Released by the fixture, with the images; the leak checker sees anything left.
}
