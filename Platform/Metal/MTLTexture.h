#pragma once
// Metal textures and their descriptor. A texture has real memory laid out slice by slice
// (array slices, cube faces), each slice holding its levels, each level its depth images of rows
// of blocks, multisampled textures every sample of a texel side by side. The CPU reaches it
// through replaceRegion and getBytes only with shared or managed storage; private textures are
// reached through blits; memoryless textures have no memory and are cleared, drawn and resolved
// only inside a render pass.
#include <cstdint>
#include <vector>
#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLResource.h"
#include "Platform/Metal/MTLTextureTypes.h"

class MTLBuffer;

class MTLTextureDescriptor : public MTLObject
{
public:
    const char* className() const override { return "MTLTextureDescriptor"; }
    // A new autoreleased 2D descriptor; mipmapped gives the full chain.
    static MTLTextureDescriptor* texture2DDescriptorWithPixelFormat(MTLPixelFormat format, uint64_t width,
                                                                    uint64_t height, bool mipmapped);
    static MTLTextureDescriptor* textureCubeDescriptorWithPixelFormat(MTLPixelFormat format, uint64_t size,
                                                                      bool mipmapped);
    MTLTextureDescriptor* copy() const;

    void setResourceOptions(uint32_t options)
    {
        storageMode = MTLStorageModeFromOptions(options);
        cpuCacheMode = MTLCPUCacheModeFromOptions(options);
    }
    uint32_t resourceOptions() const
    {
        return (storageMode << MTLResourceStorageModeShift) | (cpuCacheMode << MTLResourceCPUCacheModeShift);
    }

    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint64_t width = 1;
    uint64_t height = 1;
    uint64_t depth = 1;
    uint64_t mipmapLevelCount = 1;
    uint64_t sampleCount = 1;
    uint64_t arrayLength = 1;
    uint32_t usage = MTLTextureUsageShaderRead;
    MTLStorageMode storageMode = MTLStorageModeShared;
    MTLCPUCacheMode cpuCacheMode = MTLCPUCacheModeDefaultCache;
};

class MTLTexture : public MTLResource
{
public:
    // A texture with memory of its own (none when memoryless).
    MTLTexture(MTLDevice* device, const MTLTextureDescriptor& descriptor, MTLHeap* heap = nullptr);
    // A linear texture over a buffer's bytes (one level, one slice, the given row pitch).
    MTLTexture(MTLDevice* device, const MTLTextureDescriptor& descriptor, const MTLMemoryBlock& memory,
               uint64_t offset, uint64_t bytesPerRow, MTLBuffer* buffer);
    const char* className() const override { return "MTLTexture"; }
    const char* protocolName() const override { return "MTLTexture"; }

    MTLTextureType textureType() const { return m_Descriptor.textureType; }
    MTLPixelFormat pixelFormat() const { return m_Descriptor.pixelFormat; }
    uint64_t width() const { return m_Descriptor.width; }
    uint64_t height() const { return m_Descriptor.height; }
    uint64_t depth() const { return m_Descriptor.depth; }
    uint64_t mipmapLevelCount() const { return m_Descriptor.mipmapLevelCount; }
    uint64_t sampleCount() const { return m_Descriptor.sampleCount; }
    uint64_t arrayLength() const { return m_Descriptor.arrayLength; }
    uint32_t usage() const { return m_Descriptor.usage; }
    bool isFramebufferOnly() const { return m_FramebufferOnly; }
    void setFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }
    // The texture a view was made from, or the buffer of a linear texture (else null).
    MTLTexture* parentTexture() const { return m_ParentTexture; }
    MTLBuffer* buffer() const { return m_Buffer; }

    // A view of all levels and slices in another format of the same texel size; null (logged)
    // when the sizes differ.
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format);
    // A view of a range of levels and slices, with its own type.
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, uint64_t firstLevel,
                                              uint64_t levelCount, uint64_t firstSlice, uint64_t sliceCount);

    // CPU writes and reads of a region of one level and slice; refused (logged) for private and
    // memoryless storage and for regions outside the level.
    bool replaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes, uint64_t bytesPerRow,
                       uint64_t bytesPerImage);
    bool replaceRegion(const MTLRegion& region, uint64_t level, const void* bytes, uint64_t bytesPerRow)
    {
        return replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    bool getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MTLRegion& region, uint64_t level,
                  uint64_t slice) const;
    bool getBytes(void* bytes, uint64_t bytesPerRow, const MTLRegion& region, uint64_t level) const
    {
        return getBytes(bytes, bytesPerRow, 0, region, level, 0);
    }

    // The layer's own addressing (the command worker's blits, clears and resolves).
    uint64_t sliceCount() const;
    uint64_t levelWidth(uint64_t level) const;
    uint64_t levelHeight(uint64_t level) const;
    uint64_t levelDepth(uint64_t level) const;
    uint64_t rowPitch(uint64_t level) const;
    uint64_t imagePitch(uint64_t level) const;
    // The first byte of a level of a slice (all its samples), or null without memory.
    uint8_t* imageMemory(uint64_t level, uint64_t slice) const;
    // Whether the region lies inside the level (block aligned for compressed formats).
    bool regionFits(const MTLRegion& region, uint64_t level) const;

private:
    MTLTexture(MTLTexture* parent, MTLPixelFormat format, MTLTextureType type, uint64_t firstLevel, uint64_t levelCount,
               uint64_t firstSlice, uint64_t sliceCount);
    ~MTLTexture() override;
    void BuildLayout(uint64_t linearRowPitch);
    bool CopyRegion(const MTLRegion& region, uint64_t level, uint64_t slice, uint8_t* cpu, uint64_t bytesPerRow,
                    uint64_t bytesPerImage, bool toTexture) const;

    MTLTextureDescriptor m_Descriptor;
    // Per level: offset inside a slice, row pitch, image pitch (one depth image, all samples).
    std::vector<uint64_t> m_LevelOffset;
    std::vector<uint64_t> m_RowPitch;
    std::vector<uint64_t> m_ImagePitch;
    uint64_t m_SliceSize = 0;
    // A view addresses its parent's layout from these.
    uint64_t m_FirstLevel = 0;
    uint64_t m_FirstSlice = 0;
    MTLTexture* m_ParentTexture = nullptr;
    MTLBuffer* m_Buffer = nullptr;
    bool m_FramebufferOnly = false;
};
