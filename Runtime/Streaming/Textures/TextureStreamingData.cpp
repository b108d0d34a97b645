/*
 * Holds the texture, renderer and link tables of texture streaming in flat arrays addressed by
 * index, under a reference count that lets holders share them. A holder that wants to write goes
 * through Unshare first, which copies the tables if they are shared. Freed texture records and
 * link blocks form free lists threaded through the freed entries themselves. Texture indices
 * therefore stay put, while renderer indices change when a renderer is removed. Freed links add up
 * until NeedsCompaction reports them and Compact builds a packed copy.
 */
#include "Runtime/Streaming/Textures/TextureStreamingData.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
constexpr size_t kMinimumCapacity = 100;

// Crunched textures are sized as the block format they unpack to, not by their compressed file
// size.
TextureFormat BlockFormatOf(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatDXT1Crunched: return kTexFormatDXT1;
        case kTexFormatDXT5Crunched: return kTexFormatDXT5;
        case kTexFormatETC_RGB4Crunched: return kTexFormatETC_RGB4;
        case kTexFormatETC2_RGBA8Crunched: return kTexFormatETC2_RGBA8;
        default: return format;
    }
}
} // namespace

void ComputeStreamingTextureSizes(int width, int height, TextureFormat format, int32_t* sizes)
{
    const TextureFormat block = BlockFormatOf(format);
    uint64_t sum = 0;
    // Runs from the smallest level up, so sizes[level] is the bytes of that level plus all smaller
    // ones, the cost of loading from it. Sides stop at 1: level 3 of 256 x 4 counts as 32 x 1.
    for (int level = StreamingTextureRecord::kSizeLevels - 1; level >= 0; --level)
    {
        sum += ComputeTextureImageSize(std::max(1, width >> level), std::max(1, height >> level), block);
        // The sum stays in 64 bits and only the stored value is capped, so a huge texture cannot
        // wrap to a negative size.
        sizes[level] = static_cast<int32_t>(std::min<uint64_t>(sum, INT32_MAX));
    }
}

TextureStreamingData::TextureStreamingData(MemLabelId label)
    : m_Label(label), m_Textures(label), m_Renderers(label), m_Links(label), m_InUse(label)
{
    // 0 is a valid block offset, so -1 marks an empty list.
    std::fill(m_FreeBlockHeads, m_FreeBlockHeads + kLinkFreeLists, -1);
}

// Free lists hold indices, not pointers, so they stay valid in the copied arrays. The reference
// count is left out: the source's holders do not hold the copy.
TextureStreamingData::TextureStreamingData(const TextureStreamingData& other)
    : m_Label(other.m_Label), m_Textures(other.m_Textures), m_Renderers(other.m_Renderers), m_Links(other.m_Links),
      m_InUse(other.m_InUse), m_FreeTextureHead(other.m_FreeTextureHead), m_TextureCount(other.m_TextureCount),
      m_FreeTextureCount(other.m_FreeTextureCount), m_LiveLinks(other.m_LiveLinks), m_FreedLinks(other.m_FreedLinks)
{
    std::copy(other.m_FreeBlockHeads, other.m_FreeBlockHeads + kLinkFreeLists, m_FreeBlockHeads);
}

TextureStreamingData* TextureStreamingData::Create(MemLabelId label)
{
    return TEVRA_NEW(TextureStreamingData, label)(label);
}

// Uses up the caller's reference and returns the one to use from then on. With two holders the
// caller gets a copy and the old data drops to one.
TextureStreamingData* TextureStreamingData::Unshare(TextureStreamingData* data)
{
    if (data->m_RefCount.load(std::memory_order_acquire) == 1)
        return data;
    TextureStreamingData* copy = TEVRA_NEW(TextureStreamingData, data->m_Label)(*data);
    Release(data);
    return copy;
}

// Leaves the source and its reference count alone. Texture records keep their places, free ones
// included, so the texture indices inside the copied links still hold.
TextureStreamingData* TextureStreamingData::Compact(const TextureStreamingData* data)
{
    TextureStreamingData* compact = Create(data->m_Label);
    compact->m_Textures = data->m_Textures;
    compact->m_Renderers = data->m_Renderers;
    compact->m_InUse = data->m_InUse;
    compact->m_FreeTextureHead = data->m_FreeTextureHead;
    compact->m_TextureCount = data->m_TextureCount;
    compact->m_FreeTextureCount = data->m_FreeTextureCount;
    for (StreamingRendererRecord& renderer : compact->m_Renderers)
    {
        const uint32_t count = renderer.GetLinkCount();
        if (renderer.firstLink < 0 || count == 0)
        {
            renderer.firstLink = -1;
            renderer.linkWord &= ~StreamingRendererRecord::kLinkCountMask;
            continue;
        }
        // Read before AllocateLinks, which overwrites firstLink; until then it is still an offset
        // into the source's links.
        const StreamingTextureLink* source = data->m_Links.data() + renderer.firstLink;
        StreamingTextureLink* block = compact->AllocateLinks(renderer, count);
        std::copy(source, source + count, block);
    }
    return compact;
}

void TextureStreamingData::Release(TextureStreamingData* data)
{
    if (data == nullptr)
        return;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (data->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        AtomicMemoryBarrier();
        TEVRA_DELETE(data, data->m_Label);
    }
}

