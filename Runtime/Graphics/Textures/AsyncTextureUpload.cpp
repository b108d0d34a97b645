#include "Runtime/Graphics/Textures/AsyncTextureUpload.h"
#include <climits>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureUploadUtility.h"
#include "Runtime/Graphics/Textures/CrunchCompression.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/Texture2DCopies.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/ConcurrentFreeList.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const MemLabelId kRequestLabel{kMemGfxDeviceId};
const MemLabelId kDecrunchOutputLabel = kMemTempJobAlloc;
constexpr int kInitialRecords = 32;

struct TextureDeletionRecord
{
    void* link;
    AsyncUploadHandle handle;
    TextureID textureID;
    TextureID secondTextureID;
};

ConcurrentFreeList* s_Requests = nullptr;
ConcurrentFreeList* s_Deletions = nullptr;
// Guards the owner of every request: the reader's thread tells the owner while the main thread
// may be destroying it.
Mutex* s_OwnerMutex = nullptr;

bool IsCubemapDimension(int dimension)
{
    return dimension == kTexDimCube;
}

TextureUploadRequest* TakeRequest()
{
    if (s_Requests == nullptr)
        return nullptr;
    void* record = s_Requests->Allocate();
    void* link = *static_cast<void**>(record);
    TextureUploadRequest* request = new (record) TextureUploadRequest();
    request->link = link;
    request->path = core::string(kMemString);
    request->name = core::string(kMemString);
    return request;
}

void GiveBackRequest(TextureUploadRequest* request)
{
    if (s_OwnerMutex != nullptr)
    {
        Mutex::AutoLock lock(*s_OwnerMutex);
        request->owner = nullptr;
    }
    request->~TextureUploadRequest();
    if (s_Requests != nullptr)
        s_Requests->Deallocate(request);
}

void NotifyOwner(TextureUploadRequest& request)
{
    if (s_OwnerMutex == nullptr)
        return;
    Mutex::AutoLock lock(*s_OwnerMutex);
    if (request.owner != nullptr)
        request.owner->OnAsyncUploadDone();
    request.owner = nullptr;
}

void FreeDecrunched(TextureUploadRequest& request)
{
    if (request.decrunched != nullptr)
        TEVRA_FREE(kDecrunchOutputLabel, request.decrunched);
    request.decrunched = nullptr;
}

// The number of levels of the chain the cubemap strip removes.
int StrippedCubemapLevels(const TextureUploadRequest& request)
{
    return CalculateMipsToSkip(int(request.mipsToStrip), UploadSamplerMipCount(request.sampler), int(request.width),
                               int(request.height), false);
}

bool WantsCubemapStrip(const TextureUploadRequest& request)
{
    return IsCubemapDimension(UploadSamplerDimension(request.sampler)) && request.mipsToStrip > 0;
}

// Copies the kept levels of each of six faces (each face's last keptSize bytes) one after the
// other to the destination; the destination may be the source itself (the parts only move
// towards the front).
void CompactCubemapFaces(const uint8_t* source, uint64_t faceSize, uint64_t keptSize, uint8_t* destination)
{
    for (int face = 0; face < 6; ++face)
        std::memmove(destination + uint64_t(face) * keptSize, source + uint64_t(face) * faceSize + faceSize - keptSize,
                     size_t(keptSize));
}

// Reduces a cubemap request's chain by the levels to strip: the faces' kept levels are packed
// tightly, and the sizes, face size and mip count follow. Unpacked data is compacted in place;
// read data goes to the space reserved behind it.
void StripCubemapMips(TextureUploadRequest& request)
{
    const int skipped = StrippedCubemapLevels(request);
    const int mipCount = UploadSamplerMipCount(request.sampler);
    if (skipped <= 0 || skipped >= mipCount)
        return;
    const uint32_t width = std::max(1u, request.width >> skipped);
    const uint32_t height = std::max(1u, request.height >> skipped);
    const uint64_t keptSize = ComputeTextureMipChainSize(int(width), int(height), request.format, mipCount - skipped);
    const uint64_t faceSize = request.dataSize / 6;
    if (keptSize > faceSize)
        return;
    if (request.decrunched != nullptr)
        CompactCubemapFaces(request.decrunched, faceSize, keptSize, request.decrunched);
    else
    {
        uint8_t* destination = request.data + request.dataSize;
        CompactCubemapFaces(request.data, faceSize, keptSize, destination);
        request.data = destination;
    }
    request.width = width;
    request.height = height;
    request.dataWidth = std::max(1u, request.dataWidth >> skipped);
    request.dataHeight = std::max(1u, request.dataHeight >> skipped);
    request.sampler = (request.sampler & ~0xFFu) | uint32_t(mipCount - skipped);
    request.dataSize = 6 * keptSize;
    request.faceSize = keptSize;
    request.mipsToStrip = 0;
}

