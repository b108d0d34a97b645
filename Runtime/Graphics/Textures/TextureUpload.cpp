/*
 * Prepares 2D pixels for the device and hands them over by one of two paths. DecompressUploadData
 * does the shared work: it unpacks crunched data, checks the size and steps past skipped mips,
 * leaving a result that borrows the caller's pixels or owns unpacked ones. UploadTexture2DRequest
 * passes that result to the device at once, while CreateTextureForUpload copies it into a staging
 * buffer and returns a handle for the Begin, End and Release steps. A successful result must be
 * released with FreeUploadData or, for a kept one, DestroyTextureUploadResult.
 */
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include <climits>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/TextureUploadUtility.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/CrunchCompression.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
// The stand-in for a texture larger than the device allows at every level it may skip to.
constexpr uint8_t kTooLargeTexel[4] = {255, 128, 128, 255};

// The upload's memory work, for profiles of texture loading.
ProfilerMarker s_AcquireUploadMemoryMarker(kProfilerCategoryOverhead, "Texture.AcquireTextureUploadMemory");
ProfilerMarker s_CopyTextureDataMarker(kProfilerCategoryOverhead, "Texture.CopyTextureDataThreaded");
ProfilerMarker s_ReleaseUploadMemoryMarker(kProfilerCategoryOverhead, "Texture.ReleaseTextureUploadMemory");

// Decrunched data may be freed on another thread than the one that made it.
const MemLabelId kDecrunchLabel = kMemTempJobAlloc;

GraphicsFormat UploadGraphicsFormat(const TextureUploadDesc& desc, const TextureUploadResult& result)
{
    // Uses the result's format, since unpacking may have replaced the description's.
    return GetGraphicsFormat(result.format, desc.colorSpace == 1);
}
} // namespace

bool DecompressUploadData(const TextureUploadDesc& desc, TextureUploadResult& result)
{
    // Overwrites the result without freeing it, so one that still owns unpacked memory must go
    // through FreeUploadData first.
    result = TextureUploadResult();
    result.data = desc.data;
    result.dataSize = desc.data != nullptr ? desc.dataSize : 0;
    result.format = desc.format;
    result.uploadFlags = desc.uploadFlags;
    result.width = desc.width;
    result.height = desc.height;
    result.mipCount = desc.mipCount;
    FAIL_IF_V(desc.width <= 0 || desc.height <= 0 || desc.mipCount < 1 || desc.mipCount > 32, false,
              "Texture upload refused: size %dx%d with %d mips", desc.width, desc.height, desc.mipCount);

    if (IsCrunchedTextureFormat(desc.format) || (desc.uploadFlags & kTextureUploadCrunched) != 0)
    {
        FAIL_IF_V(desc.data == nullptr || desc.dataSize == 0, false,
                  "Crunched texture data is missing (size %dx%d format %d mips %d)", desc.width, desc.height,
                  static_cast<int>(desc.format), desc.mipCount);
        // Size and format go in as the packed values and come back as the unpacked ones, which the
        // later checks use.
        size_t size = static_cast<size_t>(desc.dataSize);
        TextureFormat format = desc.format;
        uint8_t* unpacked = static_cast<uint8_t*>(
            DecompressCrunch(desc.data, &size, &format, desc.mipCount, desc.width, desc.height, 1, kDecrunchLabel, 0));
        FAIL_IF_V(unpacked == nullptr, false, "Failed to decompress Crunch texture data (size %dx%d format %d mips %d)",
                  desc.width, desc.height, static_cast<int>(desc.format), desc.mipCount);
        result.decompressed = unpacked;
        result.data = unpacked;
        result.dataSize = size;
        result.format = format;
        result.uploadFlags &= ~1u;
    }

    if (GetGraphicsFormat(result.format, false) == kFormatNone)
    {
        TEVRA_LOG_ERROR("Texture upload refused: format %d has no device format", static_cast<int>(result.format));
        FreeUploadData(result);
        return false;
    }
    // The device reads the whole chain: data shorter than that would be read past its end. A
    // format without a stored size (crunch data that stayed crunched) cannot be measured at all.
    const uint64_t needed = ComputeTextureMipChainSize(result.width, result.height, result.format, result.mipCount);
    if (needed == 0)
    {
        TEVRA_LOG_ERROR("Texture upload refused: format %d has no size", static_cast<int>(result.format));
        FreeUploadData(result);
        return false;
    }
    // Measured on the full chain, before any level is skipped. A 4x4 ARGB32 texture with 3 mips
    // needs 64 + 16 + 4 = 84 bytes; extra bytes are accepted.
    if (result.dataSize < needed)
    {
        TEVRA_LOG_ERROR("Texture upload refused: %llu bytes of data for a %dx%d texture of format %d with %d mips, "
                        "which needs %llu",
                        static_cast<unsigned long long>(result.dataSize), result.width, result.height,
                        static_cast<int>(result.format), result.mipCount, static_cast<unsigned long long>(needed));
        FreeUploadData(result);
        return false;
    }

    // At least one level must remain: with 5 mips, a request to skip 9 is cut to 4.
    const int requested = desc.mipsToSkip < result.mipCount - 1 ? desc.mipsToSkip : result.mipCount - 1;
    uint64_t skippedBytes = 0;
    int skipped = 0;
    const bool fits = SkipMipLevels(requested, result.format, result.mipCount, skippedBytes, result.width,
                                    result.height, skipped, desc.keepSmallerMips);
    // mipCount keeps the full count, so callers subtract mipsSkipped from it: 10 mips with 2
    // skipped gives the device 8. Only data and dataSize move past the skipped bytes; decompressed
    // still points to the start of the block, as freeing needs.
    result.mipsSkipped = skipped;
    result.data += skippedBytes;
    result.dataSize -= skippedBytes;
    if (!fits)
    {
        // data now points into the result itself, so the result must not be copied or moved while
        // in use. mipsSkipped goes back to 0 so that callers pass on 1 - 0 = 1 level. An unpacked
        // buffer stays owned and is freed later as usual.
        std::memcpy(result.substitute, kTooLargeTexel, sizeof(kTooLargeTexel));
        result.data = result.substitute;
        result.dataSize = sizeof(kTooLargeTexel);
        result.format = kTexFormatARGB32;
        result.width = 1;
        result.height = 1;
        result.mipCount = 1;
        result.mipsSkipped = 0;
    }
    return true;
}

