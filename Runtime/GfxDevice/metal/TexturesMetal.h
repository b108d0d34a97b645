#pragma once
// The Metal device's textures: the MTLTexture behind each texture ID (its entry in the texture ID
// map), uploads level by level into shared-storage textures, rectangle updates, native textures
// handed to plug-ins and kept current, the sampler states by sampler key, and the textures and
// samplers of the three stages (0 compute, 1 vertex, 2 fragment) bound lazily: only slots set
// since the last apply are sent, contiguous runs with one range call.
//
//   AsyncTextureUploadMetal upload;
//   if (textures.CreateTexture(id, 2, kFormatRGBA8_UNorm, data, size, 0, 64, 64, 1, 7, 0, upload))
//   { textures.UploadLevels(upload); textures.FinishUpload(upload); }
//   textures.SetTexture(2, 0, 0, -1, id);          // fragment slot 0
//   textures.ApplyBindings(2, 2, encoder, false);  // one setFragmentTexture:atIndex:
#include <cstdint>
#include <map>
#include <vector>
#include "Platform/Metal/MTLPixelFormat.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Threads/Mutex.h"

class MTLBlitCommandEncoder;
class MTLCommandEncoder;
class MTLDevice;
class MTLSamplerState;
class MTLTexture;
class MTLTextureDescriptor;
class MetalCommandContext;
class MetalHeapAllocator;
struct GfxTextureSamplerSettings;
typedef uint32_t TextureID;

constexpr int kTexturesMetalStages = 3;
constexpr int kTexturesMetalTextureSlots = 64;
constexpr int kTexturesMetalSamplerSlots = 32;

// Sampler settings of a texture, compared bytewise: filter (0 point, 1 bilinear, 2 trilinear),
// wraps U, V, W (0 repeat, 1 clamp, 2 mirror, 3 mirror once), anisotropy (0 none), flags (bit 0:
// the texture has mips).
struct SamplerKeyMetal
{
    uint8_t filter = 0;
    uint8_t wrapU = 0;
    uint8_t wrapV = 0;
    uint8_t wrapW = 0;
    uint8_t anisotropy = 0;
    uint8_t flags = 0;
};
static_assert(sizeof(SamplerKeyMetal) == 6, "sampler keys are compared as 6 bytes");
bool operator<(const SamplerKeyMetal& a, const SamplerKeyMetal& b);
bool operator==(const SamplerKeyMetal& a, const SamplerKeyMetal& b);

// What the texture ID map holds for an ID that has a Metal texture.
struct TextureEntryMetal
{
    MTLTexture* texture = nullptr;          // retained
    MTLTexture* secondaryTexture = nullptr; // retained, may be null
    SamplerKeyMetal samplerKey;
    uint8_t handedOut = 0; // bit 0: returned by GetNativeTexturePointer
};

// One texture creation, from the new texture to its entry.
struct AsyncTextureUploadMetal
{
    TextureID id = 0;
    const uint8_t* data = nullptr;
    // Bytes the data holds (levels past it are refused).
    uint64_t dataSize = 0;
    // Distance between cube faces or array slices in the data; 0 for a single slice.
    uint64_t sliceStride = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t mipCount = 0;
    int32_t dimension = 0;
    GraphicsFormat requestedFormat = kFormatNone;
    GraphicsFormat actualFormat = kFormatNone;
    MTLTexture* texture = nullptr; // retained
    uint64_t uploadedBytes = 0;
    bool needsEntry = false;
    int32_t flags = 0;
};

// The entry of an ID in the texture ID map (null without one; an ID out of range is reported).
TextureEntryMetal* GetTextureEntryMetal(TextureID id);
// Gives an existing entry the texture (dropping its secondary one) or stores a fresh entry.
void RegisterTextureEntry(TextureID id, MTLTexture* texture);
void SetEntrySecondaryTexture(TextureID id, MTLTexture* texture);
// Replaces the primary texture when it is `from`, else the secondary one when that is.
void ReplaceEntryTexture(TextureID id, MTLTexture* from, MTLTexture* to);
// Frees every entry made here that is still in the texture ID map (the device's teardown).
void ReleaseTextureEntriesMetal();
// Exchanges the entries of two IDs in the ID map and in the record of entries made here, so each
// entry stays known under the ID that now names it.
void SwapTextureEntriesMetal(TextureID a, TextureID b);
// The descriptor of a texture of the engine dimension (2 2D, or 2D multisample with samples
// above 1; 3 volume; 4 cube; 5 2D array with depth as the array length; others 2D); autoreleased.
MTLTextureDescriptor* MakeTextureDescriptorMetal(int dimension, MTLPixelFormat format, int width, int height,
                                                 int depth, int mipCount, int samples);
// A new texture like the given one with extra usage bits; options -1 keep its storage and CPU
// cache mode. On a heap when the source lives on one (and the heap has room). Caller owns it.
MTLTexture* CloneTextureWithUsage(MTLDevice* device, MTLTexture* texture, uint32_t extraUsage, int64_t options);
// Copies every slice and level of source into destination, each level at least the format's
// minimum size.
void CopyTextureAllSlicesAndLevels(MTLBlitCommandEncoder* blit, MTLTexture* source, MTLTexture* destination);
// The mip count a texture of that format and size is made with: lowered so that no level is
// below the format's minimum size, never more than the full chain.
int ClampMipCountMetal(int dimension, GraphicsFormat actualFormat, int width, int height, int depth, int mipCount);