void StripCubemapMipsJob(void* userData)
{
    StripCubemapMips(*static_cast<TextureUploadRequest*>(userData));
}

// Unpacks the crunch stream. A two-dimensional texture unpacks from its first kept level; a cube
// unpacks whole and is stripped afterwards (its upload wants each face's kept chain packed), and
// so does a texture converted afterwards (its image sets were sized for the whole chain).
void DoDeCruncherJob(void* userData)
{
    TextureUploadRequest& request = *static_cast<TextureUploadRequest*>(userData);
    const bool cube = IsCubemapDimension(UploadSamplerDimension(request.sampler));
    const bool converted = (request.flags & kUploadRequestConvert) != 0;
    const int faces = cube ? 6 : 1;
    const int mipCount = UploadSamplerMipCount(request.sampler);
    const int skip = cube || converted ? 0
                                       : CalculateMipsToSkip(int(request.mipsToStrip), mipCount, int(request.width),
                                                             int(request.height), false);
    size_t size = size_t(request.dataSize);
    TextureFormat format = request.format;
    void* output = DecompressCrunch(request.data, &size, &format, mipCount, int(request.width), int(request.height),
                                    faces, kDecrunchOutputLabel, skip);
    if (output == nullptr)
    {
        TEVRA_LOG_ERROR("DoDeCruncherJob failed.");
        // Nothing of the stream reaches the device: the blocks it would upload do not exist.
        request.failed = true;
        return;
    }
    request.decrunched = static_cast<uint8_t*>(output);
    request.dataSize = size;
    request.format = format;
    if (cube)
        request.faceSize = size / 6;
    if (skip > 0)
    {
        request.width = std::max(1u, request.width >> skip);
        request.height = std::max(1u, request.height >> skip);
        request.dataWidth = std::max(1u, request.dataWidth >> skip);
        request.dataHeight = std::max(1u, request.dataHeight >> skip);
        request.sampler = (request.sampler & ~0xFFu) | uint32_t(mipCount - skip);
        request.mipsToStrip = 0;
    }
    if (WantsCubemapStrip(request))
        StripCubemapMips(request);
}

