// Serialized files from arbitrary bytes: the input is written to a memory file, loaded whole by
// the persistent manager (references resolve through the file's externals), and every object it
// produced is deleted again. Every refusal must be clean;
// nothing may crash, hang or allocate by a bad count.
//
// The scripting runtime runs on the engine's core module and a script image with the layout of
// the test bundle's FieldReporter, whose script asset is in memory where the bundle's scene names
// it ("sharedassets0.assets", local ID 9): the scene "level0" written by
// `DataBuilder bundle --test-scripts` is a seed whose behaviour's script fields are read. With
// TEVRA_FUZZ_SEED_DIR set, start-up writes two more seeds there: a file in each byte order that
// holds a FieldReporter behaviour with its object held by reference and the layout listed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "DataBuilder/SerializedFileWriter.h"
#include "Fuzz/FuzzScriptRuntime.h"
#include "Fuzz/FuzzSetup.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"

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

// The test bundle's script classes, field for field (PlayerTests.FieldReporter and what it holds).
namespace FuzzPlayerScripts
{
constexpr const char* kImage = "PlayerTestScripts.dll";
constexpr const char* kNamespace = "PlayerTests";

struct Settings
{
    float speed;
    int32_t level;
};

struct Payload : osk::Object
{
    int32_t value;
    osk::String* label;
};
OSK_SCRIPT_CLASS(Payload);

struct FieldReporter : TevraEngine::ScriptBehaviour
{
    int32_t m_Count;
    osk::String* m_Title;
    osk::Array* m_Weights;   // float[]
    osk::ListObject* m_Path; // List<Vector3>
    Settings m_Settings;
    osk::Object* m_Partner; // GameObject
    osk::Object* m_Payload; // SerializeReference Payload
    TevraEngine::AnimationCurve* m_Curve;
};
OSK_SCRIPT_CLASS(FieldReporter);

osk::Class* s_Payload = nullptr;

void Define(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Image* core = osk::FindImage(TevraEngine::kCoreModuleImageName);
    constexpr uint32_t kSerializable = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;
    osk::Class* settings = osk::ClassBuilder(image, kNamespace, "Settings", sizeof(osk::Object) + sizeof(Settings))
                               .ValueType(sizeof(Settings))
                               .Flags(kSerializable)
                               .PointerFree()
                               .Field("speed", osk::ByVal(c.single), sizeof(osk::Object) + offsetof(Settings, speed))
                               .Field("level", osk::ByVal(c.int32), sizeof(osk::Object) + offsetof(Settings, level))
                               .Done();
    s_Payload = osk::ClassBuilder(image, kNamespace, "Payload", sizeof(Payload))
                    .Flags(kSerializable)
                    .Field("value", osk::ByVal(c.int32), osk::OffsetOf(&Payload::value))
                    .Field("label", osk::ByVal(c.string), osk::OffsetOf(&Payload::label))
                    .Done();
    osk::ClassBuilder(image, kNamespace, "FieldReporter", sizeof(FieldReporter))
        .Parent(TevraEngine::ScriptBehaviour::GetClass())
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&FieldReporter::m_Count))
        .Field("m_Title", osk::ByVal(c.string), osk::OffsetOf(&FieldReporter::m_Title))
        .Field("m_Weights", osk::ByVal(osk::GetArrayClass(c.single, 1)), osk::OffsetOf(&FieldReporter::m_Weights))
        .Field("m_Path", osk::ByVal(osk::GetListClass(TevraEngine::Vector3::GetClass())),
               osk::OffsetOf(&FieldReporter::m_Path))
        .Field("m_Settings", osk::ByVal(settings), osk::OffsetOf(&FieldReporter::m_Settings))
        .Field("m_Partner", osk::ByVal(TevraEngine::GameObject::GetClass()), osk::OffsetOf(&FieldReporter::m_Partner))
        .Field("m_Payload", osk::ByVal(s_Payload), osk::OffsetOf(&FieldReporter::m_Payload))
        .FieldAttribute(osk::FindClass(core, "TevraEngine", "SerializeReference"))
        .Field("m_Curve", osk::ByVal(TevraEngine::AnimationCurve::GetClass()), osk::OffsetOf(&FieldReporter::m_Curve))
        .Done();
}
osk::ImageRegistration s_Image(kImage, &Define);
} // namespace FuzzPlayerScripts

