// A mesh renderer's stored form (flag bytes, lightmap fields, material list, batch range,
// references, sorting) read into a fresh renderer without a game object: first byte bit 0 the
// other byte order, bit 1 a stored tree from the input (older layouts, other element types),
// bit 2 the plain reader. The renderer is then checked, woken as loaded and written back; its
// flag fields must stay within their widths. With TEVRA_FUZZ_SEED_DIR set it writes two seeds
// there at start-up (a renderer with every field set, through its own tree and plainly).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The owner link would name objects of the input's choosing: the serialized-file target covers it.
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    MeshRenderer* renderer = FuzzNewResetObject<MeshRenderer>();
    renderer->SetCastShadows(2);
    renderer->SetLightProbeUsage(4);
    renderer->SetRenderingLayerMask(0x11);
    renderer->SetLightmapIndex(2);
    renderer->SetLightmapTilingOffset(Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
    renderer->SetMaterialCount(2);
    renderer->SetStaticBatchInfo(0, 2);
    renderer->SetSortingLayer(3);
    renderer->SetSortingOrder(-9);
    FuzzWriteStoredFormSeedPair(folder, "renderer", *renderer, kOwnFields);
    DestroySingleObject(renderer);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<MeshRenderer>(s_Tree, kOwnFields, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0], kOwnFields);
    MeshRenderer* renderer = FuzzNewObjectFromStoredForm<MeshRenderer>(*s_Tree, data, size, options);
    if (renderer->GetCastShadows() > 3 || renderer->GetLightProbeUsage() > 7 || renderer->GetRendererType() != kRendererMesh)
        std::abort();
    renderer->CheckConsistency();
    if (renderer->GetStaticBatchSubMeshCount() > renderer->GetMaterialCount())
        std::abort();
    renderer->AwakeFromLoad(kAwakeFromLoadFromFile);
    renderer->GetTransformForRendering();
    BinaryWrite writer(kOwnFields);
    renderer->VirtualTransfer(writer);
    renderer->m_StaticBatchRoot = PPtr<Transform>();
    DestroySingleObject(renderer);
    return 0;
}