// The read pixels (the request's size, format, images and mips) into the image sets: scaled
// into the main set unless the texture keeps its padding (usage mode 6), and padded into the
// companion set.
void ConvertTextureUploadJob(void* userData)
{
    TextureUploadRequest& request = *static_cast<TextureUploadRequest*>(userData);
    // A crunch stream is converted from the blocks it unpacks to, never as blocks itself.
    if (IsCrunchedTextureFormat(request.format))
    {
        DoDeCruncherJob(userData);
        if (request.failed)
            return;
    }
    const uint8_t* pixels = request.decrunched != nullptr ? request.decrunched : request.data;
    const int mipCount = UploadSamplerMipCount(request.sampler);
    const uint32_t images = std::max(1u, request.imageCount);
    const uint64_t imageSize = mipCount > 1 ? ComputeTextureMipChainSize(int(request.width), int(request.height),
                                                                         request.format, mipCount)
                                            : ComputeTextureImageSize(int(request.width), int(request.height),
                                                                      request.format);
    SharedTextureData* source =
        imageSize * images <= request.dataSize
            ? SharedTextureData::Create(kMemTexture, int(request.width), int(request.height), request.format,
                                        imageSize, int(images), mipCount, true, false)
            : nullptr;
    bool ok = source != nullptr;
    if (ok)
    {
        std::memcpy(source->GetData(), pixels, size_t(imageSize * images));
        // Each set is copied whole into its place behind the read bytes.
        const auto fill = [](TextureUploadImageSet& set, SharedTextureData* made)
        {
            const bool fits = made != nullptr && set.data != nullptr &&
                              made->GetDataSize() >= set.imageSize * set.imageCount;
            if (fits)
                std::memcpy(set.data, made->GetData(), size_t(set.imageSize * set.imageCount));
            if (made != nullptr)
                made->Release();
            return fits;
        };
        ok = fill(request.companionSet, MakePaddedTextureCopy(*source, int(request.companionSet.width),
                                                              int(request.companionSet.height),
                                                              int(request.companionSet.mipCount)));
        if (ok && UploadSamplerUsageMode(request.sampler) != kUsageModeKeepsPadding)
            ok = fill(request.mainSet, MakeScaledTextureCopy(*source, int(request.mainSet.width),
                                                             int(request.mainSet.height),
                                                             int(request.mainSet.mipCount), 0));
        source->Release();
    }
    if (!ok)
    {
        // Nothing reaches the device; the handle still completes.
        TEVRA_LOG_ERROR("async texture load: %s could not be converted for this device\n", request.name.c_str());
        request.failed = true;
    }
}

JobFence RunJobOrInline(JobFunc* job, TextureUploadRequest* request)
{
    JobFence fence;
    if (GetJobQueueThreadCount() < 1)
        job(request);
    else
        ScheduleJob(fence, job, request);
    return fence;
}

TextureSettings SettingsOfRequest(const TextureUploadRequest& request, GfxDevice& /*device*/)
{
    TextureSettings settings;
    settings.m_FilterMode = request.filterMode;
    settings.m_Aniso = request.aniso;
    settings.m_MipBias = request.mipBias;
    settings.m_WrapU = request.wrapU;
    settings.m_WrapV = request.wrapV;
    settings.m_WrapW = request.wrapW;
    const GraphicsFormat format =
        GetGraphicsFormat(request.format, (request.flags & kUploadRequestColorSpaceMask) != 0);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsFormat supported = caps.FindSupportedFallbackFormat(format, kUsageSample);
    if (supported != kFormatNone && !caps.IsFormatSupported(supported, kUsageLinear, GraphicsCaps::kFallbackNotAllowed))
        settings.m_FilterMode = kTexFilterPoint;
    return settings;
}

