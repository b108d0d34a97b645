/*
 * Solves systems and probe sets from a queue of commands. Each host call packs its arguments into
 * a lambda, which the worker thread runs in queue order, or the caller runs at once when there is
 * no worker. The maps of systems, probe sets, lights and environments are changed inside these
 * commands and take no lock, while m_Mutex guards the queue, its counters and the set of solution
 * spaces. An update command solves the systems, shared among the thread group's threads when it is
 * running, and then the probe sets.
 */
#include "Platform/GIKit/UpdateManager.h"
#include "Platform/GIKit/InputLighting.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include "Platform/GIKit/DirectLight.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Platform/GIKit/GpuTexture.h"
#include "Platform/GIKit/InputWorkspacePoints.h"
#include "Platform/GIKit/MaterialBuffers.h"
#include "Platform/GIKit/PrecomputedData.h"

namespace Enlighten
{
// The object is built by placement new in the kit's aligned memory, so it has to be ended with
// Release, which pairs the destructor with the matching free. Returns null when the allocation
// fails.
MultithreadCpuUpdateManager* MultithreadCpuUpdateManager::Create(const UpdateManagerProperties& properties)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(MultithreadCpuUpdateManager), alignof(MultithreadCpuUpdateManager),
                                      "MultithreadCpuUpdateManager");
    return memory != nullptr ? new (memory) MultithreadCpuUpdateManager(properties) : nullptr;
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties)
{
    // Without a worker the thread group starts here on the calling thread; otherwise WorkerLoop
    // starts it on its own thread.
    if (!m_Properties.m_UseWorkerThread)
        StartThreadGroup();
    if (m_Properties.m_UseWorkerThread)
    {
        // The thread is created in the constructor's body, when all members exist, because
        // WorkerLoop uses the mutex, queue and flags right away. The wait below returns once the
        // worker has been through StartThreadGroup.
        m_Worker = std::thread([this] { WorkerLoop(); });
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [this] { return m_WorkerStarted; });
    }
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    Shutdown();
}

// The order matters: the worker first runs what is still queued and ends, then the solving threads
// stop and the group is released, and only then are the objects deleted that a command could still
// have used. A second call finds nothing left to do, so the destructor may follow an explicit
// call.
void MultithreadCpuUpdateManager::Shutdown()
{
    if (m_Worker.joinable())
    {
        {
            // Set under the mutex, so the worker cannot test its wait condition just before the
            // change and then sleep through the notification.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        m_Worker.join();
    }
    StopThreadGroup();
    if (m_Properties.m_ThreadGroup != nullptr)
    {
        m_Properties.m_ThreadGroup->Release();
        m_Properties.m_ThreadGroup = nullptr;
    }
    // The maps hold only objects whose add command ran; one that was allocated but never added is
    // not deleted here.
    for (auto& [guid, system] : m_Systems)
        delete system;
    m_Systems.clear();
    for (auto& [guid, probeSet] : m_ProbeSets)
        delete probeSet;
    m_ProbeSets.clear();
    for (SystemSolutionSpace* space : m_SolutionSpaces)
        delete space;
    m_SolutionSpaces.clear();
    m_HostSystems.clear();
    m_HostProbeSets.clear();
}

void MultithreadCpuUpdateManager::Release()
{
    // The destructor runs Shutdown while the memory is still valid. Nothing may touch the object
    // after this call.
    this->~MultithreadCpuUpdateManager();
    GEO_ALIGNED_FREE(this);
}

void MultithreadCpuUpdateManager::StartThreadGroup()
{
    if (m_Properties.m_ThreadGroup != nullptr && !m_ThreadGroupStarted)
    {
        m_Properties.m_ThreadGroup->Start();
        m_ThreadGroupStarted = true;
    }
}

void MultithreadCpuUpdateManager::StopThreadGroup()
{
    // The flag pairs each Stop with an earlier Start, so repeated calls and a group that was never
    // started do nothing.
    if (m_Properties.m_ThreadGroup != nullptr && m_ThreadGroupStarted)
    {
        m_Properties.m_ThreadGroup->Stop();
        m_ThreadGroupStarted = false;
    }
}

void MultithreadCpuUpdateManager::WorkerLoop()
{
    // The solving threads belong to the worker: started and stopped on it.
    StartThreadGroup();
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_WorkerStarted = true;
    m_Done.notify_all();
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Commands.empty(); });
        // Stopping alone does not end the loop. It ends when the queue is empty as well, so
        // commands queued before the shutdown still run.
        if (m_Commands.empty())
        {
            lock.unlock();
            StopThreadGroup();
            return;
        }
        auto command = std::move(m_Commands.front());
        m_Commands.pop_front();
        // The command runs without the lock, so the host can go on queueing during a long solve,
        // and a command that takes m_Mutex itself does not deadlock.
        lock.unlock();
        command(*this);
        lock.lock();
        // Counted only after the command returned, so a waiting flush sees its finished effects
        // and a running command still counts as busy.
        ++m_Executed;
        m_Done.notify_all();
    }
}

