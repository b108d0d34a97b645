// The pending systems' albedo and emission: rendered from their renderers' materials at twice the
// output resolution, reduced once with dilation into the system's texture data and turned into
// the kit's albedo and emissive buffers, either read back at once (CPU path) or through
// asynchronous readbacks completed in later frames (GPU path).
#include <chrono>
#include <cmath>
#include <cstring>
#include "Platform/GIKit/MaterialBuffers.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/AsyncGPUReadbackData.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// One system's work in flight on the GPU path: the draw's output and the readbacks of its
// output textures.
struct EnlightenGPUAlbedoTargets
{
    AlbedoRenderOutput output;
    AsyncGPUReadbackData albedoReadback;
    AsyncGPUReadbackData emissiveReadback;
};

namespace
{
constexpr uint32_t kAlbedoUpdatesHideFlags = 61;

// The clock starts when it is constructed, through the initializer of m_Start, so the update loops
// create it before their first piece of work.
class AlbedoUpdatesClock
{
public:
    explicit AlbedoUpdatesClock(int32_t budgetMs) : m_Budget(budgetMs) {}
    // The elapsed time in milliseconds, rounded to the nearest, reached the budget.
    bool Reached() const
    {
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Start).count();
        // With a budget of 4, 3.4 ms rounds to 3 and goes on, while 3.5 ms rounds to 4 and stops.
        // A budget of 0 is reached at the first check.
        return std::llround(elapsed) >= m_Budget;
    }

private:
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
    int32_t m_Budget;
};

// Returns a created texture that the caller owns, or null. The size and formats are set before
// Create, and a texture whose creation fails is destroyed here, so no half-made object gets out.
RenderTexture* AlbedoUpdatesMakeOutputTexture(int32_t width, int32_t height, int32_t format)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kMemGI);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kAlbedoUpdatesHideFlags);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(GraphicsFormat(format));
    texture->SetDepthFormat(0);
    if (!texture->Create())
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    return texture;
}

// Ends a system's GPU work at any stage, so each part may still be missing. The readbacks are
// released before the textures they read from; the draw's texture returns to the pool, while the
// two output textures are owned here and destroyed.
void AlbedoUpdatesFreeTargets(EnlightenGPUAlbedoTargets* targets)
{
    if (targets == nullptr)
        return;
    targets->albedoReadback.Release();
    targets->emissiveReadback.Release();
    if (targets->output.renderTexture != nullptr)
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(targets->output.renderTexture);
    for (RenderTexture* texture : {targets->output.albedoTexture, targets->output.emissiveTexture})
        if (texture != nullptr)
            DestroySingleObject(texture);
    TEVRA_DELETE(targets, kMemGI);
}

// Starts the readback of a whole output texture; false when the device refused it.
bool AlbedoUpdatesRequest(AsyncGPUReadbackData& readback, RenderTexture* texture, uint64_t bytes)
{
    // The buffer is sized for the whole texture before the request: the caller passes 4 bytes per
    // rendered texel for albedo and 8 for emission.
    readback.Prepare(bytes, false);
    if (readback.RequestTexture(texture, 0) == AsyncGPUReadbackData::kStatusFailed)
    {
        readback.Release();
        return false;
    }
    return true;
}

// Polls the readback. A failed one also counts as no longer in flight, so FinishGPUAlbedo has to
// check the status before it uses the pixels.
bool AlbedoUpdatesInFlight(AsyncGPUReadbackData& readback)
{
    return readback.Update(false) == GfxAsyncReadbackData::kStatusInFlight;
}
} // namespace

// Lists a system's renderers in the order of the mapping, with the scale-offset that places each
// in the system's output. A system the mapping does not know gives an empty list, not an error.
std::vector<AlbedoRendererRecord> BuildAlbedoRendererList(const Hash128& inputSystemHash,
                                                          const EnlightenSceneMapping& mapping)
{
    std::vector<AlbedoRendererRecord> list;
    const int32_t system = mapping.FindSystemIndex(inputSystemHash);
    const EnlightenRendererInformation* first = system >= 0 ? mapping.GetSystemRenderers(system) : nullptr;
    if (first == nullptr)
        return list;
    const uint32_t count = mapping.GetSystemRendererCount(system);
    for (uint32_t i = 0; i < count; ++i)
    {
        AlbedoRendererRecord record;
        record.instanceID = first[i].renderer;
        Object* object = Object::IDToPointer(first[i].renderer);
        // The cast is made on an exact type match only. An ID that resolves to nothing or to
        // another type keeps its place in the list, with its scale-offset worked out from the
        // mapping entry and a null renderer.
        const Renderer* renderer = object != nullptr && object->GetType() == TypeOf<MeshRenderer>()
                                       ? static_cast<const MeshRenderer*>(object)
                                       : nullptr;
        record.lightmapST = GetRendererDynamicScaleOffset(renderer, first[i]);
        list.push_back(record);
    }
    return list;
}

