/*
 * Keeps the textures and renderers that take part in mip streaming and, once a frame, applies the
 * last job's answers and starts the next job. Update waits for the job, copies its levels to
 * m_LastResults, begins uploads from the load order, refreshes one slice of renderers and
 * schedules that slice. Changes to m_Data go through Unshare, since a running job holds a
 * reference to it; m_Results is shared without a copy, so the job must be waited for before it is
 * written. While streaming is off, Update instead brings textures back to the master texture
 * limit.
 */
#include "Runtime/Streaming/Textures/TextureStreamingManager.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Streaming/Textures/TextureStreamingData.h"
#include "Runtime/Streaming/Textures/TextureStreamingResults.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const MemLabelId kStreamingLabel{kMemTextureId};
TextureStreamingManager* s_Manager = nullptr;
TextureStreamingManager::SceneCameraQuery s_SceneCameras = nullptr;

uint64_t DeviceMemoryOf(const Texture2D& texture)
{
    if (texture.GetDataWidth() <= 0 || texture.GetDataHeight() <= 0)
        return 0;
    const uint64_t chain =
        ComputeTextureMipChainSize(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetTextureFormat(),
                                   std::max(1, texture.GetMipmapCount()));
    return chain * uint64_t(std::max(1, texture.GetImageCount()));
}

void OnQualityLevelApplied(const QualitySettings::QualitySetting& level)
{
    if (s_Manager == nullptr)
        return;
    // The level goes first because SetActive may register textures, whose first mip is read from
    // it. The renderer count goes last because SetRenderersPerFrame ignores calls while streaming
    // is inactive.
    s_Manager->SetQualityLevel(level);
    s_Manager->SetActive(level.streamingMipmapsActive);
    s_Manager->SetMemoryBudget(level.streamingMipmapsMemoryBudget);
    if (level.streamingMipmapsRenderersPerFrame != s_Manager->GetRenderersPerFrame())
        s_Manager->SetRenderersPerFrame(level.streamingMipmapsRenderersPerFrame);
}

void CreateManager(void*)
{
    s_Manager = TEVRA_NEW(TextureStreamingManager, kStreamingLabel)();
    AddQualityLevelAppliedCallback(&OnQualityLevelApplied);
}

void DestroyManager(void*)
{
    // The callback is removed before the manager is deleted, so a quality change cannot reach a
    // deleted object.
    RemoveQualityLevelAppliedCallback(&OnQualityLevelApplied);
    TEVRA_DELETE(s_Manager, kStreamingLabel);
    s_Manager = nullptr;
}

StaticCallbackNode s_ManagerNode(&CreateManager, &DestroyManager);

bool DeviceSupportsStreaming()
{
    return GetGraphicsCaps().supportsMipStreaming;
}

// The product of the two largest axis lengths of the matrix: how much the renderer's surface
// grows with its transform.
float ScaleMetricOf(const Matrix4x4f& matrix)
{
    float lengths[3] = {Magnitude(matrix.GetAxisX()), Magnitude(matrix.GetAxisY()), Magnitude(matrix.GetAxisZ())};
    // Axis lengths of 3, 1 and 2 sort to 1, 2, 3 and give 6; the shortest axis does not count.
    std::sort(lengths, lengths + 3);
    return lengths[1] * lengths[2];
}
} // namespace

void TextureStreamingManager::SetQualityLevel(const QualitySettings::QualitySetting& level)
{
    m_Level = level;
    PublishInitialUploadMip();
}

// Stores the single number GetInitialUploadMip needs; relaxed order is enough because no other
// data is published with it. The value depends on the quality level, the active flag, the budget
// and the master texture limit, so the setters of the first three call this again.
void TextureStreamingManager::PublishInitialUploadMip()
{
    m_InitialUploadMip.store(IsEnabled() ? std::max(GetInitialMipLevel(), 0) : 0, std::memory_order_relaxed);
}

// Keeps at least the last mip: a published 3 with a chain of 3 levels gives 2.
int TextureStreamingManager::GetInitialUploadMip(int mipCount) const
{
    if (mipCount <= 1)
        return 0;
    return std::min(m_InitialUploadMip.load(std::memory_order_relaxed), mipCount - 1);
}

TextureStreamingManager::TextureStreamingManager()
    : m_Cameras(kStreamingLabel),
      m_Data(TextureStreamingData::Create(kStreamingLabel)),
      m_Results(TextureStreamingResults::Create(kStreamingLabel)),
      m_LastResults(kStreamingLabel),
      m_NonStreaming(kStreamingLabel),
      m_NonStreamingSizes(kStreamingLabel),
      m_Streaming(kStreamingLabel),
      m_Renderers(kStreamingLabel)
{
    m_Results->SetRenderersPerSlice(m_RenderersPerSlice);
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        m_Level = quality->GetCurrent();
}

