/*
 * Copies a range of a GPU buffer or a region of a texture into CPU memory without stalling, and
 * owns that memory while the copy runs. Prepare must come first: it provides the destination and
 * the device's record, without which a request fails. A request validates its arguments, fills a
 * descriptor and starts the copy; Update then advances it or waits, and Release ends it. Prepared
 * objects sit in one linked list shared by the whole program until released. That list is changed
 * without a lock, so calls that link or unlink must not overlap.
 */
#include "Runtime/Graphics/AsyncGPUReadbackData.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureCopy.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Head of the list of prepared objects, newest first. The list does not own them; Release takes an
// object out.
AsyncGPUReadbackData* s_LiveHead = nullptr;
int s_LiveCount = 0;

// The number Texture::GetDimension uses for volumes. GfxReadbackDesc stores dimensions one lower,
// so there a volume is 2.
constexpr int kVolumeDimension = 3;

uint32_t MipExtent(uint32_t size, uint32_t mip)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the test. Size 256 gives 32 at mip
    // 3, and 1 from mip 8 on.
    return std::max<uint32_t>(1u, mip >= 32 ? 0u : size >> mip);
}

// Depth of the source level: shifted by the mip for volume textures only.
uint32_t SourceDepthOf(const Texture& texture, uint32_t mip)
{
    // A data depth of 8 at mip 1 gives 4 for a volume and stays 8 for other dimensions, whose
    // slices do not shrink with the mip.
    const uint32_t depth = uint32_t(std::max(1, texture.GetDataDepth()));
    return texture.GetDimension() == kVolumeDimension ? MipExtent(depth, mip) : depth;
}
} // namespace

bool IsReadbackFormatSupported(uint32_t graphicsFormat)
{
    // The ranges below apply to the legacy number, not to graphicsFormat itself. Numbers between
    // them, such as 10 to 12, are refused.
    const uint32_t legacy = GetTextureFormat(static_cast<GraphicsFormat>(graphicsFormat));
    return (legacy >= 1 && legacy <= 9) || (legacy >= 13 && legacy <= 23) || legacy == 62 || legacy == 63 ||
           legacy == 1000 || legacy == 1002;
}

uint32_t ValidateBufferReadback(GfxBuffer* buffer, uint32_t size, uint32_t offset)
{
    // Returns the accepted size, with 0 meaning failure. The null test has to come first because
    // the next one reads through the pointer.
    FAIL_IF_V(buffer == nullptr, 0, "AsyncGPUReadback - ComputeBuffer is NULL");
    FAIL_IF_V(buffer->GetComputeBufferID() == 0, 0, "AsyncGPUReadback - ComputeBufferID is invalid");
    const uint64_t available = buffer->GetSize();
    // Summed in 64 bits: offset 0xFFFFFFF0 plus size 32 would wrap to 16 in 32 bits and look as if
    // it fitted.
    FAIL_IF_V(size == 0 || available < uint64_t(size) + offset, 0,
              "AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u", offset, size,
              uint32_t(available));
    return size;
}