void FreeUploadData(TextureUploadResult& result)
{
    // Borrowed pixels leave decompressed null and are not freed. Clearing the pointers lets a
    // second call do nothing.
    if (result.decompressed != nullptr)
        TEVRA_FREE(kDecrunchLabel, result.decompressed);
    result.decompressed = nullptr;
    result.data = nullptr;
    result.dataSize = 0;
}

void* CreateTextureForUpload(GfxDevice& device, const TextureUploadDesc& desc, TextureUploadResult** keptResult)
{
    *keptResult = nullptr;
    // On the heap because a kept result outlives this call, and its data may point into the object
    // itself.
    TextureUploadResult* result = TEVRA_NEW(TextureUploadResult, kMemGfxDevice)();
    void* upload = nullptr;
    if (DecompressUploadData(desc, *result))
    {
        upload = device.AsyncUploadCreate(desc.textureID, UploadGraphicsFormat(desc, *result), result->width,
                                          result->height, result->mipCount - result->mipsSkipped, result->uploadFlags);
        if (upload != nullptr)
        {
            void* staging = nullptr;
            int capacity = 0;
            {
                ProfilerMarkerScope acquiring(s_AcquireUploadMemoryMarker);
                capacity = device.AsyncUploadGetBuffer(upload, &staging);
            }
            // The sign is tested before the cast, since a negative capacity would become a huge
            // unsigned number and pass the size test.
            if (staging != nullptr && capacity >= 0 && static_cast<uint64_t>(capacity) >= result->dataSize)
            {
                ProfilerMarkerScope copying(s_CopyTextureDataMarker);
                std::memcpy(staging, result->data, static_cast<size_t>(result->dataSize));
            }
            else if (staging != nullptr)
            {
                TEVRA_LOG_ERROR("Texture upload refused: %llu bytes do not fit the device's %d-byte staging buffer",
                                static_cast<unsigned long long>(result->dataSize), capacity);
                device.AsyncUploadRelease(upload);
                upload = nullptr;
            }
        }
        result->createdTexture = upload;
    }
    // Ownership of the result passes to the caller only together with a live upload; otherwise it
    // is destroyed here.
    if (upload != nullptr && desc.keepResult)
    {
        *keptResult = result;
        return upload;
    }
    DestroyTextureUploadResult(result);
    return upload;
}

void DestroyTextureUploadResult(TextureUploadResult* result)
{
    if (result == nullptr)
        return;
    // The struct has no destructor, so the unpacked buffer must be freed before the object that
    // points to it.
    FreeUploadData(*result);
    TEVRA_DELETE(result, kMemGfxDevice);
}

bool UploadTexture2DRequest(GfxDevice& device, const TextureUploadDesc& desc)
{
    TextureUploadResult result;
    if (!DecompressUploadData(desc, result))
        return false;
    // The device call takes the size as an int, so more than 2147483647 bytes would not survive
    // the cast.
    if (result.dataSize > static_cast<uint64_t>(INT_MAX))
    {
        TEVRA_LOG_ERROR("Texture upload refused: %llu bytes are more than one upload takes",
                        static_cast<unsigned long long>(result.dataSize));
        FreeUploadData(result);
        return false;
    }
    device.UploadTexture2D(desc.textureID, 2, result.data, static_cast<int>(result.dataSize), result.width,
                           result.height, UploadGraphicsFormat(desc, result), result.mipCount - result.mipsSkipped,
                           result.uploadFlags);
    // Freed as soon as the call returns, so the device must be done reading data by then.
    FreeUploadData(result);
    return true;
}

bool BeginTextureUpload(GfxDevice& device, void* upload)
{
    if (upload == nullptr)
        return false;
    device.AsyncUploadCommit(upload);
    return false;
}

void EndTextureUpload(GfxDevice& device, void** upload)
{
    if (upload == nullptr || *upload == nullptr)
        return;
    device.AsyncUploadFinish(upload);
}

void ReleaseTextureUpload(GfxDevice& device, void* upload)
{
    if (upload == nullptr)
        return;
    ProfilerMarkerScope releasing(s_ReleaseUploadMemoryMarker);
    device.AsyncUploadRelease(upload);
}