// Waits first, because the job uses m_JobInput and m_Results. Textures and renderers may outlive
// the manager, so their indices go back to -1. m_Streaming holds null for freed slots and
// m_Renderers for renderers fed by hand, while m_NonStreaming is kept dense.
TextureStreamingManager::~TextureStreamingManager()
{
    WaitForJob();
    for (Texture2D* texture : m_Streaming)
        if (texture != nullptr)
            texture->SetStreamingIndex(-1);
    for (Texture2D* texture : m_NonStreaming)
        texture->SetStreamingIndex(-1);
    for (Renderer* renderer : m_Renderers)
        if (renderer != nullptr)
            renderer->SetTextureStreamingIndex(-1);
    TextureStreamingData::Release(m_Data);
    TextureStreamingResults::Release(m_Results);
}

bool TextureStreamingManager::IsEnabled() const
{
    return DeviceSupportsStreaming() && m_Active && m_Budget != 0;
}

// After this returns no job touches m_Results or m_JobInput, and the job's outputs may be read.
// The job normally gives back its data reference and clears the pointer; a pointer still set here
// means the reference is still held, so it is released.
void TextureStreamingManager::WaitForJob()
{
    if (!m_JobRunning)
        return;
    SyncFence(m_Fence);
    m_JobRunning = false;
    if (m_JobInput.data != nullptr)
    {
        TextureStreamingData::Release(m_JobInput.data);
        m_JobInput.data = nullptr;
    }
}

void TextureStreamingManager::ClearResults()
{
    WaitForJob();
    m_Results->Resize(0, 0);
}

void TextureStreamingManager::RegisterAllTextures()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Texture2D>(), textures, true);
    // Set before the loop, since AddTexture returns at once while this is false.
    m_TexturesRegistered = true;
    for (Object* object : textures)
        AddTexture(*static_cast<Texture2D*>(object));
}

// Makes the master texture limit the wanted level of the live textures that have a result, and
// leaves the loading to Update, which works through it over the following frames while
// m_RestorePending is set.
void TextureStreamingManager::MarkRestore()
{
    // The running job writes the results being reset here.
    WaitForJob();
    const int limit = std::max(Texture::GetMasterTextureLimit(), 0);
    dynamic_array<StreamingResultEntry>& final = m_Results->GetFinal();
    dynamic_array<StreamingTextureRecord>& records = m_Data->GetTextures();
    for (size_t t = 0; t < final.size() && t < records.size(); ++t)
        if (records[t].texelCount >= 0.0f)
            final[t].desiredMip = final[t].budgetedMip = uint8_t(limit);
    // Two bytes per texture, desired then budgeted: texture 3 uses bytes 6 and 7. Update compares
    // loaded levels with the second byte while it restores.
    m_LastResults.resize_initialized(final.size() * 2, uint8_t(0));
    for (size_t t = 0; t < final.size(); ++t)
    {
        m_LastResults[2 * t] = final[t].desiredMip;
        m_LastResults[2 * t + 1] = final[t].budgetedMip;
    }
    m_RestorePending = true;
    m_StatisticsDirty = true;
}

// Textures stay registered when streaming goes off, so that Update keeps running and can restore
// them. Renderers are looked up again at each activation, and AddRenderer skips those that already
// have an index.
void TextureStreamingManager::SetActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (DeviceSupportsStreaming() && m_Active)
    {
        if (!m_TexturesRegistered)
            RegisterAllTextures();
        RegisterSceneRenderers();
    }
    else
        ClearResults();
    m_Statistics.currentMemory = -1;
    if (m_Active)
        m_TexturesRegistered = true;
    else
        MarkRestore();
    PublishInitialUploadMip();
}

void TextureStreamingManager::RegisterSceneRenderers()
{
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Renderer>(), renderers, true);
    for (Object* object : renderers)
    {
        Renderer& renderer = *static_cast<Renderer*>(object);
        if (renderer.IsInScene())
            AddRenderer(renderer);
    }
}

// Converts mebibytes to bytes: 0.5 gives 524288. Negative values become 0, which turns streaming
// off, and the cap of 1.8e19 stays below 2^64 so that the conversion to an integer is defined.
void TextureStreamingManager::SetMemoryBudget(float megabytes)
{
    const double bytes = std::floor(double(std::max(megabytes, 0.0f)) * 1024.0 * 1024.0);
    const uint64_t budget = uint64_t(std::min(bytes, 1.8e19));
    if (budget == m_Budget)
        return;
    m_Budget = budget;
    m_StatisticsDirty = true;
    if (m_Budget == 0)
        MarkRestore();
    PublishInitialUploadMip();
}