const EnlightenSceneMapping& EnlightenRuntimeManager::GetActiveSceneMapping()
{
    // The empty mapping is static because the function returns a reference, which must stay valid
    // when there are no lightmap settings.
    static const EnlightenSceneMapping s_None;
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetEnlightenSceneMapping() : s_None;
}

// Finds a system's data by its kit GUID and returns it only when the texture data, kit buffers,
// workspace and material data are all there. The steps that follow use these fields without
// testing them again, so they must get their data through here.
RadiosityData* EnlightenRuntimeManager::GetAlbedoReadyData(const Hash128& kitGuid)
{
    auto key = m_KitGuidToKey.find(kitGuid);
    RadiosityData* data = key != m_KitGuidToKey.end() ? m_Registry.GetRadiosityData(key->second) : nullptr;
    if (data == nullptr || GetAlbedoTextureData(*data) == nullptr || GetEmissiveTextureData(*data) == nullptr ||
        GetAlbedoBuffer(*data) == nullptr || GetEmissiveBuffer(*data) == nullptr ||
        GetDynamicMaterialWorkspace(*data) == nullptr || data->materialData == nullptr)
        return nullptr;
    return data;
}

bool EnlightenRuntimeManager::ProcessPendingSystems(int32_t budgetMs)
{
    // The GPU path needs both the device's support and the manager's own switch; otherwise the
    // pixels are read back at once.
    if (GetGraphicsCaps().hasGIGPUAlbedo && m_GPUAlbedo)
        return ProcessPendingSystemsGPU(budgetMs, GetActiveSceneMapping());
    return ProcessPendingSystemsCPU(budgetMs, GetActiveSceneMapping());
}

// Works from the front of the list and finishes one system per turn. Returns true when the list is
// empty, false when the budget ran out first. The clock is checked after the work, so a call with
// pending systems handles at least one, however small the budget.
bool EnlightenRuntimeManager::ProcessPendingSystemsCPU(int32_t budgetMs, const EnlightenSceneMapping& mapping)
{
    const AlbedoUpdatesClock clock(budgetMs);
    const bool withEmission = IsRealtimeGIActive();
    while (!m_PendingSystems.empty())
    {
        // A copy, not a reference: the erase below removes the entry it came from.
        const Hash128 guid = m_PendingSystems[0];
        if (InitializeSystemAlbedo(guid, mapping, withEmission, nullptr, false))
            m_AlbedoQueue.push_back(guid);
        // A system that failed is dropped: the renderer logged why.
        m_PendingSystems.erase(m_PendingSystems.begin());
        // A spent budget ends the frame's work even when nothing is left: the next frame finds
        // nothing pending and goes on.
        if (clock.Reached())
            return false;
    }
    return true;
}

// Walks the pending list once per call. A system stays pending over several calls: the visit that
// finds no targets starts its draws and readbacks, and a later visit completes it. True means the
// walk got to the end of the list within the budget, not that nothing is pending.
bool EnlightenRuntimeManager::ProcessPendingSystemsGPU(int32_t budgetMs, const EnlightenSceneMapping& mapping)
{
    const AlbedoUpdatesClock clock(budgetMs);
    if (m_PendingSystems.empty())
        return true;
    const bool withEmission = IsRealtimeGIActive();
    size_t position = 0;
    for (;;)
    {
        const Hash128 guid = m_PendingSystems[position];
        // An entry in m_GPUAlbedoTargets is what marks a system as started, so a system with one
        // is polled instead of being drawn again.
        auto found = m_GPUAlbedoTargets.find(guid);
        if (found == m_GPUAlbedoTargets.end())
        {
            auto* targets = TEVRA_NEW(EnlightenGPUAlbedoTargets, kMemGI)();
            m_GPUAlbedoTargets[guid] = targets;
            // A start that fails is tried again in a later frame.
            if (!InitializeSystemAlbedo(guid, mapping, withEmission, targets, true))
            {
                // The map holds raw pointers, so the targets are freed before their entry goes.
                // The GUID stays in m_PendingSystems, and without a map entry the next visit
                // starts it from the beginning.
                AlbedoUpdatesFreeTargets(targets);
                m_GPUAlbedoTargets.erase(guid);
            }
        }
        else if (CompleteGPUAlbedo(guid, *found->second))
        {
            // With A, B, C pending and A completed at position 0, the list becomes B, C and the
            // step below moves to position 1: C is visited now, B in the next call.
            m_PendingSystems.erase(m_PendingSystems.begin() + position);
            AlbedoUpdatesFreeTargets(found->second);
            m_GPUAlbedoTargets.erase(found);
        }
        if (clock.Reached())
            return false;
        // The last entry was just completed.
        if (position >= m_PendingSystems.size())
            return false;
        // An entry that moved into this position waits for the next frame.
        ++position;
        if (position >= m_PendingSystems.size())
            return true;
    }
}