uint64_t ValidateTextureReadback(Texture* texture, uint32_t mip, uint32_t x, uint32_t width, uint32_t y,
                                 uint32_t height, uint32_t z, uint32_t depth, uint32_t destinationFormat)
{
    FAIL_IF_V(texture == nullptr, 0, "AsyncGPUReadback - Texture is NULL");
    FAIL_IF_V(texture->GetTextureID() == 0, 0, "AsyncGPUReadback - TextureID is invalid");
    const GraphicsFormat source = GetTextureGraphicsFormat(*texture);
    const GraphicsFormat destination = static_cast<GraphicsFormat>(destinationFormat);
    FAIL_IF_V(IsCompressedFormat(source), 0,
              "AsyncGPUReadback - The source format %s (%d) is a compressed format which is not supported by async "
              "read back",
              GetFormatString(source).c_str(), int(source));
    FAIL_IF_V(IsCompressedFormat(destination), 0,
              "AsyncGPUReadback - The destination format %s (%d) is a compressed format which is not supported by "
              "async read back",
              GetFormatString(destination).c_str(), int(destination));
    FAIL_IF_V(!IsReadbackFormatSupported(source), 0,
              "AsyncGPUReadback - %s (%d) graphics format is not supported as source for async read back",
              GetFormatString(source).c_str(), int(source));
    FAIL_IF_V(!IsReadbackFormatSupported(destination), 0,
              "AsyncGPUReadback - %s (%d) graphics format is not supported as destination for async read back",
              GetFormatString(destination).c_str(), int(destination));
    FAIL_IF_V(mip >= uint32_t(std::max(1, texture->GetMipmapCount())), 0, "AsyncGPUReadback - Invalid mipIndex: %u",
              mip);
    // An empty region is refused here, which leaves a result of 0 free to mean failure for the
    // caller.
    FAIL_IF_V(width == 0 || height == 0 || depth == 0, 0, "AsyncGPUReadback - width, height and depth cannot be 0");
    // Bounds are those of the chosen level, not of the top one. For a width of 256 at mip 2 the
    // limit is 64, so x 32 with width 33 is refused.
    const uint32_t levelWidth = MipExtent(uint32_t(texture->GetGPUWidth()), mip);
    const uint32_t levelHeight = MipExtent(uint32_t(texture->GetGPUHeight()), mip);
    const uint32_t levelDepth = SourceDepthOf(*texture, mip);
    FAIL_IF_V(uint64_t(levelWidth) < uint64_t(x) + width || uint64_t(levelHeight) < uint64_t(y) + height ||
                  uint64_t(levelDepth) < uint64_t(z) + depth,
              0,
              "AsyncGPUReadback - Out of bounds arguments - src offset:(%u,%u,%u) dst dim:(%u,%u,%u) src "
              "dim:(%u,%u,%u)",
              x, y, z, width, height, depth, levelWidth, levelHeight, levelDepth);
    // Measured in the destination format, since that is the form in which the pixels land in the
    // caller's memory.
    return ComputeImageSizeSlices(int(width), int(height), int(depth), destination);
}

bool CheckReadbackDesc(const GfxReadbackDesc& desc, uint32_t sourceWidth, uint32_t sourceHeight,
                       uint32_t sourceDepth, uint32_t sourceMipCount)
{
    // Checks the finished descriptor and fails without logging. The source extents passed in are
    // those of mip 0; this function shrinks them itself.
    if (desc.source == 0 || desc.destination == nullptr)
        return false;
    // Format and dimension are both zero for a buffer and both set for a texture; a mixture is
    // refused.
    if ((desc.destinationFormat == 0) != (desc.dimension == 0))
        return false;
    if (desc.destinationFormat != 0 && IsCompressedFormat(static_cast<GraphicsFormat>(desc.destinationFormat)))
        return false;
    if (desc.mip >= sourceMipCount)
        return false;
    const bool volume = desc.dimension == kVolumeDimension - 1;
    const uint32_t depth = volume ? MipExtent(sourceDepth, desc.mip) : sourceDepth;
    return uint64_t(MipExtent(sourceWidth, desc.mip)) >= uint64_t(desc.x) + desc.width &&
           uint64_t(MipExtent(sourceHeight, desc.mip)) >= uint64_t(desc.y) + desc.height &&
           uint64_t(depth) >= uint64_t(desc.z) + desc.depth;
}

void AsyncGPUReadbackData::Link()
{
    // Linking twice would make the object its own neighbour and count it twice.
    if (m_Linked)
        return;
    m_Previous = nullptr;
    m_Next = s_LiveHead;
    if (s_LiveHead != nullptr)
        s_LiveHead->m_Previous = this;
    s_LiveHead = this;
    m_Linked = true;
    ++s_LiveCount;
}