void TextureStreamingManager::SetRenderersPerFrame(int count)
{
    if (DeviceSupportsStreaming() && m_Active && count > 0)
        m_RenderersPerSlice = count;
}

// A texture must have somewhere to reload its levels from, so one without stream data is counted
// as non-streaming whatever its flag says.
bool TextureStreamingManager::IsStreamingTexture(const Texture2D& texture) const
{
    return texture.GetStreamingMipmaps() && texture.GetMipmapCount() > 1 && texture.GetStreamData().size != 0;
}

// Gives the texture an index into one of two lists: a slot in m_Data and m_Streaming, or a place
// in m_NonStreaming. The two number ranges overlap, so an index alone does not tell which list it
// belongs to, and the other methods compare the stored pointer as well. A call before registration
// does nothing; RegisterAllTextures picks textures up later.
void TextureStreamingManager::AddTexture(Texture2D& texture)
{
    if (!m_TexturesRegistered || texture.GetStreamingIndex() != -1)
        return;
    if (IsStreamingTexture(texture))
    {
        const int initial = IsEnabled() ? std::min(GetInitialMipLevel(), texture.GetMipmapCount() - 1) : 0;
        m_Data = TextureStreamingData::Unshare(m_Data);
        const int index =
            m_Data->AddTexture(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetTextureFormat(), 255,
                               texture.GetStreamingMipmapsPriority(), uint8_t(std::clamp(initial, 0, 127)));
        texture.SetStreamingIndex(index);
        if (size_t(index) >= m_Streaming.size())
            m_Streaming.resize_initialized(size_t(index) + 1, nullptr);
        m_Streaming[size_t(index)] = &texture;
        ++m_StreamingCount;
    }
    else
    {
        texture.SetStreamingIndex(int(m_NonStreaming.size()));
        m_NonStreaming.push_back(&texture);
        // Kept as counted: the texture may be resized before it leaves.
        m_NonStreamingSizes.push_back(DeviceMemoryOf(texture));
        m_NonStreamingMemory += m_NonStreamingSizes.back();
    }
    m_StatisticsDirty = true;
}

void TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    const int index = texture.GetStreamingIndex();
    if (index < 0)
        return;
    if (size_t(index) < m_Streaming.size() && m_Streaming[size_t(index)] == &texture)
    {
        m_Data = TextureStreamingData::Unshare(m_Data);
        m_Data->RemoveTexture(index);
        // The slot stays behind as null so that other textures keep their indices, which links
        // refer to.
        m_Streaming[size_t(index)] = nullptr;
        --m_StreamingCount;
    }
    else if (size_t(index) < m_NonStreaming.size() && m_NonStreaming[size_t(index)] == &texture)
    {
        const uint64_t memory = m_NonStreamingSizes[size_t(index)];
        // The last entry fills the gap: removing A from A, B, C leaves C, B, and C gets index 0.
        // The size counted on entry moves along with it, so the total loses exactly what was
        // added. If the last entry is the one removed, there is nothing to renumber.
        Texture2D* moved = m_NonStreaming.back();
        m_NonStreaming[size_t(index)] = moved;
        m_NonStreamingSizes[size_t(index)] = m_NonStreamingSizes.back();
        m_NonStreaming.pop_back();
        m_NonStreamingSizes.pop_back();
        if (moved != &texture)
            moved->SetStreamingIndex(index);
        m_NonStreamingMemory -= memory;
    }
    texture.SetStreamingIndex(-1);
    m_StatisticsDirty = true;
}

void TextureStreamingManager::AddRenderer(Renderer& renderer)
{
    if (!m_TexturesRegistered || renderer.GetTextureStreamingIndex() != -1)
        return;
    const int index = AddRenderer();
    m_Renderers[size_t(index)] = &renderer;
    renderer.SetTextureStreamingIndex(index);
    // Not valid yet, so that the first refresh asks for the links.
    m_Data->GetRenderers()[size_t(index)].linkWord &= ~StreamingRendererRecord::kValidBit;
    RefreshRendererRecord(index, renderer, false);
}

void TextureStreamingManager::RemoveRenderer(Renderer& renderer)
{
    const int index = renderer.GetTextureStreamingIndex();
    if (index < 0 || size_t(index) >= m_Renderers.size() || m_Renderers[size_t(index)] != &renderer)
        return;
    RemoveRenderer(index);
    renderer.SetTextureStreamingIndex(-1);
}

