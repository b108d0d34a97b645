// The stored data of a script behaviour with script fields, from arbitrary bytes: the first byte
// chooses the reader (even: the plain stream, odd: the type-tree-checked reader through the tree
// of a behaviour whose fields are all set), the rest is the object's data. The scripting runtime
// runs on the engine's core module and a script image of this target's own; the behaviour's
// "m_Script" names the script asset made at start-up by its instance ID, so that the fields, the
// objects held by reference and the registry after them are read. Every refusal must be clean.
//
// With TEVRA_FUZZ_SEED_DIR set, start-up writes two seeds there (one per reader).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "Fuzz/FuzzScriptRuntime.h"
#include "Fuzz/FuzzSetup.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace FuzzScripts
{
constexpr const char* kImage = "FuzzScripts.dll";
constexpr const char* kNamespace = "FuzzScripts";

// FuzzScripts.Payload: held by reference, and may hold another.
struct Payload : osk::Object
{
    int32_t value;
    osk::String* label;
    osk::Object* next; // SerializeReference
};
OSK_SCRIPT_CLASS(Payload);

struct FieldBehaviour : TevraEngine::ScriptBehaviour
{
    int32_t m_Count;
    osk::String* m_Title;
    osk::Array* m_Weights;   // float[]
    osk::ListObject* m_Path; // List<Vector3>
    osk::Object* m_Partner;  // GameObject
    osk::Object* m_Payload;  // SerializeReference Payload
    osk::Array* m_Payloads;  // SerializeReference Payload[]
};
OSK_SCRIPT_CLASS(FieldBehaviour);

osk::Class* s_Payload = nullptr;

void Define(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* reference =
        osk::FindClass(osk::FindImage(TevraEngine::kCoreModuleImageName), "TevraEngine", "SerializeReference");
    constexpr uint32_t kSerializable = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;
    osk::ClassBuilder payload(image, kNamespace, "Payload", sizeof(Payload));
    s_Payload = payload.GetClass();
    payload.Flags(kSerializable)
        .Field("value", osk::ByVal(c.int32), osk::OffsetOf(&Payload::value))
        .Field("label", osk::ByVal(c.string), osk::OffsetOf(&Payload::label))
        .Field("next", osk::ByVal(s_Payload), osk::OffsetOf(&Payload::next))
        .FieldAttribute(reference)
        .Done();
    osk::ClassBuilder(image, kNamespace, "FieldBehaviour", sizeof(FieldBehaviour))
        .Parent(TevraEngine::ScriptBehaviour::GetClass())
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&FieldBehaviour::m_Count))
        .Field("m_Title", osk::ByVal(c.string), osk::OffsetOf(&FieldBehaviour::m_Title))
        .Field("m_Weights", osk::ByVal(osk::GetArrayClass(c.single, 1)), osk::OffsetOf(&FieldBehaviour::m_Weights))
        .Field("m_Path", osk::ByVal(osk::GetListClass(TevraEngine::Vector3::GetClass())),
               osk::OffsetOf(&FieldBehaviour::m_Path))
        .Field("m_Partner", osk::ByVal(TevraEngine::GameObject::GetClass()), osk::OffsetOf(&FieldBehaviour::m_Partner))
        .Field("m_Payload", osk::ByVal(s_Payload), osk::OffsetOf(&FieldBehaviour::m_Payload))
        .FieldAttribute(reference)
        .Field("m_Payloads", osk::ByVal(osk::GetArrayClass(s_Payload, 1)), osk::OffsetOf(&FieldBehaviour::m_Payloads))
        .FieldAttribute(reference)
        .Done();
}
osk::ImageRegistration s_Image(kImage, &Define);

template <class T>
void Store(T** slot, osk::Object* value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(slot), value);
}

Payload* NewPayload(int32_t value, const char* label)
{
    Payload* payload = static_cast<Payload*>(osk::AllocateObject(s_Payload));
    payload->value = value;
    Store(&payload->label, osk::NewString(label));
    return payload;
}

