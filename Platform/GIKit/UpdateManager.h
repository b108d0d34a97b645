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
#include <thread>
#include <vector>
#include "Platform/GIKit/GeoGuid.h"
#include "Platform/GIKit/InputLights.h"

namespace Enlighten
{
struct UpdateManagerProperties
{
    bool m_UseWorkerThread = true;
    int32_t m_MaxSystems = 1024;
};

class MultithreadCpuUpdateManager
{
public:
    static MultithreadCpuUpdateManager* Create(const UpdateManagerProperties& properties);
    // Stops the worker after the commands already queued and frees the manager.
    void Release();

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

    // Worker state; read after a flush.
    const std::vector<float>* FindEnvironment(const Geo::GeoGuid& guid) const;
    // The average of an environment's RGB (zero when unknown).
    void GetEnvironmentAverage(const Geo::GeoGuid& guid, float rgb[3]) const;
    const InputLightState* FindLight(const Geo::GeoGuid& guid) const;
    size_t GetLightCount() const { return m_Lights.size(); }
    int32_t GetWorkerRequestCount() const { return m_WorkerRequests; }
    int32_t GetLastIntegerRequest() const { return m_LastIntegerRequest; }

private:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    ~MultithreadCpuUpdateManager();
    void WorkerLoop();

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
    int32_t m_WorkerRequests = 0;
    int32_t m_LastIntegerRequest = 0;
};
} // namespace Enlighten