void MultithreadCpuUpdateManager::EnqueueCommand(std::function<void(MultithreadCpuUpdateManager&)> command)
{
    // Without a worker the command has finished when this call returns, and the queue and counters
    // stay unused.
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
    // The target is fixed on entry, so commands queued later do not prolong the wait: with 5
    // queued and 3 executed, it returns when the count reaches 5. It must not be called from
    // inside a command on the worker, whose own command is not counted yet and would be waited for
    // endlessly.
    const uint64_t target = m_Enqueued;
    m_Done.wait(lock, [&] { return m_Executed >= target; });
}

void MultithreadCpuUpdateManager::UpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* values)
{
    if (resolution <= 0 || values == nullptr)
        return;
    // The caller must supply resolution * resolution * 24 floats, which is 6144 for a resolution
    // of 16. They are copied because the command may run after the caller has reused its array.
    std::vector<float> copy(values, values + size_t(resolution) * size_t(resolution) * 6 * 4);
    EnqueueCommand([guid, copy = std::move(copy)](MultithreadCpuUpdateManager& manager) mutable {
        // Moving the copy into the map avoids duplicating it again; the lambda is mutable for this
        // reason.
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
    // The state is captured by value and replaces an earlier one with the same identifier, so
    // updating a light and adding one are the same command.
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

// --- Systems and probe sets ---

CpuSystem* MultithreadCpuUpdateManager::CreateCpuSystem(const InputWorkspace* workspace, const DataBlock* visibility,
                                                        const RadSystemCore* core)
{
    // Returns null instead of throwing when memory runs out; EnqueueAddSystem refuses that null.
    return new (std::nothrow) CpuSystem(workspace, visibility, core);
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const InputWorkspace* workspace, const DataBlock* visibility,
                                                       const RadSystemCore* core, int32_t)
{
    if (core == nullptr || workspace == nullptr)
        return nullptr;
    // A cut placement is reported but does not stop the allocation. The system then solves with
    // the uniform estimate, as if its points were unplaced.
    if (IsInputWorkspacePlacementCut(*workspace))
        Geo::GeoReport(Geo::kGeoSeverityError,
                       "Input workspace placement is cut short: %d points need %zu bytes, the block holds %d; its "
                       "points take no direct light.",
                       GetInputWorkspaceNumPoints(*workspace),
                       CalcPlacedInputWorkspaceMainSize(GetInputWorkspaceNumPoints(*workspace)),
                       int(workspace->m_Main.m_Length));
    return CreateCpuSystem(workspace, visibility, core);
}

bool MultithreadCpuUpdateManager::EnqueueAddSystem(CpuSystem* system)
{
    // m_HostSystems tracks on the host's side what has been added, so a duplicate or a system
    // beyond the limit is refused at once without asking the worker. The insertion is tested last,
    // so a system refused for the limit leaves no entry behind. On false the system stays with the
    // caller; on true the manager deletes it later.
    if (system == nullptr || int32_t(m_HostSystems.size()) >= m_Properties.m_MaxSystems ||
        !m_HostSystems.insert(system->GetGuid()).second)
        return false;
    EnqueueCommand([system](MultithreadCpuUpdateManager& manager) { manager.m_Systems[system->GetGuid()] = system; });
    return true;
}

void MultithreadCpuUpdateManager::RemoveSystem(const Geo::GeoGuid& guid)
{
    // The identifier is free again at once, so a replacement can be added straight away. Queue
    // order ensures that the old system is deleted before the new one is stored, and after any
    // update queued earlier.
    m_HostSystems.erase(guid);
    EnqueueCommand([guid](MultithreadCpuUpdateManager& manager) {
        auto found = manager.m_Systems.find(guid);
        if (found == manager.m_Systems.end())
            return;
        delete found->second;
        manager.m_Systems.erase(found);
    });
}

SystemSolutionSpace* MultithreadCpuUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core,
                                                                              IGpuTexture* irradiance,
                                                                              IGpuTexture* directionality,
                                                                              int32_t format)
{
    // The irradiance texture is required, while the directionality may be null and is then skipped
    // by the solve.
    if (core == nullptr || irradiance == nullptr)
        return nullptr;
    SystemSolutionSpace* space = new (std::nothrow) SystemSolutionSpace;
    if (space == nullptr)
        return nullptr;
    space->m_Core = core;
    space->m_Irradiance = irradiance;
    space->m_Directionality = directionality;
    space->m_Format = format;
    // This insertion happens on the calling thread while the worker may be erasing other spaces,
    // hence the lock.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_SolutionSpaces.insert(space);
    return space;
}

void MultithreadCpuUpdateManager::ReleaseSystemSolutionSpaces(SystemSolutionSpace* const* spaces, size_t count)
{
    // The list is copied because the caller's array may be gone when the command runs.
    std::vector<SystemSolutionSpace*> released(spaces, spaces + count);
    EnqueueCommand([released](MultithreadCpuUpdateManager& manager) {
        for (SystemSolutionSpace* space : released)
        {
            // The space is detached from every system before it is deleted, or the next solve
            // would write through a dangling pointer.
            for (auto& [guid, system] : manager.m_Systems)
                if (system->GetSolutionSpace() == space)
                    system->SetSolutionSpace(nullptr);
            std::lock_guard<std::mutex> lock(manager.m_Mutex);
            // Deleted only if it was still in the set, so a pointer listed twice is freed once.
            if (manager.m_SolutionSpaces.erase(space) != 0)
                delete space;
        }
    });
}

void MultithreadCpuUpdateManager::SetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment)
{
    EnqueueCommand([system, environment](MultithreadCpuUpdateManager& manager) {
        if (CpuSystem* found = manager.FindSystem(system))
            if (found->GetEnvironment() != environment)
                found->SetEnvironment(environment);
    });
}

void MultithreadCpuUpdateManager::SetSystemAlbedo(const Geo::GeoGuid& system, const SystemAlbedoData& albedo)
{
    EnqueueCommand([system, albedo](MultithreadCpuUpdateManager& manager) {
        if (CpuSystem* found = manager.FindSystem(system))
            found->SetAlbedoData(albedo);
    });
}

void MultithreadCpuUpdateManager::EnqueueCopyInputLightingBuffer(const CopyInputLightingBufferInfo& info)
{
    EnqueueCommand([info](MultithreadCpuUpdateManager& manager) {
        float estimate[3] = {0.0f, 0.0f, 0.0f};
        CpuSystem* system = manager.FindSystem(info.m_SystemId);
        if (system != nullptr)
            manager.GetSystemEstimate(*system, estimate);
        // The uniform estimate goes in first, black for an unknown system. Placed points then
        // supply their own light, three floats each.
        FillInputLightingBuffer(info.m_InputLightingBuffer, estimate);
        std::vector<float> light;
        if (system != nullptr && manager.GetSystemInputLighting(*system, light))
            FillInputLightingBufferPoints(info.m_InputLightingBuffer, light.data(), light.size() / 3);
    });
}

ProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, const void* positions, int32_t,
                                                        float* output, size_t outputFloats)
{
    // The output size is checked only here, and SolveProbeSet relies on it: 10 probes need 270
    // floats. The negative count is refused before the cast to size_t, which would turn it into a
    // huge number.
    if (core == nullptr || output == nullptr || core->m_Header.m_NumProbes < 0 ||
        size_t(core->m_Header.m_NumProbes) * 27 > outputFloats)
        return nullptr;
    ProbeSet* probeSet = new (std::nothrow) ProbeSet;
    if (probeSet == nullptr)
        return nullptr;
    probeSet->m_Guid = core->m_Header.m_Guid;
    probeSet->m_Core = core;
    probeSet->m_NumProbes = core->m_Header.m_NumProbes;
    probeSet->m_Positions = static_cast<const float*>(positions);
    probeSet->m_Output = output;
    probeSet->m_OutputFloats = outputFloats;
    return probeSet;
}

