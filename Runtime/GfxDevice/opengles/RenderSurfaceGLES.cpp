/*
 * Creates, shares, wraps and frees the GL texture or renderbuffers behind a render surface. Colour
 * and depth creation both run BeginStorage, which settles the format, reference count, samples and
 * texture record, and then CreateStorage, which makes the GL objects from them. Aliases add to the
 * shared count and DestroyRenderSurfaceGLES takes from it, deleting the GL objects at zero.
 * Objects made by the platform enter through RegisterPlatformSurfaceGLES, which creates no
 * storage. UploadTextureLevelsGLES works apart from surfaces and fills an existing texture from
 * packed mip chains.
 */
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include <algorithm>
#include <atomic>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/Format/ConvertImageData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
GLenum SurfaceTarget(ApiGLES& api, const RenderSurfaceGLES& surface)
{
    const bool multisampleTexture = (surface.flags & kSurfaceGLESMultisampleTexture) != 0;
    if (surface.dimension == 2 && multisampleTexture)
        return GL_TEXTURE_2D_MULTISAMPLE;
    // Without multiview multisampling, a dimension 5 surface of 4 samples becomes a multisample
    // array even when the multisample texture flag is not set.
    if (surface.dimension == 5 &&
        (multisampleTexture || (surface.samples >= 2 && !api.GetCaps().hasMultiviewMultisample)))
        return GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    const GLenum target = TextureIdMapGLES::GetTargetOfDimension(int(surface.dimension));
    return target != 0 ? target : GL_TEXTURE_2D;
}

void AllocateRefCount(RenderSurfaceGLES& surface)
{
    // An existing count is kept, so making storage again does not reset the references held by
    // aliases.
    if (surface.refCount == nullptr)
    {
        surface.refCount = static_cast<uint32_t*>(TEVRA_MALLOC_ALIGNED(kMemGfxDevice, sizeof(uint32_t), 4));
        *surface.refCount = 1;
    }
}

int ClampSamples(ApiGLES& api, int samples)
{
    // The inner maximum keeps the upper bound at 1 or more, as std::clamp needs bounds in order; a
    // reported maximum of 0 gives 1 sample.
    return std::clamp(samples, 1, std::max(api.GetCaps().glesCaps.maxSamples, 1));
}

// Steps shared by colour and depth storage: the format, the count, the samples and the record.
TextureRecordGLES* BeginStorage(ApiGLES& api, RenderSurfaceGLES& surface, GraphicsFormat format)
{
    surface.format = format;
    AllocateRefCount(surface);
    // Must come before SurfaceTarget, which reads the sample count: 4 samples asked of a device
    // that allows 1 become 1 and do not select a multisample array.
    surface.samples = uint8_t(ClampSamples(api, surface.samples));
    // With no texture ID there is no record, and CreateStorage turns to renderbuffers.
    if (surface.textureID == 0)
        return nullptr;
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreateTexture(api, SurfaceTarget(api, surface), surface.textureID);
    if (record != nullptr)
        record->format = format;
    return record;
}

