/*
 * Implements the test classes, the helpers that fill and compare them, and the fixture that opens
 * serialized files. Fill and HoldsFill share one recipe, so a test writes an object with a seed
 * and later checks the object it read against the same seed. OldLayoutTree and OldLayoutStream
 * form a pair as well: the tree describes exactly the bytes the stream holds. The fixture keeps at
 * most one SerializedFile open in m_File, and each open first releases the previous one. SetUp
 * remembers what it created or mounted itself, and TearDown undoes only that.
 */
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"
#include <set>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

SerializedFileTestObject::SerializedFileTestObject(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Values(kMemTempAlloc), m_Text(kMemString)
{
}

SerializedFileTestObject::~SerializedFileTestObject() = default;

// Gives the fields marker values, so a field that a read skipped stands out: the number is -1, for
// example, where Fill(1) puts 1001. m_Resets is not transferred, so it counts the calls whatever a
// read stores.
void SerializedFileTestObject::Reset()
{
    Super::Reset();
    m_Number = -1;
    m_Small = -1;
    m_Flag = 0;
    m_Weight = -1;
    m_Big = -1;
    m_Values.clear();
    m_Text = "reset";
    ++m_Resets;
}

template <class TransferFunction>
void SerializedFileTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Number, "m_Number");
    transfer.Transfer(m_Small, "m_Small");
    transfer.Transfer(m_Flag, "m_Flag");
    // Number, small and flag take 4 + 2 + 1 = 7 bytes, so one padding byte follows and the weight
    // starts on a 4-byte boundary.
    transfer.Align();
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Big, "m_Big");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Text, "m_Text");
}

IMPLEMENT_OBJECT_CLASS(SerializedFileTestObject, kSerializedFileTestObjectClassID, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(SerializedFileTestObject)

SerializedFileRefObject::SerializedFileRefObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

SerializedFileRefObject::~SerializedFileRefObject() = default;

template <class TransferFunction>
void SerializedFileRefObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
}

IMPLEMENT_OBJECT_CLASS(SerializedFileRefObject, kSerializedFileRefObjectClassID, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(SerializedFileRefObject)

const int32_t kRenamedObjectFormerIDs[2] = {31010, 31011};
// The header's extern declarations give these constants external linkage, which a const at
// namespace scope would otherwise lack. The attribute table below keeps their addresses.
const int32_t kRenamedObjectFormerID = 31012;

namespace
{
const FormerClassIDList kRenamedObjectFormerList = {2, kRenamedObjectFormerIDs};
const TypeAttribute kRenamedObjectAttributes[2] = {{kFormerClassIDsAttributeKey, &kRenamedObjectFormerList},
                                                   {kFormerClassIDAttributeKey, &kRenamedObjectFormerID}};
} // namespace

SerializedFileRenamedObject::SerializedFileRenamedObject(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

SerializedFileRenamedObject::~SerializedFileRenamedObject() = default;

template <class TransferFunction>
void SerializedFileRenamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Number, "m_Number");
}

// The closing 2 is the length of kRenamedObjectAttributes and has to change with it.
IMPLEMENT_OBJECT_CLASS_FULL(SerializedFileRenamedObject, kSerializedFileRenamedObjectClassID, kTypeNoFlags, "", nullptr,
                            nullptr, nullptr, kRenamedObjectAttributes, 2)
IMPLEMENT_OBJECT_SERIALIZE(SerializedFileRenamedObject)

