// Pixel readback on the Metal device: the active target's colour read into CPU images. The
// frame's command buffer is committed and waited for, so what was drawn (and cleared) before is
// in the texture the bytes come from.
#include <sched.h>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/GI/MemorylessAutoFlag.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/AsyncGPUReadbackData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
const char kReadbackWriteOnlyMessage[] =
    "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";
const char kGrabMemorylessDepthMessage[] =
    "Metal: Cannot grab pixels into RenderTexture if current render target is framebuffer with memoryless depth, "
    "because this would require depth store (In PlayerSettings change Memoryless Depth to 'Unused' or 'Automatic')";
const char kGrabMultisampledMessage[] =
    "Metal: GrabPass was requested with MSAA RenderTarget and MTLStoreActionStoreAndMultisampleResolve not "
    "supported.\nThis will result in MSAA rt being resolved but not stored, hence rendering to it after GrabPass "
    "will be broken.";
const char kReadbackOutOfBoundsMessage[] = "Reading pixels out of bounds of the current active render texture";
// The surface dimension of cube maps (as the texture settings number them).
constexpr uint32_t kReadbackCubeDimension = 4;
// Wait mode of a commit: until the command buffer completed.
constexpr int kReadbackWaitCompleted = 2;

// An asynchronous readback of the Metal device. The completion handler (on the GPU's completion
// thread) writes the destination, then stores 0 in arrivedStatus with release ordering; the
// device thread takes it over into status when the record is updated, so the engine's readers
// never race the handler.
class AsyncReadbackDataMetal : public GfxAsyncReadbackData
{
public:
    // Starts as failed and turns to 0 when the handler has written the destination. A request sets
    // it to in flight before the handler can run.
    std::atomic<int32_t> arrivedStatus{kStatusFailed};
};
static_assert(sizeof(AsyncReadbackDataMetal) <= 16, "a readback record fits the pool's 16-byte blocks");

// The request's dimension picks the path: 0 reads a compute buffer, 2 reads depth planes of a
// volume, and the other values up to 5 read array slices or faces. Larger values are refused.
constexpr uint32_t kReadbackKindBuffer = 0;
constexpr uint32_t kReadbackKindVolume = 2;
constexpr uint32_t kReadbackKindLast = 5;

// Waits (yielding) until the record's copy has arrived.
void WaitForReadbackArrival(AsyncReadbackDataMetal& data)
{
    // The acquire load pairs with the handler's release store, so the destination's bytes are
    // visible once 0 is seen. The loop has no other exit: callers must first know that a copy is
    // in flight, or it spins forever.
    while (data.arrivedStatus.load(std::memory_order_acquire) != 0)
        sched_yield();
}

// The texture a surface's pixels are read from: the resolve texture of a multisampled surface,
// else its main texture (this frame's drawable for a back buffer rendering into it).
MTLTexture* ReadbackSourceTexture(RenderSurfaceMetal& surface)
{
    // The drawable comes from a shell service that may not be set, so the result can be null and
    // callers test for it.
    if (RendersIntoDrawable(surface))
        return GetMetalShellServices().acquireMainDrawableTexture != nullptr
                   ? GetMetalShellServices().acquireMainDrawableTexture()
                   : nullptr;
    return surface.resolveTexture != nullptr ? surface.resolveTexture : surface.mainTexture;
}
} // namespace

