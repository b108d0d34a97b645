#pragma once
// The one manager of the enabled reflection probes. It turns refresh requests of real-time
// probes into small steps spread over frames (time slicing), pools the capture targets, and
// publishes once per update two parallel arrays that probe culling and the render loops read:
// the probes' influence boxes and their data records. The drawing of faces and the filtering of
// mip chains are done by a capture service that the camera code installs.
//
//   ReflectionProbes* probes = GetReflectionProbes();      // null outside Initialize..Cleanup
//   probes->RenderProbe(probe, 1, 0, false);               // eight steps, one per update
//   bool finished = probes->Update();                      // true when a sliced refresh ended
//
// Main thread only; the arrays are rebuilt under the data mutex that culling jobs take.
#include <deque>
#include <mutex>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class ReflectionProbe;
class RenderTexture;

// A pooled pair of capture targets with the settings they were made for.
struct ReflectionProbeCaptureRecord
{
    uint64_t key[2] = {0, 0};
    bool inUse = false;
    RenderTexture* captureTexture = nullptr;
    RenderTexture* scratchTexture = nullptr;
    bool ownsTextures = true;
};

struct ReflectionProbeBoundsRecord
{
    Vector3f center;
    Vector3f extents;
};

struct ReflectionProbeDataRecord
{
    int32_t textureID = 0;
    Vector4f decodeValues;
    Vector3f boxOffset;
    float blendDistance = 0.0f;
    Matrix4x4f worldMatrix;
    int32_t importance = 0;
    int32_t textureInstanceID = 0;
    uint8_t boxProjection = 0;
    uint8_t hasAnchor = 0;
    int32_t probeInstanceID = 0;
    int64_t sceneHandle = -1;
    uint32_t cullingMask = 0;
};

// The sky reflection used where no probe applies; also the layout of a renderer's probe slot.
struct ReflectionProbeDefaultRecord
{
    Vector3f center;
    Vector3f extents;
    int32_t textureID = 0;
    Vector4f decodeValues;
    Vector3f position;
    float boxProjection = 0.0f;
};

enum ReflectionProbeStepKind
{
    kReflectionProbeStepFaces = 0,
    kReflectionProbeStepFirstMips = 1,
    kReflectionProbeStepLastMips = 2,
    kReflectionProbeStepFull = 3,
};

struct ReflectionProbeRefreshStep
{
    ReflectionProbe* probe;
    int32_t faceMask;
    int32_t kind;
};

// What the camera code does for a refresh: draws faces, filters mips and copies a finished
// capture into the texture renderers sample. The default does nothing (no cube rendering).
class ReflectionProbeCaptureService
{
public:
    virtual ~ReflectionProbeCaptureService() = default;
    virtual void RenderFaces(ReflectionProbe& /*probe*/, ReflectionProbeCaptureRecord& /*record*/, int32_t /*faceMask*/) {}
    virtual void ConvolveMips(ReflectionProbeCaptureRecord& /*record*/, int32_t /*firstLevel*/, int32_t /*lastLevel*/,
                              bool /*finalPass*/)
    {
    }
    virtual void CopyCapture(RenderTexture& /*source*/, RenderTexture& /*destination*/) {}
};

class ReflectionProbes
{
public:
    ReflectionProbes();
    ~ReflectionProbes();

    static void Initialize();
    static void Cleanup();
    // The once-a-frame tick of the scripts' runtime reflection system (whose built-in system runs
    // Update); its answer, false without scripting.
    static bool TickRuntimeReflectionSystem();

    // A probe that joins the enabled probes is announced to scripts (event 0, added).
    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(ReflectionProbe& probe);
    bool IsEnabled(const ReflectionProbe& probe) const;

    // Queues a refresh by slicing mode (0: faces, then two mip steps; 1: one face per step;
    // 2: all at once in the next update) and answers the frame it was scheduled in.
    int32_t RenderProbe(ReflectionProbe& probe, int32_t timeSlicingMode, RenderTexture* target, bool force);
    void ScheduleRefresh(int32_t kind, ReflectionProbe& probe, int32_t faceMask);
    // One update: queues every-frame probes, rebuilds the arrays, runs the steps.
    bool Update();
    void RebuildProbeArrays();

    // Stores the sky's reflection, rebuilds the arrays and hands the texture to scripts.
    void SetDefaultTexture(int32_t textureInstanceID, float intensity);
    float GetDefaultIntensity() const { return m_DefaultIntensity; }
    static int32_t GetMinResolution() { return 16; }
    static int32_t GetMaxResolution() { return 2048; }

    // Null restores the service that draws nothing.
    void SetCaptureService(ReflectionProbeCaptureService* service);
    ReflectionProbeCaptureService& GetCaptureService() { return *m_Capture; }

    const dynamic_array<ReflectionProbe*>& GetEnabledProbes() const { return m_Enabled; }
    const dynamic_array<ReflectionProbeBoundsRecord>& GetProbeBounds() const { return m_Bounds; }
    const dynamic_array<ReflectionProbeDataRecord>& GetProbeData() const { return m_Data; }
    const ReflectionProbeDefaultRecord* GetDefaultData() const { return m_DefaultData; }
    std::recursive_mutex& GetDataMutex() const { return m_DataMutex; }
    const dynamic_array<ReflectionProbeRefreshStep>& GetImmediateSteps() const { return m_Immediate; }
    const std::deque<ReflectionProbeRefreshStep>& GetSlicedSteps() const { return m_Sliced; }
    const dynamic_array<ReflectionProbeCaptureRecord*>& GetCapturePool() const { return m_Pool; }

    // Frees every record no probe holds (destroying its textures when asked).
    void ReleaseFreeCaptureRecords(bool destroyTextures);

private:
    bool ProcessSteps();
    void ExecuteStep(const ReflectionProbeRefreshStep& step);
    void RenderFaces(ReflectionProbe& probe, int32_t faceMask);
    ReflectionProbeCaptureRecord& GetOrCreateCaptureRecord(ReflectionProbe& probe);
    void ReturnCaptureRecord(ReflectionProbe& probe);
    void FinishRefresh(ReflectionProbe& probe);
    void FillRecords(ReflectionProbe& probe, ReflectionProbeBoundsRecord& bounds, ReflectionProbeDataRecord& data) const;
    void BlackOutCubeProbes();

    int32_t m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    dynamic_array<ReflectionProbe*> m_Enabled;
    int32_t m_RealtimeSetting = -1;
    bool m_CanSchedule = true;
    dynamic_array<ReflectionProbeCaptureRecord*> m_Pool;
    dynamic_array<ReflectionProbeRefreshStep> m_Immediate;
    std::deque<ReflectionProbeRefreshStep> m_Sliced;
    dynamic_array<ReflectionProbeBoundsRecord> m_Bounds;
    dynamic_array<ReflectionProbeDataRecord> m_Data;
    ReflectionProbeDefaultRecord m_DefaultData[2];
    mutable std::recursive_mutex m_DataMutex;
    ReflectionProbeCaptureService m_NoCapture;
    ReflectionProbeCaptureService* m_Capture;
};

ReflectionProbes* GetReflectionProbes();