bool MultithreadCpuUpdateManager::EnqueueAddProbeSet(ProbeSet* probeSet)
{
    // A duplicate identifier is refused and the probe set stays with the caller; an accepted one
    // is deleted by the manager.
    if (probeSet == nullptr || !m_HostProbeSets.insert(probeSet->m_Guid).second)
        return false;
    EnqueueCommand(
        [probeSet](MultithreadCpuUpdateManager& manager) { manager.m_ProbeSets[probeSet->m_Guid] = probeSet; });
    return true;
}

void MultithreadCpuUpdateManager::RemoveProbeSet(const Geo::GeoGuid& guid)
{
    m_HostProbeSets.erase(guid);
    EnqueueCommand([guid](MultithreadCpuUpdateManager& manager) {
        auto found = manager.m_ProbeSets.find(guid);
        if (found == manager.m_ProbeSets.end())
            return;
        delete found->second;
        manager.m_ProbeSets.erase(found);
    });
}

void MultithreadCpuUpdateManager::SetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment)
{
    EnqueueCommand([probeSet, environment](MultithreadCpuUpdateManager& manager) {
        auto found = manager.m_ProbeSets.find(probeSet);
        if (found != manager.m_ProbeSets.end())
            found->second->m_Environment = environment;
    });
}

void MultithreadCpuUpdateManager::UpdateWorkerProperties(int32_t mode, float indirectOutputScale, float bounceScale)
{
    EnqueueCommand([mode, indirectOutputScale, bounceScale](MultithreadCpuUpdateManager& manager) {
        manager.m_WorkerMode = mode;
        manager.m_IndirectOutputScale = indirectOutputScale;
        manager.m_BounceScale = bounceScale;
    });
}