// Brings the valid bit up to date and asks for new links when a renderer becomes valid, or when
// force is set on a valid one. A renderer that turns invalid keeps its links, but SetUpJob passes
// over them. The rebuild bit stays set until UpdateRendererSlice reaches the renderer.
void TextureStreamingManager::RefreshRendererRecord(int index, Renderer& renderer, bool force)
{
    const GameObject* gameObject = renderer.GetGameObjectPtr();
    const bool valid = gameObject != nullptr && gameObject->IsActive() && renderer.GetEnabled();
    m_Data = TextureStreamingData::Unshare(m_Data);
    StreamingRendererRecord& record = m_Data->GetRenderers()[size_t(index)];
    const bool wasValid = (record.linkWord & StreamingRendererRecord::kValidBit) != 0;
    if (valid && (!wasValid || force))
        record.linkWord |= StreamingRendererRecord::kRebuildLinksBit;
    record.linkWord = valid ? (record.linkWord | StreamingRendererRecord::kValidBit)
                            : (record.linkWord & ~StreamingRendererRecord::kValidBit);
}

void TextureStreamingManager::OnMaterialTextureChanged(Material& material)
{
    if (!m_TexturesRegistered)
        return;
    Renderer* renderer = dynamic_cast<Renderer*>(Object::IDToPointer(material.GetOwnerRenderer()));
    if (renderer == nullptr)
        return;
    const int index = renderer->GetTextureStreamingIndex();
    if (index < 0 || size_t(index) >= m_Renderers.size() || m_Renderers[size_t(index)] != renderer)
        return;
    m_Data = TextureStreamingData::Unshare(m_Data);
    // The old links go at once because they may name the replaced texture; new ones follow when
    // the renderer's slice comes round. An invalid renderer gets no rebuild bit here, but does
    // when it becomes valid.
    m_Data->FreeLinks(m_Data->GetRenderers()[size_t(index)]);
    RefreshRendererRecord(index, *renderer, true);
}

// Collects the textures of the renderer's materials and lightmaps, with one metric each, and hands
// them to SetRendererTextures. A texture used in two places is collected twice, and the job then
// keeps the finer of the two levels.
void TextureStreamingManager::RebuildRendererLinks(int index, Renderer& renderer)
{
    const GameObject* gameObject = renderer.GetGameObjectPtr();
    const MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    const Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return;
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    dynamic_array<float> metrics(kMemTempAlloc);
    if (mesh->HasChannel(kShaderChannelTexCoord0))
    {
        const float uvMetric = mesh->GetMeshMetric(0);
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            const Material* material = renderer.GetMaterial(slot);
            if (material == nullptr)
                continue;
            for (const auto& property : material->GetSavedProperties().m_TexEnvs)
            {
                Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(property.second.m_Texture));
                if (texture == nullptr)
                    continue;
                // Tiling repeats the texture over the same surface, so less detail is needed: a
                // scale of 2 x 2 quarters the metric, which raises the computed level by one. A
                // product below 1e-6, negative ones included, counts as 1.
                const float tiling = property.second.m_Scale.x * property.second.m_Scale.y;
                textures.push_back(texture);
                metrics.push_back(uvMetric / (tiling < 1e-6f ? 1.0f : tiling));
            }
        }
    }
    // The lightmap the renderer is baked into is drawn over its second UV set (the first stands
    // in when the mesh has no second), at the renderer's lightmap scale.
    const LightmapSettings* lightmapSettings = GetLightmapSettings();
    if (lightmapSettings != nullptr &&
        (mesh->HasChannel(kShaderChannelTexCoord0) || mesh->HasChannel(kShaderChannelTexCoord0 + 1)) &&
        renderer.GetLightmapIndex() < lightmapSettings->GetLightmaps().size())
    {
        const LightmapData& set = lightmapSettings->GetLightmaps()[renderer.GetLightmapIndex()];
        const Vector4f& tilingOffset = renderer.GetLightmapTilingOffset();
        const float tiling = tilingOffset.x * tilingOffset.y;
        const float metric = mesh->GetMeshMetric(1) / (tiling < 1e-6f ? 1.0f : tiling);
        for (int32_t id : {set.m_Lightmap.GetInstanceID(), set.m_DirLightmap.GetInstanceID()})
        {
            Texture2D* texture = id != 0 ? DynamicObjectCast<Texture2D>(PPtrToObject(id)) : nullptr;
            if (texture == nullptr)
                continue;
            textures.push_back(texture);
            metrics.push_back(metric);
        }
    }
    SetRendererTextures(index, textures.data(), metrics.data(), int(textures.size()));
}

