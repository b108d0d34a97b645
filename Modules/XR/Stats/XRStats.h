#pragma once
// The XR statistics store, created by the first call of the statistics table and destroyed when
// its last source goes. Values are queued without locks by any thread, each tagged with the
// setting thread's frame number, and applied once a frame on the main thread (the frame-complete
// hook) to the value array: a value applies at the drain whose frame equals its tag; a later tag
// waits, an earlier one is dropped.
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include "Modules/XR/Stats/XRStatsValues.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

struct XRStatRecord
{
    uint32_t id;
    float value;
    uint32_t frame;
};
static_assert(sizeof(XRStatRecord) == 12, "a queued stat is 12 bytes");

// Stat names hash with xxHash-32, seed 0x8F37154B.
struct XRStatNameHash
{
    size_t operator()(const std::string& name) const;
};

class XRStats
{
public:
    // 2047 values wait at most between two drains.
    static constexpr uint32_t kQueueSize = 32768;

    XRStats();
    ~XRStats();
    XRStats(const XRStats&) = delete;
    XRStats& operator=(const XRStats&) = delete;

    static XRStats& Get();
    static XRStats* GetIfCreated();
    // Unregisters the callbacks, makes every id invalid again, zeroes the frame counters and
    // destroys the store.
    static void Teardown();

    uint32_t AddStatSource(void* handle);
    uint32_t RegisterStatDefinition(void* handle, const char* name, uint32_t flags);
    uint32_t SetStatFloat(uint32_t statId, float value);
    // 0 removed, 2 unknown; the caller tears the store down once no source remains.
    uint32_t RemoveStatSource(void* handle);
    size_t GetSourceCount() const { return m_Sources.size(); }

    // The frame-complete drain.
    void Drain();

    const XRStatsValues& GetValues() const { return m_Values; }
    uint32_t GetFrame() const { return m_Frame; }
    // The records a drain set aside for a later frame (waiting values and resets).
    size_t GetDeferredCount() const { return m_Deferred.size(); }

    // The last id issued (0xFFFFFFFF: none).
    static uint32_t GetLastStatId();
    // The calling thread's frame number, and moving it on.
    static uint32_t GetThreadFrame();
    static void AdvanceThreadFrame();

private:
    void Apply(const XRStatRecord& record, dynamic_array<XRStatRecord>& later);

    std::unordered_map<void*, std::unordered_map<std::string, uint32_t, XRStatNameHash>> m_Sources;
    MultiWriterSingleReaderAtomicCircularBuffer m_Queue;
    XRStatsValues m_Values;
    dynamic_array<uint32_t> m_ResetList;
    dynamic_array<XRStatRecord> m_Deferred;
    uint32_t m_Frame = 0;
};