bool MultithreadCpuUpdateManager::IsBusy()
{
    if (!m_Properties.m_UseWorkerThread)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Executed < m_Enqueued;
}

void MultithreadCpuUpdateManager::EnqueueUpdate()
{
    EnqueueCommand([](MultithreadCpuUpdateManager& manager) { manager.SolveAll(); });
}

CpuSystem* MultithreadCpuUpdateManager::FindSystem(const Geo::GeoGuid& guid) const
{
    // The lookup takes no lock, so it belongs inside a command or at a time when no command can
    // run.
    auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? found->second : nullptr;
}

const ProbeSet* MultithreadCpuUpdateManager::FindProbeSet(const Geo::GeoGuid& guid) const
{
    auto found = m_ProbeSets.find(guid);
    return found != m_ProbeSets.end() ? found->second : nullptr;
}

namespace
{
// Shared-exponent RGB: three 9-bit mantissas and a 5-bit exponent (bias 15).
uint32_t UpdateManagerPackRGB9E5(const float rgb[3])
{
    // The largest value the format can hold: mantissa 511 at exponent 31 is 511 * 2^(31 - 15 - 9)
    // = 65408.
    const float maxValue = 65408.0f;
    float c[3];
    // Infinite and NaN channels become 0, and negative ones are clamped to 0, as the format has no
    // sign.
    for (int i = 0; i < 3; ++i)
        c[i] = std::clamp(std::isfinite(rgb[i]) ? rgb[i] : 0.0f, 0.0f, maxValue);
    const float largest = std::max(c[0], std::max(c[1], c[2]));
    // The largest channel picks the exponent shared by all three. For 1.0 the logarithm is 0, so
    // the exponent is 0 + 1 + 15 = 16, the scale 1/256 and the mantissa 256. The floor of 1e-30
    // keeps the logarithm finite for black, which ends at exponent 0.
    int exponent = std::max(-16, int(std::floor(std::log2(std::max(largest, 1e-30f))))) + 1 + 15;
    exponent = std::clamp(exponent, 0, 31);
    float scale = std::ldexp(1.0f, exponent - 15 - 9);
    // Rounding can lift the largest mantissa to 512, one more than 9 bits hold. For 1.999 at scale
    // 1/256 it is 511.74, rounded to 512; the next exponent doubles the scale and brings it to
    // 256.
    if (int(std::floor(largest / scale + 0.5f)) == 512)
    {
        ++exponent;
        scale *= 2.0f;
    }
    // The exponent takes the top 5 bits, and the channels follow from the lowest bit up, at bits
    // 0, 9 and 18.
    uint32_t packed = uint32_t(exponent) << 27;
    for (int i = 0; i < 3; ++i)
        packed |= uint32_t(std::min(511, int(std::floor(c[i] / scale + 0.5f)))) << (9 * i);
    return packed;
}

// RGBM over a range of 5: the multiplier in alpha, rounded up to the next step.
void UpdateManagerPackRGBM(const float rgb[3], uint8_t out[4])
{
    const float range = 5.0f;
    const float largest = std::max(rgb[0], std::max(rgb[1], rgb[2])) / range;
    // The lower limit makes the rounded multiplier at least 1/255, so black does not divide by
    // zero. Rounding up keeps the largest channel from exceeding 1: for 2.5 the multiplier goes
    // from 127.5 to 128 steps and the channel is stored as 254. Values above 5 are clipped.
    float m = std::clamp(largest, 1e-6f, 1.0f);
    m = std::ceil(m * 255.0f) / 255.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = uint8_t(std::clamp(rgb[i] / (m * range), 0.0f, 1.0f) * 255.0f + 0.5f);
    out[3] = uint8_t(m * 255.0f + 0.5f);
}

// The texels of the output, row by row: three floats a texel (null for the directionality).
void UpdateManagerWriteOutput(IGpuTexture* texture, int32_t width, int32_t height, int32_t format, const float* rgb,
                              bool directionality)
{
    // A missing texture, one without an updater or an empty size is skipped quietly, so callers
    // need not test for an optional texture.
    IGpuTextureUpdater* updater = texture != nullptr ? texture->GetTextureUpdater() : nullptr;
    if (updater == nullptr || width <= 0 || height <= 0)
        return;
    int32_t pitch = 0;
    uint8_t* texels = static_cast<uint8_t*>(updater->BeginUpdate(pitch));
    if (texels == nullptr || pitch < width * 4)
        return;
    uint8_t value[4];
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const float* texel = rgb != nullptr ? rgb + (size_t(y) * size_t(width) + size_t(x)) * 3 : nullptr;
            if (directionality || texel == nullptr)
            {
                // No dominant direction: the neutral vector and no directional weight.
                value[0] = value[1] = value[2] = 128;
                value[3] = 0;
            }
            else if (format == kSolutionSpaceRGB9E5)
            {
                const uint32_t packed = UpdateManagerPackRGB9E5(texel);
                memcpy(value, &packed, sizeof(packed));
            }
            else
                UpdateManagerPackRGBM(texel, value);
            // Rows start pitch bytes apart, which can be more than width * 4, so the row offset
            // has to come from the pitch.
            memcpy(texels + size_t(y) * size_t(pitch) + size_t(x) * 4, value, 4);
        }
    updater->EndUpdate();
}
} // namespace

