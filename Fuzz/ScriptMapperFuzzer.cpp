// The script mapper's stored form read into a fresh manager: first byte bit 0 the other byte
// order, bit 1 a stored tree from the input, bit 2 the plain reader, bit 3 the option that stores
// the list only while preloading. Whatever was read is searched by name (listed, former and
// unknown names), remapped and written back. With TEVRA_FUZZ_SEED_DIR set it writes two seeds
// there at start-up (two listed shaders, in each byte order's plain stream).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
TypeTree* s_Tree = nullptr;

class ShiftIDs : public GenerateIDFunctor
{
public:
    int32_t RemapID(int32_t id, uint32_t) override { return id == 0 ? 0 : id ^ 2; }
};

void WriteSeeds(const char* folder)
{
    ScriptMapper* mapper = FuzzNewResetObject<ScriptMapper>();
    Shader* a = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(a);
    a->SetName("Legacy Shaders/Diffuse");
    Shader* b = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(b);
    b->SetName("Standard");
    mapper->AddShader(a);
    mapper->AddShader(b);
    const struct
    {
        const char* name;
        uint8_t mode;
        uint32_t options;
    } seeds[] = {{"mapper-plain", 4, 0}, {"mapper-swapped", 5, kTransferSwapEndian}};
    for (const auto& seed : seeds)
    {
        BinaryWrite writer(seed.options);
        mapper->VirtualTransfer(writer);
        FuzzWriteStoredFormSeed(folder, seed.name, seed.mode, writer);
    }
    DestroySingleObject(mapper);
    DestroySingleObject(a);
    DestroySingleObject(b);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    s_Tree = FuzzGenerateOwnTree<ScriptMapper>();
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t options =
        ((mode & 1) ? kTransferSwapEndian : 0) | ((mode & 8) ? ScriptMapper::kOptionListOnlyWhenPreloading : 0);
    ScriptMapper* mapper = FuzzNewResetObject<ScriptMapper>();
    FuzzReadStoredForm(*mapper, *s_Tree, data, size, options);
    for (const char* name : {"Standard", "Diffuse", " Diffuse", "RenderFX/Skybox", "", "Nope"})
        mapper->FindShader(name);
    ShiftIDs shift;
    PPtrRemapTransfer remap(&shift, true);
    mapper->VirtualTransfer(remap);
    BinaryWrite writer(options);
    mapper->VirtualTransfer(writer);
    DestroySingleObject(mapper);
    return 0;
}
