#pragma once
// The kit's update manager: the host enqueues commands (environment, lights, parameters, worker
// requests) that run in order on the manager's worker thread, or at once when it was made without
// one. Flush returns once every command enqueued before it has run. The manager is released, not
// deleted.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include "Platform/GIKit/GeoGuid.h"
#include "Platform/GIKit/InputLights.h"
#include "Platform/GIKit/InputLighting.h"
#include "Platform/GIKit/KitSystems.h"
#include "Platform/GIKit/ThreadGroup.h"

namespace Enlighten
{
struct UpdateManagerProperties
{
    bool m_UseWorkerThread = true;
    int32_t m_MaxSystems = 1024;
    // The host's threads that solve the systems (null: the manager's worker solves them). The
    // manager starts the group, runs each update on it, stops it and releases it.
    IThreadGroup* m_ThreadGroup = nullptr;
};

class MultithreadCpuUpdateManager
{
public:
    static MultithreadCpuUpdateManager* Create(const UpdateManagerProperties& properties);
    // Stops the worker after the commands already queued and frees the manager (a host's own
    // manager frees itself its own way).
    virtual void Release();

    // Runs or queues a command; commands run in the order they came.
    void EnqueueCommand(std::function<void(MultithreadCpuUpdateManager&)> command);
    // Returns once every command enqueued before it has run.
    void FlushCommands();
    bool IsWorkerReady() const { return !m_Properties.m_UseWorkerThread || m_WorkerStarted; }
    bool HasWorkerThread() const { return m_Properties.m_UseWorkerThread; }

    // Commands (each enqueued): the environment of a GUID (resolution x resolution texels per cube
    // face, four floats each, copied), its removal, a parameterless worker request and an integer one.
    void UpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* values);
    void RemoveEnvironment(const Geo::GeoGuid& guid);
    void EnqueueWorkerRequest();
    void EnqueueIntegerRequest(int32_t value);
    // Light commands: a light of a GUID added or replaced, and its removal.
    void EnqueueLightCommand(const UpdateLightCommandGeneric<Spotlight>& command);
    void EnqueueLightCommand(const UpdateLightCommandGeneric<DirectionalLight>& command);
    void EnqueueLightCommand(const UpdateLightCommandGeneric<PointLight>& command);
    void RemoveLight(const Geo::GeoGuid& guid);

