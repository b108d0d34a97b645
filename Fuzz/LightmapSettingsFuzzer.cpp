// The lightmap settings' stored form read from arbitrary bytes, scene mapping included. The first
// byte picks the reader (bit 1 a stored tree from the input, bit 2 the plain reader, else the
// class's own tree) and the byte order (bit 0). Whatever is read must leave a scene mapping whose
// indices lie inside its arrays; the target then merges the mapping into a second settings object,
// cuts it out again, asks the terrain chunk queries and writes the object back.
// With TEVRA_FUZZ_SEED_DIR set it writes seeds there at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_LightmapSettingsTree = nullptr;

void WriteLightmapSeeds(const char* folder)
{
    LightmapSettings* object = FuzzNewResetObject<LightmapSettings>();
    const LightmapData sets[2] = {};
    object->SetLightmaps(sets, 2);
    EnlightenSceneMapping& m = object->GetEnlightenSceneMapping();
    EnlightenRendererInformation renderer;
    renderer.systemId = 0;
    m.m_Renderers.push_back(renderer);
    EnlightenSystemInformation system;
    system.rendererSize = 1;
    m.m_Systems.push_back(system);
    m.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation{32, Hash128(1, 2), 0});
    m.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 1, 1});
    m.m_Probesets.push_back(Hash128(3, 4));
    FuzzWriteStoredFormSeedPair(folder, "lightmap-settings", *object, kOwnFields);
    DestroySingleObject(object);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<LightmapSettings>(s_LightmapSettingsTree, kOwnFields, &WriteLightmapSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_LightmapSettingsTree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0], kOwnFields);
    LightmapSettings* object = FuzzNewObjectFromStoredForm<LightmapSettings>(*s_LightmapSettingsTree, data, size, options);
    const EnlightenSceneMapping& mapping = object->GetEnlightenSceneMapping();
    if (!mapping.Validate(nullptr) || object->GetLightmapsMode() < 0 || object->GetLightmapsMode() > 1)
        std::abort();
    for (const EnlightenRendererInformation& renderer : mapping.m_Renderers)
    {
        Vector4f st;
        mapping.GetTerrainChunkScaleOffset(renderer.renderer, Hash128(), st);
        mapping.FindInputSystemHash(renderer.renderer);
    }
    // Merged behind a scene of its own and cut out again, the mapping stays consistent.
    LightmapSettings* active = FuzzNewResetObject<LightmapSettings>();
    active->GetEnlightenSceneMapping().Merge(1, mapping);
    active->GetEnlightenSceneMapping().Merge(2, mapping);
    if (!active->GetEnlightenSceneMapping().Validate(nullptr))
        std::abort();
    active->GetEnlightenSceneMapping().RemoveScene(0);
    if (!active->GetEnlightenSceneMapping().Validate(nullptr))
        std::abort();
    active->AppendLightmaps(2, object->GetLightmaps().data(), int32_t(object->GetLightmaps().size()));
    active->RemoveSceneLightmaps(2);
    BinaryWrite writer(kOwnFields);
    object->VirtualTransfer(writer);
    DestroySingleObject(active);
    DestroySingleObject(object);
    return 0;
}