void CreateStorage(ApiGLES& api, RenderSurfaceGLES& surface, TextureRecordGLES* record)
{
    // A proxy keeps the format, count and samples set by BeginStorage but gets no GL objects.
    if ((surface.flags & kSurfaceGLESProxy) != 0)
        return;
    const GraphicsFormat format = GraphicsFormat(surface.format);
    if (record != nullptr && record->texture != 0)
    {
        record->imageFormat = api.GetFormatTable().GetFormatDesc(format).internalFormat;
        const bool volume = surface.dimension == 3;
        const bool cube = surface.dimension == 4;
        // A cube is created with its 6 faces as the depth, whatever the surface's own depth says.
        const int depth = cube ? 6 : std::max<int>(surface.depth, 1);
        int mips = 1;
        // Only a volume's depth shrinks from level to level, so cube faces and array layers count
        // as 1 and do not lengthen the chain.
        if ((surface.flags & kSurfaceGLESMipmap) != 0)
            mips = ComputeMipCount(surface.width, surface.height, volume ? depth : 1, format);
        // The level count that CreateTexture returns is the one recorded, and it also decides
        // hasMips below.
        record->mipCount = api.CreateTexture(record->texture, record->target, format, mips, surface.samples,
                                             surface.width, surface.height, depth);
        record->width = surface.width;
        record->height = surface.height;
        record->depth = depth;
        if (surface.dimension == 2 && record->target == GL_TEXTURE_2D)
        {
            GfxTextureSamplerSettings sampling;
            // OpenGL ES treats a 32-bit float texture with linear filtering as incomplete unless
            // an extension allows it, so float formats without linear support take filter mode 0.
            const bool cannotFilter = IsIEEE754Format(format) && !api.GetCaps().IsFormatSupported(format, kUsageLinear, 0);
            sampling.filterMode = cannotFilter ? 0 : 1;
            sampling.wrapU = sampling.wrapV = sampling.wrapW = 1;
            sampling.hasMips = record->mipCount > 1 ? 1 : 0;
            api.BindTextureOnActiveUnit(record->texture, record->target);
            api.SetTextureSampling(record->target, sampling, format);
        }
        return;
    }
    // A renderbuffer name already in the surface is kept, so a repeated call does not create a
    // second one.
    if (surface.renderbuffer == 0)
        surface.renderbuffer = api.CreateRenderbuffer(surface.samples, format, surface.width, surface.height);
    const GraphicsCapsGLES& g = api.GetCaps().glesCaps;
    // Where depth and stencil cannot share a renderbuffer, stencil gets its own with the same size
    // and samples, because the attachments of one framebuffer must agree in sample count. This
    // holds for depth-only formats as well.
    if ((IsDepthFormat(format) || IsStencilFormat(format)) && surface.stencilRenderbuffer == 0 &&
        !g.hasPackedDepthStencil && !g.isAdrenoLegacyEs2)
        surface.stencilRenderbuffer =
            api.CreateRenderbuffer(surface.samples, kFormatS8_UInt, surface.width, surface.height);
}
} // namespace

void CreateColorSurfaceGLES(ApiGLES& api, RenderSurfaceGLES& surface, GraphicsFormat format)
{
    TextureRecordGLES* record = BeginStorage(api, surface, format);
    CreateStorage(api, surface, record);
}

