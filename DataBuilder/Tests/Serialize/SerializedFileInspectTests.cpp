// `DataBuilder inspect` of serialized files written by the serialized-file writer: what the
// report lists, in text and JSON, loose and inside an archive, and the refusals.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/ArchiveWriter.h"
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"

namespace
{
// Outcome of one command run: the exit code and the text written to each of the two streams.
struct CommandRun
{
    int exitCode;
    std::string out;
    std::string err;
};

// Calls the command's entry point inside the test process with string streams in place of the
// console. The text is collected after the call has returned, so it holds everything the run
// wrote.
CommandRun RunCommand(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunDataBuilder(arguments, out, err);
    return CommandRun{exitCode, out.str(), err.str()};
}

// Searches by local ID, so tests don't depend on the order of the report. Returns null when no
// object has the ID. The pointer leads into the parsed document and is valid only as long as that
// document is.
const rapidjson::Value* FindObject(const rapidjson::Value& objects, int64_t localID)
{
    for (const rapidjson::Value& object : objects.GetArray())
    {
        if (object["localID"].GetInt64() == localID)
            return &object;
    }
    return nullptr;
}

// Provides four live objects and writes three of them into a file. m_Inner refers to an object of
// the same file and m_Outer to one outside it, so both kinds of stored reference can be checked in
// a report.
class SerializedFileInspectTest : public SerializedFileTest
{
protected:
    // The base fixture comes first, then the objects. The values are picked to expose decoding
    // errors: negative numbers need their sign kept, 2.5 is exact in a float and so compares and
    // prints without rounding, and 2 to the power of 40 loses its only set bit if it is cut to 32
    // bits.
    void SetUp() override
    {
        SerializedFileTest::SetUp();
        m_First = CreateObjectFromCode<SerializedFileTestObject>();
        m_First->SetName("first");
        m_First->m_Number = -41;
        m_First->m_Small = -3;
        m_First->m_Weight = 2.5f;
        m_First->m_Big = int64_t(1) << 40;
        m_First->m_Values.push_back(1);
        m_First->m_Values.push_back(2);
        m_First->m_Text = "payload";
        m_Outside = CreateObjectFromCode<SerializedFileTestObject>();
        m_Inner = CreateObjectFromCode<SerializedFileRefObject>();
        // References are made from instance IDs; the writer turns them into a file index and a
        // local ID. This one becomes (0, 3), because m_First is written as object 3 of the same
        // file.
        m_Inner->m_Target = PPtr<Object>::FromInstanceID(m_First->GetInstanceID());
        m_Outer = CreateObjectFromCode<SerializedFileRefObject>();
        m_Outer->m_Target = PPtr<Object>::FromInstanceID(m_Outside->GetInstanceID());
    }
    void TearDown() override
    {
        // The objects go before the base fixture is torn down, the reverse of SetUp.
        for (Object* object : std::initializer_list<Object*>{m_First, m_Outside, m_Inner, m_Outer})
            DestroySingleObject(object);
        SerializedFileTest::TearDown();
    }

    // m_First, m_Inner and m_Outer as local IDs 3, 10 and 11; m_Outside is object 99 of
    // "shared.assets".
    std::vector<uint8_t> Write(const SerializedFileWriter::Settings& settings)
    {
        SerializedFileWriter writer(settings);
        FileIdentifier external;
        external.pathName = "shared.assets";
        external.type = 2;
        // Only the second GUID word is set. The text report prints each word as eight hex digits,
        // so the GUID begins with 00000000abcdef01.
        external.guid.data[1] = 0xabcdef01;
        writer.AddExternal(external);
        // m_Outside is not added to the file. This mapping, by the same path as the external
        // above, lets m_Outer's reference be stored as file 1, object 99.
        writer.MapExternalObject(m_Outside->GetInstanceID(), "shared.assets", 99);
        if (settings.version >= 11) // earlier files store no script references
        {
            LocalSerializedObjectIdentifier script;
            // 1 is the external added above, since 0 would be this file.
            script.localSerializedFileIndex = 1;
            script.localIdentifierInFile = 11500000;
            writer.AddScriptReference(script);
        }
        // Expectations are used because the fatal ASSERT macros return without a value and don't
        // compile in a function that returns one.
        EXPECT_TRUE(writer.AddObject(*m_First, 3));
        EXPECT_TRUE(writer.AddObject(*m_Inner, 10));
        EXPECT_TRUE(writer.AddObject(*m_Outer, 11));
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(writer.Write(bytes));
        return bytes;
    }

