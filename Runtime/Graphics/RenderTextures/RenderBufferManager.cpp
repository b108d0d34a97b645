/*
 * Lends render textures and GPU buffers and takes them back, so that a request matching an earlier
 * one reuses its object. Free entries hang in circular rings, one ring per key in a hash map;
 * textures on loan sit in a further ring, while a buffer on loan has no entry. A request takes the
 * head of its key's ring or creates an object, a release stamps the entry with the frame counter
 * and pushes it at the head, and the collection empties each ring from its oldest end. Entries
 * come from two memory pools that must outlive them.
 */
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/Word.h"

// Links of the in-use list or of a key's ring of free entries; the ring's head is the most
// recently released entry, its previous the oldest.
struct RenderBufferManager::TextureEntry
{
    TextureEntry* next;
    TextureEntry* prev;
    int32_t lastReleased;
    // The texture is held by ID, so an entry whose texture was destroyed elsewhere is noticed by
    // the null lookup in DestroyEntry.
    int32_t instanceID;
    // Tells which ring the entry hangs in: a free ring when true, m_InUse when false.
    // ReleaseTempBuffer unlinks by it, so it has to change together with the ring.
    bool free;
};

// A free buffer in its key's ring (head: the most recently released).
struct RenderBufferManager::BufferEntry
{
    BufferEntry* next;
    BufferEntry* prev;
    GfxBuffer* buffer;
    int32_t lastReleased;
};

namespace
{
constexpr int kBufferEntrySize = 32;
static_assert(sizeof(RenderBufferManager::BufferEntry) == kBufferEntrySize, "a buffer entry is 32 bytes");

// What a pooled buffer is found again by.
struct BufferKey
{
    uint64_t size;
    int32_t target;
    int32_t usage;
    uint32_t stride;
    // Fills the struct to 24 bytes without hidden gaps. The hash reads these bytes and equality
    // does not, so they must hold the same value in every key.
    uint32_t padding;
    bool operator==(const BufferKey& other) const
    {
        return size == other.size && target == other.target && usage == other.usage && stride == other.stride;
    }
};

struct BufferKeyHash
{
    size_t operator()(const BufferKey& key) const { return XXH32(&key, sizeof(key), 0x8f37154b); }
};

BufferKey KeyOf(const GfxBufferDesc& desc)
{
    return BufferKey{desc.size, desc.target, desc.usage, desc.stride, 0};
}

struct DescHash
{
    // Hashes the raw bytes while equality goes field by field, so equal descriptions must also
    // match in any padding, or they land in different rings.
    size_t operator()(const RenderTextureDesc& desc) const { return XXH32(&desc, sizeof(desc), 0x8f37154b); }
};

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Inserts before the old head, which in a circle is also after the oldest entry, and then moves
// the head. With head A and oldest C, pushing D gives D, A, B, C, and C stays the head's previous.
template <class Entry>
void RingPushHead(Entry*& head, Entry* entry)
{
    if (head == nullptr)
        entry->next = entry->prev = entry;
    else
    {
        entry->next = head;
        entry->prev = head->prev;
        head->prev->next = entry;
        head->prev = entry;
    }
    head = entry;
}

// Removes an entry from anywhere in the ring without walking it; the caller must pass the ring
// that holds it, as the head is only corrected for that one. An entry that is its own next is the
// last, and leaves a null head.
template <class Entry>
void RingUnlink(Entry*& head, Entry* entry)
{
    if (entry->next == entry)
        head = nullptr;
    else
    {
        entry->prev->next = entry->next;
        entry->next->prev = entry->prev;
        if (head == entry)
            head = entry->next;
    }
    entry->next = entry->prev = nullptr;
}
} // namespace

struct RenderBufferManager::FreePool
{
    FreePool() : rings(kMemTexture) {}
    core::hash_map<RenderTextureDesc, TextureEntry*, DescHash> rings;
};

struct RenderBufferManager::FreeBuffers
{
    FreeBuffers() : rings(kMemGfxDevice) {}
    core::hash_map<BufferKey, BufferEntry*, BufferKeyHash> rings;
};

