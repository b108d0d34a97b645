#pragma once
// The engine's one owner of the real-time GI kit: it loads and holds the GI data the active
// scenes list, answers the engine's GI interface and keeps the kit's update manager. Created by
// the runtime's start-up callback and registered as the engine's IEnlighten until shutdown.
//
// Main thread only, except the scene-loading thread's calls (see IEnlighten.h): QueueAllSystems
// and InvalidateEnvironment from that thread are handed to the main thread, which applies them
// before its next use of the pending systems or the environment hash.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/BaseClasses/IEnlighten.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Enlighten/EnlightenLights.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SortedHashArray.h"

namespace Enlighten
{
class MultithreadCpuUpdateManager;
}
class AtlasedSystem;
namespace Enlighten
{
struct ProbeSet;
}
class Texture2D;
struct EnlightenAtlasRecord;
struct EnlightenGPUAlbedoTargets;
struct AlbedoRendererRecord;
struct RadiosityData;

// The record handed to the kit's worker.
struct EnlightenWorkerProperties
{
    int32_t mode = 1;
    float indirectOutputScale = 1.0f;
    float bounceScale = 0.9f;
    float lastSentSecondValue = 1.0f;
    float fourthValue = 0.0625f;
    float fifthValue = 1.0f;
    float sixthValue = 0.0f;
    uint8_t flags = 0x3C;
};

// A system or probe set: its mapping key and its kit GUID.
struct EnlightenSystemKey
{
    Hash128 key;
    Hash128 kitGuid;
};

