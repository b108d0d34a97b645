#pragma once
// The OpenGL ES device's texture operations: whole uploads of every dimension with a samplable
// fallback format where the requested one is not (the pixels converted level by level),
// sub-rectangle uploads, deletion, copies between textures, native textures, the plug-in
// texture update, mip generation, sampling parameters and labels. All on the GL thread; the
// texture is bound on unit 0 through the device state, so repeated uploads do not rebind.
//
//   UploadTexture2DGLES(api, state, id, kTexDim2D, pixels, size, 256, 64, kFormatRGBA8_UNorm, 9);
//   CopyTextureGLES(api, source, destination);
//   DeleteTextureGLES(api, state, id);
#include <cstdint>
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class ApiGLES;
class DeviceStateGLES;
struct TextureRecordGLES;
struct GfxTextureSamplerSettings;
typedef uint32_t TextureID;

// The whole-texture uploads. dataSize is what the caller's bytes hold: a shorter buffer than
// the mip chain uploads the levels it holds and warns.
void UploadTexture2DGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, int dimension, const uint8_t* data,
                         uint64_t dataSize, int width, int height, GraphicsFormat format, int mipCount);
void UploadTextureCubeGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data,
                           uint64_t faceDataSize, uint64_t dataSize, int size, GraphicsFormat format, int mipCount);
void UploadTexture3DGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data, uint64_t dataSize,
                         int width, int height, int depth, GraphicsFormat format, int mipCount);
void UploadTexture2DArrayGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data,
                              uint64_t sliceDataSize, int width, int height, int sliceCount, GraphicsFormat format,
                              int mipCount);
void UploadTextureCubeArrayGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data,
                                uint64_t faceDataSize, int size, int cubeCount, GraphicsFormat format, int mipCount);
// The upload into a record that has its GL name and target: returns the bytes uploaded.
uint64_t UploadTextureImageGLES(ApiGLES& api, DeviceStateGLES& state, TextureRecordGLES& record,
                                GraphicsFormat format, const uint8_t* data, uint64_t dataSize, uint64_t elementSize,
                                int width, int height, int depthOrCount, int mipCount);
// A rectangle of one mip of a 2D texture. Without a samplable fallback nothing is uploaded.
void UploadTextureSubData2DGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, const uint8_t* data,
                                uint64_t dataSize, int mip, int x, int y, int width, int height,
                                GraphicsFormat format);

// Forgets the GL name in every unit, deletes the GL texture (and its linear view) and frees the
// record; nothing for an ID without one.
void DeleteTextureGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id);
void GenerateTextureMipsGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id);
void SetTextureParamsGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id,
                          const GfxTextureSamplerSettings& settings);

// The copies (glCopyImageSubData, where the device copies images). A missing texture or a
// different block size is refused with its message.
bool CheckCopyTextureFormatsGLES(ApiGLES& api, const TextureRecordGLES* source, const TextureRecordGLES* destination);
void CopyTextureGLES(ApiGLES& api, TextureID source, TextureID destination);
void CopyTextureElementGLES(ApiGLES& api, TextureID source, int sourceElement, int sourceMip, TextureID destination,
                            int destinationElement, int destinationMip);
void CopyTextureRegionGLES(ApiGLES& api, TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY,
                           int width, int height, TextureID destination, int destinationElement, int destinationMip,
                           int destinationX, int destinationY);

// GL textures made outside the engine.
void RegisterNativeTextureGLES(ApiGLES& api, TextureID id, GLuint texture, int dimension);
void UnregisterNativeTextureGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id);
GLuint GetNativeTexturePointerGLES(TextureID id);

// A plug-in filling a texture itself. argument: a version byte (0 or 1) followed by the version's
// parameter block (PluginTextureUpdateV1GLES or V2). The callback gets the begin event with the
// texture's format and size, may set the data pointer, and gets the end event after the upload.
struct PluginTextureUpdateV1GLES
{
    void* data;
    uint32_t userValue;
    uint32_t textureID;
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t bytesPerPixel;
};
struct PluginTextureUpdateV2GLES
{
    void* data;
    uintptr_t textureID;
    uint32_t userValue;
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t bytesPerPixel;
};
typedef void (*PluginTextureUpdateCallbackGLES)(int eventId, void* parameters);
void IssuePluginCustomTextureUpdateGLES(ApiGLES& api, DeviceStateGLES& state, PluginTextureUpdateCallbackGLES callback,
                                        void* argument);

// Sparse 2D textures: the tile size (1 x 1 when the driver refuses; nothing recorded then), and
// one tile of a mip committed with data or released without.
struct SparseTextureInfoGLES
{
    int width = 0, height = 0;
    int tileWidth = 0, tileHeight = 0;
    int sparseMipCount = 0;
    GraphicsFormat format = kFormatNone;
};
void CreateSparseTextureGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, int width, int height,
                             GraphicsFormat format, int mipCount, int& tileWidth, int& tileHeight);
void UploadSparseTextureTileGLES(ApiGLES& api, DeviceStateGLES& state, TextureID id, int tileX, int tileY, int mip,
                                 const uint8_t* data);
// Null when the ID has no sparse information.
const SparseTextureInfoGLES* GetSparseTextureInfoGLES(TextureID id);

// Debug labels, where the device has them.
void SetTextureNameGLES(ApiGLES& api, TextureID id, const char* label);
class RenderSurfaceGLES;
class BufferGLES;
void SetRenderSurfaceNameGLES(ApiGLES& api, const RenderSurfaceGLES* surface, const char* label);
void SetBufferNameGLES(ApiGLES& api, const BufferGLES* buffer, const char* label);
// The GL name of the buffer's current storage; 0 for none.
GLuint GetNativeBufferPointerGLES(const BufferGLES* buffer);
