#pragma once
// A 2D texture's pixels on their way to the device: crunched data decompressed, the top mip
// levels the quality setting (or the device's size limit) leaves out skipped, and a texture the
// device cannot hold at any level replaced by one grey-blue texel. Then either uploaded at once
// or created as a native texture off the device's thread.
//
//   TextureUploadDesc desc;
//   desc.textureID = id; desc.data = pixels; desc.dataSize = size; ...
//   UploadTexture2DRequest(GetGfxDevice(), desc);
//
// Any thread: these touch only the description and the result (and the device's thread-safe
// creation operations).
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class GfxDevice;
typedef uint32_t TextureID;

enum TextureUploadFlags : uint32_t
{
    // The data is a crunch stream whatever the format says.
    kTextureUploadCrunched = 1u << 2,
};

struct TextureUploadDesc
{
    TextureID textureID = 0;
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    int width = 0;
    int height = 0;
    int mipCount = 1;
    TextureFormat format = kTexFormatNone;
    uint32_t uploadFlags = 0; // TextureUploadFlags, handed on to the device
    int usageMode = 0;
    // 1 when the pixels are sRGB-encoded and the project uses linear colour space.
    int colorSpace = 0;
    // Top levels the quality setting asks to leave out.
    int mipsToSkip = 0;
    // Keep one level more than the skip rule would (the streaming reduction).
    bool keepSmallerMips = false;
    bool downscaleFallback = false;
    // Keep the prepared data after the texture was created (the device reads it later).
    bool keepResult = false;
};

struct TextureUploadResult
{
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    TextureFormat format = kTexFormatNone;
    uint32_t uploadFlags = 0;
    int width = 0;
    int height = 0;
    int mipCount = 0;
    int mipsSkipped = 0;
    // Owned memory behind data, when the data was decompressed (FreeUploadData frees it).
    uint8_t* decompressed = nullptr;
    // The native texture the device created from the data (CreateTextureForUpload).
    void* createdTexture = nullptr;
    // The texel of the stand-in for a texture too large for the device.
    uint8_t substitute[4] = {};
};

// Prepares the upload; false (logged) when the data cannot be used: crunched data that is missing
// or fails to decompress, or data shorter than the mip chain its size, format and mip count need.
bool DecompressUploadData(const TextureUploadDesc& desc, TextureUploadResult& result);
// Frees what the preparation allocated and clears the result's data.
void FreeUploadData(TextureUploadResult& result);

// Prepares the data and has the device create the native texture from it off its own thread:
// the created upload, or null (logged when the preparation failed). When the description keeps
// the result and a texture was made, *keptResult receives the prepared data (label GfxDevice,
// freed with DestroyTextureUploadResult); otherwise it is freed at once and *keptResult is null.
void* CreateTextureForUpload(GfxDevice& device, const TextureUploadDesc& desc, TextureUploadResult** keptResult);
void DestroyTextureUploadResult(TextureUploadResult* result);
// Prepares the data and uploads it at once; false (logged) when the preparation failed, in
// which case the device was not called.
bool UploadTexture2DRequest(GfxDevice& device, const TextureUploadDesc& desc);

// The steps that finish a texture created off the device's thread, over the device's
// asynchronous upload operations; each does nothing for a null upload. Begin hands the staging
// data to the device and tells whether work remains for the caller (the device's own queue
// finishes it, so none does); End completes it and clears the handle; Release frees it.
bool BeginTextureUpload(GfxDevice& device, void* upload);
void EndTextureUpload(GfxDevice& device, void** upload);
void ReleaseTextureUpload(GfxDevice& device, void* upload);
