// Serialized files from arbitrary bytes: the input is written to a memory file, opened as a
// SerializedFile and every object it lists is read into an object of its stored class, made
// the way the persistent manager makes one (unregistered) and deleted again. Every refusal must
// be clean; nothing may crash, hang or allocate by a bad count.
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

// The layout of the class the serialized-file tests write (class ID 31001), so that their files
// serve as seeds whose objects are read, besides the engine's own classes.
class FuzzSerializedObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(FuzzSerializedObject, NamedObject)
public:
    FuzzSerializedObject(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode), m_Values(kMemTempAlloc), m_Text(kMemString)
    {
    }
    ~FuzzSerializedObject() override = default;

    int32_t m_Number = 0;
    int16_t m_Small = 0;
    uint8_t m_Flag = 0;
    float m_Weight = 0;
    int64_t m_Big = 0;
    dynamic_array<int32_t> m_Values;
    core::string m_Text;
};

template <class TransferFunction>
void FuzzSerializedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Number, "m_Number");
    transfer.Transfer(m_Small, "m_Small");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Align();
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Big, "m_Big");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Text, "m_Text");
}

IMPLEMENT_OBJECT_CLASS(FuzzSerializedObject, 31001, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(FuzzSerializedObject)

namespace
{
const char kPath[] = "mem:/fuzz.assets";
// An instance ID the object table never hands out at run time (even IDs are for persistent
// objects), so the produced objects stay unregistered.
const int32_t kInstanceID = 2000000002;

bool Start()
{
    FuzzStartRuntime();
    EngineInitializationOptions options;
    options.linkedClassModule = "Fuzz";
    if (!InitializeEngineNoGraphics(options))
        return false;
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = Start();
    (void)s_Started;

    {
        FileAccessor file;
        if (!file.Open(kPath, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        if (size != 0)
            file.Write(size, data, &written);
        file.Close();
    }

    SerializedFile* serialized = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (serialized->OpenForReading(kPath, ResourceImageGroup(), 7168, false, 0, 0, SerializedFile::kWholeStream) ==
        SerializedFile::kOpenSucceeded)
    {
        for (const SerializedFile::ObjectEntry& entry : serialized->GetObjects())
        {
            const TypeRecord* type = nullptr;
            LocalSerializedObjectIdentifier script;
            MemLabelId label = kMemBaseObject;
            if (!serialized->GetProduceData(entry.localID, type, script, label) || type == nullptr ||
                type->factory == nullptr)
                continue;
            Object* object =
                Object::CreateByType(Object::GetTypeStatic(), type, kInstanceID, label, kCreateObjectFromLoadingThread);
            if (object == nullptr)
                continue;
            const TypeTree* tree = nullptr;
            bool checked = false;
            serialized->ReadObject(entry.localID, 1, true, &tree, &checked, *object);
            DeleteObjectWithoutUnregister(object);
        }
    }
    serialized->Release();
    // Trees generated for the comparison stay cached otherwise; every run starts without them.
    FlushTypeTreeCaches();
    return 0;
}