// Draws one system's albedo and, if wanted, its emission. On the CPU path true means that the kit
// buffers are filled; on the GPU path it means that the readbacks are under way and
// CompleteGPUAlbedo has to do the rest.
bool EnlightenRuntimeManager::InitializeSystemAlbedo(const Hash128& kitGuid, const EnlightenSceneMapping& mapping,
                                                     bool withEmission, EnlightenGPUAlbedoTargets* targets, bool gpu)
{
    RadiosityData* data = GetAlbedoReadyData(kitGuid);
    if (data == nullptr || (gpu && targets == nullptr))
        return false;
    int32_t width = 0;
    int32_t height = 0;
    if (!GetOutputTextureSize(*data, width, height) || width <= 0 || height <= 0)
        return false;
    const std::vector<AlbedoRendererRecord> list = BuildAlbedoRendererList(kitGuid, mapping);
    const size_t texels = size_t(width) * size_t(height);
    // Twice the size per side gives four rendered texels per output texel: a 64 x 32 output is
    // drawn at 128 x 64. The downsample count of 1 used later halves both sides back to 64 x 32.
    const int32_t renderWidth = width * 2;
    const int32_t renderHeight = height * 2;
    const uint64_t renderTexels = uint64_t(renderWidth) * uint64_t(renderHeight);

    if (gpu)
    {
        AlbedoRenderOutput& output = targets->output;
        if (output.albedoTexture == nullptr)
            output.albedoTexture = AlbedoUpdatesMakeOutputTexture(renderWidth, renderHeight, GetAlbedoTargetFormat(false));
        if (withEmission && output.emissiveTexture == nullptr)
            output.emissiveTexture =
                AlbedoUpdatesMakeOutputTexture(renderWidth, renderHeight, GetAlbedoTargetFormat(true));
        if (output.albedoTexture == nullptr || (withEmission && output.emissiveTexture == nullptr))
            return false;
        // Each readback is requested after its draw, so it reads what the draw wrote.
        if (!RenderAlbedoToTexture(renderWidth, renderHeight, list, kAlbedoRenderAlbedoInEmission, output) ||
            !AlbedoUpdatesRequest(targets->albedoReadback, output.albedoTexture, renderTexels * 4))
            return false;
        if (!withEmission)
        {
            // Without emission no emissive texture is made, and the completing steps take its
            // absence to mean that there is no second readback. The texture data is therefore
            // cleared now, at four half floats per texel.
            memset(data->emissiveTextureData, 0, texels * 8);
            return true;
        }
        return RenderEmissiveToTexture(renderWidth, renderHeight, list, kAlbedoRenderRealtimeEmission, output) &&
               AlbedoUpdatesRequest(targets->emissiveReadback, output.emissiveTexture, renderTexels * 8);
    }

    // The image is extracted into scratch memory of the output size, not the rendered size, and
    // copied over on success, so a failed extraction leaves the system's albedo texture data as it
    // was.
    void* albedo = TEVRA_MALLOC_ALIGNED(kMemTempAlloc, texels * 4, 16);
    if (albedo == nullptr)
        return false;
    const bool extracted = ExtractAlbedo(renderWidth, renderHeight, list, static_cast<uint8_t*>(albedo), 1, 1,
                                         kAlbedoRenderAlbedoInEmission, true, data->chartMask);
    if (extracted)
        memcpy(data->albedoTextureData, albedo, texels * 4);
    TEVRA_FREE(kMemTempAlloc, albedo);
    if (!extracted)
        return false;
    if (withEmission)
    {
        void* emissive = TEVRA_MALLOC_ALIGNED(kMemTempAlloc, texels * 8, 16);
        if (emissive == nullptr)
            return false;
        const bool emitted = ExtractEmissive(renderWidth, renderHeight, list, static_cast<uint16_t*>(emissive), 1, 1,
                                             kAlbedoRenderRealtimeEmission, true, data->chartMask);
        if (emitted)
            memcpy(data->emissiveTextureData, emissive, texels * 8);
        TEVRA_FREE(kMemTempAlloc, emissive);
        if (!emitted)
            return false;
    }
    else
        memset(data->emissiveTextureData, 0, texels * 8);
    // The kit buffers are built from the texture data, so this comes after both images are in
    // place.
    return InitialiseKitBuffers(*data, width, height, withEmission);
}

