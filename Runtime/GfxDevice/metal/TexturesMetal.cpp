/*
 * Keeps the Metal texture behind a texture ID, fills it from CPU data in a format the device can
 * sample, and binds textures and samplers to shader stages. An upload has three steps that must
 * keep their order: CreateTexture picks the format and makes the texture, UploadLevels converts
 * and writes the data, and FinishUpload registers a new ID; the caller then drops the creation's
 * reference. Entries and handed-out native textures sit in process-wide tables with their own
 * mutexes, while bindings, samplers and pending copies belong to one TexturesMetal. SetTexture
 * records bindings and marks slot ranges dirty, and ApplyBindings later sends those ranges to an
 * encoder. A native texture that was handed out keeps its identity across uploads of the same
 * shape, and CopyToHandedOutTextures brings its contents up to date.
 */
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLHeap.h"
#include "Platform/Metal/MTLStateDescriptors.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/GfxDevice/metal/MetalHeapAllocator.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Lowest m_OSVersion at which ForgetTexture passes textures on to the heap allocator.
constexpr int kTexturesMetalOSHeaps = 100000;

// The native textures handed out, by ID, across devices. Changed and read under its mutex (only
// the device thread reads it, so the lock is never contended).
struct NativeTextureCacheMetal
{
    Mutex mutex;
    std::unordered_map<TextureID, MTLTexture*> textures; // retained
};

// Built on first use and shared by all TexturesMetal objects, so it outlives any one of them.
NativeTextureCacheMetal& GetNativeTextureCacheMetal()
{
    static NativeTextureCacheMetal cache;
    return cache;
}

// Returns a borrowed pointer, or null for an unknown ID. The lock ends with the call, so a caller
// that keeps the pointer past a later erase needs its own reference.
MTLTexture* NativeTextureCacheFind(TextureID id)
{
    NativeTextureCacheMetal& cache = GetNativeTextureCacheMetal();
    Mutex::AutoLock lock(cache.mutex);
    auto it = cache.textures.find(id);
    return it != cache.textures.end() ? it->second : nullptr;
}

void NativeTextureCacheInsert(TextureID id, MTLTexture* texture)
{
    NativeTextureCacheMetal& cache = GetNativeTextureCacheMetal();
    Mutex::AutoLock lock(cache.mutex);
    // For a new ID the map creates a null slot, so one assignment serves both the first insert and
    // a replacement.
    MTLTexture*& slot = cache.textures[id];
    MTLAssign(slot, texture);
}

void NativeTextureCacheErase(TextureID id)
{
    NativeTextureCacheMetal& cache = GetNativeTextureCacheMetal();
    Mutex::AutoLock lock(cache.mutex);
    auto it = cache.textures.find(id);
    if (it == cache.textures.end())
        return;
    // The table's reference has to go before the node that holds the pointer does.
    MTLRelease(it->second);
    cache.textures.erase(it);
}

// Number of separately addressed slices for blits and replaceRegion. A 3D texture counts as 1,
// because its depth is addressed through the region's z instead.
uint64_t TexturesMetalSliceCount(const MTLTexture* texture)
{
    switch (texture->textureType())
    {
    case MTLTextureType1DArray:
    case MTLTextureType2DArray:
        return texture->arrayLength();
    case MTLTextureTypeCube:
        return 6;
    default:
        return 1;
    }
}

// The legacy formats whose data are blocks to decode when the texture holds another format.
bool TexturesMetalIsCompressedLegacy(TextureFormat format)
{
    // The ranges are inclusive and test the raw enum values, so renumbering TextureFormat would
    // silently change which data UploadSlice decodes as blocks.
    const int f = static_cast<int>(format);
    return (f >= 10 && f <= 12) || (f >= 24 && f <= 34) || (f >= 41 && f <= 53) || (f >= 64 && f <= 71);
}

// UploadSlice asks this about the format the texture holds, to decide whether row and image
// pitches must be zero.
bool TexturesMetalIsPVRTCLegacy(TextureFormat format)
{
    const int f = static_cast<int>(format);
    return f >= 30 && f <= 33;
}

// Actual formats that are never optimised for GPU access (PVRTC and ASTC families).
bool TexturesMetalSkipsOptimise(GraphicsFormat format)
{
    const int f = static_cast<int>(format);
    return (f >= 110 && f <= 117) || (f >= 129 && f <= 140) || (f >= 145 && f <= 150);
}

// The IDs whose entries were made here, so a device's teardown frees what it left behind.
struct LiveEntriesMetal
{
    Mutex mutex;
    std::unordered_map<TextureID, TextureEntryMetal*> entries;
};

LiveEntriesMetal& GetLiveEntriesMetal()
{
    static LiveEntriesMetal live;
    return live;
}

// Enters the entry in both tables: the live list, which teardown walks, and the ID map, which
// lookups use. The inner scope drops the lock before the ID map is called.
void TexturesMetalStoreEntry(TextureID id, TextureEntryMetal* entry)
{
    LiveEntriesMetal& live = GetLiveEntriesMetal();
    {
        Mutex::AutoLock lock(live.mutex);
        live.entries[id] = entry;
    }
    GetTextureIdMap().SetResource(id, entry);
}

// Frees the entry and its two texture references. Callers unlink it from the ID map and the live
// list first, since a lookup would otherwise return a dangling pointer.
void TexturesMetalFreeEntry(TextureEntryMetal* entry)
{
    MTLRelease(entry->texture);
    MTLRelease(entry->secondaryTexture);
    TEVRA_DELETE(entry, kMemGfxDevice);
}
} // namespace

// Orders keys by their raw bytes. The order has no meaning of its own, but the sampler cache needs
// it to be consistent, so the struct must not gain padding, whose bytes could differ between equal
// keys.
bool operator<(const SamplerKeyMetal& a, const SamplerKeyMetal& b)
{
    return memcmp(&a, &b, sizeof(SamplerKeyMetal)) < 0;
}

// Compares the same bytes as operator<, so two keys are equal here exactly when neither sorts
// before the other.
bool operator==(const SamplerKeyMetal& a, const SamplerKeyMetal& b)
{
    return memcmp(&a, &b, sizeof(SamplerKeyMetal)) == 0;
}