// Adds a record without a Renderer object. The null in m_Renderers makes UpdateRendererSlice skip
// it, so the caller supplies bounds and textures through SetRendererBounds and
// SetRendererTextures.
int TextureStreamingManager::AddRenderer()
{
    if (m_Data->NeedsCompaction(0.2))
    {
        // Compact builds a new store, so only the manager's reference to the old one is dropped; a
        // job still running keeps its own.
        TextureStreamingData* compact = TextureStreamingData::Compact(m_Data);
        TextureStreamingData::Release(m_Data);
        m_Data = compact;
    }
    m_Data = TextureStreamingData::Unshare(m_Data);
    const int index = m_Data->AddRenderer();
    StreamingRendererRecord& record = m_Data->GetRenderers()[size_t(index)];
    record.linkWord |= StreamingRendererRecord::kValidBit;
    record.scaleMetric = 1.0f;
    if (size_t(index) >= m_Renderers.size())
        m_Renderers.resize_initialized(size_t(index) + 1, nullptr);
    m_Renderers[size_t(index)] = nullptr;
    return index;
}

// Fills the gap with the last record and returns that record's old index so the caller can
// renumber it, or -1 if nothing moved. Of 5 renderers, removing 1 returns 4 and removing 4 returns
// -1.
int TextureStreamingManager::RemoveRenderer(int index)
{
    if (index < 0 || index >= GetRendererCount())
        return -1;
    m_Data = TextureStreamingData::Unshare(m_Data);
    const int last = GetRendererCount() - 1;
    // The links are freed while the record still holds them; the next call puts another record in
    // its place.
    m_Data->FreeLinks(m_Data->GetRenderers()[size_t(index)]);
    m_Data->RemoveRenderer(index);
    if (size_t(last) < m_Renderers.size())
    {
        Renderer* moved = m_Renderers[size_t(last)];
        m_Renderers[size_t(index)] = moved;
        if (moved != nullptr && last != index)
            moved->SetTextureStreamingIndex(index);
        m_Renderers.resize_uninitialized(size_t(last));
    }
    return last != index ? last : -1;
}

int TextureStreamingManager::GetRendererCount() const
{
    return int(const_cast<TextureStreamingData*>(m_Data)->GetRenderers().size());
}

void TextureStreamingManager::SetRendererBounds(int index, const Vector3f& center, const Vector3f& extents,
                                                float scaleMetric)
{
    if (index < 0 || index >= GetRendererCount())
        return;
    m_Data = TextureStreamingData::Unshare(m_Data);
    StreamingRendererRecord& record = m_Data->GetRenderers()[size_t(index)];
    record.boundsCenter = center;
    record.boundsExtents = extents;
    record.scaleMetric = scaleMetric;
}

void TextureStreamingManager::SetRendererTextures(int index, Texture2D* const* textures, const float* metrics,
                                                  int count)
{
    if (index < 0 || index >= GetRendererCount())
        return;
    m_Data = TextureStreamingData::Unshare(m_Data);
    StreamingRendererRecord& record = m_Data->GetRenderers()[size_t(index)];
    // The old links are freed first, so a list without streaming textures leaves the renderer with
    // none.
    m_Data->FreeLinks(record);
    dynamic_array<StreamingTextureLink> links(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = textures[i];
        if (texture == nullptr)
            continue;
        const int t = texture->GetStreamingIndex();
        // Also passes over non-streaming textures, whose index may fall on another texture's slot.
        if (t < 0 || size_t(t) >= m_Streaming.size() || m_Streaming[size_t(t)] != texture)
            continue;
        // Bit 7 makes ClampRule start a texture without a request from the coarsest allowed level
        // instead of the finest.
        m_Data->GetTextures()[size_t(t)].loadedMip |= 0x80;
        links.push_back(StreamingTextureLink{t, metrics != nullptr ? metrics[i] : 1.0f});
    }
    if (links.empty())
        return;
    StreamingTextureLink* block = m_Data->AllocateLinks(m_Data->GetRenderers()[size_t(index)], uint32_t(links.size()));
    if (block != nullptr)
        std::copy(links.begin(), links.end(), block);
}

void TextureStreamingManager::SetSceneCameraQuery(SceneCameraQuery query)
{
    s_SceneCameras = query;
}

// The coarsest level streaming can choose, so a new texture starts small and gains detail later. A
// reduction of 2 under a master texture limit of 3 gives 3.
int TextureStreamingManager::GetInitialMipLevel() const
{
    return std::max(m_Level.streamingMipmapsMaxLevelReduction, Texture::GetMasterTextureLimit());
}

int TextureStreamingManager::GetLoadedMipLevel(const Texture2D& texture) const
{
    const int index = texture.GetStreamingIndex();
    if (index < 0 || size_t(index) >= m_Streaming.size() || m_Streaming[size_t(index)] != &texture)
        return -1;
    return const_cast<TextureStreamingData*>(m_Data)->GetTextures()[size_t(index)].loadedMip & 0x7F;
}

// Reads the copy made in Update, since the job may be writing the results themselves. Gives -1 for
// a texture that is not streaming and for one with no result yet.
int TextureStreamingManager::GetBudgetedMipLevel(const Texture2D& texture) const
{
    const int index = texture.GetStreamingIndex();
    if (index < 0 || size_t(index) * 2 + 1 >= m_LastResults.size() || size_t(index) >= m_Streaming.size() ||
        m_Streaming[size_t(index)] != &texture)
        return -1;
    return m_LastResults[size_t(index) * 2 + 1];
}

