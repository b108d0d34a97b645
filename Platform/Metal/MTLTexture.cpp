/*
 * Lays out texture memory and moves texels between it and the CPU. BuildLayout turns a descriptor
 * into per-level offsets and pitches plus a slice size, after which the texture allocates that
 * memory or shares a buffer's; a view instead borrows its parent's layout and memory. imageMemory
 * combines slice size, level offset and a view's first level and slice into an address, and
 * CopyRegion walks rows of blocks from there for both replaceRegion and getBytes. Views and linear
 * textures retain the object whose memory they use.
 */
#include "Platform/Metal/MTLTexture.h"
#include <cstdarg>
#include "Platform/Metal/MTLDevice.h"
#include <algorithm>
#include <cstring>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLPixelFormatLayout.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Counts the halvings of the longer side down to 1, plus the base level: 256 by 64 gives 9 levels.
// A size of 0 or 1 gives 1.
uint64_t FullChain(uint64_t width, uint64_t height)
{
    uint64_t levels = 1;
    for (uint64_t size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}
} // namespace

MTLTextureDescriptor* MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormat format, uint64_t width,
                                                                               uint64_t height, bool mipmapped)
{
    MTLTextureDescriptor* descriptor = new MTLTextureDescriptor();
    descriptor->pixelFormat = format;
    descriptor->width = width;
    descriptor->height = height;
    descriptor->mipmapLevelCount = mipmapped ? FullChain(width, height) : 1;
    // Autoreleased, so a caller that keeps the descriptor must retain it; copy() instead returns a
    // reference the caller owns.
    return NSAutorelease(descriptor);
}

MTLTextureDescriptor* MTLTextureDescriptor::textureCubeDescriptorWithPixelFormat(MTLPixelFormat format, uint64_t size,
                                                                                 bool mipmapped)
{
    MTLTextureDescriptor* descriptor = texture2DDescriptorWithPixelFormat(format, size, size, mipmapped);
    descriptor->textureType = MTLTextureTypeCube;
    return descriptor;
}

// Copies field by field, so a field added to the descriptor has to be added here and in the first
// MTLTexture constructor as well.
MTLTextureDescriptor* MTLTextureDescriptor::copy() const
{
    MTLTextureDescriptor* copy = new MTLTextureDescriptor();
    copy->textureType = textureType;
    copy->pixelFormat = pixelFormat;
    copy->width = width;
    copy->height = height;
    copy->depth = depth;
    copy->mipmapLevelCount = mipmapLevelCount;
    copy->sampleCount = sampleCount;
    copy->arrayLength = arrayLength;
    copy->usage = usage;
    copy->storageMode = storageMode;
    copy->cpuCacheMode = cpuCacheMode;
    copy->setLabel(label().c_str());
    return copy;
}

MTLTexture::MTLTexture(MTLDevice* device, const MTLTextureDescriptor& descriptor, MTLHeap* heap)
    : MTLResource(device, descriptor.resourceOptions(), heap)
{
    m_Descriptor.textureType = descriptor.textureType;
    m_Descriptor.pixelFormat = descriptor.pixelFormat;
    m_Descriptor.width = std::max<uint64_t>(descriptor.width, 1);
    m_Descriptor.height = std::max<uint64_t>(descriptor.height, 1);
    m_Descriptor.depth = std::max<uint64_t>(descriptor.depth, 1);
    m_Descriptor.mipmapLevelCount = std::max<uint64_t>(descriptor.mipmapLevelCount, 1);
    m_Descriptor.sampleCount = std::max<uint64_t>(descriptor.sampleCount, 1);
    m_Descriptor.arrayLength = std::max<uint64_t>(descriptor.arrayLength, 1);
    m_Descriptor.usage = descriptor.usage;
    m_Descriptor.storageMode = descriptor.storageMode;
    m_Descriptor.cpuCacheMode = descriptor.cpuCacheMode;
    // Has to run before the allocation, since it computes m_SliceSize; 0 asks for row pitches
    // computed from the format rather than a given one.
    BuildLayout(0);
    AllocateMemory(m_SliceSize * sliceCount());
}

