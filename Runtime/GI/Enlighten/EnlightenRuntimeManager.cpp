/*
 * Runs the real-time GI kit for the player: one global manager, made at static startup, holds the
 * kit's update manager and feeds it systems, probe sets, lights, environment and albedo. Scene
 * data is staged per scene handle, then committed and turned into kit objects when the scene
 * mapping is synchronised. After that the player loop calls RunFrameUpdate, which drains the
 * pending systems and the albedo queue within a time budget, sends what changed, and uploads the
 * finished outputs. Changes are found by comparing stored values and hashes with current ones, so
 * resetting a stored hash is how a resend is requested. Loader threads do not touch the queues:
 * they set atomic flags that the main thread later collects.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include <chrono>
#include <cmath>
#include <cstring>
#include "Platform/GIKit/GeoMemory.h"
#include "Platform/GIKit/MaterialBuffers.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox/SkyboxProcessor.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenKitServices.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/EnlightenWorkerThreads.h"
#include "Runtime/GI/Enlighten/SceneLights.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
// Both globals are set by InitializeEnlightenRuntime and are null before it and after shutdown, so
// callers of the getters have to check them.
EnlightenRuntimeManager* gEnlightenRuntimeManager = nullptr;
SceneLights* gEnlightenSceneLights = nullptr;

// Texture formats of the GI output: RGB9E5 (22) when the device samples it, else RGBA32 (4)
// holding RGBM.
constexpr int32_t kEnlightenRuntimeIrradianceRGB9E5 = 22;
constexpr int32_t kEnlightenRuntimeIrradianceRGBM = 4;
// The same format in the numbering of the graphics capability query; 22 above belongs to the
// texture numbering, and the two must not be mixed.
constexpr int32_t kEnlightenRuntimeGraphicsFormatRGB9E5 = 73;
// Holds RGB9E5 until the graphics capabilities are final and the callback below picks the real
// format. A manager created before that is replaced on a later frame if the choice differs,
// because NeedsNewUpdateManager compares the two.
int32_t gEnlightenRuntimeIrradianceFormat = kEnlightenRuntimeIrradianceRGB9E5;

// Registered on the graphicsCapsFinal callback. Fallback formats are refused in the query, so a
// device that could only substitute another format gets RGBM.
void EnlightenRuntimeSelectOutputFormat()
{
    const bool rgb9e5 = GetGraphicsCaps().IsFormatSupported(GraphicsFormat(kEnlightenRuntimeGraphicsFormatRGB9E5),
                                                            kUsageSample, GraphicsCaps::kFallbackNotAllowed);
    gEnlightenRuntimeIrradianceFormat = rgb9e5 ? kEnlightenRuntimeIrradianceRGB9E5 : kEnlightenRuntimeIrradianceRGBM;
}

void EnlightenRuntimeStartup(void*)
{
    InitializeEnlightenRuntime();
}

// Looks the manager up on each call instead of keeping a pointer, so a call outside the manager's
// lifetime does nothing.
void EnlightenRuntimeUpdate()
{
    if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
        manager->UpdateRuntime();
}

void EnlightenRuntimeCleanup(void*)
{
    ShutdownEnlightenRuntime();
}

StaticCallbackNode s_EnlightenRuntimeNode(&EnlightenRuntimeStartup, &EnlightenRuntimeCleanup,
                                          kStaticCallbackOrderDefault);

// The mapping's system and probe-set hashes as GUID-only sets.
void EnlightenRuntimeMappingHashes(const EnlightenSceneMapping& mapping, SortedHashArray<Hash128>& systems,
                                   SortedHashArray<Hash128>& probeSets)
{
    // The radiosity system hash names the data in the registry and on disk. The input system hash,
    // which the albedo queue and pending list use, is a different key and must not be put in this
    // set.
    for (const EnlightenSystemInformation& system : mapping.m_Systems)
        systems.push_back(system.radiositySystemHash);
    for (const Hash128& probeSet : mapping.m_Probesets)
        probeSets.push_back(probeSet);
}
} // namespace

EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_PendingSystems(kMemGI), m_AlbedoQueue(kMemGI), m_Systems(kMemGI), m_ProbeSets(kMemGI),
      m_ProcessorCount(::GetProcessorCount())
{
}

// Teardown runs from the outside in: readers of the probe output first, then kit objects, the
// update manager, and last the memory they used. Moving a free ahead of the flush would leave
// queued kit commands pointing at released data.
EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The active probes read straight from m_ProbeOutput, which dies with this object, so they are
    // detached before anything else.
    if (LightProbes* probes = GetActiveLightProbes())
        probes->SetRealtimeProbeOutput(nullptr, 0);
    // Data a kit object still points at goes only with that object (below, after a flush).
    m_Registry.RemoveUnusedSystems([this](const Hash128& hash) { return m_Systems.contains(hash); });
    // The predicate answers whether a hash is still in use: data with a kit object behind it is
    // kept here.
    m_Registry.RemoveUnusedProbeSets([this](const Hash128& hash) { return m_ProbeSets.contains(hash); });
    {
        // Empty wanted sets make the sync withdraw each remaining system and probe set from the
        // kit.
        SortedHashArray<Hash128> none(kMemTempAlloc);
        SortedHashArray<Hash128> noProbeSets(kMemTempAlloc);
        SyncKitObjects(none, noProbeSets, EnlightenSceneMapping(), true);
    }
    m_Lights.Clear();
    if (m_UpdateManager != nullptr)
    {
        // The removals above are queued commands; they have to run before the manager that
        // executes them is released.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // Every system is gone with the update manager: no record is in use any more.
    for (auto& [hash, record] : m_Atlases)
        ReleaseAtlasRecord(record);
    m_Atlases.clear();
    FreeGPUAlbedoTargets();
    m_PendingSystems.clear();
    m_AlbedoQueue.clear();
    m_EnvironmentHash = Hash128();
    // Staging may still be under way for a loader, so it is waited for before the registry is
    // destroyed with this object.
    m_Registry.WaitForStaging();
    if (m_EnvironmentBuffer != nullptr)
        TEVRA_FREE(kMemGI, m_EnvironmentBuffer);
    m_EnvironmentBuffer = nullptr;
}

// Returns null when creation fails, so callers that use the result have to test it. It does not
// replace an existing manager whose settings are out of date; RunFrameUpdate does that.
Enlighten::MultithreadCpuUpdateManager* EnlightenRuntimeManager::GetOrCreateUpdateManager()
{
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    return m_UpdateManager;
}

namespace
{
int32_t EnlightenRuntimeLightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}
} // namespace

// The worker count, output format and lightmaps mode are fixed when the kit's manager is made, so
// a change in one of them calls for a new manager rather than an update.
bool EnlightenRuntimeManager::NeedsNewUpdateManager() const
{
    return m_UpdateManager == nullptr || m_CreatedWorkerCount != GetEnlightenWorkerThreadCount(m_ProcessorCount) ||
           m_CreatedRGB9E5 != IsRGB9E5IrradianceFormat() || m_CreatedLightmapsMode != EnlightenRuntimeLightmapsMode();
}

// Replaces the kit's manager and brings the new one up to the present state. On failure
// m_UpdateManager stays null, and UpdateRuntime then does nothing until a call to
// GetOrCreateUpdateManager tries again.
void EnlightenRuntimeManager::CreateUpdateManager()
{
    if (m_UpdateManager != nullptr)
    {
        // Kit objects belong to the manager that made them, so they are withdrawn and the queue is
        // flushed before the old manager goes. The registry keeps the loaded data, from which the
        // objects are made again below.
        SortedHashArray<Hash128> none(kMemTempAlloc);
        SortedHashArray<Hash128> noProbeSets(kMemTempAlloc);
        SyncKitObjects(none, noProbeSets, EnlightenSceneMapping(), false);
        m_UpdateManager->FlushCommands();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // The new kit knows no light and no environment: both are sent again.
    m_Lights.Clear();
    // A zero hash stands for no environment. With environment lighting active the next
    // UpdateEnvironment sees a difference and sends the sky; with it inactive zero equals zero,
    // which is right for an empty kit.
    m_EnvironmentHash = Hash128();
    // These are the values NeedsNewUpdateManager compares with; without recording them the manager
    // would be made anew each frame.
    m_CreatedRGB9E5 = IsRGB9E5IrradianceFormat();
    m_CreatedLightmapsMode = EnlightenRuntimeLightmapsMode();
    m_WorkerThreadCount = GetEnlightenWorkerThreadCount(m_ProcessorCount);
    m_CreatedWorkerCount = m_WorkerThreadCount;
    Enlighten::UpdateManagerProperties properties;
    properties.m_UseWorkerThread = true;
    properties.m_ThreadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
    {
        // No manager took the thread group over, so the reference from Create is dropped here.
        if (properties.m_ThreadGroup != nullptr)
            properties.m_ThreadGroup->Release();
        return;
    }
    // Forced, because the stored properties may equal the current settings although this new
    // manager has never received them.
    UpdateWorkerProperties(true);
    if (LightProbes* probes = GetActiveLightProbes())
        probes->BuildProbeSetIndexMap(m_ProbeIndexMap);
    // The registry's loaded sets are used, not only the hashes of the current mapping, so data
    // that other scenes hold is restored as well.
    if (const LightmapSettings* settings = GetLightmapSettings())
        SyncKitObjects(m_Registry.GetLoadedSystemHashes(), m_Registry.GetLoadedProbeSetHashes(),
                       settings->GetEnlightenSceneMapping(), true);
}

// Sends the GI scales when one has changed, when bit 0x40 of the flags is set, or when forced.
// Without lightmap settings each scale counts as 1.
void EnlightenRuntimeManager::UpdateWorkerProperties(bool force)
{
    const LightmapSettings* settings = GetLightmapSettings();
    const float bounce = settings != nullptr ? settings->GetGISettings().m_BounceScale : 1.0f;
    const float indirect = settings != nullptr ? settings->GetGISettings().m_IndirectOutputScale : 1.0f;
    const float second = settings != nullptr ? settings->GetGISettings().m_Reserved1 : 1.0f;
    EnlightenWorkerProperties& stored = m_WorkerProperties;
    // Exact float comparison is intended to detect a changed setting, not closeness. The second
    // value is compared and stored although the call below does not pass it on, so changing it
    // alone still causes a resend.
    if (!force && stored.bounceScale == bounce && stored.indirectOutputScale == indirect &&
        stored.lastSentSecondValue == second && (stored.flags & 0x40) == 0 && stored.mode == 2)
        return;
    stored.fourthValue = 0.2f;
    stored.flags = uint8_t(stored.flags & ~0x40);
    stored.bounceScale = bounce;
    stored.indirectOutputScale = indirect;
    stored.lastSentSecondValue = second;
    stored.mode = 2;
    if (m_UpdateManager == nullptr)
        return;
    // The indirect output scale comes before the bounce scale in this call; both are floats, so
    // swapping them would compile without complaint.
    m_UpdateManager->UpdateWorkerProperties(stored.mode, stored.indirectOutputScale, stored.bounceScale);
    m_UpdateManager->EnqueueIntegerRequest(-1);
}

// The player loop's entry. It does not create the first update manager: that happens when a scene
// is synchronised or an environment or light update asks for one, so a player without GI data pays
// only for this test.
void EnlightenRuntimeManager::UpdateRuntime()
{
    if (!IsRealtimeGIActive() || IsHeadless() || m_UpdateManager == nullptr)
        return;
    RunFrameUpdate();
}

// One frame of GI work. The order matters: pending systems come first so that lights, environment
// and albedo reach a kit that knows them, then the update is queued, and outputs are read only
// after a flush.
void EnlightenRuntimeManager::RunFrameUpdate()
{
    if (NeedsNewUpdateManager())
        CreateUpdateManager();
    Enlighten::MultithreadCpuUpdateManager* kit = m_UpdateManager;
    if (kit == nullptr)
        return;
    // Collected before the pending count is taken, so systems queued by a loader thread are part
    // of this frame's count. Readiness is computed before the early returns, which keeps it
    // current while updates are suspended or the kit is busy.
    ApplyLoaderRequests();
    m_LastOutputsReady = AreOutputsReady();
    if (m_Suspended.load())
        return;
    // The kit is still busy with earlier work: nothing new this frame.
    if (kit->IsBusy() && !m_Synchronous)
        return;
    const LightmapSettings* settings = GetLightmapSettings();
    const int32_t budget = settings != nullptr ? settings->GetGISettings().m_Reserved0 : 8;
    const int32_t previousPending = m_PreviousPendingCount;
    // Taken before any processing, so the comparison below is between the starts of two frames.
    // Starting from 12 last time and 9 now counts as progress; 9 and 9 does not.
    m_PreviousPendingCount = int32_t(m_PendingSystems.size());
    if (!ProcessPendingSystems(budget))
    {
        // The rest waits for the pending systems, but never more than four frames in a row
        // without progress.
        ++m_UnfinishedFrames;
        if (m_PreviousPendingCount < previousPending || m_UnfinishedFrames < 5)
            return;
        // With the counter at 0 and the count stuck at 9, four frames return early with the
        // counter at 1 to 4; the fifth resets it and goes on, so lights and environment are not
        // starved by systems that cannot finish.
        m_UnfinishedFrames = 0;
    }
    UpdateEnvironment();
    UpdateLights();
    UpdateWorkerProperties(false);
    if (!m_AlbedoQueue.empty())
    {
        const auto start = std::chrono::steady_clock::now();
        for (;;)
        {
            if (ApplyAlbedo(m_AlbedoQueue[0]))
                m_AlbedoQueue.erase(m_AlbedoQueue.begin());
            else
                TEVRA_LOG_ERROR("Failed to issue albedo update.");
            // Time is checked after the work, so at least one entry is tried even with a budget of
            // 0. Elapsed time is rounded to whole milliseconds: with a budget of 8, 7.4 ms carries
            // on and 7.5 ms stops.
            const double elapsed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (std::llround(elapsed) >= budget || m_AlbedoQueue.empty())
                break;
        }
        // The worker request waits until the queue has drained; a queue cut off by the budget
        // continues next frame without it.
        if (m_AlbedoQueue.empty())
            kit->EnqueueWorkerRequest();
        ++m_AlbedoPassCount;
    }
    kit->EnqueueUpdate();
    ++m_UpdateCount;
    if (m_Synchronous)
        kit->FlushCommands();
    bool probesChanged = false;
    if (m_OutputUpload)
    {
        // The main thread reads what the worker wrote only once it ran the update.
        kit->FlushCommands();
        if (UploadOutputTextures())
            ++m_OutputUploadCount;
        probesChanged = ReadProbeOutputCounters();
    }
    // Runs after the upload, which may still need the atlases. The probe callbacks come last, so a
    // listener that calls back into the manager finds this frame's work complete.
    ReleaseUnusedAtlases();
    if (probesChanged)
        GetLightProbesChangedCallbacks().Invoke();
}

// Hands a system's albedo and emissive buffers to the kit. The queue holds kit GUIDs while the
// registry is keyed by radiosity hash, so the GUID is first mapped back; an unmapped GUID leaves
// the zero hash for the lookup.
bool EnlightenRuntimeManager::ApplyAlbedo(const Hash128& kitGuid)
{
    auto key = m_KitGuidToKey.find(kitGuid);
    const Hash128 hash = key != m_KitGuidToKey.end() ? key->second : Hash128();
    RadiosityData* data = m_Registry.GetRadiosityData(hash);
    if (data == nullptr)
    {
        TEVRA_LOG_ERROR("Failed to apply albedo. SystemCoreData %s not found.", Hash128ToString(hash).c_str());
        return false;
    }
    Enlighten::AlbedoBuffer* albedo = GetAlbedoBuffer(*data);
    Enlighten::EmissiveBuffer* emissive = GetEmissiveBuffer(*data);
    Enlighten::DynamicMaterialWorkspace* workspace = GetDynamicMaterialWorkspace(*data);
    // The workspace and material data are not sent below, but a system lacking them is refused as
    // incomplete.
    if (albedo == nullptr || emissive == nullptr || workspace == nullptr || data->materialData == nullptr)
    {
        TEVRA_LOG_ERROR("ApplyAlbedo: missing buffer... albedo:%p emissive:%p materialWS:%p materialData:%p.",
                        static_cast<void*>(albedo), static_cast<void*>(emissive), static_cast<void*>(workspace),
                        static_cast<void*>(data->materialData));
        return false;
    }
    Enlighten::SystemAlbedoData albedoData;
    albedoData.m_AlbedoBuffer = albedo;
    albedoData.m_EmissiveBuffer = emissive;
    albedoData.m_Valid = true;
    if (m_UpdateManager != nullptr)
        m_UpdateManager->SetSystemAlbedo(Geo::GeoGuid::Create(kitGuid.hashData.u64[0], kitGuid.hashData.u64[1]),
                                         albedoData);
    return true;
}

// Sends the sky when its hash differs from the one last handled. Turning environment lighting off
// gives the zero hash, which differs from the stored one and leads to the removal below.
void EnlightenRuntimeManager::UpdateEnvironment()
{
    const LightmapSettings* settings = GetLightmapSettings();
    const Hash128 hash = settings != nullptr && settings->GetGISettings().IsRealtimeEnvironmentLightingActive()
                             ? ::GetEnvironmentHash(GetRenderSettings())
                             : Hash128();
    if (hash == m_EnvironmentHash || m_UpdateManager == nullptr)
        return;
    const Hash128 guid = GetEnvironmentGuid();
    const Geo::GeoGuid kitGuid = Geo::GeoGuid::Create(guid.hashData.u64[0], guid.hashData.u64[1]);
    bool sent = false;
    if (hash != Hash128())
    {
        // The buffer is allocated once and reused for later captures and for SetEnvironmentData;
        // the destructor frees it.
        if (m_EnvironmentBuffer == nullptr)
        {
            m_EnvironmentBuffer =
                static_cast<float*>(TEVRA_MALLOC_NULL(kMemGI, kEnvironmentFloatCount * sizeof(float)));
            m_EnvironmentBufferBytes = m_EnvironmentBuffer != nullptr ? kEnvironmentFloatCount * sizeof(float) : 0;
        }
        if (m_EnvironmentBuffer != nullptr &&
            ProcessSkybox(GetRenderSettings(), m_EnvironmentResolution, m_EnvironmentBuffer))
        {
            m_UpdateManager->UpdateEnvironment(kitGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
            sent = true;
        }
    }
    // A sky that cannot be captured takes the old environment out rather than keeping it.
    if (!sent)
        m_UpdateManager->RemoveEnvironment(kitGuid);
    m_UpdateManager->EnqueueWorkerRequest();
    // Stored even when the capture failed, so a sky that cannot be processed is not tried again
    // each frame, only once its hash changes or is invalidated.
    m_EnvironmentHash = hash;
}

// Changes a renderer's emission in three steps: the material's emissive is made dynamic and given
// the colour, the system's emissive buffer is rebuilt from its texture, and the system is queued
// for RunFrameUpdate to send. False means that nothing was queued.
bool EnlightenRuntimeManager::SetRendererEmission(int32_t rendererInstanceID, const ColorRGBAf& colour)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* renderer = mapping.FindRendererInformation(rendererInstanceID);
    // The id is an index into m_Systems. Negative ids are rejected before the cast, which would
    // otherwise turn -1 into a huge unsigned number.
    if (renderer == nullptr || renderer->systemId < 0 || size_t(renderer->systemId) >= mapping.m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[size_t(renderer->systemId)];
    RadiosityData* data = m_Registry.GetRadiosityData(system.radiositySystemHash);
    if (data == nullptr)
        return false;
    Enlighten::DynamicMaterialWorkspace* workspace = GetDynamicMaterialWorkspace(*data);
    uint8_t* emissiveTexels = GetEmissiveTextureData(*data);
    Enlighten::EmissiveBuffer* emissive = GetEmissiveBuffer(*data);
    if (workspace == nullptr || emissiveTexels == nullptr || emissive == nullptr || data->materialData == nullptr)
        return false;
    // Only the three colour channels are converted to linear; alpha passes through unchanged.
    const float linear[4] = {GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b),
                             colour.a};
    const size_t lookupBytes = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->materialData);
    void* lookup = GEO_ALIGNED_MALLOC(lookupBytes, 16,
                                      "Enlighten::CalcMaterialGuidsLookupWorkspaceSize(radData->materialData) 16");
    if (lookup == nullptr)
        return false;
    const uint64_t instance[2] = {renderer->instanceHash.hashData.u64[0], renderer->instanceHash.hashData.u64[1]};
    const uint64_t allBits[2] = {~0ull, ~0ull};
    // The colour is set only if the material could first be made dynamic. Both calls share the
    // scratch memory, which is freed before the result is tested so that the failure path does not
    // leak it.
    const bool set =
        Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace, data->materialData, instance, allBits, allBits,
                                                       lookup) &&
        Enlighten::SetMaterialEmissiveColour(workspace, data->materialData, instance, allBits, allBits, linear, lookup);
    GEO_ALIGNED_FREE(lookup);
    if (!set)
        return false;
    int32_t width = 0;
    int32_t height = 0;
    GetOutputTextureSize(*data, width, height);
    if (!Enlighten::InitialiseEmissiveBufferFromTexture(data->inputWorkspace,
                                                        reinterpret_cast<const uint16_t*>(emissiveTexels), width,
                                                        height, emissive))
        return false;
    // The queue takes the input system hash, not the radiosity hash used for the registry above,
    // because ApplyAlbedo expects the kit's GUID.
    m_AlbedoQueue.push_back(system.inputSystemHash);
    return true;
}

// Marks the renderer's system for processing in a coming frame. Loader requests are applied first,
// so systems they queue stand ahead of this one.
bool EnlightenRuntimeManager::QueueRendererSystem(int32_t rendererInstanceID)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const Hash128 system = settings->GetEnlightenSceneMapping().FindInputSystemHash(rendererInstanceID);
    if (system == Hash128())
        return false;
    ApplyLoaderRequests();
    m_PendingSystems.push_back(system);
    return true;
}

// Builds the folder beside the scene from the scene's name without extension: "Levels/Cave.ext"
// gives "Levels/GI/Cave".
void EnlightenRuntimeManager::GetSceneGIFolder(const TevraScene& scene, const Object*, core::string& folder)
{
    const core::string& path = scene.GetPath();
    folder = AppendPathName(AppendPathName(DeleteLastPathNameComponent(path), "GI"),
                            DeletePathNameExtension(GetLastPathNameComponent(path)));
}

void EnlightenRuntimeManager::OnSceneLoaded(const TevraScene& scene)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings != nullptr)
        SyncWithSceneMapping(&scene, core::string(), settings->GetEnlightenSceneMapping());
}

void EnlightenRuntimeManager::SyncWithSceneMapping(const TevraScene* scene, const core::string&,
                                                   const EnlightenSceneMapping& mapping)
{
    // A missing scene is passed on as handle -1.
    SyncWithSceneMappingForHandle(scene != nullptr ? scene->GetHandle() : -1, mapping);
}

// Makes the staged data of a scene live. The kit is flushed first so that no queued work runs
// while data is exchanged, then staged data is committed, kit objects are made for it, and data
// outside the mapping is dropped.
void EnlightenRuntimeManager::SyncWithSceneMappingForHandle(int32_t scene, const EnlightenSceneMapping& mapping)
{
    ApplyLoaderRequests();
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    SortedHashArray<Hash128> systems(kMemGI);
    SortedHashArray<Hash128> probeSets(kMemGI);
    EnlightenRuntimeMappingHashes(mapping, systems, probeSets);
    m_Registry.CommitScene(scene);
    LightProbes* probes = GetActiveLightProbes();
    // The probe output and its index map must be ready before SyncProbeSets, which uses the map to
    // place each set's probes.
    PrepareProbeOutput(probes, m_ProbeIndexMap);
    GetOrCreateUpdateManager();
    SyncSystems(systems, mapping, true);
    SyncProbeSets(probeSets, m_ProbeIndexMap, true);
    m_Registry.RemoveSystemsNotIn(systems);
    m_Registry.RemoveProbeSetsNotIn(probeSets);
    // Systems whose data another scene still holds stay in the kit.
    SyncKitObjects(m_Registry.GetLoadedSystemHashes(), m_Registry.GetLoadedProbeSetHashes(), mapping, true);
    // Handed over only after the syncs. The probes keep reading this storage, so they must be
    // given the pointer again if the array is ever reallocated.
    if (probes != nullptr)
        probes->SetRealtimeProbeOutput(m_ProbeOutput.data(), uint32_t(m_ProbeOutput.size()));
    UpdateRealtimeLightmapTable();
}

bool EnlightenRuntimeManager::LoadSceneGIData(const TevraScene& scene, const core::string& folder,
                                              const EnlightenSceneMapping& mapping)
{
    return LoadSceneGIDataForHandle(scene.GetHandle(), folder, mapping);
}

// Loads the mapping's files and stages them under the scene's handle; nothing reaches the kit
// until SyncWithSceneMappingForHandle commits that handle. An entry that fails to load is skipped,
// and the result is true even then.
bool EnlightenRuntimeManager::LoadSceneGIDataForHandle(int32_t scene, const core::string& folder,
                                                       const EnlightenSceneMapping& mapping)
{
    SortedHashArray<Hash128> systems(kMemTempAlloc);
    SortedHashArray<Hash128> probeSets(kMemTempAlloc);
    EnlightenRuntimeMappingHashes(mapping, systems, probeSets);
    for (const Hash128& hash : systems.sorted())
    {
        RadiosityData data;
        if (LoadRadiosityData(data, folder, hash))
            m_Registry.StageSystem(scene, data);
    }
    for (const Hash128& hash : probeSets.sorted())
    {
        ProbeSetData data;
        if (LoadProbeSetData(data, folder, hash))
            m_Registry.StageProbeSet(scene, data);
    }
    // Lifts the suspension that makes RunFrameUpdate return early.
    m_Suspended.store(false);
    return true;
}

// May be called from any thread. Off the main thread it only sets a flag, since m_PendingSystems
// has no lock; several requests before the next collection count as one.
void EnlightenRuntimeManager::QueueAllSystems()
{
    if (!Thread::IsMainThread())
    {
        m_LoaderQueuedAllSystems.store(true);
        return;
    }
    QueueAllSystemsNow();
}

void EnlightenRuntimeManager::QueueAllSystemsNow()
{
    for (const EnlightenSystemKey& system : m_Systems.sorted())
        m_PendingSystems.push_back(system.kitGuid);
}

void EnlightenRuntimeManager::InvalidateEnvironment()
{
    if (!Thread::IsMainThread())
    {
        m_LoaderInvalidatedEnvironment.store(true);
        return;
    }
    // All ones is neither the zero hash of no environment nor a hash the sky is expected to give,
    // so the next UpdateEnvironment acts in either case: it sends the sky again or removes it.
    m_EnvironmentHash = Hash128(~0ull, ~0ull);
}

// Main-thread half of the two requests above. Reading and clearing in a single exchange means a
// request arriving in between is kept for the next call.
void EnlightenRuntimeManager::ApplyLoaderRequests()
{
    if (m_LoaderQueuedAllSystems.exchange(false))
        QueueAllSystemsNow();
    if (m_LoaderInvalidatedEnvironment.exchange(false))
        m_EnvironmentHash = Hash128(~0ull, ~0ull);
}

// Reports whether each system with a solution space has converged and its live atlas textures are
// uploaded. A texture that is dirty was written since its last upload, so it counts as not ready.
bool EnlightenRuntimeManager::AreOutputsReady()
{
    const LightmapSettings* settings = GetLightmapSettings();
    const bool directional = settings != nullptr && settings->GetLightmapsMode() == 1;
    bool ready = true;
    for (const auto& [guid, system] : m_KitSystems)
    {
        if (system->GetSolutionSpace() != nullptr && !system->HasConverged())
            ready = false;
        if (EnlightenAtlasRecord* atlas = system->GetAtlas())
        {
            for (int32_t i = 0; i < 3; ++i)
            {
                // Texture 1 matters only in lightmaps mode 1; in other modes waiting for it could
                // hold readiness back for an output that is not used.
                if (i == 1 && !directional)
                    continue;
                if (atlas->textures[i] != 0 && Object::IDToPointer(atlas->textures[i]) != nullptr &&
                    (atlas->dirty[i].load() || !atlas->ready[i]))
                    ready = false;
            }
        }
    }
    m_LastOutputsReady = ready;
    return ready;
}

// Replaces the captured sky with the caller's values: 6 x 8 x 8 x 4 = 1536 floats. A count of 0
// gives control back, and the next UpdateEnvironment captures the sky again if environment
// lighting is active.
bool EnlightenRuntimeManager::SetEnvironmentData(const float* values, size_t count)
{
    ApplyLoaderRequests();
    if (count == 0)
    {
        m_EnvironmentHash = Hash128();
        return true;
    }
    FAIL_IF_V(count != kEnvironmentFloatCount || values == nullptr, false,
              "The GI environment takes %zu values (6 faces of 8 x 8 texels of 4 floats), not %zu.",
              kEnvironmentFloatCount, count);
    if (m_EnvironmentBuffer == nullptr)
    {
        m_EnvironmentBuffer = static_cast<float*>(TEVRA_MALLOC_NULL(kMemGI, kEnvironmentFloatCount * sizeof(float)));
        if (m_EnvironmentBuffer == nullptr)
            return false;
        m_EnvironmentBufferBytes = kEnvironmentFloatCount * sizeof(float);
    }
    memcpy(m_EnvironmentBuffer, values, kEnvironmentFloatCount * sizeof(float));
    if (Enlighten::MultithreadCpuUpdateManager* kit = GetOrCreateUpdateManager())
    {
        const Hash128 guid = GetEnvironmentGuid();
        kit->UpdateEnvironment(Geo::GeoGuid::Create(guid.hashData.u64[0], guid.hashData.u64[1]),
                               m_EnvironmentResolution, m_EnvironmentBuffer);
        kit->EnqueueWorkerRequest();
    }
    const LightmapSettings* settings = GetLightmapSettings();
    // Recording the current sky's hash makes UpdateEnvironment see no change, so the given values
    // stay until the sky settings change. It is set after GetOrCreateUpdateManager, which may have
    // reset the hash.
    m_EnvironmentHash = settings != nullptr && settings->GetGISettings().IsRealtimeEnvironmentLightingActive()
                            ? ::GetEnvironmentHash(GetRenderSettings())
                            : Hash128();
    return true;
}

int32_t EnlightenRuntimeManager::GetPendingSystemCount() const
{
    // Requests still waiting in the flags are turned into entries first, as the count would
    // otherwise miss them; this is why a const method needs the cast.
    const_cast<EnlightenRuntimeManager*>(this)->ApplyLoaderRequests();
    return int32_t(m_PendingSystems.size());
}

void EnlightenRuntimeManager::SetLights(const SharedLightData* const* lights, size_t count)
{
    m_Lights.SetLights(lights, count);
}

// Without scene lights the kit's set is built from the explicit list alone: the record count is
// then 0, and scene lights sent earlier are withdrawn.
void EnlightenRuntimeManager::UpdateLights()
{
    Enlighten::MultithreadCpuUpdateManager* kit = GetOrCreateUpdateManager();
    if (kit == nullptr)
        return;
    const LightDataGIRecord* records = nullptr;
    size_t count = 0;
    if (SceneLights* sceneLights = GetEnlightenSceneLights())
    {
        sceneLights->Update();
        Hash128 setHash;
        const dynamic_array<LightDataGIRecord>& current = sceneLights->GetLights(setHash, IsRealtimeGIActive());
        // The array belongs to the scene lights, so the pointer is used at once and not kept.
        records = current.data();
        count = current.size();
    }
    m_Lights.UpdateLights(records, count, *kit);
}

const EnlightenSceneMapping* EnlightenRuntimeManager::GetSceneMappingOf(const Object& lightmapSettings)
{
    const LightmapSettings* settings = DynamicObjectCast<LightmapSettings>(const_cast<Object*>(&lightmapSettings));
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

bool EnlightenRuntimeManager::IsRealtimeGIActive()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr && settings->GetGISettings().IsRealtimeGIActive();
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return gEnlightenRuntimeManager;
}

SceneLights* GetEnlightenSceneLights()
{
    return gEnlightenSceneLights;
}

bool IsRGB9E5IrradianceFormat()
{
    return gEnlightenRuntimeIrradianceFormat == kEnlightenRuntimeIrradianceRGB9E5;
}

// Safe to repeat: a second call returns at once. The kit services go in first because the
// manager's kit calls rely on them.
void InitializeEnlightenRuntime()
{
    if (gEnlightenRuntimeManager != nullptr)
        return;
    InstallEnlightenKitServices();
    gEnlightenRuntimeManager = TEVRA_NEW(EnlightenRuntimeManager, kMemGI)();
    gEnlightenSceneLights = TEVRA_NEW(SceneLights, kMemGI)("EnlightenRuntime", true);
    SetIEnlighten(gEnlightenRuntimeManager);
    CallbackArray& capsFinal = GlobalCallbacks::Get().graphicsCapsFinal;
    if (!capsFinal.Contains(&EnlightenRuntimeSelectOutputFormat))
        capsFinal.Register(&EnlightenRuntimeSelectOutputFormat);
    if (LightManager* lights = GetLightManager())
        lights->AddListener(*gEnlightenSceneLights);
    SetPlayerLoopSystemFunction("PostLateUpdate/EnlightenRuntimeUpdate", &EnlightenRuntimeUpdate);
    CreateGIDebugView();
}

// Undoes the setup so that nothing can reach an object already deleted: the player loop and the
// light listener are disconnected before the deletes, and the kit services stay until the
// manager's destructor has finished with the kit.
void ShutdownEnlightenRuntime()
{
    if (gEnlightenRuntimeManager == nullptr)
        return;
    DestroyGIDebugView();
    // The slot is emptied only if it still holds this function, so a replacement installed by
    // other code is left in place.
    if (GetPlayerLoopSystemFunction(size_t(FindPlayerLoopSystemSlot("PostLateUpdate/EnlightenRuntimeUpdate"))) ==
        &EnlightenRuntimeUpdate)
        SetPlayerLoopSystemFunction("PostLateUpdate/EnlightenRuntimeUpdate", nullptr);
    if (LightManager* lights = GetLightManager())
        lights->RemoveListener(*gEnlightenSceneLights);
    TEVRA_DELETE(gEnlightenSceneLights, kMemGI);
    gEnlightenSceneLights = nullptr;
    SetIEnlighten(nullptr);
    TEVRA_DELETE(gEnlightenRuntimeManager, kMemGI);
    gEnlightenRuntimeManager = nullptr;
    UninstallEnlightenKitServices();
    GlobalCallbacks::Get().graphicsCapsFinal.Unregister(&EnlightenRuntimeSelectOutputFormat);
}
