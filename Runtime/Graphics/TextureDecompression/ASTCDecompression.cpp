// ASTC blocks decode one block row at a time through libastcenc into a float strip, which the
// float pixel writer then stores in the target format. Contexts are decompress-only and pooled
// per footprint and profile: a decode takes one from its pool (making it when the pool is
// empty) and gives it back when done. The pools and each pool's configuration are set up under
// one lock; a pool's "made" flag is read atomically, so a decode whose pool is set up only
// takes the lock to take and return a context.
#include "Runtime/Graphics/TextureDecompression/ASTCDecompression.h"
#include <astcenc.h>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitFloatPixelWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
const int kFootprintCount = 6;
const int kFootprints[kFootprintCount] = {4, 5, 6, 8, 10, 12};
enum ProfileSlot
{
    kProfileLDR,
    kProfileHDRWithLDRAlpha,
    kProfileHDR,
    kProfileSlotCount
};

struct ContextPool
{
    std::atomic<bool> made{false};
    astcenc_config config{};
    std::vector<astcenc_context*> free;

    // At exit: the contexts no decode holds.
    ~ContextPool()
    {
        for (astcenc_context* context : free)
            astcenc_context_free(context);
    }
};

Mutex& PoolLock()
{
    static Mutex lock;
    return lock;
}

ContextPool& Pool(int footprint, ProfileSlot profile)
{
    // Kept for the life of the process.
    static ContextPool pools[kFootprintCount][kProfileSlotCount];
    return pools[footprint][profile];
}

astcenc_profile ProfileOf(ProfileSlot slot)
{
    switch (slot)
    {
        case kProfileHDR: return ASTCENC_PRF_HDR;
        case kProfileHDRWithLDRAlpha: return ASTCENC_PRF_HDR_RGB_LDR_A;
        default: return ASTCENC_PRF_LDR;
    }
}

// Takes a context of the pool, making the pool's configuration and a new context as needed.
astcenc_context* AcquireContext(int footprint, ProfileSlot profile)
{
    ContextPool& pool = Pool(footprint, profile);
    Mutex::AutoLock lock(PoolLock());
    if (!pool.made.load(std::memory_order_acquire))
    {
        const unsigned side = static_cast<unsigned>(kFootprints[footprint]);
        const astcenc_error status = astcenc_config_init(ProfileOf(profile), side, side, 1, ASTCENC_PRE_FASTEST,
                                                         ASTCENC_FLG_DECOMPRESS_ONLY, &pool.config);
        if (status != ASTCENC_SUCCESS)
        {
            ASTCInternalError(__FILE__, __LINE__);
            return nullptr;
        }
        pool.made.store(true, std::memory_order_release);
    }
    if (!pool.free.empty())
    {
        astcenc_context* context = pool.free.back();
        pool.free.pop_back();
        return context;
    }
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&pool.config, 1, &context) != ASTCENC_SUCCESS)
    {
        ASTCInternalError(__FILE__, __LINE__);
        return nullptr;
    }
    return context;
}

void ReleaseContext(int footprint, ProfileSlot profile, astcenc_context* context)
{
    Mutex::AutoLock lock(PoolLock());
    Pool(footprint, profile).free.push_back(context);
}

int FootprintIndex(int blockWidth)
{
    for (int i = 0; i < kFootprintCount; ++i)
        if (kFootprints[i] == blockWidth)
            return i;
    return 0;
}
} // namespace

void ASTCInternalError(const char* file, int line)
{
    ConsolePrintf("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

bool GetASTCBlockSize(TextureFormat format, int& blockWidth, int& blockHeight)
{
    int index = -1;
    if (format >= kTexFormatASTC_4x4 && format <= kTexFormatASTC_12x12)
        index = format - kTexFormatASTC_4x4;
    else if (format >= kTexFormatASTC_HDR_4x4 && format <= kTexFormatASTC_HDR_12x12)
        index = format - kTexFormatASTC_HDR_4x4;
    if (index < 0)
        return false;
    blockWidth = blockHeight = kFootprints[index];
    return true;
}

bool DecompressASTC(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                    const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    int blockWidth = 0;
    int blockHeight = 0;
    if (!GetASTCBlockSize(sourceFormat, blockWidth, blockHeight))
        return false;
    const bool hdr = sourceFormat >= kTexFormatASTC_HDR_4x4;
    const ProfileSlot profile =
        !hdr ? kProfileLDR : (HasAlphaTextureFormat(targetFormat) ? kProfileHDR : kProfileHDRWithLDRAlpha);
    const int footprint = FootprintIndex(blockWidth);
    astcenc_context* context = AcquireContext(footprint, profile);
    if (context == nullptr)
        return false;

    const int blocksX = (width + blockWidth - 1) / blockWidth;
    const int blocksY = (height + blockHeight - 1) / blockHeight;
    const int stripWidth = blocksX * blockWidth;
    const size_t stripFloats = static_cast<size_t>(stripWidth) * blockHeight * 4;
    float* strip = static_cast<float*>(TEVRA_MALLOC(kMemTempAlloc, stripFloats * sizeof(float)));
    void* slices[1] = {strip};
    astcenc_image image;
    image.dim_x = static_cast<unsigned>(stripWidth);
    image.dim_y = static_cast<unsigned>(blockHeight);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_F32;
    image.data = slices;
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};

    const bool errorsAsMagenta = !hdr || !IsHDRTextureFormat(targetFormat);
    const size_t pixelBytes = GetBytesPerPixelForTextureFormat(targetFormat);
    const size_t rowPitch = static_cast<size_t>(destinationWidth) * pixelBytes;
    const int columns = std::min(stripWidth, destinationWidth);
    const size_t rowBlockBytes = static_cast<size_t>(blocksX) * 16;
    for (int by = 0; by < blocksY && by * blockHeight < destinationHeight; ++by)
    {
        const astcenc_error status =
            astcenc_decompress_image(context, source + by * rowBlockBytes, rowBlockBytes, &image, &swizzle, 0);
        if (status != ASTCENC_SUCCESS)
        {
            ASTCInternalError(__FILE__, __LINE__);
            continue;
        }
        // The decoder marks error blocks' texels NaN; as bytes they would store as black. LDR
        // blocks always show the format's error colour, opaque magenta, and so do HDR blocks
        // decoded into targets that cannot hold the NaN.
        if (errorsAsMagenta)
        {
            for (size_t i = 0; i < stripFloats; i += 4)
            {
                if (std::isnan(strip[i]) || std::isnan(strip[i + 1]) || std::isnan(strip[i + 2]) ||
                    std::isnan(strip[i + 3]))
                {
                    strip[i] = 1.0f;
                    strip[i + 1] = 0.0f;
                    strip[i + 2] = 1.0f;
                    strip[i + 3] = 1.0f;
                }
            }
        }
        const int rows = std::min(blockHeight, destinationHeight - by * blockHeight);
        for (int j = 0; j < rows; ++j)
        {
            const size_t y = static_cast<size_t>(by) * blockHeight + j;
            const float* texel = strip + static_cast<size_t>(j) * stripWidth * 4;
            WriteFloatPixels(targetFormat, destination + y * rowPitch, texel, static_cast<size_t>(columns));
        }
    }
    TEVRA_FREE(kMemTempAlloc, strip);
    ReleaseContext(footprint, profile, context);
    return true;
}