void Fill(FieldBehaviour& self, osk::Object* partner)
{
    self.m_Count = 41;
    Store(&self.m_Title, osk::NewString("Walker"));
    osk::Array* weights = osk::NewArray(osk::Corlib().single, 3);
    for (int i = 0; i < 3; ++i)
        osk::ArrayElements<float>(weights)[i] = 0.5f * static_cast<float>(i + 1);
    Store(&self.m_Weights, weights);
    osk::ListObject* path = osk::NewList(osk::GetListClass(TevraEngine::Vector3::GetClass()));
    const TevraEngine::Vector3 point = {1.0f, 2.0f, -3.0f};
    osk::ListAdd(path, &point);
    Store(&self.m_Path, path);
    Store(&self.m_Partner, partner);
    Payload* first = NewPayload(900, "held");
    Payload* second = NewPayload(901, "next");
    Store(&first->next, second);
    Store(&self.m_Payload, first);
    osk::Array* payloads = osk::NewArray(s_Payload, 3);
    Store(&osk::ArrayElements<osk::Object*>(payloads)[0], second);
    Store(&osk::ArrayElements<osk::Object*>(payloads)[2], first);
    Store(&self.m_Payloads, payloads);
}
} // namespace FuzzScripts

namespace
{
ScriptAsset* s_Script = nullptr;
TypeTree* s_Tree = nullptr;

void WriteSeed(const char* folder, const char* name, uint8_t mode, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(mode));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Start()
{
    if (!FuzzStartEngine())
        return false;
    static char folder[] = "/tmp/ScriptBehaviourFieldsFuzzerXXXXXX";
    if (!FuzzStartScriptRuntime(folder, FuzzScripts::kImage))
        return false;
    s_Script = CreateObjectFromCode<ScriptAsset>();
    s_Script->Init(core::string(), core::string("FieldBehaviour"), core::string(FuzzScripts::kNamespace),
                   core::string(FuzzScripts::kImage));
    s_Script->AwakeFromLoad(kAwakeFromLoadFromCode);

    // The tree and data of a behaviour with every field set: the checked reader's stored tree,
    // and the seeds.
    ScriptBehaviour* seed = CreateObjectFromCode<ScriptBehaviour>();
    seed->GetManagedReference().SetScript(*seed, s_Script->GetInstanceID());
    auto* fields = static_cast<FuzzScripts::FieldBehaviour*>(seed->GetInstance().Get());
    if (fields == nullptr)
        return false;
    GameObject* partner = CreateObjectFromCode<GameObject>();
    FuzzScripts::Fill(*fields, Scripting::GetOrCreateScriptingWrapper(partner).Get());
    s_Tree = new TypeTree(kMemTypeTree);
    {
        TypeTreeGenerate generate(*s_Tree);
        seed->VirtualTransfer(generate);
    }
    BinaryWrite writer;
    seed->VirtualTransfer(writer);
    if (!writer.EndWriting())
        return false;
    const std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    if (const char* seeds = getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(seeds, "behaviour-plain", 0, bytes);
        WriteSeed(seeds, "behaviour-checked", 1, bytes);
    }
    DestroySingleObject(seed);
    return true;
}
} // namespace

// What start-up makes for the process (the script field routines and cached command lists) is
// never freed: a check at exit would report it as a leak of whichever input ran last. Leaks of
// single inputs are still found, input by input.
extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The collector starts on the main thread before any other thread.
    return osk::StartCollector() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = Start();
    if (!s_Started || size == 0)
        return 0;
    ScriptBehaviour* behaviour = CreateObjectFromCode<ScriptBehaviour>();
    if ((data[0] & 1) == 0)
    {
        BinaryRead reader(data + 1, size - 1);
        behaviour->VirtualTransfer(reader);
    }
    else
    {
        SafeBinaryRead reader(*s_Tree, data + 1, size - 1);
        behaviour->VirtualTransfer(reader);
    }
    DestroySingleObject(behaviour);
    // Trees generated on the way stay cached otherwise; every run starts without them.
    FlushTypeTreeCaches();
    return 0;
}