// The cast is unchecked, so what is stored under a texture ID in the map must be a
// TextureEntryMetal. Callers test the result for null.
TextureEntryMetal* GetTextureEntryMetal(TextureID id)
{
    return static_cast<TextureEntryMetal*>(GetTextureIdMap().GetResource(id));
}

// Puts an existing texture behind an ID. The entry takes its own reference, so the caller keeps
// and later releases the one it has.
void RegisterTextureEntry(TextureID id, MTLTexture* texture)
{
    // A known ID keeps its entry object, and with it the sampler key, but loses the secondary
    // texture, which belonged to the old one.
    if (TextureEntryMetal* entry = GetTextureEntryMetal(id))
    {
        MTLAssign(entry->texture, texture);
        MTLRelease(entry->secondaryTexture);
        return;
    }
    if (id > GfxResourceIDMap::kMaxID)
        return; // reported by the lookup
    TextureEntryMetal* entry = TEVRA_NEW(TextureEntryMetal, kMemGfxDevice)();
    MTLAssign(entry->texture, texture);
    TexturesMetalStoreEntry(id, entry);
}

// Teardown for entries that were not deleted one by one. The list is swapped out under the lock,
// so the freeing below runs without holding it.
void ReleaseTextureEntriesMetal()
{
    LiveEntriesMetal& live = GetLiveEntriesMetal();
    std::unordered_map<TextureID, TextureEntryMetal*> entries;
    {
        Mutex::AutoLock lock(live.mutex);
        entries.swap(live.entries);
    }
    for (auto& item : entries)
    {
        // Clears the ID only if it still leads to this entry; if another entry has taken the ID
        // since, that one stays reachable.
        if (GetTextureIdMap().GetResource(item.first) == item.second)
            GetTextureIdMap().SetResource(item.first, nullptr);
        if (item.second->handedOut & 1)
            NativeTextureCacheErase(item.first);
        TexturesMetalFreeEntry(item.second);
    }
}

// Exchanges what two IDs refer to, in the ID map and in the live list alike; if the two disagreed,
// DeleteTexture would not find the entry to unlist.
void SwapTextureEntriesMetal(TextureID a, TextureID b)
{
    GetTextureIdMap().SwapResources(a, b);
    LiveEntriesMetal& live = GetLiveEntriesMetal();
    Mutex::AutoLock lock(live.mutex);
    auto foundA = live.entries.find(a);
    auto foundB = live.entries.find(b);
    // Both pointers are copied out and both nodes erased before anything is inserted, because an
    // insert may rehash the table and invalidate the iterators.
    TextureEntryMetal* entryA = foundA != live.entries.end() ? foundA->second : nullptr;
    TextureEntryMetal* entryB = foundB != live.entries.end() ? foundB->second : nullptr;
    if (foundA != live.entries.end())
        live.entries.erase(foundA);
    if (foundB != live.entries.end())
        live.entries.erase(foundB);
    // An ID without an entry has nothing to pass on. If a is 3 with an entry and b is 8 without,
    // the list afterwards holds 8 and no longer 3.
    if (entryA != nullptr)
        live.entries[b] = entryA;
    if (entryB != nullptr)
        live.entries[a] = entryB;
}

// Has no effect on an ID without an entry; otherwise the entry takes its own reference to the
// texture.
void SetEntrySecondaryTexture(TextureID id, MTLTexture* texture)
{
    if (TextureEntryMetal* entry = GetTextureEntryMetal(id))
        MTLAssign(entry->secondaryTexture, texture);
}

// Swaps one texture for another wherever the entry holds it. The main texture is tried first and
// at most one of the two fields changes; if neither holds "from", the entry is left alone.
void ReplaceEntryTexture(TextureID id, MTLTexture* from, MTLTexture* to)
{
    TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry == nullptr)
        return;
    if (entry->texture == from)
        MTLAssign(entry->texture, to);
    else if (entry->secondaryTexture == from)
        MTLAssign(entry->secondaryTexture, to);
}

// Builds a shader-readable descriptor, raising sizes and counts below 1 to 1. Sample counts above
// 1 change the texture type only for dimension 2.
MTLTextureDescriptor* MakeTextureDescriptorMetal(int dimension, MTLPixelFormat format, int width, int height,
                                                 int depth, int mipCount, int samples)
{
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
        format, static_cast<uint64_t>(width > 0 ? width : 1), static_cast<uint64_t>(height > 0 ? height : 1), false);
    switch (dimension)
    {
    case 2: descriptor->textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D; break;
    case 3: descriptor->textureType = MTLTextureType3D; break;
    case 4: descriptor->textureType = MTLTextureTypeCube; break;
    case 5: descriptor->textureType = MTLTextureType2DArray; break;
    default: descriptor->textureType = MTLTextureType2D; break;
    }
    // The depth argument means layers for dimension 5 and real depth for dimension 3. For
    // dimensions 2 and 4 it is not used.
    const uint64_t count = static_cast<uint64_t>(depth > 0 ? depth : 1);
    if (dimension == 5 || dimension == 6)
        descriptor->arrayLength = count;
    else if (dimension == 3)
        descriptor->depth = count;
    descriptor->sampleCount = static_cast<uint64_t>(samples > 1 ? samples : 1);
    // The factory method was told not to plan mipmaps, so the level count has to be set by hand.
    descriptor->mipmapLevelCount = static_cast<uint64_t>(mipCount > 0 ? mipCount : 1);
    descriptor->usage = MTLTextureUsageShaderRead;
    // Options of 0 mean shared storage with the default CPU cache mode, which lets replaceRegion
    // write the texture directly.
    descriptor->setResourceOptions(0);
    return descriptor;
}

