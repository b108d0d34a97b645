// A material's stored form (saved properties, keywords, tags, disabled passes) read into a fresh
// material: first byte bit 0 the other byte order, bit 1 a stored tree from the input (older
// versions, field names, version-2 property keys), bit 2 the plain reader. The material is then
// woken as loaded, its values read, its runtime view acquired and it is written back. With
// TEVRA_FUZZ_SEED_DIR set it writes two seeds there at start-up (a material with every kind of
// saved property and tags, in each byte order's plain stream).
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
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
TypeTree* s_Tree = nullptr;

void WriteSeed(const char* folder, const char* name, uint8_t mode, Material& material, uint32_t options)
{
    BinaryWrite writer(options);
    material.VirtualTransfer(writer);
    FuzzWriteStoredFormSeed(folder, name, mode, writer);
}

void WriteSeeds(const char* folder)
{
    Material* material = FuzzNewResetObject<Material>();
    material->SetName("Seed");
    material->SetShaderKeywords("SEED_A SEED_B");
    material->SetTag("RenderType", "Opaque");
    material->SetShaderPassEnabled("ShadowCaster", false);
    TevraPropertySheet& saved = material->GetSavedProperties();
    saved.m_Floats[FastPropertyName::FromName("_Glossiness").index] = 0.5f;
    saved.m_Colors[FastPropertyName::FromName("_Color").index] = ColorRGBAf(1, 0, 0, 1);
    TevraTexEnv env;
    env.m_Scale = Vector2f(2, 2);
    saved.m_TexEnvs[FastPropertyName::FromName("_MainTex").index] = env;
    WriteSeed(folder, "material-plain", 4, *material, 0);
    WriteSeed(folder, "material-swapped", 5, *material, kTransferSwapEndian);
    DestroySingleObject(material);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<Material>(s_Tree, 0, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0]);
    Material* material = FuzzNewObjectFromStoredForm<Material>(*s_Tree, data, size, options);
    material->AwakeFromLoad(kAwakeFromLoadFromFile);
    material->GetColor(FastPropertyName::FromName("_Color"));
    material->GetTextureScaleAndOffset(FastPropertyName::FromName("_MainTex"));
    material->ComputeContentHash();
    if (SharedMaterialData* shared = material->AcquireSharedMaterialData())
        shared->Release();
    BinaryWrite writer;
    material->VirtualTransfer(writer);
    DestroySingleObject(material);
    return 0;
}