bool IsPowerOfTwoSize(uint32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

bool FitsInt(uint64_t value)
{
    return value <= uint64_t(INT_MAX);
}

// The descriptions of a 2D request's device textures: the read (or unpacked) data for the
// texture's ID, and for the second ID the same data; converted requests take the main set for the
// texture's ID and the padded companion for the second (or alone, for a texture that keeps its
// padding). The count of descriptions.
int BuildTextureUploadDescs(const TextureUploadRequest& request, TextureUploadDesc (&descs)[2])
{
    const uint8_t* data = request.decrunched != nullptr ? request.decrunched : request.data;
    const int count = (request.flags & kUploadRequestSecondTexture) != 0 ? 2 : 1;
    const bool convert = (request.flags & kUploadRequestConvert) != 0;
    for (int i = 0; i < count; ++i)
    {
        TextureUploadDesc& desc = descs[i];
        desc = TextureUploadDesc();
        desc.textureID = i == 0 ? request.textureID : request.secondTextureID;
        desc.data = data;
        desc.dataSize = request.dataSize;
        desc.width = int(request.width);
        desc.height = int(request.height);
        desc.mipCount = UploadSamplerMipCount(request.sampler);
        desc.format = request.format;
        desc.usageMode = UploadSamplerUsageMode(request.sampler);
        desc.colorSpace = request.flags & kUploadRequestColorSpaceMask;
        desc.mipsToSkip = Texture::GetMasterTextureLimit();
        desc.downscaleFallback = (request.flags & kUploadRequestDownscaleFallback) != 0;
        if (!convert)
            continue;
        const bool padded = i != 0 || desc.usageMode == kUsageModeKeepsPadding;
        const TextureUploadImageSet& set = padded ? request.companionSet : request.mainSet;
        desc.data = set.data;
        desc.dataSize = set.imageSize * set.imageCount;
        desc.width = int(set.width);
        desc.height = int(set.height);
        desc.mipCount = int(set.mipCount);
        desc.format = set.format;
        desc.keepSmallerMips = padded && (request.width < set.width || request.height < set.height);
    }
    return count;
}

// Gives back what the worker made for the device and nobody took over.
void ReleaseCreatedTextures(GfxDevice& device, TextureUploadRequest& request)
{
    for (int i = 0; i < 2; ++i)
    {
        ReleaseTextureUpload(device, request.createdTextures[i]);
        request.createdTextures[i] = nullptr;
        DestroyTextureUploadResult(request.preparedData[i]);
        request.preparedData[i] = nullptr;
    }
}

// Makes the request's device textures on the worker that prepared the pixels; the time slice
// then only hands them over. The device copies the pixels, so the unpacked data goes at once.
void CreateTexturesOffThreadJob(void* userData)
{
    TextureUploadRequest& request = *static_cast<TextureUploadRequest*>(userData);
    if (request.failed || !IsRealGfxDevice())
        return;
    TextureUploadDesc descs[2];
    const int count = BuildTextureUploadDescs(request, descs);
    // The real device's creation is safe on any thread. A threaded client would first take the
    // device over from its render thread, which may be waiting for this very upload.
    GfxDevice& device = GetRealGfxDevice();
    for (int i = 0; i < count; ++i)
    {
        descs[i].keepResult = (request.flags & kUploadRequestKeepPrepared) != 0;
        request.createdTextures[i] = CreateTextureForUpload(device, descs[i], &request.preparedData[i]);
        if (request.createdTextures[i] == nullptr)
            TEVRA_LOG_ERROR("AsyncResourceUpload failed.");
    }
    FreeDecrunched(request);
}

// Hands the textures made off the render thread to the device under their IDs, replacing what
// the IDs held, then applies the sampler settings. A texture the worker could not make fails the
// upload; nothing of it reaches the device.
bool FinishCreatedTextures(GfxDevice& device, TextureUploadRequest& request, const TextureSettings& settings)
{
    TextureUploadDesc descs[2];
    const int count = BuildTextureUploadDescs(request, descs);
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok = ok && request.createdTextures[i] != nullptr;
    if (!ok)
        return false;
    const bool hasMips = (request.flags & kUploadRequestHasMips) != 0;
    const bool convert = (request.flags & kUploadRequestConvert) != 0;
    for (int i = 0; i < count; ++i)
    {
        const TextureUploadDesc& desc = descs[i];
        device.DeleteTexture(desc.textureID);
        BeginTextureUpload(device, request.createdTextures[i]);
        EndTextureUpload(device, &request.createdTextures[i]);
        settings.Apply(device, desc.textureID, kTexDim2D, hasMips && desc.mipCount > 1, desc.colorSpace, 2,
                       !convert &&
                           (!IsPowerOfTwoSize(uint32_t(desc.width)) || !IsPowerOfTwoSize(uint32_t(desc.height))));
    }
    return true;
}

bool AsyncResourceUpload(GfxDevice& device, TextureUploadRequest& request)
{
    const int dimension = UploadSamplerDimension(request.sampler);
    const int mipCount = UploadSamplerMipCount(request.sampler);
    const int colorSpace = request.flags & kUploadRequestColorSpaceMask;
    const bool hasMips = (request.flags & kUploadRequestHasMips) != 0;
    const uint8_t* data = request.decrunched != nullptr ? request.decrunched : request.data;
    const GraphicsFormat format = GetGraphicsFormat(request.format, colorSpace != 0);
    const TextureSettings settings = SettingsOfRequest(request, device);
    const GraphicsCaps& caps = GetGraphicsCaps();
    bool ok = true;
    switch (dimension)
    {
        case kTexDim2D:
        {
            if ((request.flags & kUploadRequestCreateOffThread) != 0)
            {
                ok = FinishCreatedTextures(device, request, settings);
                break;
            }
            TextureUploadDesc descs[2];
            const int count = BuildTextureUploadDescs(request, descs);
            for (int i = 0; i < count && ok; ++i)
            {
                const TextureUploadDesc& desc = descs[i];
                device.DeleteTexture(desc.textureID);
                ok = UploadTexture2DRequest(device, desc);
                if (ok)
                    settings.Apply(device, desc.textureID, kTexDim2D, hasMips && desc.mipCount > 1, colorSpace, 2,
                                   !IsPowerOfTwoSize(uint32_t(desc.width)) || !IsPowerOfTwoSize(uint32_t(desc.height)));
            }
            break;
        }
        case kTexDim3D:
            if (!caps.has3DTextures)
                break;
            ok = FitsInt(request.dataSize);
            if (ok)
            {
                device.UploadTexture3D(request.textureID, data, int(request.dataSize), int(request.width),
                                       int(request.height), int(request.depth), format, mipCount, 0);
                settings.Apply(device, request.textureID, kTexDim3D, hasMips, colorSpace, 2, false);
            }
            break;
        case kTexDimCube:
            device.DeleteTexture(request.textureID);
            ok = UploadCubemapFaces(request.textureID, data, size_t(request.dataSize), size_t(request.faceSize),
                                    int(request.width), int(request.height), mipCount, format, 1u, device);
            if (ok)
                settings.Apply(device, request.textureID, kTexDimCube, hasMips, colorSpace, 2, false);
            break;
        case kTexDim2DArray:
            if (!caps.has2DArrayTextures)
                break;
            ok = FitsInt(request.elementSize);
            if (ok)
            {
                device.UploadTexture2DArray(request.textureID, data, int(request.elementSize), int(request.width),
                                            int(request.height), int(request.depth), format, mipCount, 0);
                settings.Apply(device, request.textureID, kTexDim2DArray, hasMips, colorSpace, 2, false);
            }
            break;
        case kTexDimCubeArray:
            if ((caps.shaderCapsFlags & kShaderCapsCubeArrays) == 0)
                break;
            ok = FitsInt(request.dataSize) && FitsInt(request.elementSize);
            if (ok)
            {
                device.UploadTextureCubeArray(request.textureID, data, int(request.dataSize), int(request.elementSize),
                                              int(request.width), int(request.cubemapCount), format, mipCount, 0);
                settings.Apply(device, request.textureID, kTexDimCubeArray, hasMips, colorSpace, 2, false);
            }
            break;
        default: ok = false; break;
    }
    FreeDecrunched(request);
    if (!ok)
        TEVRA_LOG_ERROR("AsyncResourceUpload failed.");
    if (!request.name.empty())
        device.SetTextureName(request.textureID, request.name.c_str());
    return ok;
}

int TextureDeletionCallback(GfxDevice& device, const AsyncUploadCallbackData& data)
{
    TextureDeletionRecord* record = static_cast<TextureDeletionRecord*>(data.userData);
    if (!AsyncUploadManager::IsDone(record->handle))
        return kAsyncUploadCallNextSlice;
    // The IDs were kept reserved until now so that no new texture could take one and lose its
    // pixels to this deletion.
    if (record->textureID != 0)
    {
        device.DeleteTexture(record->textureID);
        Texture::GiveBackTextureID(record->textureID);
    }
    if (record->secondTextureID != 0)
    {
        device.DeleteTexture(record->secondTextureID);
        Texture::GiveBackTextureID(record->secondTextureID);
    }
    s_Deletions->Deallocate(record);
    return kAsyncUploadDone;
}

void CreateListsCallback(void*)
{
    CreateAsyncTextureUploadLists();
}

void DestroyListsCallback(void*)
{
    DestroyAsyncTextureUploadLists();
}

// Made before the upload manager and freed after it: the manager's clean-up cancels reads still
// in flight, whose callbacks give their requests back.
StaticCallbackNode s_ListsNode(&CreateListsCallback, &DestroyListsCallback, kStaticCallbackOrderEarly);
} // namespace