MTLTexture::MTLTexture(MTLDevice* device, const MTLTextureDescriptor& descriptor, const MTLMemoryBlock& memory,
                       uint64_t offset, uint64_t bytesPerRow, MTLBuffer* buffer)
    : MTLResource(device, buffer->resourceOptions(), nullptr)
{
    m_Descriptor.pixelFormat = descriptor.pixelFormat;
    m_Descriptor.width = std::max<uint64_t>(descriptor.width, 1);
    m_Descriptor.height = std::max<uint64_t>(descriptor.height, 1);
    m_Descriptor.usage = descriptor.usage;
    // The bytes belong to the buffer, so its storage mode applies, not the one in the descriptor.
    m_Descriptor.storageMode = buffer->storageMode();
    BuildLayout(bytesPerRow);
    ShareMemory(memory, offset, m_SliceSize);
    m_Buffer = buffer;
    m_Buffer->retain();
}

MTLTexture::MTLTexture(MTLTexture* parent, MTLPixelFormat format, MTLTextureType type, uint64_t firstLevel,
                       uint64_t levelCount, uint64_t firstSlice, uint64_t sliceCount)
    : MTLResource(parent->device(), parent->resourceOptions(), nullptr)
{
    m_Descriptor.textureType = type;
    m_Descriptor.pixelFormat = format;
    // The sizes are those of the parent's firstLevel, so level 0 of the view needs no further
    // shift: a 256 wide parent seen from level 2 gives a width of 64.
    m_Descriptor.width = parent->levelWidth(firstLevel);
    m_Descriptor.height = parent->levelHeight(firstLevel);
    m_Descriptor.depth = parent->levelDepth(firstLevel);
    m_Descriptor.mipmapLevelCount = levelCount;
    m_Descriptor.sampleCount = parent->sampleCount();
    // For cubes arrayLength counts whole cubes: 12 slices become 2, and sliceCount() multiplies by
    // 6 again.
    m_Descriptor.arrayLength = type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray ? sliceCount / 6 : sliceCount;
    m_Descriptor.usage = parent->usage();
    m_Descriptor.storageMode = parent->storageMode();
    // A view reads its parent's memory through the parent's layout.
    m_LevelOffset = parent->m_LevelOffset;
    m_RowPitch = parent->m_RowPitch;
    m_ImagePitch = parent->m_ImagePitch;
    m_SliceSize = parent->m_SliceSize;
    // Adding the parent's own start makes views of views work: level 1 of a view that starts at
    // level 2 is level 3 of the stored layout.
    m_FirstLevel = parent->m_FirstLevel + firstLevel;
    m_FirstSlice = parent->m_FirstSlice + firstSlice;
    ShareMemory(parent->m_Memory, parent->m_MemoryOffset, 0);
    m_ParentTexture = parent;
    m_ParentTexture->retain();
}

MTLTexture::~MTLTexture()
{
    MTLRelease(m_ParentTexture);
    MTLRelease(m_Buffer);
}

// Stacks the levels of one slice from largest to smallest. With 4-byte texels, tight rows and a
// minHeight of 1, a 4 by 4 texture of three levels gets row pitches 16, 8, 4, offsets 0, 64, 80
// and a slice size of 84.
void MTLTexture::BuildLayout(uint64_t linearRowPitch)
{
    const uint64_t levels = m_Descriptor.mipmapLevelCount;
    m_LevelOffset.resize(levels);
    m_RowPitch.resize(levels);
    m_ImagePitch.resize(levels);
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    uint64_t offset = 0;
    for (uint64_t level = 0; level < levels; ++level)
    {
        const uint64_t width = std::max<uint64_t>(m_Descriptor.width >> level, 1);
        const uint64_t height = std::max<uint64_t>(m_Descriptor.height >> level, 1);
        // Only 3D textures lose depth from level to level; every other type stores one image per
        // level in a slice.
        const uint64_t depth = m_Descriptor.textureType == MTLTextureType3D ? std::max<uint64_t>(m_Descriptor.depth >> level, 1) : 1;
        // Rounds up to whole block rows after applying the format's minimum: a height of 2 with
        // minHeight 8 and blockHeight 4 takes 2 rows.
        const uint64_t rows = (std::max<uint64_t>(height, layout.minHeight) + layout.blockHeight - 1) / layout.blockHeight;
        m_RowPitch[level] = linearRowPitch != 0 ? linearRowPitch : MTLPixelFormatRowBytes(m_Descriptor.pixelFormat, width) * m_Descriptor.sampleCount;
        m_ImagePitch[level] = m_RowPitch[level] * rows;
        m_LevelOffset[level] = offset;
        offset += m_ImagePitch[level] * depth;
    }
    m_SliceSize = offset;
}

uint64_t MTLTexture::sliceCount() const
{
    const bool cube = m_Descriptor.textureType == MTLTextureTypeCube || m_Descriptor.textureType == MTLTextureTypeCubeArray;
    return m_Descriptor.arrayLength * (cube ? 6 : 1);
}

