#pragma once
// GL storage behind a render surface: a texture registered under the surface's texture ID, or
// renderbuffers when the surface is not sampled (with a stencil renderbuffer of its own where
// the device has no packed depth-stencil). Surfaces are shared through a reference count; the GL
// objects go with the last reference. Also the back-buffer proxies and the surfaces the platform
// layer wraps around GL objects it made, and the mip-chain upload the texture uploads use.
//
//   RenderSurfaceGLES color = {};
//   color.textureID = id; color.width = 256; color.height = 256; color.samples = 1; color.colorSurface = 1;
//   CreateColorSurfaceGLES(api, color, kFormatRGBA8_UNorm);
//   ...
//   DestroyRenderSurfaceGLES(api, state, color);
#include <cstdint>
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class ApiGLES;
class DeviceStateGLES;

// What the surface flags mean to this back end.
enum RenderSurfaceFlagsGLES : uint32_t
{
    kSurfaceGLESMipmap = 0x2,
    kSurfaceGLESShadowCompare = 0x8,
    kSurfaceGLESImplicitResolve = 0x20,
    kSurfaceGLESProxy = 0x40,
    kSurfaceGLESAutoMips = 0x80,
    kSurfaceGLESMultiview = 0x200,
    kSurfaceGLESTransient = 0x2000,
    kSurfaceGLESMultisampleTexture = 0x4000,
};

class RenderSurfaceGLES : public RenderSurfaceBase
{
public:
    // Shared by the surfaces that stand for one image; made with the first storage.
    uint32_t* refCount;
    GLuint renderbuffer;
    int32_t format;
    GLuint stencilRenderbuffer;
};

struct SurfaceSizeGLES
{
    int width = 0;
    int height = 0;
    int depth = 1;
    int samples = 1;
    bool backBuffer = false;
};

void CreateColorSurfaceGLES(ApiGLES& api, RenderSurfaceGLES& surface, GraphicsFormat format);
void CreateDepthSurfaceGLES(ApiGLES& api, RenderSurfaceGLES& surface, GraphicsFormat format);
// Another surface for the same image: shares the count and the storage, with its own record.
void AliasRenderSurfaceGLES(RenderSurfaceGLES& surface, const RenderSurfaceGLES& source);
// Drops one reference; true when that was the last and the GL objects went with it.
bool DestroyRenderSurfaceGLES(ApiGLES& api, DeviceStateGLES& state, RenderSurfaceGLES& surface);

// A surface without storage of its own standing for the platform's drawable.
void InitProxyBackBufferSurfaceGLES(RenderSurfaceGLES& surface, const SurfaceSizeGLES& size);
// Wraps GL objects the platform layer made; a new surface (the caller's to free with
// TEVRA_DELETE, kMemGfxDevice) when surface is null. The format comes from the internal format.
RenderSurfaceGLES* RegisterPlatformSurfaceGLES(ApiGLES& api, RenderSurfaceGLES* surface, bool color, int dimension,
                                               TextureID textureID, GLuint renderbuffer, GLenum internalFormat,
                                               uint32_t flags, const SurfaceSizeGLES* size);
// The format the table gives an internal format (8 when none).
GraphicsFormat FindFormatOfInternalFormatGLES(ApiGLES& api, GLenum internalFormat);
// Binds an existing GL texture to the surface's texture ID (newID when the surface has none).
void SetSurfaceTextureNameGLES(RenderSurfaceGLES* surface, GLuint texture, TextureID newID);

// Uploads every level of every face or slice, converting through conversionBuffer when the
// formats differ. Stops at the first level the data does not hold (levelsHeld: the levels that
// were uploaded of each face) and warns. Returns the destination bytes uploaded.
uint64_t UploadTextureLevelsGLES(ApiGLES& api, GLuint texture, GLenum target, int faceCount, GraphicsFormat sourceFormat,
                                 const uint8_t* data, uint64_t dataSize, uint64_t bytesPerFace,
                                 GraphicsFormat destinationFormat, int width, int height, int depth, int mipCount,
                                 uint8_t* conversionBuffer, bool immutable, int* levelsHeld);