    // The string is built from the iterator range, so zero bytes inside the file are kept. Returns
    // the full path, ready to be passed to the command.
    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
        return PathOf(name);
    }

    SerializedFileTestObject* m_First = nullptr;
    SerializedFileTestObject* m_Outside = nullptr;
    SerializedFileRefObject* m_Inner = nullptr;
    SerializedFileRefObject* m_Outer = nullptr;
};
} // namespace

// Writes the same objects in nine combinations of version, byte order and trees and expects the
// same report from each, apart from the fields that describe the form itself.
TEST_F(SerializedFileInspectTest, JsonListsWhatWasWrittenInEveryFormVersionAndByteOrder)
{
    struct Case
    {
        int version;
        bool bigEndian;
        bool typeTrees;
    };
    // The two cases without trees cover both byte orders. Version 9 stores no script references,
    // so the list is expected to be empty there.
    const Case cases[] = {{9, false, true},  {9, true, true},  {14, false, true},  {17, true, true}, {19, false, true},
                          {20, false, true}, {20, true, true}, {20, false, false}, {17, true, false}};
    for (const Case& c : cases)
    {
        SerializedFileWriter::Settings settings;
        settings.version = c.version;
        settings.bigEndian = c.bigEndian;
        settings.typeTrees = c.typeTrees;
        // Versions repeat in the table, so a later case overwrites the file of an earlier one;
        // each is inspected before the next is written.
        const std::string path = WriteBytes("level" + std::to_string(c.version), Write(settings));
        // Added to the failure messages, since the checks are the same for every case and wouldn't
        // show which one failed.
        const std::string where =
            std::to_string(c.version) + (c.bigEndian ? " big" : " little") + (c.typeTrees ? "" : " without trees");
        const CommandRun run = RunCommand({"inspect", "--json", path});
        ASSERT_EQ(0, run.exitCode) << where << run.err;
        rapidjson::Document document;
        ASSERT_FALSE(document.Parse(run.out.c_str()).HasParseError()) << where << run.out;

        const rapidjson::Value& header = document["header"];
        EXPECT_EQ(c.version, header["version"].GetInt()) << where;
        EXPECT_EQ(c.bigEndian, header["bigEndian"].GetBool()) << where;
        EXPECT_EQ(c.typeTrees, header["typeTrees"].GetBool()) << where;
        EXPECT_STREQ("2019.2.21v1", header["engineVersion"].GetString()) << where;
        EXPECT_EQ(9, header["targetPlatform"].GetInt()) << where;

        const rapidjson::Value& objects = document["objects"];
        ASSERT_EQ(3u, objects.Size()) << where;
        const rapidjson::Value* first = FindObject(objects, 3);
        const rapidjson::Value* inner = FindObject(objects, 10);
        const rapidjson::Value* outer = FindObject(objects, 11);
        // These assertions guard the dereferences that follow, as FindObject returns null for a
        // missing ID.
        ASSERT_NE(nullptr, first) << where;
        ASSERT_NE(nullptr, inner) << where;
        ASSERT_NE(nullptr, outer) << where;
        EXPECT_STREQ("SerializedFileTestObject", (*first)["className"].GetString()) << where;
        EXPECT_EQ(kSerializedFileRefObjectClassID, (*inner)["classID"].GetInt()) << where;

        const rapidjson::Value& externals = document["externals"];
        ASSERT_EQ(1u, externals.Size()) << where;
        EXPECT_STREQ("shared.assets", externals[0]["path"].GetString()) << where;
        EXPECT_EQ(1, externals[0]["fileIndex"].GetInt()) << where;
        ASSERT_EQ(c.version >= 11 ? 1u : 0u, document["scriptReferences"].Size()) << where;
        if (c.version >= 11)
        {
            EXPECT_EQ(11500000, document["scriptReferences"][0]["localID"].GetInt64()) << where;
        }

        // Without stored trees the fields are decoded through the classes' current layouts.
        EXPECT_STREQ(c.typeTrees ? "stored" : "current", (*first)["layout"].GetString()) << where;
        // The nodes entry is null in a file without trees, even though the fields are still
        // decoded.
        EXPECT_EQ(c.typeTrees, !document["types"][0]["nodes"].IsNull()) << where;
        ASSERT_TRUE(first->HasMember("fields")) << where << run.out;
        const rapidjson::Value& fields = (*first)["fields"];
        EXPECT_STREQ("first", fields["m_Name"].GetString()) << where;
        EXPECT_EQ(-41, fields["m_Number"].GetInt()) << where;
        EXPECT_EQ(-3, fields["m_Small"].GetInt()) << where;
        EXPECT_EQ(int64_t(1) << 40, fields["m_Big"].GetInt64()) << where;
        EXPECT_DOUBLE_EQ(2.5, fields["m_Weight"].GetDouble()) << where;
        EXPECT_STREQ("payload", fields["m_Text"].GetString()) << where;
        ASSERT_EQ(2u, fields["m_Values"].Size()) << where;
        EXPECT_EQ(2, fields["m_Values"][1].GetInt()) << where;
        // References as stored: this file's object 3, external 1's object 99.
        EXPECT_EQ(0, (*inner)["fields"]["m_Target"]["m_FileID"].GetInt()) << where;
        EXPECT_EQ(3, (*inner)["fields"]["m_Target"]["m_PathID"].GetInt64()) << where;
        EXPECT_EQ(1, (*outer)["fields"]["m_Target"]["m_FileID"].GetInt()) << where;
        EXPECT_EQ(99, (*outer)["fields"]["m_Target"]["m_PathID"].GetInt64()) << where;

        // A null nodes entry can't be taken as an array, so the cases without trees have to stop
        // here.
        if (!c.typeTrees)
            continue;
        // The stored tree is listed node by node.
        bool sawWeight = false;
        // The types are searched as a whole because the test doesn't rely on their order. Name,
        // type and size must match on the same node.
        for (const rapidjson::Value& type : document["types"].GetArray())
        {
            for (const rapidjson::Value& node : type["nodes"].GetArray())
                sawWeight |= std::string(node["name"].GetString()) == "m_Weight" &&
                             std::string(node["type"].GetString()) == "float" && node["byteSize"].GetInt() == 4;
        }
        EXPECT_TRUE(sawWeight) << where;
    }
}