// Makes an empty texture of the same shape with extra usage bits. The contents are not copied, and
// the caller owns the reference returned. Null arguments give null.
MTLTexture* CloneTextureWithUsage(MTLDevice* device, MTLTexture* texture, uint32_t extraUsage, int64_t options)
{
    if (device == nullptr || texture == nullptr)
        return nullptr;
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
        texture->pixelFormat(), texture->width(), texture->height(), false);
    descriptor->textureType = texture->textureType();
    descriptor->depth = texture->depth();
    descriptor->mipmapLevelCount = texture->mipmapLevelCount();
    descriptor->sampleCount = texture->sampleCount();
    descriptor->arrayLength = texture->arrayLength();
    descriptor->usage = texture->usage() | extraUsage;
    // -1 means "keep the source's resource options"; any other value replaces them entirely.
    if (options == -1)
        descriptor->setResourceOptions(texture->resourceOptions());
    else
        descriptor->setResourceOptions(static_cast<uint32_t>(options));
    // A texture that lives on a heap gets its clone from the same heap if there is room; otherwise
    // the device allocates it separately.
    if (texture->heap() != nullptr)
        if (MTLTexture* onHeap = texture->heap()->newTextureWithDescriptor(descriptor))
            return onHeap;
    return device->newTextureWithDescriptor(descriptor);
}

// Encodes one copy for each slice and level that both textures have. Sizes come from the source,
// so the destination's levels must be at least as large.
void CopyTextureAllSlicesAndLevels(MTLBlitCommandEncoder* blit, MTLTexture* source, MTLTexture* destination)
{
    if (blit == nullptr || source == nullptr || destination == nullptr)
        return;
    // Small levels are raised to the format's minimum size. With a minimum of 4, a source 16 wide
    // is copied as 16, 8, 4, 4 and 4 over five levels, where plain shifting would give 2 and 1 at
    // the end.
    const uint64_t minimum = GetMetalMinTextureSize(source->pixelFormat());
    const uint64_t slices = std::min(TexturesMetalSliceCount(source), TexturesMetalSliceCount(destination));
    const uint64_t levels = std::min(source->mipmapLevelCount(), destination->mipmapLevelCount());
    for (uint64_t slice = 0; slice < slices; ++slice)
        for (uint64_t level = 0; level < levels; ++level)
            blit->copyFromTexture(source, slice, level, MTLOriginMake(0, 0, 0),
                                  MTLSizeMake(std::max(minimum, source->width() >> level),
                                              std::max(minimum, source->height() >> level),
                                              std::max<uint64_t>(1, source->depth() >> level)),
                                  destination, slice, level, MTLOriginMake(0, 0, 0));
}

// Cuts the requested mip count so that the chain stops at the smallest size the format allows. The
// result is at least 1 and at most the full chain for the size.
int ClampMipCountMetal(int dimension, GraphicsFormat actualFormat, int width, int height, int depth, int mipCount)
{
    const int f = static_cast<int>(actualFormat);
    const bool pvrtc4 = f == 112 || f == 113 || f == 116 || f == 117;
    // The formats picked out above need 16 as their smallest side on dimensions 4 and 6; the rest
    // use the format's general minimum.
    const int minimum = (dimension == 4 || dimension == 6) && pvrtc4 ? 16 : static_cast<int>(GetMinimumDimension(actualFormat));
    // Number of levels below the minimum size. For a minimum of 4 the chain 4, 2, 1 has 3 levels,
    // so 2 are too small, and a 64 x 64 texture asking for 7 levels gets 5: 64, 32, 16, 8, 4.
    const int tooSmall = CalculateMipMapCount(minimum, minimum, 1) - 1;
    int count = mipCount > tooSmall ? mipCount - tooSmall : 1;
    // Depth counts only for dimension 3, since array layers do not shrink from level to level.
    const int full = CalculateMipMapCount(width, height, dimension == 3 ? depth : 1);
    if (count > full)
        count = full;
    return count > 0 ? count : 1;
}

// Widens both ranges to take in the slot. "Whole" covers all slots set since Reset, "pending"
// those since ResetPending. Adding 5 and then 2 gives 2 to 5, so slots 3 and 4 are sent again with
// whatever they hold.
void TexturesMetal::DirtyRange::Add(int slot)
{
    if (wholeLow < 0 || slot < wholeLow)
        wholeLow = slot;
    if (pendingLow < 0 || slot < pendingLow)
        pendingLow = slot;
    if (slot > wholeHigh)
        wholeHigh = slot;
    if (slot > pendingHigh)
        pendingHigh = slot;
}

void TexturesMetal::DirtyRange::ResetPending()
{
    // A low of -1 marks the range as empty. The high of 0 is then ignored, and the next Add raises
    // it: adding slot 3 gives 3 to 3.
    pendingLow = -1;
    pendingHigh = 0;
}

void TexturesMetal::DirtyRange::Reset()
{
    *this = DirtyRange();
}

// The heap allocator may be null; ForgetTexture then does nothing.
TexturesMetal::TexturesMetal(MTLDevice* device, int osVersion, MetalHeapAllocator* heaps)
    : m_Device(device), m_OSVersion(osVersion), m_Heaps(heaps)
{
    m_CopyList.reserve(4);
}

// Releases what this object owns: bindings, queued copies, the default texture and cached
// samplers. Entries by ID are process-wide and stay; ReleaseTextureEntriesMetal frees those.
TexturesMetal::~TexturesMetal()
{
    ResetStageBindings(0, kTexturesMetalStages - 1);
    Mutex::AutoLock lock(m_CopyListLock);
    for (PendingCopy& copy : m_CopyList)
        MTLRelease(copy.texture);
    m_CopyList.clear();
    MTLRelease(m_DefaultEntry.texture);
    for (auto& cached : m_SamplerCache)
        MTLRelease(cached.second);
    m_SamplerCache.clear();
}

// Tells the heap allocator that a texture is going away. Callers do this before they release or
// replace the entry's reference, while the pointer is still valid.
void TexturesMetal::ForgetTexture(MTLTexture* texture)
{
    if (texture != nullptr && m_Heaps != nullptr && m_OSVersion >= kTexturesMetalOSHeaps)
        m_Heaps->ForgetHeapTexture(texture);
}