void AsyncGPUReadbackData::Unlink()
{
    // Lets Release call this without knowing whether the object was ever linked.
    if (!m_Linked)
        return;
    // Without a previous neighbour the object is the head, so the head moves on instead.
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_LiveHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
    --s_LiveCount;
}

int AsyncGPUReadbackData::CountLiveRequests()
{
    return s_LiveCount;
}

void AsyncGPUReadbackData::Prepare(uint64_t size, bool temporary)
{
    // Finishes and frees whatever an earlier Prepare set up, so one object can be reused.
    Release();
    m_Size = size;
    m_Desc = GfxReadbackDesc();
    // Kept in a member because Release must free the memory under the label it was allocated with.
    m_Label = temporary ? MemLabelId{kMemTempBackgroundJobAllocId} : MemLabelId{kMemDefaultId};
    // Small results use storage inside the object, so the object must stay at its address while a
    // copy is in flight. Larger ones get heap memory aligned to 16 bytes.
    m_Buffer = size <= kInlineSize ? static_cast<void*>(m_Inline) : TEVRA_MALLOC_ALIGNED(m_Label, size, 16);
    // Without a device m_Request stays null, and later requests report failure.
    if (IsGfxDevice())
        m_Request = GetGfxDevice().CreateAsyncReadbackData();
    Link();
}

int32_t AsyncGPUReadbackData::RequestBuffer(GfxBuffer* buffer, uint32_t size, uint32_t offset)
{
    // Cleared before validation, so a refused request leaves an empty descriptor and not that of
    // the previous one.
    m_Desc = GfxReadbackDesc();
    const uint32_t validated = ValidateBufferReadback(buffer, size, offset);
    if (validated == 0)
        return kStatusFailed;
    FAIL_IF_V(m_Request == nullptr, kStatusFailed, "AsyncGPUReadback - Buffer has been disposed");
    // The space was fixed by Prepare; a request may use less of it but not more.
    FAIL_IF_V(m_Size < validated, kStatusFailed, "AsyncGPUReadback - Not enough space in the destination buffer: %u/%u",
              validated, uint32_t(m_Size));
    GfxReadbackDesc desc;
    desc.source = buffer->GetComputeBufferID();
    desc.destination = m_Buffer;
    // A buffer is described as a single row of bytes: offset 64 and size 256 become x 64, width
    // 256, height 1 and depth 1.
    desc.x = offset;
    desc.width = validated;
    desc.height = desc.depth = 1;
    if (!CheckReadbackDesc(desc, uint32_t(buffer->GetSize()), 1, 1, 1))
        return kStatusFailed;
    m_Desc = desc;
    m_LayerSize = validated;
    GetGfxDevice().RequestAsyncReadbackData(m_Request, m_Desc, 1, 1);
    return m_Request->status;
}

