#pragma once
// Textures whose pixels stay in a resource file are not read by the loading thread: the texture
// fills an upload request and the asynchronous upload manager reads its bytes into the ring. The
// load callback prepares them (crunch decompression, removal of a cubemap's stripped levels) on a
// job worker, where a device that creates textures on any thread also makes them, and the upload
// callback hands them to the device inside the manager's time slice.
//
//   AsyncUploadHandle handle = QueueAsyncTextureUpload(texture, 0, true);  // loading thread
//   ...
//   if (!AsyncUploadManager::IsDone(handle)) handle = QueueTextureDeletion(id, 0, handle);
//
// The same machinery defers the deletion of a texture's device textures until an upload still in
// flight for them is done.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class Texture;
struct TextureUploadResult;
typedef uint32_t TextureID;

// Bits of the request's flag byte.
enum TextureUploadRequestFlags : uint8_t
{
    kUploadRequestColorSpaceMask = 0x3,
    kUploadRequestConvert = 1u << 2,
    kUploadRequestSecondTexture = 1u << 3,
    kUploadRequestHasMips = 1u << 4,
    kUploadRequestDownscaleFallback = 1u << 5,
    kUploadRequestCreateOffThread = 1u << 6,
    kUploadRequestKeepPrepared = 1u << 7,
};

// The packed sampler word: mip count, anisotropy, dimension, usage mode, filter and wraps.
uint32_t PackUploadSamplerWord(int mipCount, int aniso, int dimension, int usageMode, int filter, int wrapU, int wrapV,
                               int wrapW);
inline int UploadSamplerMipCount(uint32_t word)
{
    return int(word & 0xFF);
}
inline int UploadSamplerDimension(uint32_t word)
{
    return int((word >> 14) & 0xF);
}
inline int UploadSamplerUsageMode(uint32_t word)
{
    return int((word >> 18) & 0xF);
}
// The word with its three wrap fields replaced.
uint32_t SetUploadSamplerWraps(uint32_t word, int wrap);

struct TextureUploadImageSet
{
    uint8_t* data;
    uint64_t imageSize;
    uint32_t width;
    uint32_t height;
    uint32_t imageCount;
    TextureFormat format;
    uint32_t mipCount;
};

// One upload; taken from a free list of records and given back when the upload ends.
struct TextureUploadRequest
{
    void* link;
    TextureID textureID;
    TextureID secondTextureID;
    // Bytes to read from the file (one image, all cube faces, a volume's chain or every array
    // element; a crunch stream's size for crunched data, its unpacked size after unpacking).
    uint64_t dataSize;
    uint64_t faceSize;
    uint64_t elementSize;
    uint32_t imageCount;
    uint32_t cubemapCount;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t dataWidth;
    uint32_t dataHeight;
    float mipBias;
    TextureFormat format;
    TextureFormat forcedFallbackFormat;
    uint32_t sampler;
    uint8_t flags;
    TextureID ownTextureID;
    TextureID ownSecondTextureID;
    uint8_t* data;
    uint8_t* decrunched; // label TempJobAlloc, null unless unpacked
    TextureUploadImageSet companionSet;
    TextureUploadImageSet mainSet;
    uint32_t fileOffset;
    uint32_t totalReadSize;
    // The first mip level to upload.
    uint32_t mipsToStrip;
    core::string path;
    core::string name;
    // Told when the read has finished; cleared when the texture goes away first.
    Texture* owner;
    // The request cannot be uploaded (a size that does not fit, a failed unpacking): the upload
    // callback gives it back without calling the device.
    bool failed;
    // With kUploadRequestCreateOffThread: the device uploads made on the worker, one per texture ID
    // (null when the creation failed), and the prepared data a keeping device still reads.
    void* createdTextures[2];
    TextureUploadResult* preparedData[2];
    int32_t filterMode;
    int32_t aniso;
    int32_t wrapU;
    int32_t wrapV;
    int32_t wrapW;
};

struct TextureUploadSizes
{
    uint64_t readSize = 0;
    uint64_t totalSize = 0;
    uint64_t secondSetOffset = 0;
};

// What the ring must hold for the request: the read bytes, a pixel of slack, and the space the
// preparation writes behind them (stripped cube faces, converted image sets), rounded up to 4.
TextureUploadSizes ComputeTextureUploadSizes(const TextureUploadRequest& request);

// Fills a request from the texture and queues it (the loading thread). A zero handle when the
// free lists do not exist (the graphics start-up did not run) or the texture fills nothing.
AsyncUploadHandle QueueAsyncTextureUpload(Texture& texture, int firstMip, bool keepTexture);
// Deletes the device textures (and gives their IDs back) once the pending upload is done; the
// command runs in the upload time slice like the uploads.
AsyncUploadHandle QueueTextureDeletion(TextureID textureID, TextureID secondTextureID,
                                       const AsyncUploadHandle& pendingHandle);
// The texture no longer wants to hear about the read of its request (it is being destroyed).
void DetachAsyncUploadOwner(Texture& texture);

// The two callbacks of a texture upload command.
JobFence TextureLoadCallback(int success, const AsyncUploadCallbackData& data);
int TextureUploadCallback(GfxDevice& device, const AsyncUploadCallbackData& data);

// The free lists of requests and deletion records (the graphics start-up creates them).
void CreateAsyncTextureUploadLists();
void DestroyAsyncTextureUploadLists();