RenderBufferManager::RenderBufferManager()
    : m_TextureEntries(TEVRA_NEW(MemoryPool, kMemTexture)(
          kMemTexture, false, "RenderBufferManager::Textures::TextureEntry", sizeof(TextureEntry))),
      m_BufferEntries(TEVRA_NEW(MemoryPool, kMemGfxDevice)(
          kMemGfxDevice, false, "RenderBufferManager::Buffers::BufferEntry", kBufferEntrySize)),
      m_Free(TEVRA_NEW(FreePool, kMemTexture)()),
      m_FreeBuffers(TEVRA_NEW(FreeBuffers, kMemGfxDevice)())
{
}

RenderBufferManager::~RenderBufferManager()
{
    // Has to come first, since it walks the rings and gives entries back to the pools deleted
    // below. After an explicit Cleanup it finds the rings empty.
    Cleanup();
    TEVRA_DELETE(m_Free, kMemTexture);
    TEVRA_DELETE(m_FreeBuffers, kMemGfxDevice);
    TEVRA_DELETE(m_TextureEntries, kMemTexture);
    TEVRA_DELETE(m_BufferEntries, kMemGfxDevice);
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int volumeDepth, uint32_t depthFormat,
                                                  GraphicsFormat colorFormat, uint32_t tempFlags, int antiAliasing,
                                                  uint32_t memoryless)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    desc.volumeDepth = volumeDepth;
    desc.mipCount = -1;
    desc.colorFormat = colorFormat;
    desc.depthFormat = depthFormat;
    desc.dimension = (tempFlags & kTempFlagCube) != 0      ? kTexDimCube
                     : (tempFlags & kTempFlag2DArray) != 0 ? kTexDim2DArray
                                                           : kTexDim2D;
    desc.shadowSamplingMode = 2;
    desc.surfaceUsage = 0;
    desc.memoryless = memoryless;
    uint32_t flags = kRTFlagAutoGenerateMips | kRTFlagFlipOnTopOrigin;
    if ((tempFlags & kTempFlagCreatedFromScript) != 0)
        flags |= kRTFlagCreatedFromScript;
    if ((tempFlags & kTempFlagDepthSurfaceOption) != 0)
        flags |= kRTFlagDepthSurfaceOption;
    if ((tempFlags & kTempFlagRandomWrite) != 0)
        flags |= kRTFlagEnableRandomWrite;
    if ((tempFlags & kTempFlagDynamicallyScalable) != 0)
        flags |= kRTFlagDynamicallyScalable;
    if ((tempFlags & kTempFlagBindMS) != 0)
        flags |= kRTFlagBindMS;
    if ((tempFlags & kTempFlagMipMap) != 0)
        flags |= kRTFlagMipMap;
    if ((tempFlags & kTempFlagNoAutoGenerateMips) != 0)
        flags &= ~kRTFlagAutoGenerateMips;
    if (colorFormat < kGraphicsFormatCount && IsSRGBFormat(colorFormat))
        flags |= kRTFlagSRGB;
    desc.flags = flags;
    return GetTempBuffer(desc);
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, uint32_t depthFormat,
                                                  GraphicsFormat colorFormat, uint32_t tempFlags, int antiAliasing,
                                                  uint32_t memoryless)
{
    return GetTempBuffer(width, height, 1, depthFormat, colorFormat, tempFlags, antiAliasing, memoryless);
}