// Looks for fragments of the text report, not for the whole of it, so offsets and similar details
// may change freely. The leading spaces count: they tell a field of an object from a node of a
// type or a file-level line.
TEST_F(SerializedFileInspectTest, TextReportShowsHeaderTypesObjectsAndFields)
{
    SerializedFileWriter::Settings settings;
    settings.bigEndian = true;
    const std::string path = WriteBytes("level0", Write(settings));
    const CommandRun run = RunCommand({"inspect", path});
    ASSERT_EQ(0, run.exitCode) << run.err;
    // The fragment for object 3 ends right before its offset. The ones with several lines also
    // check that the elements and reference parts directly follow their heading.
    for (const char* line :
         {"Serialized file: ", "Format version: 20\n", "Byte order: big-endian\n", "Type trees: yes\n", "Objects: 3\n",
          "  object 3: SerializedFileTestObject (class 31001), type 0, offset ",
          "      m_Weight (float) size 4 flags 0x0\n", "    Base (SerializedFileTestObject)\n",
          "      m_Number (int) = -41\n", "      m_Text (string) = \"payload\"\n", "      m_Weight (float) = 2.5\n",
          "      m_Values (vector) [2]\n        [0] (int) = 1\n        [1] (int) = 2\n",
          "      m_Target (PPtr<Object>)\n        m_FileID (int) = 1\n        m_PathID (SInt64) = 99\n",
          "  external 1: shared.assets, kind 2, GUID 00000000abcdef01", "Script references: 1\n"})
        EXPECT_NE(std::string::npos, run.out.find(line)) << line << "\n" << run.out;
}