uint32_t PackUploadSamplerWord(int mipCount, int aniso, int dimension, int usageMode, int filter, int wrapU, int wrapV,
                               int wrapW)
{
    return (uint32_t(mipCount) & 0xFF) | ((uint32_t(aniso) & 0x3F) << 8) | ((uint32_t(dimension) & 0xF) << 14) |
           ((uint32_t(usageMode) & 0xF) << 18) | ((uint32_t(filter) & 0x7) << 22) | ((uint32_t(wrapU) & 0x3) << 25) |
           ((uint32_t(wrapV) & 0x3) << 27) | ((uint32_t(wrapW) & 0x3) << 29);
}

uint32_t SetUploadSamplerWraps(uint32_t word, int wrap)
{
    const uint32_t w = uint32_t(wrap) & 0x3;
    return (word & ~(0x3Fu << 25)) | (w << 25) | (w << 27) | (w << 29);
}

TextureUploadSizes ComputeTextureUploadSizes(const TextureUploadRequest& request)
{
    TextureUploadSizes sizes;
    sizes.readSize = request.dataSize * request.imageCount;
    sizes.totalSize = sizes.readSize + GetUncompressedBytesPerPixel(request.format);
    if ((request.flags & kUploadRequestConvert) != 0)
    {
        sizes.secondSetOffset = sizes.totalSize + request.mainSet.imageSize * request.mainSet.imageCount +
                                GetUncompressedBytesPerPixel(request.mainSet.format);
        sizes.totalSize = sizes.secondSetOffset + request.companionSet.imageSize * request.companionSet.imageCount +
                          GetUncompressedBytesPerPixel(request.companionSet.format);
    }
    else if (WantsCubemapStrip(request) && !IsCrunchedTextureFormat(request.format))
    {
        // Crunched cubes are compacted inside their unpacked output instead.
        const int skipped = StrippedCubemapLevels(request);
        const int mipCount = UploadSamplerMipCount(request.sampler);
        if (skipped > 0 && skipped < mipCount)
        {
            const int width = std::max(1, int(request.width) >> skipped);
            const int height = std::max(1, int(request.height) >> skipped);
            sizes.totalSize += 6 * ComputeTextureMipChainSize(width, height, request.format, mipCount - skipped);
        }
    }
    sizes.totalSize = (sizes.totalSize + 3) & ~uint64_t(3);
    return sizes;
}