RenderTexture* RenderBufferManager::GetTempBuffer(RenderTextureDesc& desc)
{
    // Derives the sRGB bit from the format whatever the caller passed, so the same format cannot
    // be filed under two keys.
    if (desc.colorFormat < kGraphicsFormatCount && IsSRGBFormat(desc.colorFormat))
        desc.flags |= kRTFlagSRGB;
    else
        desc.flags &= ~kRTFlagSRGB;
    if (desc.width < 1 || desc.height < 1)
    {
        if (desc.dimension == kTexDimCube)
            return nullptr;
        int cameraWidth = 0, cameraHeight = 0;
        const RenderManager* renderManager = GetRenderManagerPtr();
        if (renderManager == nullptr || !renderManager->GetCurrentCameraPixelSize(cameraWidth, cameraHeight))
            return nullptr;
        // A negative side is a divisor: -2 by -2 with a 1920x1080 camera gives 960x540. A camera
        // side smaller than the divisor gives 0, which the next step lifts to 1.
        desc.width = desc.width < 0 ? cameraWidth / -desc.width : cameraWidth;
        desc.height = desc.height < 0 ? cameraHeight / -desc.height : cameraHeight;
    }
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    if (desc.dimension == kTexDimCube && (desc.width != desc.height || !IsPowerOfTwo(desc.width)))
        return nullptr;
    if (desc.antiAliasing < 1)
        return nullptr;
    // Zero and -1 both ask for the full chain, and SetMipCount stores -1 for zero, so the key must
    // use -1 as well.
    if (desc.mipCount == 0)
        desc.mipCount = -1;
    // Sanitised as awaking does, so that the key is the description the texture will hold.
    desc.volumeDepth = std::max(desc.volumeDepth, 1);
    desc.antiAliasing = std::min(desc.antiAliasing, 32);
    if (desc.colorFormat < kGraphicsFormatCount && IsDepthFormat(desc.colorFormat))
        desc.flags &= ~kRTFlagMipMap;
    const bool wantsScript = (desc.flags & kRTFlagCreatedFromScript) != 0;
    // ValidateDesc can rewrite its argument, for example halve the size, so it works on a copy and
    // the key keeps the requested values.
    RenderTextureDesc validated = desc;
    const bool valid = RenderTexture::ValidateDesc(validated, nullptr, GetGraphicsCaps());

    RenderTexture* texture = nullptr;
    RenderTextureDesc key = desc;
    // Script and engine requests share rings; the bit is left out of the key here and on release,
    // and put on the texture at each hand-out.
    key.flags &= ~kRTFlagCreatedFromScript;
    auto found = m_Free->rings.find(key);
    if (found != m_Free->rings.end())
    {
        // The head is the most recently released texture. Reusing it first lets the surplus at the
        // other end grow old enough for the collection.
        TextureEntry* entry = found->second;
        RingUnlink(found->second, entry);
        if (found->second == nullptr)
            m_Free->rings.erase(found);
        entry->free = false;
        RingPushHead(m_InUse, entry);
        texture = static_cast<RenderTexture*>(Object::IDToPointer(entry->instanceID));
        TextureSettings& settings = texture->GetSettingsForWrite();
        // The last holder may have changed the sampler settings, so a reused texture starts again
        // from bilinear and clamp.
        settings.m_FilterMode = kTexFilterBilinear;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0.0f;
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
        texture->ApplySettings();
        texture->SetDescFlag(kRTFlagCreatedFromScript, wantsScript);
        if (wantsScript)
            RenderTexture::DiscardContents(texture, true, true);
        texture->CorrectVerticalTexelSize(true);
    }
    else
    {
        ++m_CreatedCount;
        texture = NewObjectUnregistered<RenderTexture>(kMemBaseObject);
        Object::AllocateInstanceIDAndRegister(texture);
        texture->Reset();
        texture->SetHideFlags(125);
        texture->SetName(FormatString("TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height).c_str());
        RenderTextureDesc textureDesc = desc;
        textureDesc.flags &= ~kRTFlagCreatedFromScript;
        texture->SetRenderTextureDesc(textureDesc);
        texture->SetDescFlag(kRTFlagCreatedFromScript, wantsScript);
        texture->AwakeFromLoad(kAwakeFromLoadFromCode);
        // Surfaces are made at once for engine requests only; a script texture leaves here without
        // any, and so does one whose description failed validation.
        if (!wantsScript && valid)
            texture->Create(kRTCreateSkipValidation);
        TextureEntry* entry = static_cast<TextureEntry*>(m_TextureEntries->Allocate());
        *entry = {nullptr, nullptr, m_TextureFrame, texture->GetInstanceID(), false};
        // This link back to the entry is what marks a texture as temporary; ReleaseTempBuffer
        // refuses a texture without it.
        texture->SetTempEntry(entry);
        RingPushHead(m_InUse, entry);
    }

    // The options switched on here are switched off again in ReleaseTempBuffer, so they hold only
    // while the texture is on loan.
    if ((desc.flags & kRTFlagDepthSurfaceOption) == 0 && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (texture->GetColorSurface() != nullptr)
            device.SetRenderSurfaceColorOption(texture->GetColorSurface(), true);
        if (texture->GetResolvedColorSurface() != nullptr)
            device.SetRenderSurfaceColorOption(texture->GetResolvedColorSurface(), true);
        if (texture->GetDepthSurface() != nullptr)
            device.SetRenderSurfaceDepthOption(texture->GetDepthSurface(), true);
    }
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    TextureEntry* entry = static_cast<TextureEntry*>(texture->GetTempEntry());
    if (entry == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(texture->GetInstanceID(),
                               "Attempting to release a non-temporary RenderTexture as a temporary texture.");
        return;
    }
    entry->lastReleased = m_TextureFrame;
    RenderTextureDesc key = texture->GetRenderTextureDesc();
    key.flags &= ~kRTFlagCreatedFromScript;
    TextureEntry*& head = m_Free->rings[key];
    // An entry already at the head of the right ring needs nothing more than the new stamp; any
    // other is unlinked first and then pushed at the head, which keeps the ring ordered by
    // release.
    if (head != entry)
    {
        if (entry->free)
        {
            // Released again under another description: leave the ring it was filed in.
            for (auto it = m_Free->rings.begin(); it != m_Free->rings.end(); ++it)
            {
                // The entry does not know its key, so each ring is walked once round until it
                // turns up; only then is the head known that RingUnlink needs.
                TextureEntry* walk = it->second;
                bool inRing = false;
                for (TextureEntry* e = walk; e != nullptr && !inRing; e = e->next == walk ? nullptr : e->next)
                    inRing = e == entry;
                if (inRing)
                {
                    RingUnlink(it->second, entry);
                    break;
                }
            }
        }
        else
            RingUnlink(m_InUse, entry);
        entry->free = true;
        RingPushHead(m_Free->rings[key], entry);
    }
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (texture->GetColorSurface() != nullptr)
            device.SetRenderSurfaceColorOption(texture->GetColorSurface(), false);
        if (texture->GetResolvedColorSurface() != nullptr)
            device.SetRenderSurfaceColorOption(texture->GetResolvedColorSurface(), false);
        if (texture->GetDepthSurface() != nullptr)
            device.SetRenderSurfaceDepthOption(texture->GetDepthSurface(), false);
    }
}

void RenderBufferManager::DestroyEntry(TextureEntry* entry)
{
    if (Object* object = Object::IDToPointer(entry->instanceID))
    {
        // Clearing the link first keeps the texture from pointing at an entry that is returned to
        // the pool just below.
        static_cast<RenderTexture*>(object)->SetTempEntry(nullptr);
        DestroySingleObject(object);
    }
    m_TextureEntries->Deallocate(entry);
}

// The counters advance before ages are taken, so an entry released since the last call is already
// 1 old and goes with frames 0. With 15, an entry stamped 10 survives at counter 25 and goes at
// 26. Only textures are counted in the result.
int RenderBufferManager::GarbageCollect(int frames)
{
    ++m_TextureFrame;
    ++m_BufferFrame;
    int destroyed = 0;
    // Emptied keys are gathered and erased after the loop, because erasing inside it would disturb
    // the iteration over the map.
    dynamic_array<RenderTextureDesc> emptied(kMemTempAlloc);
    for (auto& ring : m_Free->rings)
    {
        TextureEntry*& head = ring.second;
        while (head != nullptr)
        {
            // The loop stops at the first entry young enough, as everything from there to the head
            // was released later. A negative age, from a stamp ahead of the counter, counts as too
            // old.
            TextureEntry* oldest = head->prev;
            const int32_t age = m_TextureFrame - oldest->lastReleased;
            if (age >= 0 && age <= frames)
                break;
            RingUnlink(head, oldest);
            DestroyEntry(oldest);
            ++destroyed;
        }
        if (head == nullptr)
            emptied.push_back(ring.first);
    }
    for (const RenderTextureDesc& key : emptied)
        m_Free->rings.erase(key);

    dynamic_array<BufferKey> emptiedBuffers(kMemTempAlloc);
    for (auto& ring : m_FreeBuffers->rings)
    {
        BufferEntry*& head = ring.second;
        while (head != nullptr)
        {
            BufferEntry* oldest = head->prev;
            const int32_t age = m_BufferFrame - oldest->lastReleased;
            if (age >= 0 && age <= frames)
                break;
            RingUnlink(head, oldest);
            DestroyBufferEntry(oldest);
        }
        if (head == nullptr)
            emptiedBuffers.push_back(ring.first);
    }
    for (const BufferKey& key : emptiedBuffers)
        m_FreeBuffers->rings.erase(key);
    return destroyed;
}

void RenderBufferManager::Cleanup()
{
    for (auto& ring : m_Free->rings)
        while (ring.second != nullptr)
        {
            TextureEntry* entry = ring.second;
            RingUnlink(ring.second, entry);
            DestroyEntry(entry);
        }
    m_Free->rings.clear();
    // Textures still on loan are destroyed too, so their holders must not use the pointers after
    // this.
    while (m_InUse != nullptr)
    {
        TextureEntry* entry = m_InUse;
        RingUnlink(m_InUse, entry);
        DestroyEntry(entry);
    }
    // The grab passes' textures were among them.
    ForgetGrabTextures();
    DeleteFreeGfxBuffers();
}

void RenderBufferManager::DeleteFreeGfxBuffers()
{
    for (auto& ring : m_FreeBuffers->rings)
        while (ring.second != nullptr)
        {
            BufferEntry* entry = ring.second;
            RingUnlink(ring.second, entry);
            DestroyBufferEntry(entry);
        }
    m_FreeBuffers->rings.clear();
}

void RenderBufferManager::DestroyBufferEntry(BufferEntry* entry)
{
    // Buffers outlive no device: the device's shutdown deletes the free ones before it goes.
    if (entry->buffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(entry->buffer);
    m_BufferEntries->Deallocate(entry);
}

GfxBuffer* RenderBufferManager::GetTempGfxBuffer(uint64_t size, int32_t target, int32_t usage, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.usage = usage;
    desc.stride = stride;
    const BufferKey key = KeyOf(desc);
    auto found = m_FreeBuffers->rings.find(key);
    if (found != m_FreeBuffers->rings.end() && found->second != nullptr)
    {
        // The entry ends with the hand-out and only the buffer leaves, so the pool keeps no record
        // of buffers on loan and Cleanup cannot reach them.
        BufferEntry* entry = found->second;
        RingUnlink(found->second, entry);
        if (found->second == nullptr)
            m_FreeBuffers->rings.erase(key);
        GfxBuffer* buffer = entry->buffer;
        m_BufferEntries->Deallocate(entry);
        return buffer;
    }
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, nullptr, 0);
    return buffer;
}

void RenderBufferManager::ReleaseTempGfxBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Each call files a new entry, so a buffer must be given back once per loan.
    BufferEntry* entry = static_cast<BufferEntry*>(m_BufferEntries->Allocate());
    entry->next = entry->prev = nullptr;
    entry->buffer = buffer;
    entry->lastReleased = m_BufferFrame;
    RingPushHead(m_FreeBuffers->rings[KeyOf(buffer->GetDesc())], entry);
}

