#pragma once
// Decides how many mip levels of each streaming texture are resident. Textures opt in with
// m_StreamingMipmaps (a 2D texture of several levels whose pixels are streamed from a resource
// file) and order themselves by priority; renderers tell the manager where their textures are
// drawn. Once per frame ("EarlyUpdate/UpdateTextureStreamingManager") Update applies the previous
// job's results by reloading textures from another first mip through the asynchronous texture
// upload, refreshes one slice of renderers and starts the next job. Quality levels switch it on
// and off and set its budget. Renderers join while they are in the scene; one slice of them a
// frame brings its bounds up to date and relinks the textures its materials show. Main thread
// only, except the job (and GetInitialUploadMip, which the loading thread asks).
//
//   TextureStreamingManager& streaming = GetTextureStreamingManager();
//   streaming.SetActive(true);
//   streaming.SetMemoryBudget(256.0f);
//   streaming.AddRenderer(*meshRenderer);          // done by the renderer entering the scene
//   streaming.Update();
//   // Records fed by hand (no renderer behind them):
//   const int record = streaming.AddRenderer();
//   streaming.SetRendererBounds(record, center, extents, 1.0f);
//   streaming.SetRendererTextures(record, textures, metrics, 1);
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Streaming/Textures/TextureStreamingJob.h"

class Material;
class Renderer;
class Texture2D;
class TextureStreamingData;
class TextureStreamingResults;

struct TextureStreamingStatistics
{
    uint64_t nonStreamingMemory = 0;
    uint64_t budget = 0;
    int64_t currentMemory = -1;
    uint64_t targetMemory = 0;
    uint64_t desiredMemory = 0;
    uint64_t fullMemory = 0;
    uint64_t loadsIssued = 0;
};

class TextureStreamingManager
{
public:
    TextureStreamingManager();
    ~TextureStreamingManager();
    TextureStreamingManager(const TextureStreamingManager&) = delete;
    TextureStreamingManager& operator=(const TextureStreamingManager&) = delete;

    // The current quality level's file, reduction and camera settings (kept from the level last
    // applied), then the three calls below.
    void SetQualityLevel(const QualitySettings::QualitySetting& level);
    void SetActive(bool active);
    void SetMemoryBudget(float megabytes);
    void SetRenderersPerFrame(int count);
    bool IsActive() const { return m_Active; }
    int GetRenderersPerFrame() const { return m_RenderersPerSlice; }
    // The device supports mip streaming, streaming is active and the budget is not 0.
    bool IsEnabled() const;

    void AddTexture(Texture2D& texture);
    void RemoveTexture(Texture2D& texture);
    bool IsStreamingTexture(const Texture2D& texture) const;

    // A renderer in the scene: nothing before textures are registered or when it has its record;
    // otherwise a record whose links are built in the renderer's next slice.
    void AddRenderer(Renderer& renderer);
    // Its record goes (the renderer moved into the freed index is renumbered); nothing when it has
    // none.
    void RemoveRenderer(Renderer& renderer);
    // A texture of the material changed: the renderer owning the material relinks its textures
    // in its next slice (nothing for materials without a registered owner).
    void OnMaterialTextureChanged(Material& material);

    // A renderer record with no renderer behind it; the index stays until RemoveRenderer, which
    // moves the last record into the freed index (and answers that record's old index, -1 when
    // none moved).
    int AddRenderer();
    int RemoveRenderer(int index);
    int GetRendererCount() const;
    // Where the renderer is (world bounds) and the product of its two largest scale axes.
    void SetRendererBounds(int index, const Vector3f& center, const Vector3f& extents, float scaleMetric);
    // The textures the renderer draws, each with the UV metric of its mesh channel divided by its
    // tiling; textures that are not registered streaming textures are left out.
    void SetRendererTextures(int index, Texture2D* const* textures, const float* metrics, int count);

    // The cameras of this frame beside the scene's (emptied by every update).
    void AddCamera(const StreamingCameraRecord& camera) { m_Cameras.push_back(camera); }
    // The scene's cameras, asked for when "streamingMipmapsAddAllCameras" is on (installed by the
    // camera subsystem; none without it).
    typedef void (*SceneCameraQuery)(dynamic_array<StreamingCameraRecord>& cameras);
    static void SetSceneCameraQuery(SceneCameraQuery query);

    // The first mip a streaming texture uploads from while streaming is enabled.
    int GetInitialMipLevel() const;
    // The first mip a newly loaded texture of that many levels uploads from: its last level at
    // most when it is a streaming texture and streaming is enabled, else 0. Any thread.
    int GetInitialUploadMip(int mipCount) const;
    // The loaded mip of a registered streaming texture (-1 otherwise).
    int GetLoadedMipLevel(const Texture2D& texture) const;
    int GetBudgetedMipLevel(const Texture2D& texture) const;

    void Update();
    const TextureStreamingStatistics& GetStatistics() const { return m_Statistics; }
    uint64_t GetPendingLoadCount() const { return m_PendingLoads; }

private:
    void RegisterAllTextures();
    void WaitForJob();
    void ClearResults();
    void MarkRestore();
    void ResetStatistics();
    void RecountPendingLoads();
    void ApplyResults();
    void RestoreAll();
    bool Reload(Texture2D& texture, int index, int mip);
    bool SetUpJob(int slice, int maxLevelReduction, int masterLimit);
    void UpdateRendererSlice(int slice);
    void RegisterSceneRenderers();
    void RefreshRendererRecord(int index, Renderer& renderer, bool force);
    void RebuildRendererLinks(int index, Renderer& renderer);
    void PublishInitialUploadMip();

    QualitySettings::QualitySetting m_Level;
    dynamic_array<StreamingCameraRecord> m_Cameras;
    uint64_t m_Budget = 0;
    TextureStreamingData* m_Data;
    TextureStreamingResults* m_Results;
    dynamic_array<uint8_t> m_LastResults; // desired and budgeted mip per texture
    int32_t m_LastLoadOrderCount = 0;
    dynamic_array<Texture2D*> m_NonStreaming;
    dynamic_array<uint64_t> m_NonStreamingSizes;
    uint64_t m_NonStreamingMemory = 0;
    TextureStreamingStatistics m_Statistics;
    bool m_StatisticsDirty = true;
    int32_t m_StreamingCount = 0;
    dynamic_array<Texture2D*> m_Streaming;
    dynamic_array<Renderer*> m_Renderers; // by record index; null for records fed by hand
    // GetInitialMipLevel while enabled, else 0, for the loading thread.
    std::atomic<int32_t> m_InitialUploadMip{0};
    TextureStreamingJobInput m_JobInput;
    int32_t m_SliceCounter = 0;
    JobFence m_Fence;
    int32_t m_RenderersPerSlice = 512;
    uint64_t m_PendingLoads = 0;
    bool m_RestorePending = false;
    bool m_Active = false;
    bool m_TexturesRegistered = false;
    bool m_JobRunning = false;
};

TextureStreamingManager& GetTextureStreamingManager();
TextureStreamingManager* GetTextureStreamingManagerPtr();