void TextureStreamingManager::ResetStatistics()
{
    m_Statistics.nonStreamingMemory = m_NonStreamingMemory;
    m_Statistics.budget = m_Budget;
    m_Statistics.currentMemory = -1;
    m_Statistics.targetMemory = m_Statistics.desiredMemory = m_Statistics.fullMemory = m_NonStreamingMemory;
}

// Counts from zero instead of counting down, and finishes loads on the way: once the upload is
// done the loading level becomes the loaded one and bit 7 is kept, so 0x82 with a loading level of
// 0 turns into 0x80.
void TextureStreamingManager::RecountPendingLoads()
{
    uint64_t pending = 0;
    dynamic_array<StreamingTextureRecord>& records = m_Data->GetTextures();
    for (size_t t = 0; t < records.size() && t < m_Streaming.size(); ++t)
    {
        StreamingTextureRecord& record = records[t];
        if (record.texelCount < 0.0f || (record.loadingMip & 0x7F) == (record.loadedMip & 0x7F))
            continue;
        Texture2D* texture = m_Streaming[t];
        if (texture == nullptr || AsyncUploadManager::IsDone(texture->GetAsyncUploadHandle()))
        {
            m_Data = TextureStreamingData::Unshare(m_Data);
            StreamingTextureRecord& writable = m_Data->GetTextures()[t];
            writable.loadedMip = uint8_t((writable.loadedMip & 0x80) | (writable.loadingMip & 0x7F));
        }
        else
            ++pending;
    }
    m_PendingLoads = pending;
}

// Starts an upload from the coarser of the given level and the master texture limit. When the last
// upload is unfinished or the new one is refused, the record stays as it was, so the texture can
// be chosen again later. On success only loadingMip changes; RecountPendingLoads updates loadedMip
// once the upload is done.
bool TextureStreamingManager::Reload(Texture2D& texture, int index, int mip)
{
    const int first = std::max(mip, Texture::GetMasterTextureLimit());
    const int from = std::max(0, std::min(first, texture.GetMipmapCount()));
    if (!AsyncUploadManager::IsDone(texture.GetAsyncUploadHandle()) || !Texture::BeginAsyncUpload(texture, from, false))
        return false;
    m_Data = TextureStreamingData::Unshare(m_Data);
    StreamingTextureRecord& record = m_Data->GetTextures()[size_t(index)];
    record.loadingMip = uint8_t(std::clamp(first, 0, 127));
    ++m_PendingLoads;
    return true;
}

void TextureStreamingManager::ApplyResults()
{
    const uint64_t issuedBefore = m_Statistics.loadsIssued;
    m_Statistics.nonStreamingMemory = m_JobInput.statNonStreaming;
    m_Statistics.budget = m_JobInput.statBudget;
    m_Statistics.currentMemory = int64_t(m_JobInput.statCurrent);
    m_Statistics.targetMemory = m_JobInput.statTarget;
    m_Statistics.desiredMemory = m_JobInput.statDesired;
    m_Statistics.fullMemory = m_JobInput.statFull;
    // Loads still running use up part of the request limit: a limit of 16 with 5 pending leaves
    // 11, however long the order is. A negative rest becomes 0.
    const int64_t files = int64_t(m_Level.streamingMipmapsMaxFileIORequests) - int64_t(m_PendingLoads);
    const int64_t n = std::clamp<int64_t>(files, 0, m_LastLoadOrderCount);
    const dynamic_array<int32_t>& order = m_Results->GetLoadOrder();
    uint64_t started = 0;
    for (int64_t i = 0; i < n && size_t(i) < order.size(); ++i)
    {
        const int32_t t = order[size_t(i)];
        if (t < 0 || size_t(t) >= m_Streaming.size() || m_Streaming[size_t(t)] == nullptr ||
            size_t(t) * 2 + 1 >= m_LastResults.size())
            continue;
        const StreamingTextureRecord& record = m_Data->GetTextures()[size_t(t)];
        const bool inUse = size_t(t) < m_Data->GetInUseFlags().size() && m_Data->GetInUseFlags()[size_t(t)] != 0;
        const int loaded = record.loadedMip & 0x7F;
        const int budgeted = m_LastResults[size_t(t) * 2 + 1];
        // Checked again because textures may have been added, removed or loaded since the job took
        // its snapshot.
        if (!inUse || (record.loadingMip & 0x7F) != loaded || budgeted == loaded)
            continue;
        if (Reload(*m_Streaming[size_t(t)], t, budgeted))
            ++started;
    }
    m_Statistics.loadsIssued = issuedBefore + started;
}