class TexturesMetal
{
public:
    TexturesMetal(MTLDevice* device, int osVersion, MetalHeapAllocator* heaps);
    ~TexturesMetal();
    TexturesMetal(const TexturesMetal&) = delete;
    TexturesMetal& operator=(const TexturesMetal&) = delete;

    // Makes the texture of a creation (false when Metal made none: the ID's entry is deleted).
    bool CreateTexture(TextureID id, int dimension, GraphicsFormat format, const uint8_t* data, uint64_t dataSize,
                       uint64_t sliceStride, int width, int height, int depth, int mipCount, int flags,
                       AsyncTextureUploadMetal& out);
    // Writes every level of every slice from the data, converting where the texture holds another
    // format than the data; false (logged) when the data is too short or cannot be decoded (the
    // levels before stay written).
    bool UploadLevels(AsyncTextureUploadMetal& upload);
    // Optimises the texture for the GPU (blit encoder of the context, when given and supported)
    // and stores the entry of a new ID.
    void FinishUpload(AsyncTextureUploadMetal& upload, MetalCommandContext* context);
    // Creation, levels and finish in one call.
    void UploadTexture(TextureID id, int dimension, GraphicsFormat format, const uint8_t* data, uint64_t dataSize,
                       uint64_t sliceStride, int width, int height, int depth, int mipCount, int flags,
                       MetalCommandContext* context);
    // Writes a rectangle of one level (through a staging texture and a blit when the texture is
    // not CPU-visible); nothing without an entry.
    void UpdateSubRect(MetalCommandContext& context, TextureID id, const uint8_t* data, uint64_t dataSize, int mipLevel,
                       int x, int y, int width, int height, GraphicsFormat format);
    void DeleteTexture(TextureID id);
    void SetTextureParams(TextureID id, const GfxTextureSamplerSettings& settings);
    // The texture handed to plug-ins for the ID (marked handed out on first request); null
    // without an entry.
    MTLTexture* GetNativeTextureForID(TextureID id);

    // Binds the ID's texture at texture slot t and its sampler at sampler slot s of the stage (a
    // negative slot binds nothing there; mipLevel >= 0 takes a one-level view of a writable
    // texture). ID 0 binds nothing and answers false; an ID without entry binds the default
    // texture. Slots past the stage's tables are refused (logged).
    bool SetTexture(int stage, int textureSlot, int samplerSlot, int mipLevel, TextureID id);
    // Sends the stage's pending (or, with whole, every) bound slot to the encoder: encoderKind 0
    // compute, 1 render vertex, 2 render fragment.
    void ApplyBindings(int stage, int encoderKind, MTLCommandEncoder* encoder, bool whole);
    void ResetStageBindings(int firstStage, int lastStage);
    MTLSamplerState* GetSampler(const SamplerKeyMetal& key);
    TextureEntryMetal* GetDefaultTextureEntry();
    // Copies re-created textures into the native textures handed out for them (at the end of
    // each render encoder).
    void CopyToHandedOutTextures(MetalCommandContext& context);

    MTLTexture* GetBoundTexture(int stage, int slot) const { return m_Textures[stage][slot]; }
    MTLSamplerState* GetBoundSampler(int stage, int slot) const { return m_Samplers[stage][slot]; }
    size_t GetSamplerCount() const { return m_SamplerCache.size(); }
    size_t GetPendingCopyCount()
    {
        Mutex::AutoLock lock(m_CopyListLock);
        return m_CopyList.size();
    }

private:
    // Low and high ends of the whole and the pending range (empty: low -1, high 0).
    struct DirtyRange
    {
        int32_t wholeLow = -1;
        int32_t pendingLow = -1;
        int32_t wholeHigh = 0;
        int32_t pendingHigh = 0;
        void Add(int slot);
        void ResetPending();
        void Reset();
    };
    struct PendingCopy
    {
        MTLTexture* texture; // retained
        TextureID id;
    };
    bool UploadSlice(AsyncTextureUploadMetal& upload, int slice);
    void ForgetTexture(MTLTexture* texture);

    MTLDevice* m_Device;
    int m_OSVersion;
    MetalHeapAllocator* m_Heaps;
    std::map<SamplerKeyMetal, MTLSamplerState*> m_SamplerCache;
    MTLTexture* m_Textures[kTexturesMetalStages][kTexturesMetalTextureSlots] = {};
    DirtyRange m_TextureRanges[kTexturesMetalStages];
    MTLSamplerState* m_Samplers[kTexturesMetalStages][kTexturesMetalSamplerSlots] = {};
    SamplerKeyMetal m_SamplerKeys[kTexturesMetalStages][kTexturesMetalSamplerSlots] = {};
    DirtyRange m_SamplerRanges[kTexturesMetalStages];
    TextureEntryMetal m_DefaultEntry;
    // Creation may run on an upload worker: the copy list is changed under its lock.
    Mutex m_CopyListLock;
    std::vector<PendingCopy> m_CopyList;
};
