#pragma once
// Shared by the serialized-file tests: a small class to write and read back, a fixture that
// brings up the read manager and mounts the memory file system, and helpers that write files
// with SerializedFileWriter and open them as SerializedFile.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/SerializedFileWriter.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/ClassIDRemapTable.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

class TypeTree;

// Class IDs that fit the 16-bit class field of files before version 16.
enum
{
    kSerializedFileTestObjectClassID = 31001,
    kSerializedFileRefObjectClassID = 31002,
    kSerializedFileRenamedObjectClassID = 31003,
};

// Former class IDs of SerializedFileRenamedObject: a list and a single one.
extern const int32_t kRenamedObjectFormerIDs[2];
extern const int32_t kRenamedObjectFormerID;

// Scalars of each width, an array and a string: what a layout change or a byte-order mistake
// would scramble.
class SerializedFileTestObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(SerializedFileTestObject, NamedObject)
public:
    SerializedFileTestObject(MemLabelId label, ObjectCreationMode mode);
    ~SerializedFileTestObject() override;
    void Reset() override;

    int32_t m_Number = 0;
    int16_t m_Small = 0;
    uint8_t m_Flag = 0;
    float m_Weight = 0;
    int64_t m_Big = 0;
    dynamic_array<int32_t> m_Values;
    core::string m_Text;
    int m_Resets = 0;
};

// One reference, right after the (empty) name: (file ID, path ID) at stream offset 4.
class SerializedFileRefObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(SerializedFileRefObject, NamedObject)
public:
    SerializedFileRefObject(MemLabelId label, ObjectCreationMode mode);
    ~SerializedFileRefObject() override;
    PPtr<Object> m_Target;
};

// Stored under other class IDs before (its former-class-ID attributes name them).
class SerializedFileRenamedObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(SerializedFileRenamedObject, NamedObject)
public:
    SerializedFileRenamedObject(MemLabelId label, ObjectCreationMode mode);
    ~SerializedFileRenamedObject() override;
    int32_t m_Number = 0;
};

namespace serialized_file_test
{
// Fills the object with values that depend on the seed.
void Fill(SerializedFileTestObject& object, int seed);
// Whether the object holds what Fill(seed) put in.
::testing::AssertionResult HoldsFill(const SerializedFileTestObject& object, int seed);
// An object made as the persistent manager makes one: unregistered, with an instance ID.
SerializedFileTestObject* NewReadTarget();
void DeleteReadTarget(Object* object);
// The tree of an older layout of SerializedFileTestObject: name, number and text only; and a
// stream in that layout.
void OldLayoutTree(TypeTree& tree);
std::vector<uint8_t> OldLayoutStream(const std::string& name, int32_t number, const std::string& text);
} // namespace serialized_file_test

// Mounts the memory file system and starts the read manager for the test.
class SerializedFileTest : public TemporaryFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes to a memory file.
    static void WriteMemoryFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // Opens the bytes as "mem:/test.assets"; the result of OpenForReading. The file stays open
    // in m_File (released by the fixture).
    int OpenBytes(const std::vector<uint8_t>& bytes, uint32_t options = 0);
    int OpenPath(const std::string& path, uint32_t options = 0, uint32_t start = 0,
                 uint32_t extent = SerializedFile::kWholeStream);
    void CloseFile();

    SerializedFile* m_File = nullptr;

private:
    bool m_CreatedManager = false;
    bool m_Mounted = false;
};