// Reads a rectangle of level 0 into a buffer this method sizes, and reports the format and row
// size it used. The rows keep the texture's order; flipping them is left to the caller. It blocks
// until the GPU has finished, and false means the pixels must not be used.
bool GfxDeviceMetal::ReadSurfacePixels(RenderSurfaceBase* base, int x, int y, int width, int height,
                                       std::vector<uint8_t>& pixels, TextureFormat& format, uint32_t& rowBytes)
{
    if (base == nullptr)
        return false;
    RenderSurfaceMetal& surface = *AsMetalSurface(base);
    // The pass ends keeping its targets: its contents are stored and the next pass loads them.
    EndCurrentPass(true);
    MTLTexture* source = ReadbackSourceTexture(surface);
    FAIL_IF_V(source == nullptr, false, "Metal: the surface to read pixels from has no texture");
    MTLTexture* twin = nullptr;
    // A framebuffer-only texture gets no twin, as it cannot be a blit source; it is reported
    // further down instead.
    if (source->storageMode() == MTLStorageModePrivate && !source->isFramebufferOnly())
    {
        // Private storage is not CPU-visible: read a shared copy.
        twin = CloneTextureWithUsage(m_MTLDevice, source, 0, MTLResourceStorageModeShared);
        FAIL_IF_V(twin == nullptr, false, "Metal: no shared texture to read pixels through");
        if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
        {
            // The copy has to be encoded before the commit below, so that the wait covers it and
            // the twin holds the pixels when the CPU reads them.
            CopyTextureAllSlicesAndLevels(blit, source, twin);
            m_Context.EndBlitEncoder();
        }
    }
    // The CPU must not read the texture while the GPU may still be writing it, so this wait comes
    // before getBytes.
    CommitAndWait(kReadbackWaitCompleted);

    // Metal counts rows from the top while y counts from the bottom. With a texture 100 high, y =
    // 10 and height = 20, the first row read is 100 - 10 - 20 = 70.
    if (!GetInvertProjectionMatrix())
        y = int(source->height()) - y - height;
    format = GetReadbackTextureFormat(source->pixelFormat());
    rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    pixels.assign(size_t(rowBytes) * size_t(height), 0);
    bool read = false;
    if (source->isFramebufferOnly())
        TEVRA_LOG_ERROR("%s", kReadbackWriteOnlyMessage);
    else
    {
        MTLTexture* from = twin != nullptr ? twin : source;
        const MTLRegion region = MTLRegionMake2D(uint64_t(x), uint64_t(y), uint64_t(width), uint64_t(height));
        const int face = m_ActiveTargets.cubeFace;
        // The face is the one bound as the active target and serves as the slice index. A negative
        // face means no face is selected, and the plain read of slice 0 is used.
        if (surface.dimension == kReadbackCubeDimension && face >= 0)
            read = from->getBytes(pixels.data(), rowBytes, uint64_t(rowBytes) * uint64_t(height), region, 0,
                                  uint64_t(face));
        else
            read = from->getBytes(pixels.data(), rowBytes, region, 0);
    }
    // Released after the read, since the bytes came directly out of the twin.
    MTLRelease(twin);
    return read;
}

bool GfxDeviceMetal::ReadPixelsIntoImage(ImageReference& destination, RenderSurfaceBase* surface, int x, int y,
                                         int width, int height)
{
    std::vector<uint8_t> pixels;
    TextureFormat format = kTexFormatNone;
    uint32_t rowBytes = 0;
    // Nothing reaches the destination when the read failed: it keeps what it held.
    if (!ReadSurfacePixels(surface, x, y, width, height, pixels, format, rowBytes))
        return false;
    // This image wraps the vector's memory, so the vector has to stay alive and unresized until
    // the blit is done.
    ImageReference read(width, height, int(rowBytes), format, pixels.data());
    // The rows arrive top row first; the flip puts the bottom row first before the pixels are
    // converted into the destination's format.
    read.FlipImageY();
    destination.BlitImage(read, 0);
    return true;
}