namespace
{
// One update's systems, taken one at a time by the solving threads.
class UpdateManagerSolveWork final : public IUpdateWork
{
public:
    UpdateManagerSolveWork(std::vector<CpuSystem*> systems, std::function<void(CpuSystem&)> solve)
        : m_Systems(std::move(systems)), m_Solve(std::move(solve))
    {
    }
    bool RunNextItem(int32_t) override
    {
        // The atomic increment gives each index to exactly one thread, so no system is solved
        // twice in an update. Relaxed order is enough because the counter only hands out indices
        // and publishes no other data. Calls past the end still raise it and return false.
        const size_t index = m_Next.fetch_add(1, std::memory_order_relaxed);
        if (index >= m_Systems.size())
            return false;
        m_Solve(*m_Systems[index]);
        return true;
    }

private:
    std::vector<CpuSystem*> m_Systems;
    std::function<void(CpuSystem&)> m_Solve;
    std::atomic<size_t> m_Next{0};
};
} // namespace

void RunThreadTask(const ThreadTask& task)
{
    if (task.work == nullptr)
        return;
    // The named system is tested after each item, so a task runs at least one item if any is left,
    // even when its system had already converged. That item may be a different system, since all
    // tasks draw from the same list.
    while (task.work->RunNextItem(task.workerIndex))
    {
        if (task.system != nullptr && task.system->HasConverged())
            break;
    }
}