// On success "out" carries the new texture with the creation's reference, which the caller must
// release. On failure "out" is left untouched. An invalid size or format leaves the ID's old
// texture in place, while a failed allocation deletes it.
bool TexturesMetal::CreateTexture(TextureID id, int dimension, GraphicsFormat format, const uint8_t* data,
                                  uint64_t dataSize, uint64_t sliceStride, int width, int height, int depth,
                                  int mipCount, int flags, AsyncTextureUploadMetal& out)
{
    FAIL_IF_V(width <= 0 || height <= 0 || depth <= 0, false, "Metal: texture %u has no size (%d x %d x %d)", id,
              width, height, depth);
    GraphicsFormat usable = format;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A compressed format the device cannot sample is stored uncompressed. Half and float formats
    // ask for a supported fallback to keep their range; the others become RGBA8, in its sRGB form
    // if the source was sRGB so that sampling still converts to linear.
    if (IsCompressedFormat(format) && !caps.IsFormatSupported(format, kUsageSample, 0))
    {
        PrintFormatDecompressionWarning(format);
        if (IsHalfFormat(format) || IsFloat32Format(format) || IsIEEE754Format(format))
            usable = caps.FindSupportedFallbackFormat(format, kUsageSample);
        else
            usable = IsSRGBFormat(format) ? kFormatRGBA8_SRGB : kFormatRGBA8_UNorm;
        if (usable == kFormatNone)
            usable = kFormatRGBA8_UNorm;
    }
    GraphicsFormat actual = usable;
    const MTLPixelFormat pixelFormat = GetMetalPixelFormat(usable, actual, m_OSVersion);
    FAIL_IF_V(pixelFormat == MTLPixelFormatInvalid, false, "Metal: texture %u: no Metal format for %s", id,
              GetFormatString(usable).c_str());
    // Uses the format actually held, because the smallest allowed level depends on it and not on
    // the requested one.
    const int levels = ClampMipCountMetal(dimension, actual, width, height, depth, mipCount);

    MTLTextureDescriptor* descriptor =
        MakeTextureDescriptorMetal(dimension, pixelFormat, width, height, depth, levels, 1);
    MTLTexture* texture = m_Device->newTextureWithDescriptor(descriptor);
    if (texture == nullptr)
    {
        TEVRA_LOG_ERROR("Metal: could not create texture %u (%d x %d, %s)", id, width, height,
                        GetFormatString(actual).c_str());
        // Drops the old entry too, so the ID does not go on showing the previous image.
        DeleteTexture(id);
        return false;
    }

    out = AsyncTextureUploadMetal();
    // A known ID switches to the new texture at once, before its data is written. An unknown ID is
    // only flagged, and FinishUpload makes its entry after the upload.
    if (TextureEntryMetal* entry = GetTextureEntryMetal(id))
    {
        // Bit 0 of handedOut means GetNativeTextureForID has given out a pointer for this ID.
        if (entry->handedOut & 1)
        {
            MTLTexture* old = entry->texture;
            // The later blit walks all slices and levels of the handed-out texture, so type,
            // counts and sizes have to match. Comparing with the current texture is enough, as
            // that one had to match its predecessor in the same way.
            const bool sameShape = old != nullptr && old->textureType() == texture->textureType() &&
                                   old->mipmapLevelCount() == texture->mipmapLevelCount() &&
                                   TexturesMetalSliceCount(old) == TexturesMetalSliceCount(texture) &&
                                   old->width() == texture->width() && old->height() == texture->height() &&
                                   old->depth() == texture->depth();
            if (sameShape)
            {
                // This extra reference belongs to the copy list. CopyToHandedOutTextures or the
                // destructor releases it.
                texture->retain();
                Mutex::AutoLock lock(m_CopyListLock);
                m_CopyList.push_back(PendingCopy{texture, id});
            }
            else
            {
                TEVRA_LOG_WARNING("You are reformatting texture, after you got pointer to it (through "
                                  "GetNativeTexturePtr).\nThe texture will be updated by creating new Native Texture, "
                                  "and texture returned to you before will never be updated.\n");
                // With the cached pointer and the bit both gone, the next request hands out the
                // new texture.
                NativeTextureCacheErase(id);
                entry->handedOut &= static_cast<uint8_t>(~1u);
            }
        }
        // Must come before the assignment, which may drop the last reference to the old texture.
        ForgetTexture(entry->texture);
        MTLAssign(entry->texture, texture);
    }
    else
        out.needsEntry = true;

    out.id = id;
    out.width = width;
    out.height = height;
    out.depth = depth;
    out.mipCount = levels;
    out.data = data;
    out.dataSize = data != nullptr ? dataSize : 0;
    out.sliceStride = sliceStride;
    out.dimension = dimension;
    out.requestedFormat = format;
    out.actualFormat = actual;
    out.texture = texture; // the creation's reference
    out.flags = flags;
    return true;
}