    // Systems. Allocation makes the system through the factory (null without a core); adding is
    // refused for a null system or a GUID the manager already holds; removal destroys the system
    // on the worker. Solution spaces are made for a core and its two output textures and released
    // by command (the systems holding them let go first).
    CpuSystem* AllocateSystem(const InputWorkspace* workspace, const DataBlock* visibility,
                              const RadSystemCore* core, int32_t flags);
    bool EnqueueAddSystem(CpuSystem* system);
    void RemoveSystem(const Geo::GeoGuid& guid);
    SystemSolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance,
                                                     IGpuTexture* directionality, int32_t format);
    void ReleaseSystemSolutionSpaces(SystemSolutionSpace* const* spaces, size_t count);
    void SetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment);
    void SetSystemAlbedo(const Geo::GeoGuid& system, const SystemAlbedoData& albedo);
    // A worker command: the system's input lighting into the info's buffer (zero for a system the
    // kit does not hold); the host waits for it with FlushCommands.
    void EnqueueCopyInputLightingBuffer(const CopyInputLightingBufferInfo& info);
    // Probe sets write numProbes x 27 floats into the host's output from the given address; the
    // positions, when given, are numProbes x 4 floats (x, y, z, unused) the host keeps alive.
    ProbeSet* AllocateProbeSet(const RadProbeSetCore* core, const void* positions, int32_t coefficients,
                               float* output, size_t outputFloats);
    bool EnqueueAddProbeSet(ProbeSet* probeSet);
    void RemoveProbeSet(const Geo::GeoGuid& guid);
    void SetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment);
    // The solver's scales (mode, indirect output scale, bounce scale), taken on the worker.
    void UpdateWorkerProperties(int32_t mode, float indirectOutputScale, float bounceScale);
    // Whether commands are queued that the worker has not run yet.
    bool IsBusy();
    // One solve of every system and probe set, converged at once. A system's output texel holds
    // its environment's average times its albedo (1 without albedo), plus the direct light of
    // every light at the input point the texel takes (texel i of W x H takes point i * N / (W * H)
    // of the workspace's N; unplaced points get no direct light). A probe holds the environment's
    // average as its constant term plus the projection of every light seen from its position
    // (directional lights only without positions).
    void EnqueueUpdate();

    // Worker state; read after a flush.
    CpuSystem* FindSystem(const Geo::GeoGuid& guid) const;
    size_t GetSystemCount() const { return m_Systems.size(); }
    const ProbeSet* FindProbeSet(const Geo::GeoGuid& guid) const;
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    int32_t GetUpdateCount() const { return m_Updates; }
    int32_t GetWorkerMode() const { return m_WorkerMode; }
    float GetBounceScale() const { return m_BounceScale; }
    size_t GetSolutionSpaceCount() const { return m_SolutionSpaces.size(); }
    const std::vector<float>* FindEnvironment(const Geo::GeoGuid& guid) const;
    // The average of an environment's RGB (zero when unknown).
    void GetEnvironmentAverage(const Geo::GeoGuid& guid, float rgb[3]) const;
    const InputLightState* FindLight(const Geo::GeoGuid& guid) const;
    size_t GetLightCount() const { return m_Lights.size(); }
    int32_t GetWorkerRequestCount() const { return m_WorkerRequests; }
    int32_t GetLastIntegerRequest() const { return m_LastIntegerRequest; }

protected:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    virtual ~MultithreadCpuUpdateManager();
    // The system factory.
    virtual CpuSystem* CreateCpuSystem(const InputWorkspace* workspace, const DataBlock* visibility,
                                       const RadSystemCore* core);
    // Stops the worker and destroys every system, probe set and solution space still held.
    void Shutdown();

private:
    void WorkerLoop();
    void SolveAll();
    void SolveSystem(CpuSystem& system);
    // What the solve writes for the system: the environment average times its albedo.
    void GetSystemEstimate(const CpuSystem& system, float rgb[3]) const;
    // The light at each input point of a system whose points are placed (three floats a point):
    // the estimate plus the lights' direct light; false (rgb empty) for unplaced points, which
    // receive the estimate alone.
    bool GetSystemInputLighting(const CpuSystem& system, std::vector<float>& rgb) const;
    void SolveProbeSet(ProbeSet& probeSet) const;
    void StartThreadGroup();
    void StopThreadGroup();
    bool m_ThreadGroupStarted = false;

    UpdateManagerProperties m_Properties;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::deque<std::function<void(MultithreadCpuUpdateManager&)>> m_Commands;
    uint64_t m_Enqueued = 0;
    uint64_t m_Executed = 0;
    bool m_Stopping = false;
    bool m_WorkerStarted = false;
    std::thread m_Worker;

    void EnqueueLightState(const Geo::GeoGuid& guid, const InputLightState& state);

    std::map<Geo::GeoGuid, std::vector<float>> m_Environments;
    std::map<Geo::GeoGuid, InputLightState> m_Lights;
    std::map<Geo::GeoGuid, CpuSystem*> m_Systems;
    std::map<Geo::GeoGuid, ProbeSet*> m_ProbeSets;
    std::set<SystemSolutionSpace*> m_SolutionSpaces;
    // What the host has added and not removed, known at once on the calling thread.
    std::set<Geo::GeoGuid> m_HostSystems;
    std::set<Geo::GeoGuid> m_HostProbeSets;
    int32_t m_Updates = 0;
    int32_t m_WorkerMode = 0;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 1.0f;
    int32_t m_WorkerRequests = 0;
    int32_t m_LastIntegerRequest = 0;
};
} // namespace Enlighten