bool EnlightenRuntimeManager::InitialiseKitBuffers(RadiosityData& data, int32_t width, int32_t height,
                                                   bool withEmission)
{
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(data.inputWorkspace, data.albedoTextureData, width, height,
                                                      data.albedoBuffer))
        return false;
    // The emissive buffer is written only with emission on; the clearing done without it affects
    // the texture data alone.
    if (withEmission &&
        !Enlighten::InitialiseEmissiveBufferFromTexture(
            data.inputWorkspace, reinterpret_cast<const uint16_t*>(data.emissiveTextureData), width, height,
            data.emissiveBuffer))
        return false;
    return true;
}

// True means that the system needs no more waiting, not that it succeeded: one whose finish fails
// also leaves the pending list, but is not put in m_AlbedoQueue.
bool EnlightenRuntimeManager::CompleteGPUAlbedo(const Hash128& kitGuid, EnlightenGPUAlbedoTargets& targets)
{
    // The emissive readback is polled only if its texture exists, since otherwise it was never
    // requested.
    if (AlbedoUpdatesInFlight(targets.albedoReadback) ||
        (targets.output.emissiveTexture != nullptr && AlbedoUpdatesInFlight(targets.emissiveReadback)))
        return false;
    if (FinishGPUAlbedo(kitGuid, targets))
        m_AlbedoQueue.push_back(kitGuid);
    return true;
}

bool EnlightenRuntimeManager::FinishGPUAlbedo(const Hash128& kitGuid, EnlightenGPUAlbedoTargets& targets)
{
    // Looked up again rather than kept from the start, because frames have passed and the system's
    // data may have changed or gone.
    RadiosityData* data = GetAlbedoReadyData(kitGuid);
    int32_t width = 0;
    int32_t height = 0;
    if (data == nullptr || !GetOutputTextureSize(*data, width, height) || width <= 0 || height <= 0)
        return false;
    // Taken from what was drawn, not from the current realtime GI setting, which may have changed
    // since the start.
    const bool withEmission = targets.output.emissiveTexture != nullptr;
    // The factor 4 is the doubled width times the doubled height. A 64 x 32 output expects 8192
    // rendered texels: 32768 bytes of albedo and 65536 of emission.
    const uint64_t renderTexels = uint64_t(width) * uint64_t(height) * 4;
    // A readback the device failed carries no pixels.
    const auto arrived = [renderTexels](const AsyncGPUReadbackData& readback, uint64_t bytesPerTexel) {
        return readback.GetStatus() == 0 && readback.GetBuffer() != nullptr &&
               readback.GetSize() >= renderTexels * bytesPerTexel;
    };
    if (!arrived(targets.albedoReadback, 4) || (withEmission && !arrived(targets.emissiveReadback, 8)))
        return false;
    // Dilates and halves the image straight into the system's texture data. The readback buffer is
    // the source, so it is released only afterwards.
    CopyAlbedoImage(static_cast<const uint8_t*>(targets.albedoReadback.GetBuffer()), width * 2, height * 2,
                    data->albedoTextureData, 1, 1, true, data->chartMask);
    targets.albedoReadback.Release();
    if (withEmission)
    {
        CopyEmissiveImage(static_cast<const uint16_t*>(targets.emissiveReadback.GetBuffer()), width * 2, height * 2,
                          reinterpret_cast<uint16_t*>(data->emissiveTextureData), 1, 1, true, data->chartMask);
        targets.emissiveReadback.Release();
    }
    if (targets.output.renderTexture != nullptr)
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(targets.output.renderTexture);
        // Cleared so that AlbedoUpdatesFreeTargets, which the caller runs next, does not give the
        // same texture back to the pool twice.
        targets.output.renderTexture = nullptr;
    }
    return InitialiseKitBuffers(*data, width, height, withEmission);
}

void EnlightenRuntimeManager::DropPendingSystem(const Hash128& kitGuid)
{
    // The index moves on only when nothing was erased, so repeated entries go too: dropping A from
    // A, A, B erases twice at index 0 and leaves B.
    for (size_t i = 0; i < m_PendingSystems.size();)
    {
        if (m_PendingSystems[i] == kitGuid)
            m_PendingSystems.erase(m_PendingSystems.begin() + i);
        else
            ++i;
    }
    auto found = m_GPUAlbedoTargets.find(kitGuid);
    if (found != m_GPUAlbedoTargets.end())
    {
        // Work already started is given up here; otherwise its entry would stay in the map with no
        // pending GUID left to complete it.
        AlbedoUpdatesFreeTargets(found->second);
        m_GPUAlbedoTargets.erase(found);
    }
}

// Gives up the started work but leaves m_PendingSystems alone, so the systems still listed there
// are drawn afresh when they are next processed.
void EnlightenRuntimeManager::FreeGPUAlbedoTargets()
{
    for (auto& [guid, targets] : m_GPUAlbedoTargets)
        AlbedoUpdatesFreeTargets(targets);
    m_GPUAlbedoTargets.clear();
}