uint64_t MTLTexture::levelWidth(uint64_t level) const
{
    // The level counts from this texture's first level, whose size m_Descriptor holds; a width of
    // 5 goes 5, 2, 1 and then stays 1.
    return std::max<uint64_t>(m_Descriptor.width >> level, 1);
}

uint64_t MTLTexture::levelHeight(uint64_t level) const
{
    return std::max<uint64_t>(m_Descriptor.height >> level, 1);
}

uint64_t MTLTexture::levelDepth(uint64_t level) const
{
    return m_Descriptor.textureType == MTLTextureType3D ? std::max<uint64_t>(m_Descriptor.depth >> level, 1) : 1;
}

uint64_t MTLTexture::rowPitch(uint64_t level) const
{
    // Unlike the sizes, the pitch tables of a view are its parent's, so the view's first level has
    // to be added. The index is not checked; the level must be below mipmapLevelCount().
    return m_RowPitch[m_FirstLevel + level];
}

uint64_t MTLTexture::imagePitch(uint64_t level) const
{
    return m_ImagePitch[m_FirstLevel + level];
}

uint8_t* MTLTexture::imageMemory(uint64_t level, uint64_t slice) const
{
    uint8_t* base = gpuMemory();
    if (base == nullptr || level >= m_Descriptor.mipmapLevelCount || slice >= sliceCount())
        return nullptr;
    // Bounds were checked against the view, while the address is in the parent's layout: with a
    // slice size of 84 and a level offset of 64, slice 2 of a texture that is no view starts at 2
    // * 84 + 64 = 232.
    return base + (m_FirstSlice + slice) * m_SliceSize + m_LevelOffset[m_FirstLevel + level];
}

bool MTLTexture::regionFits(const MTLRegion& region, uint64_t level) const
{
    if (level >= m_Descriptor.mipmapLevelCount)
        return false;
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    // A block-compressed level is stored in whole blocks: a region may reach the padded edge.
    const uint64_t width = (levelWidth(level) + layout.blockWidth - 1) / layout.blockWidth * layout.blockWidth;
    const uint64_t height = (levelHeight(level) + layout.blockHeight - 1) / layout.blockHeight * layout.blockHeight;
    const uint64_t depth = levelDepth(level);
    const MTLOrigin& o = region.origin;
    const MTLSize& s = region.size;
    // Compares sizes with the room left after the origin instead of adding them, so huge values
    // cannot wrap around: width 8 and x 4 leave 4, and a size of 6 fails.
    if (o.x > width || s.width > width - o.x || o.y > height || s.height > height - o.y || o.z > depth ||
        s.depth > depth - o.z)
        return false;
    return o.x % layout.blockWidth == 0 && o.y % layout.blockHeight == 0;
}

MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format)
{
    return newTextureViewWithPixelFormat(format, m_Descriptor.textureType, 0, m_Descriptor.mipmapLevelCount, 0,
                                         sliceCount());
}

MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, uint64_t firstLevel,
                                                      uint64_t levelCount, uint64_t firstSlice, uint64_t slices)
{
    const MTLPixelFormatLayout mine = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    const MTLPixelFormatLayout theirs = MTLGetPixelFormatLayout(format);
    // A view reinterprets the same bytes, so the blocks must match in byte size and width or the
    // parent's pitches and offsets would not apply.
    FAIL_IF_V(mine.blockBytes != theirs.blockBytes || mine.blockWidth != theirs.blockWidth, nullptr,
              "MTLTexture newTextureViewWithPixelFormat: format %u does not share the texel size of format %u",
              static_cast<unsigned>(format), static_cast<unsigned>(m_Descriptor.pixelFormat));
    FAIL_IF_V(levelCount == 0 || firstLevel + levelCount > m_Descriptor.mipmapLevelCount || slices == 0 ||
                  firstSlice + slices > sliceCount(),
              nullptr, "MTLTexture newTextureViewWithPixelFormat: levels or slices outside the texture");
    // Not autoreleased: the caller owns the returned reference, and the view holds one on this
    // texture.
    return new MTLTexture(this, format, type, firstLevel, levelCount, firstSlice, slices);
}