// Sends textures to the master texture limit, no more per call than the request limit leaves free,
// so a full restore can take many frames. The last ranking gives the order when it covers the same
// number of slots; otherwise slot order is used.
void TextureStreamingManager::RestoreAll()
{
    int64_t n = int64_t(m_Level.streamingMipmapsMaxFileIORequests) - int64_t(m_PendingLoads);
    const int limit = std::max(Texture::GetMasterTextureLimit(), 0);
    const size_t count = std::min(m_Streaming.size(), m_Data->GetTextures().size());
    const dynamic_array<int32_t>& sorted = m_Results->GetSortedIndices();
    const bool useSorted = sorted.size() == count;
    for (size_t i = 0; i < count && n > 0; ++i)
    {
        const size_t t = useSorted ? size_t(sorted[i]) : i;
        if (t >= count || m_Streaming[t] == nullptr)
            continue;
        const StreamingTextureRecord& record = m_Data->GetTextures()[t];
        if (record.texelCount < 0.0f)
            continue;
        const int loaded = record.loadedMip & 0x7F;
        const int loading = record.loadingMip & 0x7F;
        if (loaded == limit && loading == limit)
            continue;
        if (loading != loaded)
            continue;
        Reload(*m_Streaming[t], int(t), limit);
        --n;
    }
}

// Covers the renderers the job is about to compute, so their bounds, links and scale are fresh
// while other slices keep older values. The valid bit is refreshed first, since that can set the
// rebuild bit tested next.
void TextureStreamingManager::UpdateRendererSlice(int slice)
{
    const int64_t first = int64_t(slice) * m_RenderersPerSlice;
    const int64_t end = std::min<int64_t>(first + m_RenderersPerSlice, GetRendererCount());
    for (int64_t i = std::max<int64_t>(first, 0); i < end && size_t(i) < m_Renderers.size(); ++i)
    {
        Renderer* renderer = m_Renderers[size_t(i)];
        if (renderer == nullptr)
            continue; // fed by hand
        const int index = int(i);
        RefreshRendererRecord(index, *renderer, false);
        if ((m_Data->GetRenderers()[size_t(index)].linkWord & StreamingRendererRecord::kRebuildLinksBit) != 0)
        {
            RebuildRendererLinks(index, *renderer);
            m_Data->GetRenderers()[size_t(index)].linkWord &= ~StreamingRendererRecord::kRebuildLinksBit;
        }
        const AABB bounds = renderer->GetWorldAABB();
        SetRendererBounds(index, bounds.m_Center, bounds.m_Extent, ScaleMetricOf(renderer->GetWorldMatrix()));
    }
}

bool TextureStreamingManager::SetUpJob(int slice, int maxLevelReduction, int masterLimit)
{
    if (m_StreamingCount == 0 || GetRendererCount() == 0)
        return false;
    const QualitySettings::QualitySetting& level = m_Level;
    m_Results->maxLevelReduction = uint8_t(std::clamp(maxLevelReduction, 0, 127));
    m_Results->masterTextureLimit = uint8_t(std::clamp(masterLimit, 0, 127));
    m_Results->Resize(int(m_Data->GetTextures().size()), GetRendererCount());
    m_Results->ResizeLoadOrder(level.streamingMipmapsMaxFileIORequests);
    // Resize may have changed the number of slices, so it runs before this check.
    m_JobInput.sliceIndex = slice < m_Results->GetSliceCount() ? slice : 0;
    m_JobInput.budget = m_Budget;
    m_JobInput.nonStreamingMemory = m_NonStreamingMemory;
    m_JobInput.maxLevelReduction = maxLevelReduction;
    m_JobInput.masterTextureLimit = masterLimit;
    m_JobInput.forceReduce = false;
    m_JobInput.cameras.clear_dealloc();
    m_JobInput.cameras.assign(m_Cameras.begin(), m_Cameras.end());
    if (level.streamingMipmapsAddAllCameras && s_SceneCameras != nullptr)
        s_SceneCameras(m_JobInput.cameras);
    // In use: linked from some renderer.
    m_Data = TextureStreamingData::Unshare(m_Data);
    // Built afresh from valid renderers only, so a texture linked solely from disabled ones is
    // neither computed nor listed for loading. This is the last change to the store before it is
    // handed over.
    dynamic_array<uint8_t>& inUse = m_Data->GetInUseFlags();
    std::fill(inUse.begin(), inUse.end(), uint8_t(0));
    const dynamic_array<StreamingTextureLink>& links = m_Data->GetLinks();
    for (const StreamingRendererRecord& renderer : m_Data->GetRenderers())
    {
        if (renderer.firstLink < 0 || (renderer.linkWord & StreamingRendererRecord::kValidBit) == 0)
            continue;
        for (uint64_t l = uint64_t(renderer.firstLink);
             l < uint64_t(renderer.firstLink) + renderer.GetLinkCount() && l < links.size(); ++l)
            if (links[size_t(l)].textureIndex >= 0 && size_t(links[size_t(l)].textureIndex) < inUse.size())
                inUse[size_t(links[size_t(l)].textureIndex)] = 1;
    }
    // Until the job gives this reference back the count is above 1, so the next Unshare makes a
    // copy for the manager and leaves the job its snapshot.
    TextureStreamingData::Retain(m_Data);
    m_JobInput.data = m_Data;
    m_JobInput.results = m_Results;
    return true;
}