AsyncUploadHandle QueueAsyncTextureUpload(Texture& texture, int firstMip, bool keepTexture)
{
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    if (manager == nullptr || s_Requests == nullptr)
        return AsyncUploadHandle();
    TextureUploadRequest* request = TakeRequest();
    if (!Texture::FillAsyncUploadRequest(texture, *request, firstMip, keepTexture))
    {
        GiveBackRequest(request);
        return AsyncUploadHandle();
    }
    const TextureUploadSizes sizes = ComputeTextureUploadSizes(*request);
    const AsyncUploadCallbacks callbacks = {&TextureLoadCallback, &TextureUploadCallback, request};
    // Sizes from the file that the ring's 32-bit ranges cannot take: nothing is read, and the
    // load callback fails the request as a failed read.
    if (sizes.totalSize > UINT32_MAX || request->fileOffset > UINT32_MAX - sizes.readSize)
    {
        request->failed = true;
        return manager->QueueUploadCommand(nullptr, 0, 0, 0, callbacks);
    }
    return manager->QueueUploadCommand(request->path.c_str(), request->fileOffset, uint32_t(sizes.readSize),
                                       uint32_t(sizes.totalSize - sizes.readSize), callbacks);
}

AsyncUploadHandle QueueTextureDeletion(TextureID textureID, TextureID secondTextureID,
                                       const AsyncUploadHandle& pendingHandle)
{
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    if (manager == nullptr || s_Deletions == nullptr)
        return AsyncUploadHandle();
    TextureDeletionRecord* record = static_cast<TextureDeletionRecord*>(s_Deletions->Allocate());
    record->handle = pendingHandle;
    record->textureID = textureID;
    record->secondTextureID = secondTextureID;
    const AsyncUploadCallbacks callbacks = {nullptr, &TextureDeletionCallback, record};
    return manager->QueueUploadCommand(nullptr, 0, 0, 0, callbacks);
}

