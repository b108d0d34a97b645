#include "Modules/XR/Stats/XRStats.h"
#include <cstring>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Modules/XR/XRFrameEvents.h"
#include "Modules/XR/XRLog.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
const char kStatsSourceFile[] = "Modules/XR/Stats/XRStats";

RuntimeStatic<XRStats> s_Stats(kMemVR, alignof(XRStats), "XR", "XRStats");

// The last id issued; every id is invalid while it holds 0xFFFFFFFF.
std::atomic<uint32_t> s_LastStatId{0xFFFFFFFFu};

// Each thread's frame number: the main thread's moves on at the frame's start, the render
// thread's when the device reaches the frame's commands, a plug-in thread's when it says so.
thread_local uint32_t t_Frame = 0;

void AdvanceMainThreadFrame()
{
    XRStats::AdvanceThreadFrame();
}

int AdvanceRenderThreadFrame(int, void*)
{
    // Without a render thread the device runs the event at once on the main thread, whose frame
    // already moved on at the frame's start.
    if (!Thread::IsMainThread())
        XRStats::AdvanceThreadFrame();
    return 0;
}

int ResetRenderThreadFrame(int, void*)
{
    t_Frame = 0;
    return 0;
}

void AdvanceRenderThreadFrameOnDevice()
{
    if (IsGfxDevice())
        GetGfxDevice().ExecuteCallback(&AdvanceRenderThreadFrame, 0, XRStats::GetIfCreated(), 0);
}

void DrainStats()
{
    if (XRStats* stats = XRStats::GetIfCreated())
        stats->Drain();
}
} // namespace

size_t XRStatNameHash::operator()(const std::string& name) const
{
    return XXH32(name.data(), name.size(), 0x8F37154Bu);
}

XRStats::XRStats() : m_Queue(kQueueSize), m_ResetList(kMemDynamicArray), m_Deferred(kMemVR)
{
    XRFrameEvents& events = XRFrameEvents::Get();
    events.GetList(XRFrameEvents::kEarlyUpdate).Register(&AdvanceMainThreadFrame);
    events.GetList(XRFrameEvents::kBeforeRender).Register(&AdvanceRenderThreadFrameOnDevice);
    events.GetList(XRFrameEvents::kFrameComplete).Register(&DrainStats);
}

XRStats::~XRStats()
{
    if (XRFrameEvents* events = XRFrameEvents::GetIfCreated())
    {
        events->GetList(XRFrameEvents::kEarlyUpdate).Unregister(&AdvanceMainThreadFrame);
        events->GetList(XRFrameEvents::kBeforeRender).Unregister(&AdvanceRenderThreadFrameOnDevice);
        events->GetList(XRFrameEvents::kFrameComplete).Unregister(&DrainStats);
    }
}

XRStats& XRStats::Get()
{
    return *s_Stats.Get();
}

XRStats* XRStats::GetIfCreated()
{
    return s_Stats.GetIfCreated();
}

void XRStats::Teardown()
{
    s_LastStatId.store(0xFFFFFFFFu, std::memory_order_release);
    t_Frame = 0;
    if (IsGfxDevice())
        GetGfxDevice().ExecuteCallback(&ResetRenderThreadFrame, 0, nullptr, 0);
    // The destructor unregisters the callbacks.
    s_Stats.Destroy();
}

uint32_t XRStats::GetLastStatId()
{
    return s_LastStatId.load(std::memory_order_acquire);
}

uint32_t XRStats::GetThreadFrame()
{
    return t_Frame;
}

void XRStats::AdvanceThreadFrame()
{
    ++t_Frame;
}

uint32_t XRStats::AddStatSource(void* handle)
{
    m_Sources.try_emplace(handle);
    return 0;
}

uint32_t XRStats::RegisterStatDefinition(void* handle, const char* name, uint32_t flags)
{
    if (name == nullptr || strnlen(name, 128) == 128)
    {
        LogXRMessage(kStatsSourceFile, "XRStats::RegisterStatDefinition Failed. The name was invalid.");
        return 0xFFFFFFFFu;
    }
    auto source = m_Sources.find(handle);
    if (source == m_Sources.end())
    {
        LogXRMessage(kStatsSourceFile, "XRStats::RegisterStatDefinition failed. Subsystem handle was invalid");
        return 0xFFFFFFFFu;
    }
    auto found = source->second.find(name);
    if (found != source->second.end())
        return found->second;
    const uint32_t id = s_LastStatId.fetch_add(1, std::memory_order_acq_rel) + 1;
    source->second.emplace(name, id);
    if ((flags & 1u) != 0)
        m_ResetList.push_back(id);
    return id;
}

uint32_t XRStats::SetStatFloat(uint32_t statId, float value)
{
    const uint32_t last = s_LastStatId.load(std::memory_order_acquire);
    if (statId == 0xFFFFFFFFu || last == 0xFFFFFFFFu || statId > last)
        return 2;
    void* entry = m_Queue.Reserve(sizeof(XRStatRecord));
    if (entry == nullptr)
    {
        LogXRMessage(kStatsSourceFile, "XRStats::SetStatFloat failed. Stats queue full! Stats for this frame will be lost.");
        return 1;
    }
    const XRStatRecord record{statId, value, t_Frame};
    m_Queue.Commit(entry, &record, 0, sizeof(record));
    return 0;
}

uint32_t XRStats::RemoveStatSource(void* handle)
{
    return m_Sources.erase(handle) != 0 ? 0 : 2;
}

void XRStats::Apply(const XRStatRecord& record, dynamic_array<XRStatRecord>& later)
{
    const int32_t ahead = static_cast<int32_t>(record.frame - m_Frame);
    if (ahead == 0)
        m_Values.Set(record.id, record.value);
    else if (ahead > 0)
        later.push_back(record);
}

void XRStats::Drain()
{
    const uint32_t last = s_LastStatId.load(std::memory_order_acquire);
    m_Values.Resize(last == 0xFFFFFFFFu ? 0 : last + 1);

    // What the last drain set aside comes before anything queued since: it was set earlier.
    dynamic_array<XRStatRecord> later(kMemTempAlloc);
    dynamic_array<XRStatRecord> deferred(kMemVR);
    deferred.swap(m_Deferred);
    for (const XRStatRecord& record : deferred)
        Apply(record, later);
    XRStatRecord record;
    uint32_t length = 0;
    while (m_Queue.Read(&record, sizeof(record), &length))
        if (length == sizeof(record))
            Apply(record, later);

    // The next frame's resets and the values still waiting are kept by the store rather than
    // queued again: the ring may have no room left for them once the writers have refilled it,
    // and a record that found no room would be lost. Resets go first, so that a value set for
    // the next frame wins over its reset.
    for (uint32_t id : m_ResetList)
        m_Deferred.push_back(XRStatRecord{id, 0.0f, m_Frame + 1});
    // A writer far ahead of the frames keeps no more waiting than the ring itself could hold.
    const size_t limit = m_ResetList.size() + kQueueSize / (4 + sizeof(XRStatRecord)) - 1;
    bool dropped = false;
    for (const XRStatRecord& waiting : later)
    {
        if (m_Deferred.size() < limit)
            m_Deferred.push_back(waiting);
        else
            dropped = true;
    }
    if (dropped)
        LogXRMessage(kStatsSourceFile, "XRStats::SetStatFloat failed. Stats queue full! Stats for this frame will be lost.");
    ++m_Frame;
}