// Reads one entry of an archive with --entry and compares it with what the same command does
// without the option, with an unknown entry and on a loose file.
TEST_F(SerializedFileInspectTest, AFileInsideAnArchiveIsReadThroughTheMountedArchive)
{
    const std::vector<uint8_t> level = Write(SerializedFileWriter::Settings{});
    // The wanted entry is the second one, after a file that isn't serialized, so it has to be
    // found by name and not by position.
    std::vector<ArchiveInputFile> files(2);
    files[0].path = "readme.txt";
    files[0].bytes = {'h', 'i'};
    files[1].path = "level0";
    files[1].bytes = level;
    ArchiveWriteOptions options;
    std::string error;
    ASSERT_TRUE(WriteArchiveFile(PathOf("data.tevra3d"), files, options, error)) << error;

    CommandRun run = RunCommand({"inspect", "--json", "--entry", "level0", PathOf("data.tevra3d")});
    ASSERT_EQ(0, run.exitCode) << run.err;
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(run.out.c_str()).HasParseError()) << run.out;
    EXPECT_EQ(3u, document["objects"].Size());
    // The report names the file as archive path, colon, entry.
    EXPECT_EQ(PathOf("data.tevra3d") + ":level0", document["serializedFile"].GetString());

    // Without --entry the archive itself is reported.
    run = RunCommand({"inspect", PathOf("data.tevra3d")});
    ASSERT_EQ(0, run.exitCode) << run.err;
    // The number after "read" must be the size of the level as it was before it went into the
    // archive.
    EXPECT_NE(std::string::npos, run.out.find("  level0: read " + std::to_string(level.size()))) << run.out;

    // An entry that is not there, and --entry on a file that is not an archive.
    run = RunCommand({"inspect", "--entry", "level9", PathOf("data.tevra3d")});
    // A missing entry is refused by the engine when the file is opened, while the loose file below
    // is turned down because it is no archive; the two messages keep these apart.
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("the engine refused")) << run.err;
    run = RunCommand({"inspect", "--entry", "level0", WriteBytes("loose", level)});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("is not one")) << run.err;
}

// A refusal gives exit code 1, nothing on the output stream, and on the error stream both the
// engine's log and the command's own line with the path.
TEST_F(SerializedFileInspectTest, RefusedFilesExitNonZeroWithTheEnginesLog)
{
    const std::vector<uint8_t> whole = Write(SerializedFileWriter::Settings{});
    std::vector<uint8_t> newer = whole;
    // The version word covers bytes 8 to 11 with the lowest byte last, so this one byte turns 20
    // into 21.
    newer[11] = 21; // the big-endian version word
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    // The first case ends inside the header, the second lacks only the last byte of the file, and
    // the third is complete but too new, so it is refused with a different message.
    const Case cases[] = {
        {"short", std::vector<uint8_t>(whole.begin(), whole.begin() + 12), "Unknown error occurred while loading"},
        {"truncated", std::vector<uint8_t>(whole.begin(), whole.end() - 1), "Unknown error occurred while loading"},
        {"newer", newer, "serialized with a newer version"},
    };
    for (const Case& c : cases)
    {
        const std::string path = WriteBytes(c.name, c.bytes);
        for (const bool json : {false, true})
        {
            const CommandRun run = json ? RunCommand({"inspect", "--json", path}) : RunCommand({"inspect", path});
            EXPECT_EQ(1, run.exitCode) << c.name;
            // An empty output matters most for --json: a consumer must not be handed the start of
            // a document that was then abandoned.
            EXPECT_EQ("", run.out) << c.name;
            EXPECT_NE(std::string::npos, run.err.find(c.logged)) << c.name << ": " << run.err;
            EXPECT_NE(std::string::npos, run.err.find("DataBuilder inspect: the engine refused '" + path + "'"))
                << run.err;
        }
    }
}