// Gives the light of a system without its light sources: the environment's average times the
// average albedo, channel by channel. An environment of 0.5 and an albedo of 0.2 give 0.1. Without
// an albedo buffer the albedo counts as 1, and an unknown environment gives black.
void MultithreadCpuUpdateManager::GetSystemEstimate(const CpuSystem& system, float rgb[3]) const
{
    float environment[3];
    GetEnvironmentAverage(system.GetEnvironment(), environment);
    float albedo[3] = {1.0f, 1.0f, 1.0f};
    if (const AlbedoBuffer* buffer = system.GetAlbedoData().m_AlbedoBuffer)
        GetAverageAlbedo(buffer, albedo);
    for (int c = 0; c < 3; ++c)
        rgb[c] = environment[c] * albedo[c];
}

bool MultithreadCpuUpdateManager::GetSystemInputLighting(const CpuSystem& system, std::vector<float>& rgb) const
{
    rgb.clear();
    // Only placed points are lit one by one: their records bound their count.
    const InputWorkspace* workspace = system.GetInputWorkspace();
    // On false the list is left empty, which SolveSystem takes as the sign to use the uniform
    // estimate for every texel.
    if (workspace == nullptr || !HasInputWorkspacePlacement(*workspace))
        return false;
    float estimate[3];
    GetSystemEstimate(system, estimate);
    const int32_t points = GetInputWorkspaceNumPoints(*workspace);
    rgb.resize(size_t(points) * 3);
    for (int32_t i = 0; i < points; ++i)
    {
        float* light = rgb.data() + size_t(i) * 3;
        // Each point starts from the estimate and the lights add to it, so a point that no light
        // reaches still shows the environment.
        memcpy(light, estimate, sizeof(estimate));
        InputSamplePoint point;
        if (!GetInputWorkspaceSamplePoint(*workspace, i, point))
            continue;
        // Several solving threads may read the lights here at once without a lock. This holds
        // because commands run one at a time, and none can change the map while SolveAll waits for
        // the group.
        for (const auto& [guid, state] : m_Lights)
            AddDirectLightAtSurface(state, point.m_Position, point.m_Normal, light);
    }
    return true;
}

void MultithreadCpuUpdateManager::SolveSystem(CpuSystem& system)
{
    if (SystemSolutionSpace* space = system.GetSolutionSpace())
    {
        // The core is not null for a system from AllocateSystem, which refuses to make one without
        // it.
        const int32_t width = system.GetCore()->m_Header.m_OutputWidth;
        const int32_t height = system.GetCore()->m_Header.m_OutputHeight;
        std::vector<float> texels;
        if (width > 0 && height > 0)
        {
            float estimate[3];
            GetSystemEstimate(system, estimate);
            std::vector<float> points;
            GetSystemInputLighting(system, points);
            // Counted in 64 bits, so that neither the texel count nor the product with the point
            // count below overflows 32 bits.
            const uint64_t count = uint64_t(width) * uint64_t(height);
            const uint64_t pointCount = points.size() / 3;
            texels.resize(size_t(count) * 3);
            for (uint64_t i = 0; i < count; ++i)
            {
                // Spreads the points over the texels in index order, not by their position. With 4
                // texels and 2 points the texels take points 0, 0, 1, 1; with 2 texels and 4
                // points they take 0 and 2. As i is below count, the index stays below pointCount.
                const float* light = pointCount > 0 ? points.data() + size_t(i * pointCount / count) * 3 : estimate;
                memcpy(texels.data() + size_t(i) * 3, light, 3 * sizeof(float));
            }
        }
        // For an empty size the texel list is empty too, and the writer returns before reading it.
        UpdateManagerWriteOutput(space->m_Irradiance, width, height, space->m_Format, texels.data(), false);
        UpdateManagerWriteOutput(space->m_Directionality, width, height, space->m_Format, nullptr, true);
        system.OnOutputWritten();
    }
    // Set last and with release order, so a thread that sees the flag newly raised also sees the
    // written flags. A system without a solution space writes nothing but is marked as well.
    system.MarkSolved();
}