bool GfxDeviceMetal::ReadbackImage(int left, int bottom, int right, int top, ImageReference& image)
{
    RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    // Widened to 64 bits before subtracting, so extreme edges cannot overflow and slip past the
    // bounds check.
    const int64_t width = int64_t(right) - left, height = int64_t(top) - bottom;
    // Without an active colour target the size counts as 0 x 0. Every rectangle then fails the
    // check below, so the surface used after it is not null.
    const int targetWidth = color != nullptr ? color->width : 0, targetHeight = color != nullptr ? color->height : 0;
    // A rectangle before the near edges is as far out of bounds as one past the far edges.
    FAIL_IF_V(left < 0 || bottom < 0 || width <= 0 || height <= 0 || right > targetWidth || top > targetHeight, false,
              "%s", kReadbackOutOfBoundsMessage);
    // The image may be larger than the rectangle but not smaller; the rectangle is written at its
    // origin.
    FAIL_IF_V(image.GetImageData() == nullptr || width > image.GetWidth() || height > image.GetHeight(), false,
              "ReadbackImage was given an image of %d x %d without room for %lld x %lld pixels", image.GetWidth(),
              image.GetHeight(), static_cast<long long>(width), static_cast<long long>(height));
    RenderSurfaceMetal* surface = AsMetalSurface(color);
    // Memoryless contents live in tile memory during a pass and cannot be read back, so the read
    // fails here before the pass is ended. Back buffers skip this test.
    if (surface->backBuffer == 0 && surface->mainTexture != nullptr &&
        surface->mainTexture->storageMode() == MTLStorageModeMemoryless)
        return false;
    // Narrows a larger image to the rectangle's size, so the blit has a target of the same size as
    // the pixels read.
    ImageReference target = image.ClipImage(0, 0, int(width), int(height));
    return ReadPixelsIntoImage(target, color, left, bottom, int(width), int(height));
}

// Expects room for width * 4 * height bytes at the destination, as RGBA32 rows without padding.
// The back buffer becomes the active target if it was not, and it stays bound afterwards.
bool GfxDeviceMetal::CaptureScreenImage(int x, int y, int width, int height, uint8_t* destination)
{
    RenderSurfaceBase* color = GetBackBufferColorSurface();
    FAIL_IF_V(destination == nullptr, false, "CaptureScreenImage was given no destination");
    FAIL_IF_V(x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > color->width ||
                  int64_t(y) + height > color->height,
              false, "%s", kReadbackOutOfBoundsMessage);
    // A back buffer that is already the target keeps its pending clear, which the read runs.
    if (m_ActiveTargets.colorCount == 0 || m_ActiveTargets.color[0] != color)
    {
        // Both attachments load their contents; with another load action, binding the back buffer
        // could discard the picture about to be captured.
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubeFace = -1;
        setup.colorLoadAction[0] = kLoadActionLoad;
        setup.depthLoadAction = kLoadActionLoad;
        SetRenderTargets(setup);
    }
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, destination);
    return ReadPixelsIntoImage(image, color, x, y, width, height);
}

bool GfxDeviceMetal::ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY)
{
    // The limit bounds the image at 16384 x 16384, which is 65536 bytes a row and 1 GiB in total,
    // so the int row size below cannot overflow. The sums are made in 64 bits for the same reason.
    FAIL_IF_V(destination == nullptr || width <= 0 || height <= 0 || destX < 0 || destY < 0 ||
                  int64_t(destX) + width > 16384 || int64_t(destY) + height > 16384,
              false, "%s", kReadbackOutOfBoundsMessage);
    // The destination is taken as an image that ends where the rectangle ends. With destX = 2 and
    // width = 10 a row is 12 pixels or 48 bytes, and the caller's memory must be laid out with
    // that row size.
    ImageReference image(destX + width, destY + height, (destX + width) * 4, kTexFormatRGBA32, destination);
    ImageReference target = image.ClipImage(destX, destY, width, height);
    return ReadbackImage(left, bottom, left + width, bottom + height, target);
}