namespace serialized_file_test
{
// Seed 1 gives number 1001, small -8, flag 0x81, weight 1.5 and four values, 1, 0x01010102 and so
// on. Seeds have to stay between 0 and 125: at 126 the last index is 128, and 128 * 0x01010101 no
// longer fits an int.
void Fill(SerializedFileTestObject& object, int seed)
{
    object.SetName(("object " + std::to_string(seed)).c_str());
    object.m_Number = 1000 + seed;
    object.m_Small = static_cast<int16_t>(-7 * seed - 1);
    object.m_Flag = static_cast<uint8_t>(0x80 | seed);
    object.m_Weight = 0.5f + seed;
    object.m_Big = 0x0102030405060708ll * (seed + 1);
    object.m_Values.clear();
    for (int i = 0; i < 3 + seed; ++i)
        object.m_Values.push_back(i * 0x01010101 + seed);
    object.m_Text = ("text of " + std::to_string(seed)).c_str();
}

::testing::AssertionResult HoldsFill(const SerializedFileTestObject& object, int seed)
{
    // The expected values come from a second object filled by the same code, so a change to Fill
    // needs no change here. Only the first difference found is reported, and m_Resets is not
    // compared.
    SerializedFileTestObject* expected = NewObjectUnregistered<SerializedFileTestObject>();
    Fill(*expected, seed);
    std::string difference;
    if (std::string(object.GetName()) != expected->GetName())
        difference = std::string("name ") + object.GetName();
    else if (object.m_Number != expected->m_Number || object.m_Small != expected->m_Small ||
             object.m_Flag != expected->m_Flag || object.m_Weight != expected->m_Weight ||
             object.m_Big != expected->m_Big)
        difference = "scalars, number " + std::to_string(object.m_Number);
    else if (object.m_Values.size() != expected->m_Values.size() ||
             !std::equal(object.m_Values.begin(), object.m_Values.end(), expected->m_Values.begin()))
        difference = "values";
    else if (object.m_Text != expected->m_Text)
        difference = std::string("text ") + object.m_Text.c_str();
    DeleteObjectWithoutUnregister(expected);
    if (difference.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from fill " << seed << ": " << difference;
}

SerializedFileTestObject* NewReadTarget()
{
    return NewObjectUnregistered<SerializedFileTestObject>(kMemBaseObject, kCreateObjectFromLoadingThread);
}

void DeleteReadTarget(Object* object)
{
    DeleteObjectWithoutUnregister(object);
}

void OldLayoutTree(TypeTree& tree)
{
    SerializedFileTestObject* object = NewObjectUnregistered<SerializedFileTestObject>();
    TypeTree current;
    GenerateTypeTreeCached(object, kTransferPlayerFile | kTransferGeneratedTypeTree, current);
    DeleteObjectWithoutUnregister(object);
    const std::set<std::string> kept = {"m_Name", "m_Number", "m_Text"};
    bool skipping = false;
    for (int i = 0; i < current.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = current.GetNode(i);
        // Nodes come parent first, and level 1 holds the direct fields. The choice made there
        // carries over to the deeper nodes, so dropping m_Values also drops its array, size and
        // element nodes. The root at level 0 comes before any choice and is kept.
        if (node.m_Level == 1)
            skipping = kept.count(current.GetFieldName(i)) == 0;
        if (skipping)
            continue;
        const int index = tree.AddNode(current.GetTypeName(i), current.GetFieldName(i), node.m_Level, node.m_ByteSize,
                                       node.m_MetaFlag);
        tree.GetNode(index).m_Version = node.m_Version;
    }
}

// The transfer order has to match the fields OldLayoutTree keeps, which follow the order in
// SerializedFileTestObject::Transfer.
std::vector<uint8_t> OldLayoutStream(const std::string& name, int32_t number, const std::string& text)
{
    BinaryWrite write;
    core::string storedName(name.c_str());
    core::string storedText(text.c_str());
    write.Transfer(storedName, "m_Name");
    write.Transfer(number, "m_Number");
    write.Transfer(storedText, "m_Text");
    return std::vector<uint8_t>(write.GetData(), write.GetData() + write.GetSize());
}
} // namespace serialized_file_test

void SerializedFileTest::SetUp()
{
    TemporaryFolderTest::SetUp();
    // Has to be read before the next call, after which a manager exists either way and TearDown
    // could not tell whose it is.
    m_CreatedManager = GetAsyncReadManager() == nullptr;
    CreateAsyncReadManager();
    m_Mounted = GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
}

void SerializedFileTest::TearDown()
{
    // The open file goes first, while its memory file, the mount and the read manager it may
    // depend on still exist.
    CloseFile();
    FileEntry("mem:/test.assets").Delete(false);
    if (m_Mounted)
        GetVirtualFileSystem().UnmountHandler(GetVirtualFileSystem().GetMemoryHandler());
    if (m_CreatedManager)
        DestroyAsyncReadManager();
    TemporaryFolderTest::TearDown();
}

void SerializedFileTest::WriteMemoryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FileAccessor file;
    uint64_t written = 0;
    ASSERT_TRUE(file.Open(path.c_str(), kFileOpenWrite)) << path;
    // An empty vector skips the write and leaves an empty file. A failed ASSERT leaves only this
    // helper, so OpenBytes still goes on to open the path.
    ASSERT_TRUE(bytes.empty() || file.Write(bytes.size(), bytes.data(), &written)) << path;
    file.Close();
}

int SerializedFileTest::OpenBytes(const std::vector<uint8_t>& bytes, uint32_t options)
{
    CloseFile();
    WriteMemoryFile("mem:/test.assets", bytes);
    return OpenPath("mem:/test.assets", options);
}

int SerializedFileTest::OpenPath(const std::string& path, uint32_t options, uint32_t start, uint32_t extent)
{
    CloseFile();
    // Stored before the open, so that CloseFile also releases a file whose open failed.
    m_File = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    return m_File->OpenForReading(path.c_str(), ResourceImageGroup(), 7168, false, options, start, extent);
}

void SerializedFileTest::CloseFile()
{
    if (m_File != nullptr)
        m_File->Release();
    m_File = nullptr;
}
