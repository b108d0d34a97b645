#pragma once
// What mip streaming knows of the streaming textures and of the renderers that show them, shared
// between the main thread, which registers them, and the streaming job, which reads a snapshot:
// the store is reference counted and copy-on-write (every main-thread change goes through
// Unshare first), so a running job never sees a change.
//
//   m_Data = TextureStreamingData::Unshare(m_Data);
//   const int slot = m_Data->AddTexture(1024, 1024, kTexFormatRGBA32, 255, priority, 0);
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Math/Vector3.h"

struct StreamingTextureRecord
{
    static constexpr int kSizeLevels = 9;

    float texelCount;     // width x height of the top level; -1 marks a free slot
    int8_t priority;
    uint8_t requestedMip; // 255: none
    uint8_t loadingMip;   // bits 0-6
    uint8_t loadedMip;    // bits 0-6; bit 7: some renderer links to the texture
    int32_t sizes[kSizeLevels]; // bytes when loaded from level L; a free slot keeps the next free slot in [0]
};

struct StreamingRendererRecord
{
    static constexpr uint32_t kLinkCountMask = 0x3FFFFFFFu;
    static constexpr uint32_t kRebuildLinksBit = 1u << 30;
    static constexpr uint32_t kValidBit = 1u << 31;

    Vector3f boundsCenter;
    Vector3f boundsExtents;
    float scaleMetric;
    int32_t firstLink;  // -1: none
    uint32_t linkWord;  // bits 0-29 the link count, then the two flags
    uint32_t GetLinkCount() const { return linkWord & kLinkCountMask; }
};

struct StreamingTextureLink
{
    int32_t textureIndex;
    float mipMetric;
};

class TextureStreamingData
{
public:
    static constexpr int kLinkFreeLists = 32;

    explicit TextureStreamingData(MemLabelId label);
    TextureStreamingData(const TextureStreamingData& other); // an exact copy with a count of 1
    TextureStreamingData& operator=(const TextureStreamingData&) = delete;

    static TextureStreamingData* Create(MemLabelId label);
    // The store itself at a count of 1, else a copy (the caller's reference to the shared store
    // given up).
    static TextureStreamingData* Unshare(TextureStreamingData* data);
    // The same textures, renderers and flags with the link pool rebuilt densely.
    static TextureStreamingData* Compact(const TextureStreamingData* data);
    static void Retain(TextureStreamingData* data) { data->m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    static void Release(TextureStreamingData* data);

    int AddTexture(int width, int height, TextureFormat format, uint8_t requestedMip, int priority, uint8_t initialMip);
    void RemoveTexture(int index);
    int AddRenderer();
    // Moves the last renderer into the slot (the caller renumbers the moved renderer).
    void RemoveRenderer(int index);
    StreamingTextureLink* AllocateLinks(StreamingRendererRecord& renderer, uint32_t count);
    void FreeLinks(StreamingRendererRecord& renderer);
    // Freed links over the pool's length above the threshold.
    bool NeedsCompaction(double threshold) const;

    dynamic_array<StreamingTextureRecord>& GetTextures() { return m_Textures; }
    const dynamic_array<StreamingTextureRecord>& GetTextures() const { return m_Textures; }
    dynamic_array<StreamingRendererRecord>& GetRenderers() { return m_Renderers; }
    const dynamic_array<StreamingTextureLink>& GetLinks() const { return m_Links; }
    dynamic_array<uint8_t>& GetInUseFlags() { return m_InUse; }
    int GetTextureCount() const { return m_TextureCount; }
    int GetFreeTextureCount() const { return m_FreeTextureCount; }
    uint64_t GetLiveLinkCount() const { return m_LiveLinks; }
    uint64_t GetFreedLinkCount() const { return m_FreedLinks; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Through Release only (public for the labelled delete).
    ~TextureStreamingData() = default;

private:
    template <typename T>
    static void Grow(dynamic_array<T>& array, size_t needed);

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<StreamingTextureRecord> m_Textures;
    dynamic_array<StreamingRendererRecord> m_Renderers;
    dynamic_array<StreamingTextureLink> m_Links;
    dynamic_array<uint8_t> m_InUse;
    int32_t m_FreeTextureHead = -1;
    int32_t m_TextureCount = 0;
    int32_t m_FreeTextureCount = 0;
    int32_t m_FreeBlockHeads[kLinkFreeLists];
    uint64_t m_LiveLinks = 0;
    uint64_t m_FreedLinks = 0;
};

// The bytes a texture takes loaded from level L (L = 0 to 8), crunched formats counted as their
// block formats; levels past 8 are not counted.
void ComputeStreamingTextureSizes(int width, int height, TextureFormat format, int32_t* sizes);
