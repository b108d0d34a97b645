/*
 * Builds, hands out and releases the data of one GI system and of one probe set. A load reads the
 * data files into the record, and a failed load passes through the matching free function, so a
 * caller is left with either a complete record or null pointers. The runtime buffers come later:
 * the five buffer getters go through one helper, which builds what is absent from the loaded core,
 * material data and input workspace. A getter before a successful load therefore returns null, and
 * the buffers live until FreeRadiosityData.
 */
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include <cstring>
#include "Platform/GIKit/GeoMemory.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Platform/GIKit/MaterialBuffers.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/GIDataReaders.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/GI/ProbeSetPositions.h"

namespace
{
void* RadiosityDataAllocate(size_t size, const char* text)
{
    // A size of 0 is raised to 16 bytes, so an empty texture still gets a block and a null field
    // can stand for "not created".
    return GEO_ALIGNED_MALLOC(size == 0 ? 16 : size, 16, text);
}

// Takes the pointer by reference so that the record's own field becomes null; the buffer helper
// reads null as "still to be made".
template <class T>
void RadiosityDataFreeBuffer(T*& pointer)
{
    GEO_ALIGNED_FREE(pointer);
    pointer = nullptr;
}

bool RadiosityDataCreateBuffers(RadiosityData& data)
{
    // Once all five exist, later calls stop here, so pointers handed out earlier stay valid until
    // the record is freed.
    if (data.dynamicMaterialWorkspace != nullptr && data.albedoBuffer != nullptr && data.emissiveBuffer != nullptr &&
        data.albedoTextureData != nullptr && data.emissiveTextureData != nullptr)
        return true;
    // The material data sizes the dynamic workspace, the input workspace sizes the albedo and
    // emissive buffers, and the core gives the texture size. The visibility data, albedo texture
    // and chart mask are not needed here.
    if (data.systemCore == nullptr || data.materialData == nullptr || data.inputWorkspace == nullptr)
        return false;
    if (data.dynamicMaterialWorkspace == nullptr)
    {
        void* memory = RadiosityDataAllocate(Enlighten::CalcDynamicMaterialWorkspaceSize(data.materialData),
                                             "dynamicMaterialWorkspaceSize 16");
        data.dynamicMaterialWorkspace = Enlighten::CreateDynamicMaterialWorkspace(data.materialData, memory);
        // On failure the field stays null and nothing else refers to the block, so it is freed
        // here. On success the field is its only owner. A later call tries again just for the
        // objects still null.
        if (data.dynamicMaterialWorkspace == nullptr)
            GEO_ALIGNED_FREE(memory);
    }
    if (data.albedoBuffer == nullptr)
    {
        void* memory = RadiosityDataAllocate(Enlighten::CalcAlbedoBufferSize(data.inputWorkspace), "albedoBuffersSize 16");
        data.albedoBuffer = Enlighten::CreateAlbedoBuffer(data.inputWorkspace, memory);
        if (data.albedoBuffer == nullptr)
            GEO_ALIGNED_FREE(memory);
    }
    if (data.emissiveBuffer == nullptr)
    {
        void* memory =
            RadiosityDataAllocate(Enlighten::CalcEmissiveBufferSize(data.inputWorkspace), "emissiveBuffersSize 16");
        data.emissiveBuffer = Enlighten::CreateEmissiveBuffer(data.inputWorkspace, memory);
        if (data.emissiveBuffer == nullptr)
            GEO_ALIGNED_FREE(memory);
    }
    int32_t width = 0;
    int32_t height = 0;
    Enlighten::GetTextureSize(data.systemCore, Enlighten::kTextureKindOutput, width, height);
    // Reached only while something is missing, so one texture may be left from a failed attempt.
    // Both are dropped and remade together; no getter has handed them out, since getters return
    // null until the set is complete.
    RadiosityDataFreeBuffer(data.albedoTextureData);
    RadiosityDataFreeBuffer(data.emissiveTextureData);
    // Widened before multiplying, so the product is not limited to 32 bits. An output of 64 x 32
    // has 2048 texels: 8192 bytes of albedo and 16384 of emission.
    const size_t texels = size_t(width) * size_t(height);
    data.albedoTextureData = static_cast<uint8_t*>(RadiosityDataAllocate(texels * 4, "width * height * sizeA 16"));
    data.emissiveTextureData = static_cast<uint8_t*>(RadiosityDataAllocate(texels * 8, "width * height * sizeE 16"));
    // Zeroed so that a reader before the first albedo update sees zeros rather than leftover
    // memory.
    if (data.albedoTextureData != nullptr)
        memset(data.albedoTextureData, 0, texels * 4);
    if (data.emissiveTextureData != nullptr)
        memset(data.emissiveTextureData, 0, texels * 8);
    return data.dynamicMaterialWorkspace != nullptr && data.albedoBuffer != nullptr && data.emissiveBuffer != nullptr &&
           data.albedoTextureData != nullptr && data.emissiveTextureData != nullptr;
}
} // namespace