// Writes one slice with all its levels. The data starts at slice times sliceStride and holds the
// levels tightly packed, largest first, with the depth images of a level one after another.
// Returns false on short or unconvertible data; what was written before stays in the texture.
bool TexturesMetal::UploadSlice(AsyncTextureUploadMetal& upload, int slice)
{
    const TextureFormat source = GetTextureFormat(upload.requestedFormat);
    const TextureFormat held = GetTextureFormat(upload.actualFormat);
    const bool converting = source != held;
    const uint64_t start = static_cast<uint64_t>(slice) * upload.sliceStride;
    // A start beyond the end would make the subtraction below wrap around. A start exactly at the
    // end passes with 0 bytes left and fails at the first level instead.
    FAIL_IF_V(start > upload.dataSize, false, "Metal: texture %u data (%llu bytes) ends before slice %d", upload.id,
              static_cast<unsigned long long>(upload.dataSize), slice);
    const uint8_t* src = upload.data + start;
    uint64_t left = upload.dataSize - start;
    // For dimensions 5 and 6 the depth field counts layers, which the slice argument already
    // selects, so each slice is one image deep.
    const int depthCount = upload.dimension == 5 || upload.dimension == 6 ? 1 : upload.depth;

    uint8_t* temporary = nullptr;
    if (converting)
    {
        // Sized for level 0, the largest, so one buffer serves the whole slice. The zero check
        // comes before the allocation and can return without freeing anything.
        const uint64_t bytes = ComputeTextureImageSize(upload.width, upload.height, held);
        FAIL_IF_V(bytes == 0, false, "Metal: texture %u cannot hold %s data", upload.id,
                  GetFormatString(upload.requestedFormat).c_str());
        temporary = static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempAlloc, bytes));
    }
    bool ok = true;
    const bool pvrtc = TexturesMetalIsPVRTCLegacy(held);
    for (int level = 0; ok && level < upload.mipCount; ++level)
    {
        // Each level halves the size, rounding down and stopping at 1: a width of 5 gives 5, 2, 1.
        const int w = upload.width >> level > 0 ? upload.width >> level : 1;
        const int h = upload.height >> level > 0 ? upload.height >> level : 1;
        const int slices = depthCount >> level > 0 ? depthCount >> level : 1;
        const uint64_t rowBytes = ComputeTextureImageSize(w, 1, held);
        const uint64_t imageBytes = ComputeTextureImageSize(w, h, held);
        // The read position advances by the size in the source format, which differs from the size
        // written when converting.
        const uint64_t sourceBytes = converting ? ComputeTextureImageSize(w, h, source) : imageBytes;
        for (int z = 0; z < slices; ++z)
        {
            // Checked before any byte is read. A size of 0 counts as failure too, because the read
            // position would not move on.
            if (sourceBytes == 0 || sourceBytes > left)
            {
                TEVRA_LOG_ERROR("Metal: texture %u data (%llu bytes) ends before level %d of slice %d", upload.id,
                                static_cast<unsigned long long>(upload.dataSize), level, slice);
                ok = false;
                break;
            }
            const uint8_t* bytes = src;
            if (converting)
            {
                // Block-compressed sources need a decoder; plain pixel formats go through an image
                // blit that converts between the two layouts.
                if (TexturesMetalIsCompressedLegacy(source))
                {
                    if (!DecompressNativeTextureFormat(source, held, w, h, src, w, h, temporary))
                    {
                        TEVRA_LOG_ERROR("Metal: texture %u: %s data cannot be decoded here; not uploaded", upload.id,
                                        GetFormatString(upload.requestedFormat).c_str());
                        ok = false;
                        break;
                    }
                }
                else
                {
                    // The reference type takes a writable pointer, hence the cast, but this image
                    // serves only as the source of the blit.
                    ImageReference from(w, h, static_cast<int>(ComputeTextureImageSize(w, 1, source)), source,
                                        const_cast<uint8_t*>(src));
                    ImageReference to(w, h, static_cast<int>(rowBytes), held, temporary);
                    // An image reference without data means the format is not one it can handle.
                    if (from.GetImageData() == nullptr || to.GetImageData() == nullptr)
                    {
                        TEVRA_LOG_ERROR("Metal: texture %u: %s data cannot be converted; not uploaded", upload.id,
                                        GetFormatString(upload.requestedFormat).c_str());
                        ok = false;
                        break;
                    }
                    to.BlitImage(from, 0);
                }
                bytes = temporary;
            }
            // Metal requires both pitches to be 0 for PVRTC data, as it is not laid out in rows.
            const uint64_t pitch = pvrtc ? 0 : rowBytes;
            const uint64_t image = pvrtc ? 0 : imageBytes;
            // Depth images are written one at a time: z moves the region's origin, while the slice
            // argument picks the array layer or cube face.
            upload.texture->replaceRegion(MTLRegionMake3D(0, 0, static_cast<uint64_t>(z), static_cast<uint64_t>(w),
                                                          static_cast<uint64_t>(h), 1),
                                          static_cast<uint64_t>(level), static_cast<uint64_t>(slice), bytes, pitch,
                                          image);
            // Counts bytes in the held format, that is, what the texture takes up and not what was
            // read.
            upload.uploadedBytes += imageBytes;
            src += sourceBytes;
            left -= sourceBytes;
        }
    }
    // Reached on failure as well, because the loops above leave by break and not by return.
    if (temporary != nullptr)
        TEVRA_FREE(kMemTempAlloc, temporary);
    return ok;
}

// Writes slice after slice and stops at the first failure. A texture without data counts as
// success, and its contents are then undefined until something writes them.
bool TexturesMetal::UploadLevels(AsyncTextureUploadMetal& upload)
{
    upload.uploadedBytes = 0;
    if (upload.texture == nullptr || upload.data == nullptr)
        return upload.texture != nullptr;
    // Taken from the texture itself, so a cube map gives 6 whatever depth the upload carries.
    const uint64_t sliceCount = TexturesMetalSliceCount(upload.texture);
    for (uint64_t slice = 0; slice < sliceCount; ++slice)
        if (!UploadSlice(upload, static_cast<int>(slice)))
            return false;
    return true;
}

// Runs after the data is written and does not release upload.texture, which remains the caller's
// job. A null context only skips the optimisation.
void TexturesMetal::FinishUpload(AsyncTextureUploadMetal& upload, MetalCommandContext* context)
{
    if (upload.texture == nullptr)
        return;
    // The blit is encoded only if the format benefits, the device has the capability and
    // m_OSVersion is high enough to offer the call.
    if (!TexturesMetalSkipsOptimise(upload.actualFormat) && context != nullptr &&
        GetGraphicsCaps().metalCaps.hasOptimizeForGPUAccess && m_OSVersion >= 120000)
    {
        if (MTLBlitCommandEncoder* blit = context->GetBlitEncoder())
        {
            blit->optimizeContentsForGPUAccess(upload.texture);
            context->EndBlitEncoder();
        }
    }
    if (upload.needsEntry && upload.id <= GfxResourceIDMap::kMaxID)
    {
        TextureEntryMetal* entry = TEVRA_NEW(TextureEntryMetal, kMemGfxDevice)();
        // The entry takes a reference of its own, so it survives the caller's release of the
        // upload.
        MTLAssign(entry->texture, upload.texture);
        TexturesMetalStoreEntry(upload.id, entry);
        // Cleared so that a second call would not make another entry for the same ID.
        upload.needsEntry = false;
    }
    else if (upload.needsEntry)
        GetTextureIdMap().SetResource(upload.id, nullptr); // reports the ID out of range
}