void CreateDepthSurfaceGLES(ApiGLES& api, RenderSurfaceGLES& surface, GraphicsFormat format)
{
    TextureRecordGLES* record = BeginStorage(api, surface, format);
    CreateStorage(api, surface, record);
    // Multisample textures accept no sampler parameters, hence the limit to fewer than 2 samples.
    // With the comparison on, a shadow lookup passes when the reference is at most the stored
    // depth: 0.4 against 0.5 gives 1.
    if (record != nullptr && record->texture != 0 && (surface.flags & kSurfaceGLESShadowCompare) != 0 &&
        surface.samples < 2 && (surface.flags & kSurfaceGLESProxy) == 0)
    {
        api.BindTextureOnActiveUnit(record->texture, record->target);
        api.gl.glTexParameteri(record->target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        api.gl.glTexParameteri(record->target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

void AliasRenderSurfaceGLES(RenderSurfaceGLES& surface, const RenderSurfaceGLES& source)
{
    // The base class assignment below overwrites the texture ID, so the surface's own is saved
    // first and put back. Any storage the surface held before is not released here; it must hold
    // no reference when it becomes an alias.
    const TextureID id = surface.textureID;
    static_cast<RenderSurfaceBase&>(surface) = source;
    surface.textureID = id;
    surface.refCount = source.refCount;
    surface.renderbuffer = source.renderbuffer;
    surface.format = source.format;
    surface.stencilRenderbuffer = source.stencilRenderbuffer;
    if (surface.refCount != nullptr)
        std::atomic_ref<uint32_t>(*surface.refCount).fetch_add(1);
    if (id != 0 && source.textureID != 0)
        TextureIdMapGLES::CopyEntry(source.textureID, id);
}

bool DestroyRenderSurfaceGLES(ApiGLES& api, DeviceStateGLES& state, RenderSurfaceGLES& surface)
{
    // A null count means that no storage was made or that this surface already gave up its
    // reference, so a repeated call does nothing.
    if (surface.refCount == nullptr)
        return false;
    // fetch_sub returns the value before the subtraction: with two references it gives 2, the
    // result is 1, and the GL objects stay.
    if (std::atomic_ref<uint32_t>(*surface.refCount).fetch_sub(1) - 1 != 0)
    {
        // Another surface still holds the GL objects: only this one's record goes.
        if (surface.textureID != 0)
            TextureIdMapGLES::Remove(surface.textureID);
        surface.refCount = nullptr;
        return false;
    }
    TEVRA_FREE(kMemGfxDevice, surface.refCount);
    surface.refCount = nullptr;
    if (surface.textureID != 0)
        DeleteTextureGLES(api, state, surface.textureID);
    api.DeleteRenderbuffer(surface.renderbuffer);
    api.DeleteRenderbuffer(surface.stencilRenderbuffer);
    // CreateStorage takes a name other than 0 for an existing renderbuffer, so both must be zeroed
    // before the surface can get storage again.
    surface.renderbuffer = 0;
    surface.stencilRenderbuffer = 0;
    return true;
}

void InitProxyBackBufferSurfaceGLES(RenderSurfaceGLES& surface, const SurfaceSizeGLES& size)
{
    surface.width = surface.scaledWidth = uint16_t(size.width);
    surface.height = surface.scaledHeight = uint16_t(size.height);
    surface.backBuffer = size.backBuffer ? 1 : 0;
    // Replaces the flags instead of adding to them, so others the surface had are dropped.
    surface.flags = kSurfaceGLESProxy;
    AllocateRefCount(surface);
}

GraphicsFormat FindFormatOfInternalFormatGLES(ApiGLES& api, GLenum internalFormat)
{
    const FormatTableGLES& table = api.GetFormatTable();
    // The lowest format number wins when several share an internal format. An internal format of 0
    // matches nothing here and ends at the default.
    for (int format = 1; format < int(kGraphicsFormatCount); ++format)
    {
        if (table.GetFormatDesc(format).internalFormat == internalFormat && internalFormat != 0)
            return GraphicsFormat(format);
    }
    switch (internalFormat)
    {
    case GL_SRGB_ALPHA_EXT: return GraphicsFormat(4);
    case GL_ETC1_RGB8_OES: return GraphicsFormat(120);
    case 0x93A1: return GraphicsFormat(59);
    default: return GraphicsFormat(8);
    }
}

RenderSurfaceGLES* RegisterPlatformSurfaceGLES(ApiGLES& api, RenderSurfaceGLES* surface, bool color, int dimension,
                                               TextureID textureID, GLuint renderbuffer, GLenum internalFormat,
                                               uint32_t flags, const SurfaceSizeGLES* size)
{
    if (surface == nullptr)
    {
        // The fields must start at zero, since AllocateRefCount makes a count only when the
        // pointer is null.
        surface = TEVRA_NEW(RenderSurfaceGLES, kMemGfxDevice)();
        surface->samples = 1;
        surface->colorSurface = color ? 1 : 0;
    }
    const SurfaceSizeGLES none;
    const SurfaceSizeGLES& s = size != nullptr ? *size : none;
    // A proxy returns early: the texture ID, renderbuffer, dimension and internal format passed in
    // are not used.
    if ((flags & kSurfaceGLESProxy) != 0)
    {
        InitProxyBackBufferSurfaceGLES(*surface, s);
        return surface;
    }
    surface->textureID = textureID;
    surface->width = surface->scaledWidth = uint16_t(s.width);
    surface->height = surface->scaledHeight = uint16_t(s.height);
    surface->depth = uint16_t(std::max(s.depth, 1));
    surface->flags = flags;
    surface->dimension = uint32_t(dimension);
    surface->backBuffer = s.backBuffer ? 1 : 0;
    if ((flags & kSurfaceGLESTransient) != 0)
    {
        surface->loadAction = kLoadActionDontCare;
        surface->storeAction = kStoreActionDontCare;
    }
    if ((flags & kSurfaceGLESMipmap) != 0)
    {
        // A level count already in the surface is respected only if the device can limit the
        // levels; otherwise the full chain applies. For 256 x 128 the full count is 9: a preset 4
        // stays 4 with the limit and becomes 9 without it.
        const int full = ComputeMipCount(s.width, s.height, 1, kFormatRGBA8_UNorm);
        surface->mipCount = uint8_t(api.GetCaps().hasMipMaxLevel && surface->mipCount > 0
                                        ? std::min<int>(full, surface->mipCount)
                                        : full);
    }
    AllocateRefCount(*surface);
    surface->samples = uint8_t(ClampSamples(api, s.samples));
    surface->renderbuffer = renderbuffer;
    surface->format = FindFormatOfInternalFormatGLES(api, internalFormat);
    surface->stencilRenderbuffer = 0;
    if (textureID != 0)
    {
        // The record's GL texture name is not set here; SetSurfaceTextureNameGLES does that.
        TextureRecordGLES* record = TextureIdMapGLES::GetOrCreate(textureID);
        if (record != nullptr)
        {
            record->format = surface->format;
            record->width = size != nullptr ? s.width : 1;
            record->height = size != nullptr ? s.height : 1;
            record->depth = 1;
            record->mipCount = 1;
        }
    }
    return surface;
}

void SetSurfaceTextureNameGLES(RenderSurfaceGLES* surface, GLuint texture, TextureID newID)
{
    TextureID id = surface != nullptr ? surface->textureID : 0;
    if (id == 0)
    {
        // With neither an ID nor a texture there is nothing to attach. A texture of 0 for a
        // surface that has an ID still goes on and clears the name in the record.
        if (texture == 0)
            return;
        id = newID;
        if (surface != nullptr)
            surface->textureID = id;
    }
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreate(id);
    if (record == nullptr)
        return;
    record->texture = texture;
    record->target = GL_TEXTURE_2D;
    record->format = surface != nullptr ? surface->format : 8;
    record->width = surface != nullptr ? surface->width : 1;
    record->height = surface != nullptr ? surface->height : 1;
    record->depth = 1;
    record->mipCount = 1;
}

uint64_t UploadTextureLevelsGLES(ApiGLES& api, GLuint texture, GLenum target, int faceCount, GraphicsFormat sourceFormat,
                                 const uint8_t* data, uint64_t dataSize, uint64_t bytesPerFace,
                                 GraphicsFormat destinationFormat, int width, int height, int depth, int mipCount,
                                 uint8_t* conversionBuffer, bool immutable, int* levelsHeld)
{
    uint64_t uploaded = 0;
    // Null data skips the loop, so every level is reported as held and 0 bytes are returned.
    int held = mipCount;
    const bool converting = sourceFormat != destinationFormat;
    const bool layered = target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
    for (int face = 0; face < faceCount && data != nullptr; ++face)
    {
        // Faces start bytesPerFace apart, and within a face the levels follow each other without
        // gaps, largest first.
        uint64_t offset = uint64_t(face) * bytesPerFace;
        for (int level = 0; level < mipCount; ++level)
        {
            const int w = std::max(1, width >> level);
            const int h = std::max(1, height >> level);
            const int d = std::max(1, depth >> level);
            const uint64_t sourceSize = ComputeImageSize(w, h, sourceFormat) * uint64_t(d);
            // Subtracting after the first test avoids an overflowing sum. For 8 x 8 RGBA8 the
            // levels take 256, 64 and 16 bytes: with 330 bytes, level 2 starts at 320, finds 10
            // left and is not uploaded.
            if (offset > dataSize || sourceSize > dataSize - offset)
            {
                // held is the lowest count over the faces, so the warning repeats only when a
                // later face holds fewer levels. If the data ends after the first face of a cube,
                // the result is 0.
                if (level < held)
                {
                    TEVRA_LOG_WARNING("OpenGL ES: texture data of %llu bytes holds %d of %d mip levels; uploading "
                                      "those",
                                      (unsigned long long)dataSize, level, mipCount);
                    held = level;
                }
                break;
            }
            const uint8_t* source = data + offset;
            GraphicsFormat format = sourceFormat;
            uint64_t size = sourceSize;
            if (converting)
            {
                // The buffer is reused for each level, so it must hold level 0 of one face, with
                // its full depth, in the destination format.
                if (!ConvertImageData(sourceFormat, source, destinationFormat, conversionBuffer,
                                      int(ComputeRowBytes(w, destinationFormat)), w, h, d))
                {
                    held = std::min(held, level);
                    break;
                }
                source = conversionBuffer;
                format = destinationFormat;
                size = ComputeImageSize(w, h, destinationFormat) * uint64_t(d);
            }
            // A region upload addresses an array layer through the z offset and a cube face
            // through the face argument: slice 3 goes as face 0, offset 3, depth 1, and cube face
            // 3 as face 3, offset 0.
            if (immutable)
                api.UploadTextureRegion(texture, target, layered ? 0 : face, format, level, 0, 0, layered ? face : 0, w,
                                        h, layered ? 1 : d, GLsizei(size), source);
            else
                api.UploadTexture(texture, target, face, format, level, w, h, d, GLsizei(size), source);
            // The total counts bytes sent and the offset counts bytes read; the two differ when
            // converting.
            uploaded += size;
            offset += sourceSize;
        }
    }
    if (levelsHeld != nullptr)
        *levelsHeld = held;
    return uploaded;
}