namespace
{
const char kPath[] = "mem:/fuzz.assets";
// Where the test bundle's scene "level0" finds the FieldReporter script asset.
const char kScriptFile[] = "sharedassets0.assets";
const int64_t kScriptLocalID = 9;

// The behaviour with numbers, text and its held object filled in, in a file of each byte order;
// its script named where the fuzzer keeps the script asset.
void WriteSeeds(const char* folder, ScriptBehaviour& behaviour, int32_t scriptID)
{
    auto* fields = static_cast<FuzzPlayerScripts::FieldReporter*>(behaviour.GetInstance().Get());
    auto* payload = static_cast<FuzzPlayerScripts::Payload*>(fields->m_Payload);
    fields->m_Count = 3;
    osk::StoreReference(&fields->m_Title, osk::NewString("seed"));
    payload->value = 77;
    osk::StoreReference(&payload->label, osk::NewString("held"));
    for (const bool bigEndian : {false, true})
    {
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        writer.MapExternalObject(scriptID, kScriptFile, kScriptLocalID);
        writer.AddObject(behaviour, 1);
        writer.WriteToFile(std::string(folder) +
                           (bigEndian ? "/held-reference-be.assets" : "/held-reference-le.assets"));
    }
}

bool StartScripting()
{
    static char folder[] = "/tmp/SerializedFileFuzzerXXXXXX";
    if (!FuzzStartScriptRuntime(folder, FuzzPlayerScripts::kImage))
        return false;

    // The script asset in memory under the identifier the scene stores: a read in progress finds
    // it there without loading anything.
    const int32_t scriptID = GetPersistentManager().PathAndLocalIDToInstanceID(kScriptFile, kScriptLocalID);
    auto* script = static_cast<ScriptAsset*>(
        Object::CreateByType(TypeOf<Object>(), TypeOf<ScriptAsset>(), scriptID, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return false;
    script->Init(core::string(), core::string("FieldReporter"), core::string(FuzzPlayerScripts::kNamespace),
                 core::string(FuzzPlayerScripts::kImage));
    script->AwakeFromLoad(kAwakeFromLoadFromCode);

    // The field routines of every reader and of the held class are made once, here: they stay
    // for the process, where the leak check of a single input would count them.
    ScriptBehaviour* behaviour = CreateObjectFromCode<ScriptBehaviour>();
    behaviour->GetManagedReference().SetScript(*behaviour, scriptID);
    auto* fields = static_cast<FuzzPlayerScripts::FieldReporter*>(behaviour->GetInstance().Get());
    if (fields == nullptr)
        return false;
    osk::StoreReference(&fields->m_Payload, osk::AllocateObject(FuzzPlayerScripts::s_Payload));
    if (const char* seeds = getenv("TEVRA_FUZZ_SEED_DIR"))
        WriteSeeds(seeds, *behaviour, scriptID);
    TypeTree tree(kMemTypeTree);
    {
        TypeTreeGenerate generate(tree);
        behaviour->VirtualTransfer(generate);
    }
    BinaryWrite writer;
    behaviour->VirtualTransfer(writer);
    if (!writer.EndWriting())
        return false;
    {
        BinaryRead reader(writer.GetData(), writer.GetSize());
        behaviour->VirtualTransfer(reader);
    }
    {
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
        behaviour->VirtualTransfer(reader);
    }
    DestroySingleObject(behaviour);
    return true;
}

bool Start()
{
    if (!FuzzStartEngine())
        return false;
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
    return StartScripting();
}

} // namespace

// What start-up makes for the process (the script field routines and cached command lists, the
// objects of the start-up round trip) is never freed: a check at exit would report it as a leak
// of whichever input ran last, and every fork-mode job would end as a crash. Leaks of single
// inputs are still found, input by input.
extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The collector starts on the main thread before any other thread; what start-up keeps for
    // the process is made before the first input.
    return osk::StartCollector() && Start() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        FileAccessor file;
        if (!file.Open(kPath, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        if (size != 0)
            file.Write(size, data, &written);
        file.Close();
    }

    // The objects read as the loader reads a whole file: each produced and read, then all woken.
    PersistentManager& manager = GetPersistentManager();
    manager.LoadWholeFile(kPath);
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    manager.GetLoadableLocalIDs(kPath, localIDs);
    for (int64_t localID : localIDs)
        DestroySingleObject(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(kPath, localID)));
    manager.UnloadFile(kPath, true);
    // Script objects read on the way (curves) give their engine memory back in their finalisers;
    // they run now, so that what an input leaves behind is a leak of its own.
    osk::Collect();
    osk::WaitForPendingFinalizers();
    RunPendingNativeReleases();
    // Trees generated for the comparison stay cached otherwise; every run starts without them.
    FlushTypeTreeCaches();
    return 0;
}