// Copies a rectangle of the active colour target to the destination's origin by one of three ways:
// a blit when the formats match, a drawn copy for whole textures, or a CPU conversion for the
// rest. The pass must end with its contents stored first, which is why depth storage and store
// actions are settled before any copy.
void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* /*depth*/, int x, int y,
                                           int width, int height)
{
    RenderSurfaceBase* sourceBase = GetActiveRenderColorSurface(0);
    if (sourceBase == nullptr || color == nullptr || width <= 0 || height <= 0)
        return;
    RenderSurfaceMetal& source = *AsMetalSurface(GetBackBufferProxySource(sourceBase));
    RenderSurfaceMetal& destination = *AsMetalSurface(GetBackBufferProxySource(color));
    MTLTexture* from = ReadbackSourceTexture(source);
    MTLTexture* to = destination.mainTexture;
    if (from == nullptr || to == nullptr)
        return;
    if (from->isFramebufferOnly())
    {
        TEVRA_LOG_ERROR("%s", kReadbackWriteOnlyMessage);
        return;
    }
    const RenderSurfaceMetal* activeDepth = AsMetalSurface(m_ActiveTargets.depth);
    // Memoryless depth cannot be stored, so the pass could not be interrupted and resumed with its
    // depth intact. This grab is given up and copies nothing.
    if (activeDepth != nullptr && activeDepth->mainTexture != nullptr &&
        activeDepth->mainTexture->storageMode() == MTLStorageModeMemoryless)
    {
        const PlayerSettings* settings = GetPlayerSettings();
        // The warning is limited to the mode that forces memoryless depth; the flag below is
        // cleared in the other modes as well.
        if (settings != nullptr && settings->framebufferDepthMemorylessMode == kFramebufferDepthMemorylessAlways)
            TEVRA_LOG_WARNING("%s", kGrabMemorylessDepthMessage);
        // Grabbing needs the depth stored: the back buffers made from now on get stored depth
        // in the automatic mode too.
        SetMemorylessAutoFlag(false);
        return;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool multisampled = source.samples >= 2;
    // With deferred store actions the choice can still be made while the pass is open. It has to
    // be made before EndCurrentPass, since an ended encoder accepts no change.
    if (caps.metalCaps.hasDeferredStoreActions)
    {
        // The pass keeps what it drew: every colour attachment stores (and resolves when
        // multisampled), the depth stores.
        const uint8_t code = !multisampled ? kStoreActionStore
                                           : (caps.metalCaps.hasStoreAndResolve ? kStoreActionStoreAndResolve : kStoreActionResolve);
        for (uint32_t i = 0; i < m_ActiveTargets.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        {
            // Written to the active target setup and to the surface itself, so that both agree on
            // the action.
            m_ActiveTargets.colorStoreAction[i] = code;
            if (m_ActiveTargets.color[i] != nullptr)
                m_ActiveTargets.color[i]->storeAction = code;
        }
        m_ActiveTargets.depthStoreAction = kStoreActionStore;
    }
    else if (multisampled && !caps.metalCaps.hasStoreAndResolve)
        TEVRA_LOG_WARNING("%s", kGrabMultisampledMessage);

    const int sourceHeight = int(from->height());
    // The source rectangle must lie inside its texture, and the destination needs only the size,
    // because the copy is written from its origin.
    FAIL_IF(x < 0 || y < 0 || uint64_t(x) + uint64_t(width) > from->width() || y + height > sourceHeight ||
                uint64_t(width) > to->width() || uint64_t(height) > to->height(),
            "Metal: a grab of %d x %d at (%d, %d) does not fit its textures", width, height, x, y);
    if (from->pixelFormat() == to->pixelFormat())
    {
        // A command buffer has one open encoder at a time, so the render pass has to end before
        // the blit encoder begins.
        EndCurrentPass(true);
        if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
        {
            // The blit moves raw texels, hence the need for equal formats. The origin is converted
            // to Metal's top-left corner: in a source 100 high, y = 10 and height = 20 start at
            // row 70.
            blit->copyFromTexture(from, 0, 0, MTLOriginMake(uint64_t(x), uint64_t(sourceHeight - y - height), 0),
                                  MTLSizeMake(uint64_t(width), uint64_t(height), 1), to, 0, 0, MTLOriginMake(0, 0, 0));
            m_Context.EndBlitEncoder();
        }
    }
    else if (x == 0 && y == 0 && from->width() == uint64_t(width) && from->height() == uint64_t(height) &&
             to->width() == uint64_t(width) && to->height() == uint64_t(height) &&
             IsFinalBlitTargetFormat(to->pixelFormat()) && source.textureID != 0 && destination.textureID != 0)
    {
        // The whole texture in another format the final blit can draw into: a drawn copy.
        CopyTexture(source.textureID, destination.textureID);
    }
    else
    {
        // Another format: read on the CPU, converted into the destination's, and written back.
        std::vector<uint8_t> pixels;
        TextureFormat format = kTexFormatNone;
        uint32_t rowBytes = 0;
        // Ends the pass, commits and waits, so this path stalls the CPU until the GPU is done.
        if (!ReadSurfacePixels(&source, x, y, width, height, pixels, format, rowBytes))
            return;
        const TextureFormat toFormat = GetReadbackTextureFormat(to->pixelFormat());
        const uint32_t toRowBytes = GetRowBytesFromWidthAndFormat(width, toFormat);
        std::vector<uint8_t> converted(size_t(toRowBytes) * size_t(height), 0);
        ImageReference target(width, height, int(toRowBytes), toFormat, converted.data());
        FAIL_IF(target.GetImageData() == nullptr, "Metal: a grab cannot convert into pixel format %u",
                static_cast<unsigned>(to->pixelFormat()));
        // Converts between the two formats without a flip: the rows came in texture order and go
        // back into a texture in the same order.
        target.BlitImage(ImageReference(width, height, int(rowBytes), format, pixels.data()), 0);
        const MTLRegion region = MTLRegionMake2D(0, 0, uint64_t(width), uint64_t(height));
        // The CPU cannot write to private storage, so there the bytes go into a shared twin and a
        // blit carries them over.
        if (to->storageMode() != MTLStorageModePrivate)
            to->replaceRegion(region, 0, 0, converted.data(), toRowBytes, uint64_t(toRowBytes) * uint64_t(height));
        else if (MTLTexture* twin = CloneTextureWithUsage(m_MTLDevice, to, 0, MTLResourceStorageModeShared))
        {
            twin->replaceRegion(region, 0, 0, converted.data(), toRowBytes, uint64_t(toRowBytes) * uint64_t(height));
            if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
            {
                CopyTextureAllSlicesAndLevels(blit, twin, to);
                m_Context.EndBlitEncoder();
            }
            MTLRelease(twin);
        }
    }
    EndCurrentPass(true);
}

// Returns null when there is no pool or it has no block left. The record lives in pool memory, so
// it has to go back through DeleteAsyncReadbackData and not through delete.
GfxAsyncReadbackData* GfxDeviceMetal::CreateAsyncReadbackData()
{
    void* block = m_ReadbackPool != nullptr ? m_ReadbackPool->Allocate() : nullptr;
    if (block == nullptr)
        return nullptr;
    AsyncReadbackDataMetal* data = new (block) AsyncReadbackDataMetal();
    // A record reads as failed until a request has succeeded in starting a copy.
    data->status = GfxAsyncReadbackData::kStatusFailed;
    return data;
}

void GfxDeviceMetal::DeleteAsyncReadbackData(GfxAsyncReadbackData* base)
{
    if (base == nullptr)
        return;
    AsyncReadbackDataMetal* data = static_cast<AsyncReadbackDataMetal*>(base);
    // The handler of a copy still in flight writes into this record: it lands first.
    if (data->status == GfxAsyncReadbackData::kStatusInFlight)
        WaitForReadbackArrival(*data);
    // Placement new made the object, so its destructor is run by hand before the block returns to
    // the pool.
    data->~AsyncReadbackDataMetal();
    m_ReadbackPool->Deallocate(data);
}

// Moves a record from in flight to done. Without wait it is a poll that leaves the status alone if
// the copy has not arrived; with wait it returns after the arrival.
void GfxDeviceMetal::UpdateAsyncReadbackData(GfxAsyncReadbackData* base, bool wait)
{
    // This test also keeps the wait from hanging: a record without a running copy has no handler
    // to store the 0 that ends it.
    if (base == nullptr || base->status != GfxAsyncReadbackData::kStatusInFlight)
        return;
    AsyncReadbackDataMetal* data = static_cast<AsyncReadbackDataMetal*>(base);
    if (wait)
        WaitForReadbackArrival(*data);
    if (data->arrivedStatus.load(std::memory_order_acquire) == 0)
        data->status = 0;
}

// Encodes a copy into a CPU-visible staging buffer and returns without waiting; a completion
// handler later moves the bytes to the destination. The record becomes in flight at the very end,
// when a handler is certain to run, so the earlier returns leave nothing to wait for. The caller
// must keep the destination memory and the record alive until the copy has arrived.
void GfxDeviceMetal::RequestAsyncReadbackData(GfxAsyncReadbackData* base, const GfxReadbackDesc& request,
                                              int /*sourceDepth*/, int /*sourceMipCount*/)
{
    if (base == nullptr)
        return;
    AsyncReadbackDataMetal* data = static_cast<AsyncReadbackDataMetal*>(base);
    EndCurrentPass(true);
    if (request.dimension > kReadbackKindLast)
    {
        data->status = GfxAsyncReadbackData::kStatusFailed;
        return;
    }
    // Two handlers would otherwise write one record, and the first to finish would mark the second
    // copy as arrived.
    FAIL_IF(data->status == GfxAsyncReadbackData::kStatusInFlight,
            "Metal: a readback record was given a new request while its copy is in flight");
    uint8_t* destination = static_cast<uint8_t*>(request.destination);
    MTLBuffer* staging = nullptr;
    MTLCommandBufferHandler handler;

    if (request.dimension == kReadbackKindBuffer)
    {
        BufferMetal* buffer = FindComputeBuffer(static_cast<uint32_t>(request.source));
        if (buffer == nullptr)
            return;
        buffer->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
        // The buffer is checked as an image of GetSize() x 1, so for this kind the request's x is
        // a byte offset and its width a byte count.
        if (buffer->GetMTLBuffer() == nullptr || !CheckReadbackDesc(request, uint32_t(buffer->GetSize()), 1, 1, 1))
            return;
        const uint32_t length = request.width;
        staging = m_MTLDevice->newBufferWithLength(length, MTLResourceStorageModeShared);
        FAIL_IF(staging == nullptr, "Metal: no staging buffer of %u bytes for a readback", length);
        MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder();
        if (blit == nullptr)
        {
            // No handler owns the staging buffer yet, so each exit from here to the registration
            // must release it.
            MTLRelease(staging);
            return;
        }
        // The data follow the buffer's counter header, as every CPU read of it takes them.
        blit->copyFromBuffer(buffer->GetMTLBuffer(), buffer->GetBaseOffset() + buffer->m_HeaderOffset + request.x,
                             staging, 0, length);
        m_Context.EndBlitEncoder();
        // The captures are values and raw pointers, because the handler runs on another thread
        // after this method has returned.
        handler = [data, staging, destination, length](MTLCommandBuffer*)
        {
            // The bytes must be written before the release store, which is what tells the device
            // thread that they may be read.
            memcpy(destination, staging->contents(), length);
            data->arrivedStatus.store(0, std::memory_order_release);
        };
    }
    else
    {
        TextureEntryMetal* entry = GetTextureEntryMetal(static_cast<TextureID>(request.source));
        MTLTexture* texture = entry != nullptr ? entry->texture : nullptr;
        if (texture == nullptr)
            return;
        // A volume counts its depth planes, the other kinds their slices; the request's z and
        // depth are checked against this number.
        const uint32_t slices = request.dimension == kReadbackKindVolume ? uint32_t(texture->depth() * texture->arrayLength())
                                                                         : uint32_t(texture->sliceCount());
        if (!CheckReadbackDesc(request, uint32_t(texture->width()), uint32_t(texture->height()), slices,
                               uint32_t(texture->mipmapLevelCount())))
            return;
        // A pixel format without a size per pixel would give an empty copy: refused like an
        // invalid request.
        const uint32_t pixelBytes = GetMetalBytesPerPixel(texture->pixelFormat());
        FAIL_IF(pixelBytes == 0, "Metal: textures of pixel format %u cannot be read back asynchronously",
                static_cast<unsigned>(texture->pixelFormat()));
        const TextureFormat sourceFormat = GetReadbackTextureFormat(texture->pixelFormat());
        const GraphicsFormat format = static_cast<GraphicsFormat>(request.destinationFormat);
        const TextureFormat destinationFormat = GetTextureFormat(format);
        // Pixels that cannot be converted would arrive as nothing and pass for data.
        FAIL_IF(!IsValidImageFormat(int(request.width), int(request.height), sourceFormat) ||
                    !IsValidImageFormat(int(request.width), int(request.height), destinationFormat),
                "Metal: a readback from pixel format %u into format %u cannot be converted",
                static_cast<unsigned>(texture->pixelFormat()), static_cast<unsigned>(request.destinationFormat));
        // The first factor is widened, so the products are 64-bit. At 4 bytes per pixel, a region
        // of 256 x 128 with depth 2 has rows of 1024 bytes, images of 131072 and a staging buffer
        // of 262144.
        const uint64_t rowBytes = uint64_t(pixelBytes) * request.width;
        const uint64_t imageBytes = rowBytes * request.height;
        const uint64_t depth = request.depth;
        FAIL_IF(imageBytes * depth == 0, "Metal: an empty readback region");
        staging = m_MTLDevice->newBufferWithLength(imageBytes * depth, MTLResourceStorageModeShared);
        FAIL_IF(staging == nullptr, "Metal: no staging buffer of %llu bytes for a readback",
                static_cast<unsigned long long>(imageBytes * depth));
        MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder();
        if (blit == nullptr)
        {
            MTLRelease(staging);
            return;
        }
        // A volume is copied in one call with z in the origin, while slices need one call each.
        // Both leave image s at s * imageBytes, so the handler can treat them alike.
        if (request.dimension == kReadbackKindVolume)
            blit->copyFromTexture(texture, 0, request.mip, MTLOriginMake(request.x, request.y, request.z),
                                  MTLSizeMake(request.width, request.height, depth), staging, 0, rowBytes, imageBytes);
        else
            for (uint64_t s = 0; s < depth; ++s)
                blit->copyFromTexture(texture, request.z + s, request.mip, MTLOriginMake(request.x, request.y, 0),
                                      MTLSizeMake(request.width, request.height, 1), staging, s * imageBytes, rowBytes,
                                      imageBytes);
        m_Context.EndBlitEncoder();
        // The destination has its own row size because its format may differ from the texture's.
        // Its images follow one another without a gap, each height * destinationRowBytes long.
        const uint32_t destinationRowBytes = ComputeRowBytes(int(request.width), format);
        const int width = int(request.width), height = int(request.height);
        handler = [=](MTLCommandBuffer*)
        {
            const uint8_t* contents = static_cast<const uint8_t*>(staging->contents());
            for (uint64_t s = 0; s < depth; ++s)
            {
                // The const_cast serves the constructor's parameter; this image is the source of
                // the blit. There is no flip, so the rows arrive in the texture's order.
                ImageReference from(width, height, int(rowBytes), sourceFormat,
                                    const_cast<uint8_t*>(contents + s * imageBytes));
                ImageReference to(width, height, int(destinationRowBytes), destinationFormat,
                                  destination + s * uint64_t(height) * destinationRowBytes);
                to.BlitImage(from, 0);
            }
            // Stored once after the last slice, so a reader cannot see the record as done with
            // some slices still missing.
            data->arrivedStatus.store(0, std::memory_order_release);
        };
    }

    MTLCommandBuffer* commandBuffer = m_Context.GetCommandBuffer(true);
    if (commandBuffer == nullptr)
    {
        MTLRelease(staging);
        return;
    }
    // Has to happen before the commit: set later, it could overwrite the handler's 0 and a waiting
    // thread would never wake. Relaxed ordering is enough, as the handler cannot run yet.
    data->arrivedStatus.store(GfxAsyncReadbackData::kStatusInFlight, std::memory_order_relaxed);
    // From here the staging buffer belongs to the handler, which releases it after the bytes have
    // been copied out.
    commandBuffer->addCompletedHandler(
        [handler, staging](MTLCommandBuffer* completed)
        {
            handler(completed);
            // Captures are const inside this lambda, so the release goes through a local copy of
            // the pointer.
            MTLBuffer* release = staging;
            MTLRelease(release);
        });
    // The handler does not touch this field, so writing it needs no synchronisation with the
    // completion thread.
    data->status = GfxAsyncReadbackData::kStatusInFlight;
    // The commit is what lets the copy complete; without it a later wait on this record would not
    // end.
    m_Context.Commit(0);
}