void FreeRadiosityData(RadiosityData& data)
{
    // The loaded objects go back through the release function of their own type, while the runtime
    // buffers further down were allocated in this file and are freed directly. The hash is left as
    // it was.
    FreeInputWorkspace(data.inputWorkspace);
    data.inputWorkspace = nullptr;
    FreeVisibilityData(data.visibilityData);
    data.visibilityData = nullptr;
    FreeRadSystemCore(data.systemCore);
    data.systemCore = nullptr;
    FreeClusterAlbedoWorkspaceMaterialData(data.materialData);
    data.materialData = nullptr;
    if (data.albedoTexture != nullptr)
        data.albedoTexture->Release();
    data.albedoTexture = nullptr;
    ChartMask::Free(data.chartMask);
    data.chartMask = nullptr;
    RadiosityDataFreeBuffer(data.dynamicMaterialWorkspace);
    RadiosityDataFreeBuffer(data.albedoBuffer);
    RadiosityDataFreeBuffer(data.emissiveBuffer);
    RadiosityDataFreeBuffer(data.albedoTextureData);
    RadiosityDataFreeBuffer(data.emissiveTextureData);
}

void FreeProbeSetData(ProbeSetData& data)
{
    FreeRadProbeSetCore(data.probeSetCore);
    data.probeSetCore = nullptr;
    ProbeSetPositions::Free(data.positions);
    data.positions = nullptr;
}

bool LoadRadiosityData(RadiosityData& data, const core::string& folder, const Hash128& hash)
{
    bool ok = LoadGIFile(data.inputWorkspace, folder, hash, -1, false);
    // The call stands left of && on purpose: with ok first, one failed file would short-circuit
    // the rest and they would not be attempted.
    ok = LoadGIFile(data.visibilityData, folder, hash, -1, false) && ok;
    ok = LoadGIFile(data.systemCore, folder, hash, -1, false) && ok;
    ok = LoadGIFile(data.albedoTexture, folder, hash, -1, false) && ok;
    ok = LoadGIFile(data.chartMask, folder, hash, -1, false) && ok;
    ok = LoadGIFile(data.materialData, folder, hash, -1, false) && ok;
    // Set on failure too, so the hash tells which data was asked for, not that it is present; the
    // return value or the pointers tell that.
    data.hash = hash;
    if (!ok)
        FreeRadiosityData(data);
    return ok;
}

bool LoadProbeSetData(ProbeSetData& data, const core::string& folder, const Hash128& hash)
{
    bool ok = LoadGIFile(data.probeSetCore, folder, hash, -1, false);
    ok = LoadGIFile(data.positions, folder, hash, -1, false) && ok;
    data.hash = hash;
    if (!ok)
        FreeProbeSetData(data);
    return ok;
}

uint8_t* GetAlbedoTextureData(RadiosityData& data)
{
    return RadiosityDataCreateBuffers(data) ? data.albedoTextureData : nullptr;
}

uint8_t* GetEmissiveTextureData(RadiosityData& data)
{
    return RadiosityDataCreateBuffers(data) ? data.emissiveTextureData : nullptr;
}

Enlighten::AlbedoBuffer* GetAlbedoBuffer(RadiosityData& data)
{
    return RadiosityDataCreateBuffers(data) ? data.albedoBuffer : nullptr;
}

Enlighten::EmissiveBuffer* GetEmissiveBuffer(RadiosityData& data)
{
    return RadiosityDataCreateBuffers(data) ? data.emissiveBuffer : nullptr;
}

Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace(RadiosityData& data)
{
    return RadiosityDataCreateBuffers(data) ? data.dynamicMaterialWorkspace : nullptr;
}

bool GetOutputTextureSize(const RadiosityData& data, int32_t& width, int32_t& height)
{
    return Enlighten::GetTextureSize(data.systemCore, Enlighten::kTextureKindOutput, width, height);
}