class EnlightenRuntimeManager : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    bool SetRendererEmission(int32_t rendererInstanceID, const ColorRGBAf& colour) override;
    bool QueueRendererSystem(int32_t rendererInstanceID) override;
    void GetSceneGIFolder(const TevraScene& scene, const Object* lightmapSettings, core::string& folder) override;
    void OnSceneLoaded(const TevraScene& scene) override;
    void SyncWithSceneMapping(const TevraScene* scene, const core::string& folder,
                              const EnlightenSceneMapping& mapping) override;
    bool LoadSceneGIData(const TevraScene& scene, const core::string& folder,
                         const EnlightenSceneMapping& mapping) override;
    void QueueAllSystems() override;
    void InvalidateEnvironment() override;
    void SuspendUpdates() override { m_Suspended.store(true); }
    IEnlighten* GetRuntime() override { return this; }
    bool AreOutputsReady() override;
    bool GetSynchronous() const override { return m_Synchronous; }
    void SetSynchronous(bool synchronous) override { m_Synchronous = synchronous; }
    int32_t GetEnvironmentResolution() const override { return m_EnvironmentResolution; }
    bool SetEnvironmentData(const float* values, size_t count) override;
    int32_t GetPendingSystemCount() const override;
    bool GetGPUAlbedo() const override { return m_GPUAlbedo; }
    void SetGPUAlbedo(bool gpuAlbedo) override { m_GPUAlbedo = gpuAlbedo; }
    void SetLights(const SharedLightData* const* lights, size_t count) override;
    const EnlightenSceneMapping* GetSceneMappingOf(const Object& lightmapSettings) override;
    bool IsRealtimeGIActive() override;

    // The scene-level load of a scene's GI data by handle (what LoadSceneGIData does).
    bool LoadSceneGIDataForHandle(int32_t scene, const core::string& folder, const EnlightenSceneMapping& mapping);
    // Commits the scene's staged data and drops loaded data the mapping no longer lists.
    void SyncWithSceneMappingForHandle(int32_t scene, const EnlightenSceneMapping& mapping);

    // --- Kit systems and atlases ---
    // The kit's systems and probe sets become the wanted sets (the registry's data of the removed
    // ones dropped when removeData is set).
    void SyncKitObjects(SortedHashArray<Hash128>& systems, SortedHashArray<Hash128>& probeSets,
                        const EnlightenSceneMapping& mapping, bool removeData);
    void SyncSystems(SortedHashArray<Hash128>& wanted, const EnlightenSceneMapping& mapping, bool removeData);
    // Adds the system of that mapping key with its two outputs in its atlas; logged and withdrawn
    // again on any failure.
    bool AddKitSystem(const Hash128& hash, const EnlightenSceneMapping& mapping);
    void RemoveKitSystem(const EnlightenSystemKey& entry);
    // The kit's probe sets become the wanted set; each writes into the probe output from the
    // first index the probe index map gives it (a set the map does not list is left out).
    void SyncProbeSets(SortedHashArray<Hash128>& wanted, const dynamic_array<LightProbeSetIndexEntry>& indexMap,
                       bool removeData);
    bool AddKitProbeSet(const Hash128& hash, const ProbeSetData& data,
                        const dynamic_array<LightProbeSetIndexEntry>& indexMap);
    // Sizes the probe output for the light probes (none: empty) once no kit probe set points
    // into it, and fills the probe index map.
    void PrepareProbeOutput(LightProbes* probes, dynamic_array<LightProbeSetIndexEntry>& indexMap);
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutput() const { return m_ProbeOutput; }
    size_t GetKitProbeSetCount() const { return m_KitProbeSets.size(); }
    // Where the kit writes the system's output of the kind (0 irradiance, 1 directionality) in
    // its atlas texture, with the row pitch; null when the system or its atlas is not in the
    // mapping or its block does not fit the atlas. Takes one count on the atlas record.
    void* PrepareAtlasTexture(const Hash128& kitGuid, AtlasedSystem& system, int32_t kind,
                              const EnlightenSceneMapping& mapping, int32_t& rowBytes);
    // Uploads every atlas texture the kit or the engine wrote since the last upload (clearing
    // its dirty flag); whether anything was uploaded.
    bool UploadOutputTextures();
    // Whether any kit probe set wrote new output since the last call.
    bool ReadProbeOutputCounters();
    // Releases the atlas records no system counts any more (the per-frame update).
    void ReleaseUnusedAtlases();
    // Frees the record and destroys its textures, unless it is still in use (logged; the
    // textures stay).
    static void ReleaseAtlasRecord(EnlightenAtlasRecord* record);
    // The real-time lightmap table of the active settings from the atlases' textures.
    void UpdateRealtimeLightmapTable();
    // A system's output texture by mapping key: 0 irradiance, 1 directionality, 2 albedo copy.
    Texture2D* GetSystemOutputTexture(const Hash128& mappingKey, int32_t index);
    EnlightenAtlasRecord* FindAtlas(const Hash128& atlasHash);
    AtlasedSystem* FindKitSystem(const Hash128& kitGuid);
    size_t GetKitSystemCount() const { return m_KitSystems.size(); }
    size_t GetAtlasCount() const { return m_Atlases.size(); }

    // The scene lights' records and the explicit list become the kit's lights.
    void UpdateLights();
    EnlightenRuntimeLights& GetLights() { return m_Lights; }

    // Applies what the loading thread handed over (queued systems, an invalidated environment).
    void ApplyLoaderRequests();
    bool IsSuspended() const { return m_Suspended.load(); }

    GIDataRegistry& GetRegistry() { return m_Registry; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }
    const dynamic_array<Hash128>& GetPendingSystems() const { return m_PendingSystems; }
    const dynamic_array<Hash128>& GetAlbedoQueue() const { return m_AlbedoQueue; }
    const EnlightenWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    int32_t GetProcessorCount() const { return m_ProcessorCount; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    // The kit's update manager, made on first need.
    Enlighten::MultithreadCpuUpdateManager* GetOrCreateUpdateManager();
    // (Re-)creates the update manager: the kit is emptied first (data kept), lights and the
    // environment are sent again, and everything the registry holds is added back.
    void CreateUpdateManager();
    // Whether the worker count, the irradiance format or the directional mode differs from what
    // the update manager was made with.
    bool NeedsNewUpdateManager() const;
    void UpdateWorkerProperties(bool force);

    // --- Per-frame update ("PostLateUpdate/EnlightenRuntimeUpdate") ---
    // Stops at once while real-time GI is inactive, headless or without an update manager.
    void UpdateRuntime();
    // The frame's work once those hold: re-creation, pending systems within the budget (at most
    // four stalled frames), environment, lights, worker properties, albedo queue, kit update,
    // output upload and release of unused atlases.
    void RunFrameUpdate();
    // The pending systems' albedo and emission within the budget, on the GPU path when the device
    // and the manager allow it; true when the pending work counts as done for this frame.
    bool ProcessPendingSystems(int32_t budgetMs);
    // CPU path: each system tried once (queued for the kit on success, dropped either way).
    bool ProcessPendingSystemsCPU(int32_t budgetMs, const EnlightenSceneMapping& mapping);
    // GPU path: each pending system started once, and completed once its readbacks arrived.
    bool ProcessPendingSystemsGPU(int32_t budgetMs, const EnlightenSceneMapping& mapping);
    // Renders the system's albedo (and emission) from its renderers; the CPU path fills the kit's
    // buffers at once, the GPU path leaves its readbacks in the targets.
    bool InitializeSystemAlbedo(const Hash128& kitGuid, const EnlightenSceneMapping& mapping, bool withEmission,
                                EnlightenGPUAlbedoTargets* targets, bool gpu);
    // Whether the system's GPU work is finished (queued for the kit when it succeeded).
    bool CompleteGPUAlbedo(const Hash128& kitGuid, EnlightenGPUAlbedoTargets& targets);
    size_t GetGPUAlbedoTargetCount() const { return m_GPUAlbedoTargets.size(); }
    // Hands a system's albedo to the kit; false (logged) when the system or a buffer is missing.
    bool ApplyAlbedo(const Hash128& kitGuid);
    void UpdateEnvironment();
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    int32_t GetUnfinishedFrameCount() const { return m_UnfinishedFrames; }
    int32_t GetKitUpdateCount() const { return m_UpdateCount; }
    int32_t GetAlbedoPassCount() const { return m_AlbedoPassCount; }
    int32_t GetOutputUploadCount() const { return m_OutputUploadCount; }
    bool GetLastOutputsReady() const { return m_LastOutputsReady; }
    Enlighten::MultithreadCpuUpdateManager* GetUpdateManager() const { return m_UpdateManager; }

    // The kit GUID (0, 8) of the one environment, and its sizes.
    static Hash128 GetEnvironmentGuid() { return Hash128(0, 8); }
    static constexpr int32_t kEnvironmentResolution = 8;
    static constexpr size_t kEnvironmentFloatCount = 6 * 8 * 8 * 4;

private:
    void QueueAllSystemsNow();
    static const EnlightenSceneMapping& GetActiveSceneMapping();
    // The system's data when it has every buffer the albedo needs; null otherwise.
    RadiosityData* GetAlbedoReadyData(const Hash128& kitGuid);
    bool FinishGPUAlbedo(const Hash128& kitGuid, EnlightenGPUAlbedoTargets& targets);
    static bool InitialiseKitBuffers(RadiosityData& data, int32_t width, int32_t height, bool withEmission);
    // A system leaving the kit leaves the pending systems too, with its GPU work.
    void DropPendingSystem(const Hash128& kitGuid);
    void FreeGPUAlbedoTargets();

    bool m_Synchronous = false;
    dynamic_array<Hash128> m_PendingSystems;
    dynamic_array<Hash128> m_AlbedoQueue;
    GIDataRegistry m_Registry;
    int32_t m_WorkerThreadCount = 1;
    Enlighten::MultithreadCpuUpdateManager* m_UpdateManager = nullptr;
    EnlightenWorkerProperties m_WorkerProperties;
    SortedHashArray<EnlightenSystemKey> m_Systems;
    SortedHashArray<EnlightenSystemKey> m_ProbeSets;
    EnlightenRuntimeLights m_Lights;
    std::map<Hash128, AtlasedSystem*> m_KitSystems;
    std::map<Hash128, Hash128> m_KitGuidToKey;
    std::map<Hash128, EnlightenAtlasRecord*> m_Atlases;
    // A kit probe set and the output update counter last read from it.
    struct KitProbeSetEntry
    {
        Enlighten::ProbeSet* probeSet;
        int32_t counter;
    };
    std::map<Hash128, KitProbeSetEntry> m_KitProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutput{kMemGI};
    dynamic_array<LightProbeSetIndexEntry> m_ProbeIndexMap{kMemGI};
    bool m_GPUAlbedo = true;
    std::map<Hash128, EnlightenGPUAlbedoTargets*> m_GPUAlbedoTargets;
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = kEnvironmentResolution;
    float* m_EnvironmentBuffer = nullptr;
    size_t m_EnvironmentBufferBytes = 0;
    bool m_OutputUpload = true;
    std::atomic<bool> m_Suspended{false};
    bool m_LastOutputsReady = false;
    int32_t m_ProcessorCount = 1;
    int32_t m_UpdateCount = 0;
    int32_t m_AlbedoPassCount = 0;
    int32_t m_OutputUploadCount = 0;
    int32_t m_CreatedWorkerCount = 0;
    bool m_CreatedRGB9E5 = false;
    int32_t m_CreatedLightmapsMode = 0;
    int32_t m_UnfinishedFrames = 0;
    int32_t m_PreviousPendingCount = 0;
    // Requests of the scene-loading thread waiting for the main thread.
    std::atomic<bool> m_LoaderQueuedAllSystems{false};
    std::atomic<bool> m_LoaderInvalidatedEnvironment{false};
};

EnlightenRuntimeManager* GetEnlightenRuntimeManager();
// The albedo renderer's list for the system of that input hash: its renderers in mapping order
// with their scale-offsets inside the system (empty for an unknown system).
std::vector<AlbedoRendererRecord> BuildAlbedoRendererList(const Hash128& inputSystemHash,
                                                          const EnlightenSceneMapping& mapping);
class SceneLights;
// The runtime's mirror of the scene's lights ("EnlightenRuntime", real-time lights only), null
// while the runtime is down.
SceneLights* GetEnlightenSceneLights();
// Whether the GI output's irradiance format is RGB9E5 (else RGBM in four 8-bit channels).
bool IsRGB9E5IrradianceFormat();
// Start-up and shutdown of the runtime (the start-up callback calls them; tests may too).
void InitializeEnlightenRuntime();
void ShutdownEnlightenRuntime();