int32_t AsyncGPUReadbackData::RequestTexture(Texture* texture, uint32_t mip, uint32_t x, uint32_t width, uint32_t y,
                                             uint32_t height, uint32_t z, uint32_t depth, uint32_t destinationFormat)
{
    m_Desc = GfxReadbackDesc();
    const uint64_t size = ValidateTextureReadback(texture, mip, x, width, y, height, z, depth, destinationFormat);
    if (size == 0)
        return kStatusFailed;
    FAIL_IF_V(m_Request == nullptr, kStatusFailed, "AsyncGPUReadback - Buffer has been disposed");
    const int dimension = texture->GetDimension();
    // The range 2 to 6 becomes 1 to 5 in the descriptor, which keeps 0 free to mark a buffer.
    FAIL_IF_V(dimension < 2 || dimension > 6, kStatusFailed, "AsyncGPUReadback - Invalid texture dimension: %d",
              dimension);
    FAIL_IF_V(m_Size < size, kStatusFailed, "AsyncGPUReadback - Not enough space in the destination buffer: %u/%u",
              uint32_t(size), uint32_t(m_Size));
    GfxReadbackDesc desc;
    desc.source = texture->GetTextureID();
    desc.destination = m_Buffer;
    desc.destinationFormat = destinationFormat;
    desc.dimension = uint32_t(dimension - 1);
    desc.x = x;
    desc.y = y;
    desc.z = z;
    desc.width = width;
    desc.height = height;
    desc.depth = depth;
    desc.mip = mip;
    // Depth of the whole texture, not of the level: CheckReadbackDesc applies the mip to volumes,
    // and shifting here as well would shrink it twice.
    const uint32_t sourceDepth = uint32_t(std::max(1, texture->GetDataDepth()));
    const uint32_t mipCount = uint32_t(std::max(1, texture->GetMipmapCount()));
    if (!CheckReadbackDesc(desc, uint32_t(texture->GetGPUWidth()), uint32_t(texture->GetGPUHeight()), sourceDepth,
                           mipCount))
        return kStatusFailed;
    // Bytes of one slice: 4 slices totalling 4096 bytes give 1024.
    m_LayerSize = depth != 0 ? size / depth : 0;
    m_Desc = desc;
    GetGfxDevice().RequestAsyncReadbackData(m_Request, m_Desc, int(sourceDepth), int(mipCount));
    return m_Request->status;
}

int32_t AsyncGPUReadbackData::RequestTexture(Texture* texture, uint32_t mip)
{
    // A null texture is passed on with a dummy region so that validation reports it, instead of
    // being dereferenced below.
    if (texture == nullptr)
        return RequestTexture(texture, mip, 0, 1, 0, 1, 0, 1, 0);
    const ReadbackRegion region = GetWholeLevelReadbackRegion(*texture, mip);
    return RequestTexture(texture, mip, 0, region.width, 0, region.height, 0, region.depth, region.format);
}

ReadbackRegion GetWholeLevelReadbackRegion(const Texture& texture, uint32_t mip)
{
    // The mip is not checked here; one past the last still gives extents of at least 1, and
    // ValidateTextureReadback refuses it later. The format is the texture's own.
    ReadbackRegion region;
    region.width = MipExtent(uint32_t(texture.GetGPUWidth()), mip);
    region.height = MipExtent(uint32_t(texture.GetGPUHeight()), mip);
    region.depth = SourceDepthOf(texture, mip);
    region.format = uint32_t(GetTextureGraphicsFormat(texture));
    return region;
}

int32_t AsyncGPUReadbackData::Update(bool wait)
{
    if (m_Request == nullptr)
        return kStatusFailed;
    // A finished or failed request does not reach the device again, so repeated calls just return
    // the settled status.
    if (m_Request->status == GfxAsyncReadbackData::kStatusInFlight && IsGfxDevice())
        GetGfxDevice().UpdateAsyncReadbackData(m_Request, wait);
    return m_Request->status;
}

int32_t AsyncGPUReadbackData::GetStatus() const
{
    // Reports the last known status without advancing the copy; a caller that polls has to use
    // Update.
    return m_Request != nullptr ? m_Request->status : kStatusFailed;
}

void AsyncGPUReadbackData::Release()
{
    if (m_Request != nullptr && IsGfxDevice())
    {
        // The copy must land before its memory goes.
        if (m_Request->status == GfxAsyncReadbackData::kStatusInFlight)
            GetGfxDevice().UpdateAsyncReadbackData(m_Request, true);
        // Deleted after the wait above, since that wait still needs the record.
        GetGfxDevice().DeleteAsyncReadbackData(m_Request);
    }
    m_Request = nullptr;
    // The inline storage is part of the object and must not go to the allocator.
    if (m_Buffer != nullptr && m_Buffer != m_Inline)
        TEVRA_FREE(m_Label, m_Buffer);
    // With the pointers cleared, a second Release finds nothing to wait for or free.
    m_Buffer = nullptr;
    m_Desc = GfxReadbackDesc();
    m_LayerSize = 0;
    m_Size = 0;
    Unlink();
}