void TextureStreamingManager::Update()
{
    PublishInitialUploadMip(); // the master texture limit may have changed
    if (!m_TexturesRegistered)
        return;
    // The code below reads what the job wrote and changes what it uses.
    WaitForJob();
    // Done before ApplyResults, because finished loads free part of the request limit.
    if (m_PendingLoads != 0)
        RecountPendingLoads();
    if (IsEnabled())
    {
        dynamic_array<StreamingResultEntry>& final = m_Results->GetFinal();
        m_LastResults.resize_initialized(final.size() * 2, uint8_t(0));
        for (size_t t = 0; t < final.size(); ++t)
        {
            m_LastResults[2 * t] = final[t].desiredMip;
            m_LastResults[2 * t + 1] = final[t].budgetedMip;
        }
        m_LastLoadOrderCount = m_JobInput.loadOrderCount;
        if (m_Results->GetRenderersPerSlice() != m_RenderersPerSlice)
            m_Results->SetRenderersPerSlice(m_RenderersPerSlice);
        ResetStatistics();
        ApplyResults();
        if (m_Data->NeedsCompaction(0.1))
        {
            TextureStreamingData* compact = TextureStreamingData::Compact(m_Data);
            TextureStreamingData::Release(m_Data);
            m_Data = compact;
        }
        if (m_Results->NeedsShrink())
        {
            TextureStreamingResults* shrunk = TextureStreamingResults::ShrinkCopy(m_Results);
            TextureStreamingResults::Release(m_Results);
            m_Results = shrunk;
        }
        // The slice count can shrink between frames, so the counter is tested before use; with 3
        // slices the frames take 0, 1, 2, 0.
        if (m_SliceCounter >= m_Results->GetSliceCount())
            m_SliceCounter = 0;
        UpdateRendererSlice(m_SliceCounter);
        const int masterLimit = Texture::GetMasterTextureLimit();
        // Raised to the limit so that the range the job clamps to is not empty.
        const int maxReduction = std::max(m_Level.streamingMipmapsMaxLevelReduction, masterLimit);
        if (SetUpJob(m_SliceCounter, maxReduction, masterLimit))
        {
            ScheduleJob(m_Fence, &TextureStreamingJob, &m_JobInput);
            m_JobRunning = true;
        }
        ++m_SliceCounter;
    }
    else
    {
        if (m_RestorePending)
        {
            RestoreAll();
            // A load started just now does not change loadedMip, so the restore stays pending
            // until a later recount marks the texture as loaded.
            bool differs = false;
            const dynamic_array<StreamingTextureRecord>& records = m_Data->GetTextures();
            for (size_t t = 0; t < records.size() && t < m_Streaming.size(); ++t)
            {
                if (records[t].texelCount < 0.0f || m_Streaming[t] == nullptr)
                    continue;
                const int target =
                    t * 2 + 1 < m_LastResults.size() ? m_LastResults[t * 2 + 1] : (records[t].loadingMip & 0x7F);
                if ((records[t].loadedMip & 0x7F) != target)
                    differs = true;
            }
            m_RestorePending = differs;
        }
        if (m_StatisticsDirty)
        {
            // No job is scheduled while streaming is off, so the totals take every texture at full
            // size.
            ResetStatistics();
            uint64_t full = m_NonStreamingMemory;
            for (const StreamingTextureRecord& record : m_Data->GetTextures())
                if (record.texelCount >= 0.0f)
                    full += uint64_t(std::max(record.sizes[0], 0));
            m_Statistics.desiredMemory = m_Statistics.targetMemory = m_Statistics.fullMemory = full;
            m_StatisticsDirty = false;
        }
    }
    m_Cameras.clear();
}

// Needs the manager to exist, so it may be called only between CreateManager and DestroyManager;
// GetTextureStreamingManagerPtr returns null outside that span.
TextureStreamingManager& GetTextureStreamingManager()
{
    return *s_Manager;
}

TextureStreamingManager* GetTextureStreamingManagerPtr()
{
    return s_Manager;
}