// Changes the capacity only, at least doubling it: a full array of 100 grows to 200 for one more
// entry. Growing may move the elements, so earlier pointers into the array are void.
template <typename T>
void TextureStreamingData::Grow(dynamic_array<T>& array, size_t needed)
{
    if (needed <= array.capacity())
        return;
    array.reserve(std::max({array.capacity() * 2, needed, kMinimumCapacity}), true);
}

int TextureStreamingData::AddTexture(int width, int height, TextureFormat format, uint8_t requestedMip, int priority,
                                     uint8_t initialMip)
{
    ++m_TextureCount;
    // The live count is enough here: a new record is appended only when no freed one is left, and
    // then it equals the new array size.
    Grow(m_Textures, size_t(m_TextureCount));
    Grow(m_InUse, size_t(m_TextureCount));
    int index;
    if (m_FreeTextureHead >= 0)
    {
        index = m_FreeTextureHead;
        --m_FreeTextureCount;
        // A freed record keeps the next free index in sizes[0]; it must be read before the new
        // sizes overwrite it. After removing 2 and then 5, the next textures get 5, then 2.
        m_FreeTextureHead = m_Textures[size_t(index)].sizes[0];
        m_InUse[size_t(index)] = 0;
    }
    else
    {
        index = static_cast<int>(m_Textures.size());
        m_Textures.push_back(StreamingTextureRecord());
        m_InUse.push_back(0);
    }
    StreamingTextureRecord& record = m_Textures[size_t(index)];
    record.texelCount = float(width) * float(height);
    record.requestedMip = requestedMip;
    record.priority = static_cast<int8_t>(std::clamp(priority, -128, 127));
    record.loadingMip = initialMip;
    // Only the low seven bits take the level; the top bit is a separate flag and starts clear,
    // also in a reused record.
    record.loadedMip = initialMip & 0x7F;
    ComputeStreamingTextureSizes(width, height, format, record.sizes);
    return index;
}

void TextureStreamingData::RemoveTexture(int index)
{
    if (index < 0 || size_t(index) >= m_Textures.size())
        return;
    --m_TextureCount;
    StreamingTextureRecord& record = m_Textures[size_t(index)];
    // A live record has width times height here, so a negative count tells a freed one apart.
    record.texelCount = -1.0f;
    record.sizes[0] = m_FreeTextureHead;
    m_FreeTextureHead = index;
    ++m_FreeTextureCount;
    m_InUse[size_t(index)] = 0;
}

int TextureStreamingData::AddRenderer()
{
    Grow(m_Renderers, m_Renderers.size() + 1);
    StreamingRendererRecord record = {};
    record.firstLink = -1;
    m_Renderers.push_back(record);
    return static_cast<int>(m_Renderers.size()) - 1;
}

// The last renderer moves into the gap, so its owner must be given the new index: removing 0 of
// three turns 2 into 0. Its links stay where they are, since the record carries their offset.
void TextureStreamingData::RemoveRenderer(int index)
{
    if (index < 0 || size_t(index) >= m_Renderers.size())
        return;
    FreeLinks(m_Renderers[size_t(index)]);
    m_Renderers[size_t(index)] = m_Renderers.back();
    m_Renderers.pop_back();
}

// Does not free a block the renderer already has. The returned pointer lasts until the links next
// grow, and the caller must fill all the links, since a reused block still has old contents.
StreamingTextureLink* TextureStreamingData::AllocateLinks(StreamingRendererRecord& renderer, uint32_t count)
{
    Grow(m_Links, m_Links.size() + count);
    int32_t block;
    // Each list holds blocks of exactly one length: a freed block of 3 serves only a request for
    // 3.
    if (count < uint32_t(kLinkFreeLists) && m_FreeBlockHeads[count] >= 0)
    {
        block = m_FreeBlockHeads[count];
        m_FreeBlockHeads[count] = m_Links[size_t(block)].textureIndex;
        m_FreedLinks -= count;
    }
    else
    {
        block = static_cast<int32_t>(m_Links.size());
        m_Links.resize_initialized(m_Links.size() + count, StreamingTextureLink{-1, 0.0f});
    }
    m_LiveLinks += count;
    renderer.firstLink = block;
    renderer.linkWord = (renderer.linkWord & ~StreamingRendererRecord::kLinkCountMask) | count;
    return m_Links.data() + block;
}

void TextureStreamingData::FreeLinks(StreamingRendererRecord& renderer)
{
    const uint32_t count = renderer.GetLinkCount();
    if (renderer.firstLink < 0 || count == 0)
        return;
    m_LiveLinks -= count;
    m_FreedLinks += count;
    // Longer blocks join no list; they just count as freed until Compact leaves them behind.
    if (count < uint32_t(kLinkFreeLists))
    {
        // The block's first link stores the next free block, which is why empty blocks returned
        // early above.
        m_Links[size_t(renderer.firstLink)].textureIndex = m_FreeBlockHeads[count];
        m_FreeBlockHeads[count] = renderer.firstLink;
    }
    renderer.linkWord &= ~StreamingRendererRecord::kLinkCountMask;
    renderer.firstLink = -1;
}

bool TextureStreamingData::NeedsCompaction(double threshold) const
{
    // With 30 of 100 links freed the share is 0.3, which passes a threshold of 0.25. The empty
    // check avoids dividing by zero.
    return !m_Links.empty() && double(m_FreedLinks) / double(m_Links.size()) > threshold;
}