void MultithreadCpuUpdateManager::SolveProbeSet(ProbeSet& probeSet) const
{
    float environment[3];
    GetEnvironmentAverage(probeSet.m_Environment, environment);
    for (int32_t probe = 0; probe < probeSet.m_NumProbes; ++probe)
    {
        float* coefficients = probeSet.m_Output + size_t(probe) * 27;
        // Cleared on every solve, because the lights below add to the coefficients and would
        // otherwise pile up from one update to the next. The channels start at offsets 0, 9 and 18
        // of the probe's 27 floats.
        std::fill(coefficients, coefficients + 27, 0.0f);
        // The constant term of each channel's nine coefficients (Y00 = 0.2820948).
        for (int c = 0; c < 3; ++c)
            coefficients[c * 9] = environment[c] / 0.2820948f;
        // Positions take four floats each, so probe 3 starts at index 12. When the host gave none,
        // the lights are added with a null position.
        const float* position = probeSet.m_Positions != nullptr ? probeSet.m_Positions + size_t(probe) * 4 : nullptr;
        for (const auto& [guid, state] : m_Lights)
            AddDirectLightToProbe(state, position, coefficients);
    }
    // Raised with release order after the coefficients are complete, so a reader that loads the
    // new count with acquire order also sees them.
    probeSet.m_UpdateCounter.fetch_add(1, std::memory_order_release);
}

void MultithreadCpuUpdateManager::SolveAll()
{
    ++m_Updates;
    std::vector<CpuSystem*> systems;
    // The map is flattened into a list so that the threads can claim systems by index.
    for (auto& [guid, system] : m_Systems)
        systems.push_back(system);
    IThreadGroup* group = m_ThreadGroupStarted ? m_Properties.m_ThreadGroup : nullptr;
    // A group that is not started or has no threads could not solve anything, so the systems are
    // then solved one after another on this thread.
    if (group != nullptr && group->GetThreadCount() > 0 && !systems.empty())
    {
        // The work and the tasks live on this stack frame and the threads hold pointers to them.
        // That is valid only because RunTasks returns after every task has run. The tasks name no
        // system, so each one goes on until the list is used up.
        UpdateManagerSolveWork work(std::move(systems), [this](CpuSystem& system) { SolveSystem(system); });
        std::vector<ThreadTask> tasks(size_t(group->GetThreadCount()));
        for (size_t i = 0; i < tasks.size(); ++i)
        {
            tasks[i].work = &work;
            tasks[i].workerIndex = int32_t(i);
        }
        group->RunTasks(tasks.data());
    }
    else
    {
        for (CpuSystem* system : systems)
            SolveSystem(*system);
    }
    for (auto& [guid, probeSet] : m_ProbeSets)
        SolveProbeSet(*probeSet);
}

const InputLightState* MultithreadCpuUpdateManager::FindLight(const Geo::GeoGuid& guid) const
{
    // The returned pointer leads into the map, so it should not be kept beyond the next command
    // that changes the lights.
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
    // Fewer than four floats make no complete texel; returning here keeps the zeros set above and
    // avoids a division by zero.
    if (values == nullptr || values->size() < 4)
        return;
    // All texels count equally, and the fourth float of each is left out. The sum is kept in
    // double so that a large environment does not lose precision.
    double sum[3] = {0, 0, 0};
    const size_t texels = values->size() / 4;
    for (size_t i = 0; i < texels; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += (*values)[i * 4 + c];
    for (int c = 0; c < 3; ++c)
        rgb[c] = float(sum[c] / double(texels));
}
} // namespace Enlighten
