#pragma once
// Test helper: serialized files written with DataBuilder's SerializedFileWriter from objects in
// memory, for tests that load objects back through the persistent manager. Executables that use
// it link DataBuilderLib.
//
//   const std::string path = MakeTestFilePath("level.assets");
//   ASSERT_TRUE(WriteTestFile(path, {{material, 2}, {texture, 3}}));
//   int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 2);
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/SerializedFileWriter.h"

class Object;

struct TestFileObject
{
    Object* object;
    int64_t localID;
};

// A reference written as an object of another file.
struct TestFileExternal
{
    int32_t instanceID;
    std::string path;
    int64_t localID;
};

// A path for the name in this process's temporary folder (removed at exit). Every call gives a
// new path, so that tests never meet files of earlier tests in the persistent manager.
std::string MakeTestFilePath(const std::string& name);
// Writes the objects (references among them as references within the file, the externals as
// references to other files) into a serialized file at path. False, with the writer's log, on
// failure.
bool WriteTestFile(const std::string& path, const std::vector<TestFileObject>& objects,
                   const std::vector<TestFileExternal>& externals = {},
                   const SerializedFileWriter::Settings& settings = SerializedFileWriter::Settings());
