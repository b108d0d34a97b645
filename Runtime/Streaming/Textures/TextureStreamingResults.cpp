/*
 * Holds the streaming job's output per texture: one array of entries for each slice of renderers,
 * plus sorted, final and load-order arrays beside them. Slice arrays are owned through raw
 * pointers, so resizing and destruction delete them by hand. Set maxLevelReduction before Resize
 * or SetRenderersPerSlice, because entries they add start from it. Objects come from Create and
 * end through Release, which counts references.
 */
#include "Runtime/Streaming/Textures/TextureStreamingResults.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicOps.h"

TextureStreamingResults::TextureStreamingResults(MemLabelId label)
    : m_Label(label), m_Slices(label), m_Sorted(label), m_Final(label), m_LoadOrder(label)
{
}

TextureStreamingResults::~TextureStreamingResults()
{
    for (dynamic_array<StreamingSliceEntry>* slice : m_Slices)
        TEVRA_DELETE(slice, m_Label);
}

TextureStreamingResults* TextureStreamingResults::Create(MemLabelId label)
{
    return TEVRA_NEW(TextureStreamingResults, label)(label);
}

void TextureStreamingResults::Release(TextureStreamingResults* results)
{
    if (results == nullptr)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this caller held the last
    // reference.
    if (results->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        AtomicMemoryBarrier();
        TEVRA_DELETE(results, results->m_Label);
    }
}

// Deep copies the slices, so the two objects share no arrays. The source's reference is not
// released here; the caller still has to do that.
TextureStreamingResults* TextureStreamingResults::ShrinkCopy(const TextureStreamingResults* results)
{
    TextureStreamingResults* copy = Create(results->m_Label);
    copy->maxLevelReduction = results->maxLevelReduction;
    copy->masterTextureLimit = results->masterTextureLimit;
    copy->m_RendererCount = results->m_RendererCount;
    copy->m_RenderersPerSlice = results->m_RenderersPerSlice;
    copy->m_SliceCount = results->m_SliceCount;
    copy->m_LoadOrderCount = results->m_LoadOrderCount;
    for (const dynamic_array<StreamingSliceEntry>* slice : results->m_Slices)
        copy->m_Slices.push_back(TEVRA_NEW(dynamic_array<StreamingSliceEntry>, copy->m_Label)(*slice));
    copy->m_Sorted.assign(results->m_Sorted.begin(), results->m_Sorted.end());
    copy->m_Final.assign(results->m_Final.begin(), results->m_Final.end());
    copy->m_LoadOrder.assign(results->m_LoadOrder.begin(), results->m_LoadOrder.end());
    return copy;
}

void TextureStreamingResults::ResizeSlices(size_t textureCount)
{
    const size_t slices = size_t(m_SliceCount);
    while (m_Slices.size() > slices)
    {
        TEVRA_DELETE(m_Slices.back(), m_Label);
        m_Slices.pop_back();
    }
    while (m_Slices.size() < slices)
        m_Slices.push_back(TEVRA_NEW(dynamic_array<StreamingSliceEntry>, m_Label)(m_Label));
    const StreamingSliceEntry fresh = {kFarAway, maxLevelReduction};
    for (dynamic_array<StreamingSliceEntry>* slice : m_Slices)
        slice->resize_initialized(textureCount, fresh);
}

void TextureStreamingResults::Resize(int textureCount, int rendererCount)
{
    m_RendererCount = rendererCount;
    // Rounds up so a partial slice counts: 1025 renderers at 512 per slice give 3. With no
    // renderers one slice remains.
    m_SliceCount = m_RenderersPerSlice > 0
                       ? std::max(1, (rendererCount + m_RenderersPerSlice - 1) / m_RenderersPerSlice)
                       : 1;
    const size_t textures = size_t(textureCount < 0 ? 0 : textureCount);
    ResizeSlices(textures);
    // m_Final and m_Sorted change size together, keeping one element per texture in both.
    if (textures != m_Final.size())
    {
        m_Final.resize_initialized(textures, StreamingResultEntry{kFarAway, maxLevelReduction, maxLevelReduction, 0});
        m_Sorted.resize_initialized(textures, 0);
    }
}

void TextureStreamingResults::SetRenderersPerSlice(int renderersPerSlice)
{
    // A count of zero or less keeps the previous slicing and avoids dividing by zero below.
    if (renderersPerSlice <= 0)
        return;
    m_RenderersPerSlice = renderersPerSlice;
    m_SliceCount = std::max(1, (m_RendererCount + renderersPerSlice - 1) / renderersPerSlice);
    // The texture count is taken from m_Final, which the last Resize sized.
    ResizeSlices(m_Final.size());
}

bool TextureStreamingResults::NeedsShrink() const
{
    // True when over a tenth of the capacity is unused: 80 entries in room for 100 leave 0.2. The
    // capacity test prevents a division by zero.
    return m_Final.capacity() != 0 && 1.0 - double(m_Final.size()) / double(m_Final.capacity()) > 0.1;
}