// Data that doesn't match its tree affects only its own object. The file still opens, the exit
// code stays 0 and the other object is decoded as usual.
TEST_F(SerializedFileInspectTest, ObjectDataThatDoesNotFollowItsTreeIsReportedNotRefused)
{
    TypeTree tree;
    tree.AddNode("Sample", "Base", 0, -1, kMetaNone);
    tree.AddNode("int", "m_A", 1, 4, kMetaNone);
    // A vector is described by an Array child that holds the element count and the layout of one
    // element, so m_List is stored as a count followed by that many floats.
    tree.AddNode("vector", "m_List", 1, -1, kMetaNone);
    tree.AddNode("Array", "Array", 2, -1, kMetaNone);
    tree.AddNode("int", "size", 3, 4, kMetaNone);
    tree.AddNode("float", "data", 3, 4, kMetaNone);
    // m_A, then a count of 1000 floats behind 4 bytes.
    const int32_t words[] = {7, 1000, 0};
    // After m_A = 7 and the count only 4 of the 12 bytes are left, while 1000 floats need 4000.
    // The count has to be checked against the remaining data before elements are read.
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    ASSERT_TRUE(writer.AddRawObject(1, kSerializedFileTestObjectClassID, &tree, words, sizeof(words)));
    // A valid neighbour with the same tree: m_A is 8, the count is 1, and 0x3f800000 is the bit
    // pattern of the float 1.0.
    const int32_t good[] = {8, 1, 0x3f800000};
    ASSERT_TRUE(writer.AddRawObject(2, kSerializedFileTestObjectClassID, &tree, good, sizeof(good)));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    const std::string path = WriteBytes("raw", bytes);

    CommandRun run = RunCommand({"inspect", "--json", path});
    ASSERT_EQ(0, run.exitCode) << run.err;
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(run.out.c_str()).HasParseError()) << run.out;
    const rapidjson::Value* bad = FindObject(document["objects"], 1);
    const rapidjson::Value* fine = FindObject(document["objects"], 2);
    ASSERT_NE(nullptr, bad);
    ASSERT_NE(nullptr, fine);
    // An object that can't be decoded gets an error entry in place of its fields, so no half-read
    // values appear.
    EXPECT_FALSE(bad->HasMember("fields"));
    EXPECT_NE(std::string::npos, std::string((*bad)["error"].GetString()).find("count 1000")) << run.out;
    EXPECT_EQ(8, (*fine)["fields"]["m_A"].GetInt());
    ASSERT_EQ(1u, (*fine)["fields"]["m_List"].Size());
    EXPECT_DOUBLE_EQ(1.0, (*fine)["fields"]["m_List"][0].GetDouble());

    run = RunCommand({"inspect", path});
    ASSERT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.out.find("DATA DOES NOT FOLLOW ITS TREE: count 1000")) << run.out;
}

// A built-in resources file is opened as the loader opens it: a file without type trees written by
// another engine version is refused under any other name.
TEST_F(SerializedFileInspectTest, TheBuiltinResourcesFileIsNotHeldToTheEngineVersion)
{
    // No trees and a different engine version: together these get a file refused unless it counts
    // as built-in resources.
    SerializedFileWriter::Settings settings;
    settings.typeTrees = false;
    settings.engineVersion = "2020.1.0v1";
    // All cases share these bytes, so the file name alone decides the result.
    const std::vector<uint8_t> bytes = Write(settings);
    MakeFolder("Data");
    struct Case
    {
        const char* name;
        int exitCode;
    };
    // Only the last part of the path counts, and upper or lower case makes no difference to it. It
    // must match as a whole: the added ".bak" makes it an ordinary file, which is refused like
    // level0.
    const Case cases[] = {
        {"Data/tevra default resources", 0},     {"Data/Tevra Default Resources", 0},
        {"Data/tevra editor resources", 0},      {"Data/level0", 1},
        {"Data/tevra default resources.bak", 1},
    };
    for (const Case& c : cases)
    {
        const CommandRun run = RunCommand({"inspect", WriteBytes(c.name, bytes)});
        EXPECT_EQ(c.exitCode, run.exitCode) << c.name << ": " << run.err;
        // Success must also show the foreign version in the report, which proves that it was
        // accepted as it is and not replaced by the expected one.
        if (c.exitCode != 0)
            EXPECT_NE(std::string::npos, run.err.find("Invalid serialized file version")) << c.name << ": " << run.err;
        else
            EXPECT_NE(std::string::npos, run.out.find("Engine version: 2020.1.0v1")) << c.name << ": " << run.out;
    }
}