void DetachAsyncUploadOwner(Texture& texture)
{
    TextureUploadRequest* request = texture.GetAsyncUploadRequest();
    if (request == nullptr || s_OwnerMutex == nullptr)
        return;
    // A record is never freed while the list lives; one reused by another texture names that
    // texture and stays as it is.
    Mutex::AutoLock lock(*s_OwnerMutex);
    if (request->owner == &texture)
        request->owner = nullptr;
}

JobFence TextureLoadCallback(int success, const AsyncUploadCallbackData& data)
{
    TextureUploadRequest* request = static_cast<TextureUploadRequest*>(data.userData);
    const TextureUploadSizes sizes = ComputeTextureUploadSizes(*request);
    request->totalReadSize = uint32_t(sizes.totalSize);
    request->data = static_cast<uint8_t*>(data.buffer);
    NotifyOwner(*request);
    if ((request->flags & kUploadRequestConvert) != 0 && request->data != nullptr)
    {
        request->mainSet.data = request->data + sizes.readSize + GetUncompressedBytesPerPixel(request->format);
        request->companionSet.data = request->data + sizes.secondSetOffset;
    }
    if (!success || request->failed)
    {
        TEVRA_LOG_ERROR("async texture load: failed to load %s from %s\n", request->name.c_str(),
                        request->path.c_str());
        if (!success)
        {
            GiveBackRequest(request);
            return JobFence();
        }
        // Nothing was read: the upload callback gives the request back.
        return JobFence();
    }
    if (request->data == nullptr || data.readSize < sizes.readSize)
    {
        request->failed = true;
        return JobFence();
    }
    JobFence prepared;
    if ((request->flags & kUploadRequestConvert) != 0)
        prepared = RunJobOrInline(&ConvertTextureUploadJob, request);
    else if (WantsCubemapStrip(*request) && !IsCrunchedTextureFormat(request->format))
        prepared = RunJobOrInline(&StripCubemapMipsJob, request);
    else if (IsCrunchedTextureFormat(request->format))
        prepared = RunJobOrInline(&DoDeCruncherJob, request);
    if ((request->flags & kUploadRequestCreateOffThread) == 0)
        return prepared;
    if (GetJobQueueThreadCount() < 1)
    {
        // The preparation ran inline already.
        CreateTexturesOffThreadJob(request);
        return JobFence();
    }
    JobFence created;
    ScheduleJobDepends(created, &CreateTexturesOffThreadJob, request, prepared);
    return created;
}

int TextureUploadCallback(GfxDevice& device, const AsyncUploadCallbackData& data)
{
    TextureUploadRequest* request = static_cast<TextureUploadRequest*>(data.userData);
    if (!request->failed)
        AsyncResourceUpload(device, *request);
    FreeDecrunched(*request);
    ReleaseCreatedTextures(device, *request);
    GiveBackRequest(request);
    return kAsyncUploadDone;
}

void CreateAsyncTextureUploadLists()
{
    if (s_Requests != nullptr)
        return;
    s_OwnerMutex = TEVRA_NEW(Mutex, kRequestLabel)();
    s_Requests =
        TEVRA_NEW(ConcurrentFreeList, kRequestLabel)(sizeof(TextureUploadRequest), kInitialRecords, kRequestLabel);
    s_Deletions =
        TEVRA_NEW(ConcurrentFreeList, kRequestLabel)(sizeof(TextureDeletionRecord), kInitialRecords, kRequestLabel);
}

void DestroyAsyncTextureUploadLists()
{
    if (s_Requests == nullptr)
        return;
    TEVRA_DELETE(s_Requests, kRequestLabel);
    TEVRA_DELETE(s_Deletions, kRequestLabel);
    TEVRA_DELETE(s_OwnerMutex, kRequestLabel);
    s_Requests = nullptr;
    s_Deletions = nullptr;
    s_OwnerMutex = nullptr;
}