// The whole upload in one call. The result of UploadLevels does not stop it: a texture whose data
// ran short is still registered, with the levels written so far.
void TexturesMetal::UploadTexture(TextureID id, int dimension, GraphicsFormat format, const uint8_t* data,
                                  uint64_t dataSize, uint64_t sliceStride, int width, int height, int depth,
                                  int mipCount, int flags, MetalCommandContext* context)
{
    AsyncTextureUploadMetal upload;
    if (!CreateTexture(id, dimension, format, data, dataSize, sliceStride, width, height, depth, mipCount, flags,
                       upload))
        return;
    UploadLevels(upload);
    FinishUpload(upload, context);
    // Gives up the creation's reference; the entry, and the copy list if the texture was queued,
    // hold their own.
    MTLRelease(upload.texture);
}

// Rewrites a rectangle of one level in slice 0. No conversion takes place, so the data must
// already be laid out like the texture's own pixel format. An ID without a texture is ignored.
void TexturesMetal::UpdateSubRect(MetalCommandContext& context, TextureID id, const uint8_t* data, uint64_t dataSize,
                                  int mipLevel, int x, int y, int width, int height, GraphicsFormat format)
{
    TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry == nullptr || entry->texture == nullptr)
        return;
    FAIL_IF(data == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || mipLevel < 0,
            "Metal: texture %u: bad rectangle update (%d, %d, %d x %d, level %d)", id, x, y, width, height, mipLevel);
    // For 16 x 8 pixels of 4 bytes, a row is 64 bytes and the rectangle needs 512; shorter data is
    // refused before anything is read.
    const uint64_t rowBytes = ComputeRowBytes(width, format);
    const uint64_t needed = ComputeImageSize(width, height, format);
    FAIL_IF(needed == 0 || dataSize < needed, "Metal: texture %u rectangle needs %llu bytes, got %llu", id,
            static_cast<unsigned long long>(needed), static_cast<unsigned long long>(dataSize));
    MTLTexture* texture = entry->texture;
    const MTLRegion region = MTLRegionMake2D(static_cast<uint64_t>(x), static_cast<uint64_t>(y),
                                             static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    if (texture->storageMode() == MTLStorageModeShared)
    {
        texture->replaceRegion(region, static_cast<uint64_t>(mipLevel), data, rowBytes);
        return;
    }
    // Not CPU-visible: write a staging texture and blit it in.
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
        texture->pixelFormat(), static_cast<uint64_t>(width), static_cast<uint64_t>(height), false);
    descriptor->usage = MTLTextureUsageShaderRead;
    descriptor->setResourceOptions(0);
    MTLTexture* staging = m_Device->newTextureWithDescriptor(descriptor);
    FAIL_IF(staging == nullptr, "Metal: texture %u: no staging texture for a rectangle update", id);
    staging->replaceRegion(MTLRegionMake2D(0, 0, static_cast<uint64_t>(width), static_cast<uint64_t>(height)), 0, data,
                           rowBytes);
    // Metal allows one open encoder per command buffer, so render encoding has to end before the
    // blit starts.
    context.EndRenderEncoding();
    if (MTLBlitCommandEncoder* blit = context.GetBlitEncoder())
    {
        // The staging texture is exactly the size of the rectangle, so it is read from its origin,
        // and x and y apply only to the destination.
        blit->copyFromTexture(staging, 0, 0, MTLOriginMake(0, 0, 0),
                              MTLSizeMake(static_cast<uint64_t>(width), static_cast<uint64_t>(height), 1), texture, 0,
                              static_cast<uint64_t>(mipLevel),
                              MTLOriginMake(static_cast<uint64_t>(x), static_cast<uint64_t>(y), 0));
        context.EndBlitEncoder();
    }
    staging->release();
}

// Unlinks the entry from every table before freeing it; the free must stay last because the steps
// before it still read the entry. Unknown IDs are ignored.
void TexturesMetal::DeleteTexture(TextureID id)
{
    TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry == nullptr)
        return;
    if (entry->handedOut & 1)
        NativeTextureCacheErase(id);
    ForgetTexture(entry->texture);
    ForgetTexture(entry->secondaryTexture);
    GetTextureIdMap().SetResource(id, nullptr);
    {
        LiveEntriesMetal& live = GetLiveEntriesMetal();
        Mutex::AutoLock lock(live.mutex);
        auto found = live.entries.find(id);
        // Removes the list item only if it is this very entry, so that an entry stored under the
        // same ID by someone else is not lost from teardown.
        if (found != live.entries.end() && found->second == entry)
            live.entries.erase(found);
    }
    TexturesMetalFreeEntry(entry);
}

// Only updates the entry's key. A slot already bound keeps its old sampler until SetTexture is
// called again and sees that the keys differ.
void TexturesMetal::SetTextureParams(TextureID id, const GfxTextureSamplerSettings& settings)
{
    TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry == nullptr)
        return;
    // Limits values to what a byte holds. A bare cast would wrap, turning 300 into 44, where this
    // gives 255; negative values become 0.
    auto clampByte = [](int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); };
    entry->samplerKey.filter = clampByte(settings.filterMode);
    entry->samplerKey.wrapU = clampByte(settings.wrapU);
    entry->samplerKey.wrapV = clampByte(settings.wrapV);
    entry->samplerKey.wrapW = clampByte(settings.wrapW);
    entry->samplerKey.anisotropy = clampByte(settings.anisoLevel);
    // Replaces bit 0 with the mip flag and leaves the other bits as they were.
    entry->samplerKey.flags = static_cast<uint8_t>((entry->samplerKey.flags & ~1u) | (settings.hasMips != 0 ? 1u : 0u));
}

// The first call records the current texture in the cache, and later calls return that same one,
// even after an upload has put a new texture in the entry. The pointer is borrowed.
MTLTexture* TexturesMetal::GetNativeTextureForID(TextureID id)
{
    TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry == nullptr)
        return nullptr;
    if (entry->handedOut & 1)
        return NativeTextureCacheFind(id);
    entry->handedOut |= 1;
    NativeTextureCacheInsert(id, entry->texture);
    return entry->texture;
}

