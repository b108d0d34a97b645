/*
 * Keeps the list of enabled probes and the flat bounds and data arrays that culling and selection
 * read, and turns refresh requests into capture steps. RenderProbe queues the steps; ProcessSteps
 * runs all immediate ones in one call but only one sliced step per call. The steps of a refresh
 * share a capture record borrowed from a pool, and FinishRefresh copies the result out, updates
 * the probe's array entry and gives the record back. RebuildProbeArrays refills the arrays under
 * the data mutex, so a probe's index holds only until the next rebuild.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include <algorithm>
#include <limits>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCameraCapture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ReflectionProbes/ScriptingReflectionSystem.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureDecodeValues.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Null before Initialize and after Cleanup, so callers of GetReflectionProbes must test it.
ReflectionProbes* g_ReflectionProbesManager = nullptr;
ProfilerMarker s_ReflectionProbesUpdateMarker(kProfilerCategoryRender, "ReflectionProbes.Update");

// Stamps render IDs and refresh frames; 0 without a time manager.
int32_t ReflectionProbesFrameCount()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Without quality settings (tools, early start-up) real-time probes are allowed.
int32_t ReflectionProbesRealtimeSwitch()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality == nullptr || quality->GetCurrent().realtimeReflectionProbes ? 1 : 0;
}

// One bounce without render settings, which makes RenderFaces black out the other probes'
// reflections.
int32_t ReflectionProbesBounces()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetReflectionBounces() : 1;
}

uint64_t ReflectionProbesMix(uint64_t h, uint64_t value)
{
    // A 64-bit mix per field, chained like the seeded hash the pool key calls for.
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

// Tells scripts about a probe or the default reflection through the probe class's static method
// (script exceptions are logged); nothing without scripting or a wrapper.
void ReflectionProbesCallScripts(ScriptingMethodPtr method, const char* methodName, Object* object, int32_t probeEvent,
                                 bool withEvent)
{
    // The default texture's ID may resolve to no object, so null ends the call here.
    if (object == nullptr || method == nullptr ||
        !CheckScriptingClassTableMethod(method, "TevraEngine.ReflectionProbe", methodName))
        return;
    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(object);
    if (wrapper == SCRIPTING_NULL)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(wrapper);
    if (withEvent)
        invocation.AddEnum(probeEvent);
    InvokeWithExceptionSlot(invocation, nullptr);
}
} // namespace

ReflectionProbes* GetReflectionProbes()
{
    return g_ReflectionProbesManager;
}

// A second call keeps the existing manager and its capture service; only the anchor manager's
// initialisation runs again.
void ReflectionProbes::Initialize()
{
    if (g_ReflectionProbesManager == nullptr)
    {
        g_ReflectionProbesManager = TEVRA_NEW(ReflectionProbes, kMemRenderer)();
        g_ReflectionProbesManager->SetCaptureService(&GetReflectionProbeCameraCapture());
        RegisterRuntimeReflectionSystemCallbacks();
    }
    InitializeReflectionProbeAnchorManager();
}

bool ReflectionProbes::TickRuntimeReflectionSystem()
{
    return TickRuntimeReflectionSystemWrapper(GetRuntimeReflectionSystem());
}

void ReflectionProbes::Cleanup()
{
    // The callbacks are registered only together with a new manager, so they are unregistered only
    // when there is one.
    if (g_ReflectionProbesManager != nullptr)
        UnregisterRuntimeReflectionSystemCallbacks();
    TEVRA_DELETE(g_ReflectionProbesManager, kMemRenderer);
    g_ReflectionProbesManager = nullptr;
    ReleaseReflectionProbeCaptureCamera();
    CleanupReflectionProbeAnchorManager();
}

ReflectionProbes::ReflectionProbes()
    : m_Enabled(kMemRenderer),
      m_Pool(kMemRenderer),
      m_Immediate(kMemRenderer),
      m_Bounds(kMemRenderer),
      m_Data(kMemRenderer),
      m_Capture(&m_NoCapture)
{
}

// Probes can outlive the manager, so each enabled one loses its index and its record pointer
// before the records are deleted.
ReflectionProbes::~ReflectionProbes()
{
    for (ReflectionProbe* probe : m_Enabled)
    {
        probe->SetDataIndex(-1);
        probe->SetCaptureRecord(nullptr);
    }
    // Frees the idle records but leaves their textures alone; the pool then holds just the records
    // in use.
    ReleaseFreeCaptureRecords(false);
    // Records still in use belong to probes that are going away with the manager.
    for (ReflectionProbeCaptureRecord* record : m_Pool)
        TEVRA_DELETE(record, kMemRenderer);
}

void ReflectionProbes::SetCaptureService(ReflectionProbeCaptureService* service)
{
    m_Capture = service != nullptr ? service : &m_NoCapture;
}

// A linear search by address; membership in m_Enabled is what makes a probe enabled here.
bool ReflectionProbes::IsEnabled(const ReflectionProbe& probe) const
{
    return std::find(m_Enabled.begin(), m_Enabled.end(), &probe) != m_Enabled.end();
}

// Adding a probe twice has no effect. The probe gets its place in the arrays at the next rebuild,
// not here.
void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    if (IsEnabled(probe))
        return;
    m_Enabled.push_back(&probe);
    if (HasCoreScriptingClasses())
        ReflectionProbesCallScripts(GetCoreScriptingClasses().reflectionProbeCallReflectionProbeEvent,
                                    "CallReflectionProbeEvent", &probe, 0, true);
}

// Takes out everything that refers to the probe: its list entry, its queued steps, its record and
// its array entry.
void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    probe.SetDataIndex(-1);
    // The last probe fills the gap, which is quick but changes the order. The indices of other
    // probes can change with it, hence the rebuild at the end.
    auto it = std::find(m_Enabled.begin(), m_Enabled.end(), &probe);
    if (it != m_Enabled.end())
    {
        *it = m_Enabled.back();
        m_Enabled.pop_back();
    }
    // Steps hold plain pointers that ExecuteStep dereferences without a test, so none may stay
    // queued for a probe that is leaving.
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(),
                                     [&](const ReflectionProbeRefreshStep& s) { return s.probe == &probe; }),
                      m_Immediate.end());
    m_Sliced.erase(std::remove_if(m_Sliced.begin(), m_Sliced.end(),
                                  [&](const ReflectionProbeRefreshStep& s) { return s.probe == &probe; }),
                   m_Sliced.end());
    ReturnCaptureRecord(probe);
    // The probe's steps are gone, so no refresh of it is in flight any more.
    probe.SetRefreshPending(false);
    RebuildProbeArrays();
}

// Starts a refresh and returns the probe's render ID. Mode 2 queues one full step. Mode 1 queues
// six single-face steps and two mip steps, eight in all. Any other mode queues three: all faces at
// once, then the two mip steps.
int32_t ReflectionProbes::RenderProbe(ReflectionProbe& probe, int32_t timeSlicingMode, RenderTexture* target,
                                      bool force)
{
    if (!IsEnabled(probe))
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, probe.GetInstanceID(), "%s",
                              "Attempting to update a disabled Reflection Probe. Action will be ignored.");
        return probe.GetRenderID();
    }
    // While a refresh is in flight, the call changes nothing and returns the earlier ID. This
    // keeps a probe that refreshes every frame from queuing a new set of steps before the last set
    // is done.
    if (probe.IsRefreshPending() && !force)
        return probe.GetRenderID();
    probe.SetRefreshPending(false);
    // The record's key depends on the target's width, so the old record goes back before the
    // target changes and the first step picks a matching one.
    ReturnCaptureRecord(probe);
    probe.SetTargetTexture(target);
    probe.SetDataDirty(true);
    if (timeSlicingMode == 2)
        ScheduleRefresh(kReflectionProbeStepFull, probe, 63);
    else
    {
        if (timeSlicingMode == 1)
        {
            // Bit n of the mask stands for face n, so the masks run 1, 2, 4 up to 32; 63 is all
            // six.
            for (int32_t face = 0; face < 6; ++face)
                ScheduleRefresh(kReflectionProbeStepFaces, probe, 1 << face);
        }
        else
            ScheduleRefresh(kReflectionProbeStepFaces, probe, 63);
        ScheduleRefresh(kReflectionProbeStepFirstMips, probe, 63);
        ScheduleRefresh(kReflectionProbeStepLastMips, probe, 63);
        probe.SetRefreshPending(true);
    }
    // The ID is the frame number, so probes requested in the same frame share it.
    probe.SetRenderID(ReflectionProbesFrameCount());
    return probe.GetRenderID();
}

// Immediate steps mark the probe as pending here; for sliced steps RenderProbe does it once the
// whole set is queued.
void ReflectionProbes::ScheduleRefresh(int32_t kind, ReflectionProbe& probe, int32_t faceMask)
{
    if (!IsEnabled(probe))
        return;
    // The flag is down while ProcessSteps runs, so a capture that asks for another refresh is
    // refused with a warning instead of recursing.
    if (!m_CanSchedule)
    {
        TEVRA_LOG_WARNING(
            "Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has been detected.",
            probe.GetName());
        return;
    }
    if (kind == kReflectionProbeStepFull)
    {
        // One full step covers the whole refresh, so a second one for the same probe is dropped.
        for (const ReflectionProbeRefreshStep& step : m_Immediate)
        {
            if (step.probe == &probe && step.kind == kReflectionProbeStepFull)
                return;
        }
        probe.SetRefreshPending(true);
        m_Immediate.push_back({&probe, faceMask, kind});
        return;
    }
    m_Sliced.push_back({&probe, faceMask, kind});
}

// Queues the probes that refresh every frame, brings the arrays up to date so that captures see
// the current probes, then runs the steps. The result is that of ProcessSteps.
bool ReflectionProbes::Update()
{
    ProfilerMarkerScope scope(s_ReflectionProbesUpdateMarker);
    for (ReflectionProbe* probe : m_Enabled)
    {
        if (probe->GetMode() == kReflectionProbeRealtime && probe->GetRefreshMode() == kReflectionProbeRefreshEveryFrame)
            RenderProbe(*probe, probe->GetTimeSlicingMode(), nullptr, false);
    }
    RebuildProbeArrays();
    return ProcessSteps();
}

bool ReflectionProbes::ProcessSteps()
{
    m_RealtimeSetting = ReflectionProbesRealtimeSwitch();
    // With real-time probes switched off the queues stay as they are, and their steps run once the
    // setting is on again.
    if (m_RealtimeSetting == 0)
        return false;
    m_CanSchedule = false;
    // Every immediate step runs now. A step may not add steps (the guard above refuses), so
    // iterating over a copy keeps the order without index games.
    dynamic_array<ReflectionProbeRefreshStep> immediate(kMemTempAlloc);
    // The swap also empties m_Immediate, so no step runs twice.
    immediate.swap(m_Immediate);
    for (const ReflectionProbeRefreshStep& step : immediate)
        ExecuteStep(step);
    // Reports the end of a sliced refresh only; immediate ones do not count. With nothing else
    // queued, a mode 1 refresh returns true on the eighth call.
    bool finishedSliced = false;
    if (!m_Sliced.empty())
    {
        // Copied before the pop, which would destroy the element that a reference points to.
        const ReflectionProbeRefreshStep step = m_Sliced.front();
        m_Sliced.pop_front();
        ExecuteStep(step);
        finishedSliced = step.kind == kReflectionProbeStepLastMips;
    }
    m_CanSchedule = true;
    return finishedSliced;
}

// The sliced kinds each do one part of a refresh and rely on queue order: faces, first mips, last
// mips. The record held by the probe carries the unfinished capture from one step to the next.
void ReflectionProbes::ExecuteStep(const ReflectionProbeRefreshStep& step)
{
    ReflectionProbe& probe = *step.probe;
    switch (step.kind)
    {
    case kReflectionProbeStepFaces:
        RenderFaces(probe, step.faceMask);
        break;
    case kReflectionProbeStepFirstMips:
        m_Capture->ConvolveMips(GetOrCreateCaptureRecord(probe), 1, 1, false);
        break;
    case kReflectionProbeStepLastMips:
        // The last mip step also publishes the result, so it must come after all the others.
        m_Capture->ConvolveMips(GetOrCreateCaptureRecord(probe), 2, -1, true);
        FinishRefresh(probe);
        break;
    case kReflectionProbeStepFull:
        // Each bounce publishes its result before the next one starts, so the next capture can
        // show the reflections of the one before. FinishRefresh gives the record back, and the
        // next bounce borrows one again.
        for (int32_t bounce = 0, bounces = ReflectionProbesBounces(); bounce < bounces; ++bounce)
        {
            RenderFaces(probe, 63);
            m_Capture->ConvolveMips(GetOrCreateCaptureRecord(probe), 1, 1, false);
            m_Capture->ConvolveMips(GetOrCreateCaptureRecord(probe), 2, -1, true);
            FinishRefresh(probe);
        }
        break;
    default:
        break;
    }
}

// Changes only the array entries, not the probes or their textures, so RebuildProbeArrays is
// enough to undo it.
void ReflectionProbes::BlackOutCubeProbes()
{
    std::lock_guard<std::recursive_mutex> lock(m_DataMutex);
    const int32_t black = int32_t(GetBlackCubeTextureID());
    const Vector4f noTexture = GetTextureHDRDecodeValues(0, 0);
    for (ReflectionProbe* probe : m_Enabled)
    {
        const int32_t index = probe->GetDataIndex();
        // Probes that are not cubes carry index 0 without owning that entry, so the type test
        // keeps them from changing another probe's data. The range test skips probes that have no
        // place in the arrays yet.
        if (probe->GetProbeType() == kReflectionProbeCube && index >= 0 && size_t(index) < m_Data.size())
        {
            m_Data[index].textureID = black;
            m_Data[index].decodeValues = noTexture;
        }
    }
}

void ReflectionProbes::RenderFaces(ReflectionProbe& probe, int32_t faceMask)
{
    // With one bounce no probe may see another probe's reflection in this capture.
    const bool oneBounce = ReflectionProbesBounces() == 1;
    if (oneBounce)
        BlackOutCubeProbes();
    // With more than one bounce the arrays stay untouched, and the capture can pick up other
    // probes' reflections.
    m_Capture->RenderFaces(probe, GetOrCreateCaptureRecord(probe), faceMask);
    if (oneBounce)
        RebuildProbeArrays();
}

// Returns the record the probe already holds, else a free one from the pool with the same key,
// else a new one. The probe keeps it until ReturnCaptureRecord.
ReflectionProbeCaptureRecord& ReflectionProbes::GetOrCreateCaptureRecord(ReflectionProbe& probe)
{
    if (ReflectionProbeCaptureRecord* held = probe.GetCaptureRecord())
        return *held;
    RenderTexture* target = probe.GetTargetTexture();
    const bool hdr = probe.GetHDR();
    const int32_t colorSpace = GetActiveColorSpace();
    uint64_t key0 = 0, key1 = 0;
    // The key holds what the capture textures must agree on. A target 128 wide and a probe of
    // resolution 128 without a target give the same size field, so they can share a record. The
    // order of the fields matters, because the mixing is chained.
    const uint64_t fields[] = {0, uint64_t(uint32_t(probe.GetProbeType())),
                               uint64_t(uint32_t(target != nullptr ? target->GetDataWidth() : probe.GetResolution())),
                               hdr ? 1u : 0u, uint64_t(uint32_t(colorSpace)),
                               colorSpace == 1 ? uint64_t(!hdr) : 0u};
    for (uint64_t field : fields)
    {
        key0 = ReflectionProbesMix(key0, field);
        // The second half takes in the first and an offset field, so the two halves do not simply
        // repeat each other.
        key1 = ReflectionProbesMix(key1 ^ key0, field + 1);
    }
    for (ReflectionProbeCaptureRecord* record : m_Pool)
    {
        // Records in use are passed over even when the key matches, since another probe's capture
        // may be half done in them.
        if (!record->inUse && record->key[0] == key0 && record->key[1] == key1)
        {
            record->inUse = true;
            probe.SetCaptureRecord(record);
            return *record;
        }
    }
    ReflectionProbeCaptureRecord* record = TEVRA_NEW(ReflectionProbeCaptureRecord, kMemRenderer)();
    record->key[0] = key0;
    record->key[1] = key1;
    record->inUse = true;
    // Two textures of the same kind, because the mip blur works between a capture and a scratch
    // texture. The flag lets ReleaseFreeCaptureRecords destroy them.
    record->captureTexture = probe.CreateRealtimeTexture(true);
    record->scratchTexture = probe.CreateRealtimeTexture(true);
    record->ownsTextures = true;
    m_Pool.push_back(record);
    probe.SetCaptureRecord(record);
    return *record;
}

// The record stays in the pool with its textures for the next probe with the same key. A probe
// that holds none is fine.
void ReflectionProbes::ReturnCaptureRecord(ReflectionProbe& probe)
{
    if (ReflectionProbeCaptureRecord* record = probe.GetCaptureRecord())
        record->inUse = false;
    probe.SetCaptureRecord(nullptr);
}

// Publishes a finished capture, either into the caller's target or into the probe's own texture,
// then clears the refresh state.
void ReflectionProbes::FinishRefresh(ReflectionProbe& probe)
{
    ReflectionProbeCaptureRecord& record = GetOrCreateCaptureRecord(probe);
    if (RenderTexture* target = probe.GetTargetTexture())
    {
        if (record.captureTexture != nullptr)
            m_Capture->CopyCapture(*record.captureTexture, *target);
        // With a target the probe's own texture is no longer needed. The pointer is cleared after
        // the texture is destroyed, so that the probe does not keep referring to it.
        if (RenderTexture* own = probe.GetRealtimeTexture())
            DestroySingleObject(own);
        probe.SetRealtimeTexture(PPtr<RenderTexture>());
        target->IncrementUpdateCount();
    }
    else
    {
        RenderTexture* own = probe.GetRealtimeTexture();
        // The probe's own texture is made at the first finished refresh and reused by later ones.
        if (own == nullptr)
        {
            own = probe.CreateRealtimeTexture(true);
            probe.SetRealtimeTexture(own);
        }
        if (record.captureTexture != nullptr)
            m_Capture->CopyCapture(*record.captureTexture, *own);
        own->IncrementUpdateCount();
    }
    probe.SetTextureHasContent(true);
    probe.SetRefreshPending(false);
    probe.SetLastRefreshFrame(ReflectionProbesFrameCount());
    {
        // Updates the probe's entry in place, so that readers get the new texture without waiting
        // for the next rebuild. Only cube probes own an entry.
        std::lock_guard<std::recursive_mutex> lock(m_DataMutex);
        const int32_t index = probe.GetDataIndex();
        if (probe.GetProbeType() == kReflectionProbeCube && index >= 0 && size_t(index) < m_Data.size())
            FillRecords(probe, m_Bounds[index], m_Data[index]);
    }
    probe.SetDataDirty(false);
    // Comes after the copy, because from here on another probe may take the record and draw over
    // its textures.
    ReturnCaptureRecord(probe);
}

// Writes one probe's entry in both arrays. Both callers hold the data mutex, which this method
// does not take itself.
void ReflectionProbes::FillRecords(ReflectionProbe& probe, ReflectionProbeBoundsRecord& bounds,
                                   ReflectionProbeDataRecord& data) const
{
    bounds.center = probe.GetBoxCenter();
    bounds.extents = probe.GetBoxExtents();
    Texture* texture = probe.GetTexture();
    // A probe without a texture shows the black cube, while its texture instance ID below stays 0.
    data.textureID = texture != nullptr ? int32_t(texture->GetTextureID()) : int32_t(GetBlackCubeTextureID());
    data.decodeValues = probe.GetHDRDecodeValues();
    data.boxOffset = probe.GetBoxOffset();
    data.blendDistance = probe.GetBlendDistance();
    const Transform* transform = probe.QueryTransform();
    if (transform != nullptr)
        data.worldMatrix = transform->GetLocalToWorldMatrixNoScale();
    else
        data.worldMatrix.SetIdentity();
    data.importance = probe.GetImportance();
    data.textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    data.boxProjection = probe.GetBoxProjection() ? 1 : 0;
    data.hasAnchor = transform != nullptr && HasProbeAnchor(*transform) ? 1 : 0;
    data.probeInstanceID = probe.GetInstanceID();
    const GameObject* gameObject = probe.GetGameObjectPtr();
    // -1 has every bit set, so a probe without a game object passes any scene mask that is not
    // zero.
    data.sceneHandle = gameObject != nullptr ? int64_t(gameObject->GetSceneCullingMask()) : -1;
    data.cullingMask = probe.GetCullingMask();
}

// Refills the arrays and both default records from scratch. The mutex is held throughout, so that
// readers on other threads never see them half filled.
void ReflectionProbes::RebuildProbeArrays()
{
    std::lock_guard<std::recursive_mutex> lock(m_DataMutex);
    m_Bounds.clear();
    m_Data.clear();
    m_Bounds.reserve(m_Enabled.size());
    m_Data.reserve(m_Enabled.size());

    const float inf = std::numeric_limits<float>::infinity();
    // Looked up from the ID at each rebuild; when it resolves to no texture, the black cube takes
    // its place.
    Texture* sky = PPtr<Texture>::FromInstanceID(m_DefaultTexture);
    for (ReflectionProbeDefaultRecord& record : m_DefaultData)
    {
        record.center = Vector3f(0.0f, 0.0f, 0.0f);
        // The sky has no bounds, and with box projection off below, selection does not try to grow
        // this infinite box.
        record.extents = Vector3f(inf, inf, inf);
        if (sky != nullptr)
        {
            const int activeSpace = GetActiveColorSpace();
            record.textureID = int32_t(sky->GetTextureID());
            record.decodeValues = GetTextureDecodeValues(
                sky->GetLightmapFormat(), activeSpace == 1 ? sky->GetStoredColorSpace() : 0, activeSpace,
                m_DefaultIntensity);
        }
        else
        {
            record.textureID = int32_t(GetBlackCubeTextureID());
            record.decodeValues = GetTextureDecodeValues(0, 0, GetActiveColorSpace(), m_DefaultIntensity);
        }
        record.position = Vector3f(0.0f, 0.0f, 0.0f);
        record.boxProjection = 0.0f;
    }

    for (ReflectionProbe* probe : m_Enabled)
    {
        if (probe->GetProbeType() != kReflectionProbeCube)
        {
            // Readers test the type before they use the index.
            probe->SetDataIndex(0);
            continue;
        }
        // The index counts cube probes only: a card followed by cubes A and B gives 0, 0 and 1.
        // Both arrays grow together, so one index serves both.
        probe->SetDataIndex(int32_t(m_Bounds.size()));
        m_Bounds.emplace_back();
        m_Data.emplace_back();
        FillRecords(*probe, m_Bounds.back(), m_Data.back());
    }
}

// The arrays are rebuilt before scripts are told, so a script that reacts finds the new default in
// place. An ID that resolves to no object makes no script call.
void ReflectionProbes::SetDefaultTexture(int32_t textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
    RebuildProbeArrays();
    if (HasCoreScriptingClasses())
        ReflectionProbesCallScripts(GetCoreScriptingClasses().reflectionProbeCallSetDefaultReflection,
                                    "CallSetDefaultReflection", PPtr<Object>::FromInstanceID(textureInstanceID), 0,
                                    false);
}

// Deletes the records that no probe holds. Their textures go too only when the caller asks for it
// and the record owns them.
void ReflectionProbes::ReleaseFreeCaptureRecords(bool destroyTextures)
{
    dynamic_array<ReflectionProbeCaptureRecord*> kept(kMemRenderer);
    for (ReflectionProbeCaptureRecord* record : m_Pool)
    {
        if (record->inUse)
        {
            kept.push_back(record);
            continue;
        }
        if (destroyTextures && record->ownsTextures)
        {
            if (record->captureTexture != nullptr)
                DestroySingleObject(record->captureTexture);
            if (record->scratchTexture != nullptr)
                DestroySingleObject(record->scratchTexture);
        }
        TEVRA_DELETE(record, kMemRenderer);
    }
    // The pool keeps just the records in use, and the old list, whose other pointers are now
    // deleted, goes away with the local array.
    m_Pool.swap(kept);
}
