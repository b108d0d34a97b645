#include "Platform/GIKit/UpdateManager.h"
#include <new>
#include "Platform/GIKit/GeoMemory.h"

namespace Enlighten
{
MultithreadCpuUpdateManager* MultithreadCpuUpdateManager::Create(const UpdateManagerProperties& properties)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(MultithreadCpuUpdateManager), alignof(MultithreadCpuUpdateManager),
                                      "MultithreadCpuUpdateManager");
    return memory != nullptr ? new (memory) MultithreadCpuUpdateManager(properties) : nullptr;
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties)
{
    if (m_Properties.m_UseWorkerThread)
    {
        m_Worker = std::thread([this] { WorkerLoop(); });
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [this] { return m_WorkerStarted; });
    }
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    if (m_Worker.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        m_Worker.join();
    }
}

void MultithreadCpuUpdateManager::Release()
{
    this->~MultithreadCpuUpdateManager();
    GEO_ALIGNED_FREE(this);
}

void MultithreadCpuUpdateManager::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_WorkerStarted = true;
    m_Done.notify_all();
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Commands.empty(); });
        if (m_Commands.empty())
            return;
        auto command = std::move(m_Commands.front());
        m_Commands.pop_front();
        lock.unlock();
        command(*this);
        lock.lock();
        ++m_Executed;
        m_Done.notify_all();
    }
}

void MultithreadCpuUpdateManager::EnqueueCommand(std::function<void(MultithreadCpuUpdateManager&)> command)
{
    if (!m_Properties.m_UseWorkerThread)
    {
        command(*this);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Commands.push_back(std::move(command));
        ++m_Enqueued;
    }
    m_Wake.notify_one();
}

void MultithreadCpuUpdateManager::FlushCommands()
{
    if (!m_Properties.m_UseWorkerThread)
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    const uint64_t target = m_Enqueued;
    m_Done.wait(lock, [&] { return m_Executed >= target; });
}

void MultithreadCpuUpdateManager::UpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* values)
{
    if (resolution <= 0 || values == nullptr)
        return;
    std::vector<float> copy(values, values + size_t(resolution) * size_t(resolution) * 6 * 4);
    EnqueueCommand([guid, copy = std::move(copy)](MultithreadCpuUpdateManager& manager) mutable {
        manager.m_Environments[guid] = std::move(copy);
    });
}

void MultithreadCpuUpdateManager::RemoveEnvironment(const Geo::GeoGuid& guid)
{
    EnqueueCommand([guid](MultithreadCpuUpdateManager& manager) { manager.m_Environments.erase(guid); });
}

void MultithreadCpuUpdateManager::EnqueueWorkerRequest()
{
    EnqueueCommand([](MultithreadCpuUpdateManager& manager) { ++manager.m_WorkerRequests; });
}

void MultithreadCpuUpdateManager::EnqueueIntegerRequest(int32_t value)
{
    EnqueueCommand([value](MultithreadCpuUpdateManager& manager) { manager.m_LastIntegerRequest = value; });
}

void MultithreadCpuUpdateManager::EnqueueLightState(const Geo::GeoGuid& guid, const InputLightState& state)
{
    EnqueueCommand([guid, state](MultithreadCpuUpdateManager& manager) { manager.m_Lights[guid] = state; });
}

void MultithreadCpuUpdateManager::EnqueueLightCommand(const UpdateLightCommandGeneric<Spotlight>& command)
{
    EnqueueLightState(command.m_Guid, MakeInputLightState(command));
}

void MultithreadCpuUpdateManager::EnqueueLightCommand(const UpdateLightCommandGeneric<DirectionalLight>& command)
{
    EnqueueLightState(command.m_Guid, MakeInputLightState(command));
}

void MultithreadCpuUpdateManager::EnqueueLightCommand(const UpdateLightCommandGeneric<PointLight>& command)
{
    EnqueueLightState(command.m_Guid, MakeInputLightState(command));
}

void MultithreadCpuUpdateManager::RemoveLight(const Geo::GeoGuid& guid)
{
    EnqueueCommand([guid](MultithreadCpuUpdateManager& manager) { manager.m_Lights.erase(guid); });
}

const InputLightState* MultithreadCpuUpdateManager::FindLight(const Geo::GeoGuid& guid) const
{
    auto found = m_Lights.find(guid);
    return found != m_Lights.end() ? &found->second : nullptr;
}

const std::vector<float>* MultithreadCpuUpdateManager::FindEnvironment(const Geo::GeoGuid& guid) const
{
    auto found = m_Environments.find(guid);
    return found != m_Environments.end() ? &found->second : nullptr;
}

void MultithreadCpuUpdateManager::GetEnvironmentAverage(const Geo::GeoGuid& guid, float rgb[3]) const
{
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    const std::vector<float>* values = FindEnvironment(guid);
    if (values == nullptr || values->size() < 4)
        return;
    double sum[3] = {0, 0, 0};
    const size_t texels = values->size() / 4;
    for (size_t i = 0; i < texels; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += (*values)[i * 4 + c];
    for (int c = 0; c < 3; ++c)
        rgb[c] = float(sum[c] / double(texels));
}
} // namespace Enlighten