// Returns a borrowed sampler; the cache holds its reference until the destructor. A failed
// creation is cached as null, so it is not tried again for the same key.
MTLSamplerState* TexturesMetal::GetSampler(const SamplerKeyMetal& key)
{
    auto found = m_SamplerCache.find(key);
    if (found != m_SamplerCache.end())
        return found->second;
    // Made with new, so it is released by hand once the sampler exists, unlike the texture
    // descriptors here, which come from a factory method.
    MTLSamplerDescriptor* descriptor = new MTLSamplerDescriptor();
    // Filter 0 is nearest throughout, 1 is linear within a level but picks the nearest level, and
    // 2 also blends between levels.
    const MTLSamplerMinMagFilter minMag = key.filter == 0 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
    descriptor->minFilter = minMag;
    descriptor->magFilter = minMag;
    descriptor->mipFilter = key.filter == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest;
    // Metal accepts 1 to 16 here. A key of 0 leaves the descriptor's default of 1 in place, and a
    // key of 40 becomes 16.
    if (key.anisotropy != 0)
        descriptor->maxAnisotropy = key.anisotropy < 16 ? key.anisotropy : 16;
    // 0 repeats, 1 clamps to the edge, and any other value mirrors.
    auto address = [](uint8_t wrap) {
        return wrap == 0 ? MTLSamplerAddressModeRepeat
                         : wrap == 1 ? MTLSamplerAddressModeClampToEdge : MTLSamplerAddressModeMirrorRepeat;
    };
    descriptor->sAddressMode = address(key.wrapU);
    descriptor->tAddressMode = address(key.wrapV);
    descriptor->rAddressMode = address(key.wrapW);
    // Long enough for the largest values: four byte fields of up to three digits make 28
    // characters plus the terminator.
    char label[64];
    snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i%i%i", key.filter, key.wrapU, key.wrapV, key.wrapW);
    descriptor->setLabel(label);
    MTLSamplerState* sampler = m_Device->newSamplerStateWithDescriptor(descriptor);
    descriptor->release();
    if (sampler != nullptr)
        sampler->setLabel(label);
    m_SamplerCache.emplace(key, sampler);
    return sampler;
}

TextureEntryMetal* TexturesMetal::GetDefaultTextureEntry()
{
    if (m_DefaultEntry.texture != nullptr)
        return &m_DefaultEntry;
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false);
    descriptor->usage = MTLTextureUsageShaderRead;
    m_DefaultEntry.texture = m_Device->newTextureWithDescriptor(descriptor);
    // 4 x 4 pixels of 4 bytes make 64 bytes, with 16 to a row.
    const uint8_t transparent[64] = {};
    if (m_DefaultEntry.texture != nullptr)
        m_DefaultEntry.texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, transparent, 16);
    m_DefaultEntry.samplerKey = SamplerKeyMetal();
    m_DefaultEntry.samplerKey.wrapU = m_DefaultEntry.samplerKey.wrapV = m_DefaultEntry.samplerKey.wrapW = 1;
    return &m_DefaultEntry;
}

// Records a texture and its sampler for a stage; nothing reaches an encoder until ApplyBindings. A
// negative slot skips that half. Returns false for ID 0 without an entry and for slots past the
// limit, and true for a stage outside the range, which is ignored.
bool TexturesMetal::SetTexture(int stage, int textureSlot, int samplerSlot, int mipLevel, TextureID id)
{
    TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry == nullptr)
    {
        if (id == 0)
            return false;
        entry = GetDefaultTextureEntry();
    }
    if (stage < 0 || stage >= kTexturesMetalStages)
        return true;
    FAIL_IF_V(textureSlot >= kTexturesMetalTextureSlots, false, "Metal: texture slot %d is past the %d slots",
              textureSlot, kTexturesMetalTextureSlots);
    FAIL_IF_V(samplerSlot >= kTexturesMetalSamplerSlots, false, "Metal: sampler slot %d is past the %d slots",
              samplerSlot, kTexturesMetalSamplerSlots);
    if (textureSlot >= 0 && entry->texture != nullptr)
    {
        MTLTexture* texture = entry->texture;
        MTLTexture* view = nullptr;
        // A single level is bound only for a texture with shader-write usage and a level that
        // exists; in other cases the whole texture is bound.
        if (mipLevel >= 0 && (texture->usage() & MTLTextureUsageShaderWrite) != 0 &&
            static_cast<uint64_t>(mipLevel) < texture->mipmapLevelCount())
        {
            // The view covers one level and all slices. If it cannot be made, the full texture is
            // bound in its place.
            view = texture->newTextureViewWithPixelFormat(texture->pixelFormat(), texture->textureType(),
                                                          static_cast<uint64_t>(mipLevel), 1, 0,
                                                          texture->sliceCount());
            if (view != nullptr)
                texture = view;
        }
        // An unchanged texture is not marked dirty. A view is a new object on every call, so it
        // always counts as a change.
        if (m_Textures[stage][textureSlot] != texture)
        {
            MTLAssign(m_Textures[stage][textureSlot], texture);
            m_TextureRanges[stage].Add(textureSlot);
        }
        // The slot took its own reference above, so the view lives on there after the creation's
        // reference is dropped.
        if (view != nullptr)
            view->release();
    }
    if (samplerSlot >= 0)
    {
        // The null test matters after ResetStageBindings, which stores a default key with no
        // sampler: an entry with a default key would compare equal and its sampler would never be
        // bound.
        if (m_SamplerKeys[stage][samplerSlot] == entry->samplerKey && m_Samplers[stage][samplerSlot] != nullptr)
            return true;
        m_SamplerKeys[stage][samplerSlot] = entry->samplerKey;
        MTLAssign(m_Samplers[stage][samplerSlot], GetSampler(entry->samplerKey));
        m_SamplerRanges[stage].Add(samplerSlot);
    }
    return true;
}