int RenderBufferManager::GetFreeBufferCount() const
{
    int count = 0;
    for (const auto& ring : m_FreeBuffers->rings)
    {
        const BufferEntry* head = ring.second;
        // The ring has no null end: the walk stops when the next entry is the head again, and an
        // empty ring does not start it.
        for (const BufferEntry* e = head; e != nullptr; e = e->next == head ? nullptr : e->next)
            ++count;
    }
    return count;
}

int RenderBufferManager::GetTextureEntryCount() const
{
    return m_TextureEntries->GetAllocatedCount();
}

int RenderBufferManager::GetBufferEntryCount() const
{
    return m_BufferEntries->GetAllocatedCount();
}

int RenderBufferManager::GetFreeTextureCount() const
{
    int count = 0;
    for (const auto& ring : m_Free->rings)
    {
        const TextureEntry* head = ring.second;
        for (const TextureEntry* e = head; e != nullptr; e = e->next == head ? nullptr : e->next)
            ++count;
    }
    return count;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    // The cast holds as long as every pool handed to SetRenderBufferPool is a RenderBufferManager.
    if (RenderBufferPool* pool = GetRenderBufferPool())
        return static_cast<RenderBufferManager*>(pool);
    if (!IsRenderBufferPoolOpen())
        return nullptr;
    // CleanupRenderBufferManager deletes the pool under this label, so the two have to match.
    RenderBufferManager* manager = TEVRA_NEW(RenderBufferManager, kMemRenderTexture)();
    if (!SetRenderBufferPool(manager))
    {
        TEVRA_DELETE(manager, kMemRenderTexture);
        return nullptr;
    }
    return manager;
}