// Serves both directions, so uploads and read-backs obey the same checks; false means nothing was
// copied.
bool MTLTexture::CopyRegion(const MTLRegion& region, uint64_t level, uint64_t slice, uint8_t* cpu, uint64_t bytesPerRow,
                            uint64_t bytesPerImage, bool toTexture) const
{
    const char* operation = toTexture ? "replaceRegion" : "getBytes";
    FAIL_IF_V(storageMode() == MTLStorageModePrivate || storageMode() == MTLStorageModeMemoryless, false,
              "MTLTexture %s: the texture's storage has no CPU contents", operation);
    FAIL_IF_V(cpu == nullptr, false, "MTLTexture %s: no bytes", operation);
    FAIL_IF_V(sampleCount() > 1, false, "MTLTexture %s: multisampled textures have no CPU contents", operation);
    FAIL_IF_V(slice >= sliceCount() || !regionFits(region, level), false,
              "MTLTexture %s: region outside level %llu slice %llu", operation, static_cast<unsigned long long>(level),
              static_cast<unsigned long long>(slice));
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    const uint64_t rowBytes = MTLPixelFormatRowBytes(m_Descriptor.pixelFormat, region.size.width);
    const uint64_t rows = (region.size.height + layout.blockHeight - 1) / layout.blockHeight;
    // PVRTC data is one stream per image: Metal takes 0 for both pitches and no other value.
    const bool pvrtc = m_Descriptor.pixelFormat >= MTLPixelFormatPVRTC_RGB_2BPP &&
                       m_Descriptor.pixelFormat <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB;
    if (pvrtc)
    {
        FAIL_IF_V(bytesPerRow != 0 || bytesPerImage != 0, false,
                  "MTLTexture %s: PVRTC takes 0 bytes per row and per image (%llu, %llu given)", operation,
                  static_cast<unsigned long long>(bytesPerRow), static_cast<unsigned long long>(bytesPerImage));
        bytesPerRow = rowBytes;
    }
    FAIL_IF_V(bytesPerRow < rowBytes, false, "MTLTexture %s: %llu bytes per row, %llu needed", operation,
              static_cast<unsigned long long>(bytesPerRow), static_cast<unsigned long long>(rowBytes));
    if (bytesPerImage == 0)
        bytesPerImage = bytesPerRow * rows;
    uint8_t* image = imageMemory(level, slice);
    // Bytes to the first block in a row: x 8 with 4-wide blocks of 8 bytes gives 16. The division
    // is exact because regionFits requires an aligned origin.
    const uint64_t x = region.origin.x / layout.blockWidth * layout.blockBytes;
    const uint64_t y = region.origin.y / layout.blockHeight;
    for (uint64_t z = 0; z < region.size.depth; ++z)
        for (uint64_t row = 0; row < rows; ++row)
        {
            // Each side advances by its own pitches while only rowBytes are copied, so padding in
            // the caller's rows and texels beside the region stay untouched.
            uint8_t* texels = image + (region.origin.z + z) * imagePitch(level) + (y + row) * rowPitch(level) + x;
            uint8_t* outside = cpu + z * bytesPerImage + row * bytesPerRow;
            if (toTexture)
                std::memcpy(texels, outside, rowBytes);
            else
                std::memcpy(outside, texels, rowBytes);
        }
    return true;
}

namespace
{
void MTLTextureJournal(MTLDevice* device, const char* selector, const char* format, ...)
{
    if (device == nullptr)
        return;
    va_list args;
    va_start(args, format);
    device->Journal("MTLTexture", selector, format, args);
    va_end(args);
}
} // namespace

bool MTLTexture::replaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes,
                               uint64_t bytesPerRow, uint64_t bytesPerImage)
{
    // Recorded before the checks, so refused calls show up in the journal too. The casts match
    // %llu, since uint64_t can be a different type on some platforms.
    MTLTextureJournal(device(), "replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:",
                      "%llu %llu %llu %llu %llu %llu %llu %llu %llu %llu",
                      static_cast<unsigned long long>(region.origin.x), static_cast<unsigned long long>(region.origin.y),
                      static_cast<unsigned long long>(region.origin.z), static_cast<unsigned long long>(region.size.width),
                      static_cast<unsigned long long>(region.size.height),
                      static_cast<unsigned long long>(region.size.depth), static_cast<unsigned long long>(level),
                      static_cast<unsigned long long>(slice), static_cast<unsigned long long>(bytesPerRow),
                      static_cast<unsigned long long>(bytesPerImage));
    // The const is dropped only to share CopyRegion; with toTexture true it reads from these bytes
    // and never writes them.
    return CopyRegion(region, level, slice, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, bytesPerImage,
                      true);
}

bool MTLTexture::getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MTLRegion& region,
                          uint64_t level, uint64_t slice) const
{
    return CopyRegion(region, level, slice, static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, false);
}
