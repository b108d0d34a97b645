/*
 * Keeps one array of entries per slice behind pointers, beside a final entry array and two index
 * arrays, in an object with a reference count. The array getters hand out mutable references, so
 * the arrays are filled and read in place. Nothing here locks them: the wait for the job is what
 * separates writer from reader.
 */
#pragma once
// What the streaming job computed, per texture and per slice of renderers. The job writes it and
// the main thread reads it only after waiting for the job.
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

struct StreamingSliceEntry
{
    // Squares order as the distances do, without a square root: 9 against 16 decides like 3
    // against 4.
    float squaredDistance;
    uint8_t mip;
};

struct StreamingResultEntry
{
    float squaredDistance;
    uint8_t desiredMip;
    uint8_t budgetedMip;
    uint32_t sortKey;
};

class TextureStreamingResults
{
public:
    static constexpr float kFarAway = 3.4028235e38f;

    explicit TextureStreamingResults(MemLabelId label);
    ~TextureStreamingResults();
    TextureStreamingResults(const TextureStreamingResults&) = delete;
    TextureStreamingResults& operator=(const TextureStreamingResults&) = delete;

    static TextureStreamingResults* Create(MemLabelId label);
    static void Release(TextureStreamingResults* results);
    // Every array copied at its exact length, the settings with them.
    static TextureStreamingResults* ShrinkCopy(const TextureStreamingResults* results);

    void Resize(int textureCount, int rendererCount);
    void SetRenderersPerSlice(int renderersPerSlice);
    // A negative count becomes 0; cast straight to size_t, -1 would ask for an enormous array.
    void ResizeLoadOrder(int count) { m_LoadOrder.resize_initialized(size_t(count < 0 ? 0 : count), 0); }
    bool NeedsShrink() const;

    uint8_t maxLevelReduction = 0;
    uint8_t masterTextureLimit = 0;

    int GetSliceCount() const { return m_SliceCount; }
    int GetRenderersPerSlice() const { return m_RenderersPerSlice; }
    // The index is not checked; it must name an existing slice.
    dynamic_array<StreamingSliceEntry>& GetSlice(int index) { return *m_Slices[size_t(index)]; }
    dynamic_array<StreamingResultEntry>& GetFinal() { return m_Final; }
    dynamic_array<int32_t>& GetSortedIndices() { return m_Sorted; }
    dynamic_array<int32_t>& GetLoadOrder() { return m_LoadOrder; }

private:
    void ResizeSlices(size_t textureCount);

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    // Held by pointer, so growing the outer array moves only pointers and a reference from
    // GetSlice stays valid.
    dynamic_array<dynamic_array<StreamingSliceEntry>*> m_Slices;
    dynamic_array<int32_t> m_Sorted;
    dynamic_array<StreamingResultEntry> m_Final;
    dynamic_array<int32_t> m_LoadOrder;
    int32_t m_RendererCount = 0;
    int32_t m_RenderersPerSlice = 512;
    int32_t m_SliceCount = 0;
    int32_t m_LoadOrderCount = 0;
    [[maybe_unused]] int32_t m_Reserved = 0;
};