// Sends one stage's recorded slots to an encoder of kind 0 (compute), 1 (vertex) or any other
// value (fragment). Pass whole for a fresh encoder, which starts with nothing bound; otherwise
// only the changes since the last apply are sent.
void TexturesMetal::ApplyBindings(int stage, int encoderKind, MTLCommandEncoder* encoder, bool whole)
{
    if (encoder == nullptr || stage < 0 || stage >= kTexturesMetalStages)
        return;
    DirtyRange& textures = m_TextureRanges[stage];
    const int tLow = whole ? textures.wholeLow : textures.pendingLow;
    const int tHigh = whole ? textures.wholeHigh : textures.pendingHigh;
    if (tLow >= 0)
    {
        // Both ends are inclusive: slots 2 to 5 give location 2 and length 4. The list pointer
        // below starts at the low slot to match.
        const MTLRange range{static_cast<uint64_t>(tLow), static_cast<uint64_t>(tHigh - tLow + 1)};
        MTLTexture* const* list = &m_Textures[stage][tLow];
        if (encoderKind == 0)
        {
            auto* compute = static_cast<MTLComputeCommandEncoder*>(encoder);
            range.length == 1 ? compute->setTexture(list[0], range.location) : compute->setTextures(list, range);
        }
        else
        {
            auto* render = static_cast<MTLRenderCommandEncoder*>(encoder);
            if (encoderKind == 1)
                range.length == 1 ? render->setVertexTexture(list[0], range.location)
                                  : render->setVertexTextures(list, range);
            else
                range.length == 1 ? render->setFragmentTexture(list[0], range.location)
                                  : render->setFragmentTextures(list, range);
        }
    }
    DirtyRange& samplers = m_SamplerRanges[stage];
    const int sLow = whole ? samplers.wholeLow : samplers.pendingLow;
    const int sHigh = whole ? samplers.wholeHigh : samplers.pendingHigh;
    if (sLow >= 0)
    {
        // On NVIDIA devices the samplers are set one by one even for a longer range.
        const bool single = sLow == sHigh || GetGraphicsCaps().metalCaps.isNVIDIA;
        // This list starts at slot 0, so the loop indexes it by slot and the range calls add the
        // low slot themselves.
        MTLSamplerState* const* list = &m_Samplers[stage][0];
        if (single)
        {
            for (int slot = sLow; slot <= sHigh; ++slot)
            {
                if (encoderKind == 0)
                    static_cast<MTLComputeCommandEncoder*>(encoder)->setSamplerState(list[slot], slot);
                else if (encoderKind == 1)
                    static_cast<MTLRenderCommandEncoder*>(encoder)->setVertexSamplerState(list[slot], slot);
                else
                    static_cast<MTLRenderCommandEncoder*>(encoder)->setFragmentSamplerState(list[slot], slot);
            }
        }
        else
        {
            const MTLRange range{static_cast<uint64_t>(sLow), static_cast<uint64_t>(sHigh - sLow + 1)};
            if (encoderKind == 0)
                static_cast<MTLComputeCommandEncoder*>(encoder)->setSamplerStates(list + sLow, range);
            else if (encoderKind == 1)
                static_cast<MTLRenderCommandEncoder*>(encoder)->setVertexSamplerStates(list + sLow, range);
            else
                static_cast<MTLRenderCommandEncoder*>(encoder)->setFragmentSamplerStates(list + sLow, range);
        }
    }
    // Pending changes are cleared only when the encoder kind has the stage's own number. Bindings
    // sent to another kind of encoder stay pending for their own.
    if (encoderKind == stage)
    {
        textures.ResetPending();
        samplers.ResetPending();
    }
}

// Clears an inclusive run of stages, cut to those that exist. The ranges become empty as well, so
// a later apply, even a whole one, sends nothing until SetTexture is called again.
void TexturesMetal::ResetStageBindings(int firstStage, int lastStage)
{
    for (int stage = firstStage < 0 ? 0 : firstStage; stage <= lastStage && stage < kTexturesMetalStages; ++stage)
    {
        for (MTLTexture*& texture : m_Textures[stage])
            MTLRelease(texture);
        for (int slot = 0; slot < kTexturesMetalSamplerSlots; ++slot)
        {
            MTLRelease(m_Samplers[stage][slot]);
            m_SamplerKeys[stage][slot] = SamplerKeyMetal();
        }
        m_TextureRanges[stage].Reset();
        m_SamplerRanges[stage].Reset();
    }
}

// Copies new contents into the textures whose pointers were handed out. The queue is swapped out
// under the lock, so uploads can add to it while this encodes, and an empty queue returns before
// any encoder is opened.
void TexturesMetal::CopyToHandedOutTextures(MetalCommandContext& context)
{
    std::vector<PendingCopy> copies;
    {
        Mutex::AutoLock lock(m_CopyListLock);
        if (m_CopyList.empty())
            return;
        copies.swap(m_CopyList);
        m_CopyList.reserve(4);
    }
    MTLBlitCommandEncoder* blit = context.GetBlitEncoder();
    for (PendingCopy& copy : copies)
    {
        TextureEntryMetal* entry = GetTextureEntryMetal(copy.id);
        // Skips outdated copies. If an ID was uploaded twice, as B and then C, the entry holds C,
        // so the item for B is dropped and only C is copied.
        MTLTexture* handedOut = entry != nullptr && entry->texture == copy.texture ? NativeTextureCacheFind(copy.id)
                                                                                  : nullptr;
        // The handed-out texture may be the very one queued, in which case there is nothing to
        // copy.
        if (blit != nullptr && handedOut != nullptr && handedOut != copy.texture)
        {
            const uint64_t slices = TexturesMetalSliceCount(handedOut);
            for (uint64_t slice = 0; slice < slices; ++slice)
                for (uint64_t level = 0; level < handedOut->mipmapLevelCount(); ++level)
                    blit->copyFromTexture(copy.texture, slice, level, MTLOriginMake(0, 0, 0),
                                          MTLSizeMake(handedOut->levelWidth(level), handedOut->levelHeight(level),
                                                      handedOut->levelDepth(level)),
                                          handedOut, slice, level, MTLOriginMake(0, 0, 0));
        }
        // Releases the reference CreateTexture took for the queue, whether or not a copy was
        // encoded.
        MTLRelease(copy.texture);
    }
    if (blit != nullptr)
        context.EndBlitEncoder();
}
