/*
 * Creates, fills, binds, samples and deletes GL textures and sampler objects. Texture binds go
 * mostly through BindTexture, which mirrors GL state in m_ActiveUnit, m_Textures and
 * m_TextureTargets so that repeated binds can be skipped; code that calls glBindTexture directly
 * has to leave GL and those records in agreement. CreateTexture allocates storage, and the upload
 * methods then fill its levels. The swizzle, sampling and sparse methods take no texture name and
 * act on whatever is bound to the target, so the caller binds first. GetTextureTarget goes the
 * other way and finds the target of a given name, using a strategy that ChooseTargetResolver tests
 * for that dimension.
 */
#include <algorithm>
#include <initializer_list>
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESContextCheck.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// A format counts as compressed when its table entry has an internal format but neither an
// external format nor a type. An entry with internalFormat 0 is unsupported rather than
// compressed, and the callers reject it before asking.
bool IsCompressed(const FormatDescGLES& desc)
{
    return desc.internalFormat != 0 && desc.externalFormat == 0 && desc.type == 0;
}

// These targets take a depth or layer count and so need the 3D entry points. GL_TEXTURE_CUBE_MAP
// is not among them because its six faces are specified one by one as 2D images.
bool IsVolumeTarget(GLenum target)
{
    return target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}
} // namespace

void ApiGLES::ActiveTexture(int unit)
{
    GLES_CHECK_CONTEXT("ActiveTexture");
    FAIL_IF(unit < 0 || unit >= kTextureUnitCountApiGLES, "OpenGL ES: texture unit %d out of range", unit);
    // m_ActiveUnit is negative until a unit has been selected, so the first call cannot match and
    // reaches GL.
    if (UseCache() && m_ActiveUnit == unit)
        return;
    gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    m_ActiveUnit = unit;
}

void ApiGLES::BindTexture(int unit, GLuint texture, GLenum target)
{
    GLES_CHECK_CONTEXT("BindTexture");
    FAIL_IF(unit < 0 || unit >= kTextureUnitCountApiGLES, "OpenGL ES: texture unit %d out of range", unit);
    // Name and target must both match before the bind is skipped. Note that a skipped bind also
    // leaves the active unit as it was, so callers must not rely on this method to select the
    // unit.
    if (UseCache() && m_Textures[unit] == texture && m_TextureTargets[unit] == target)
        return;
    ActiveTexture(unit);
    gl.glBindTexture(target, texture);
    // The records are written even when the cache is off, because other methods read them to find
    // out what to restore.
    m_Textures[unit] = texture;
    m_TextureTargets[unit] = target;
}

void ApiGLES::BindTextureOnActiveUnit(GLuint texture, GLenum target)
{
    // Before any unit has been selected this falls back to unit 0, which is also GL's initial
    // active unit.
    BindTexture(m_ActiveUnit < 0 ? 0 : m_ActiveUnit, texture, target);
}

// An out-of-range unit gives 0, the same answer as a unit with nothing bound.
GLuint ApiGLES::GetBoundTexture(int unit) const
{
    return unit >= 0 && unit < kTextureUnitCountApiGLES ? m_Textures[unit] : 0;
}

GLuint ApiGLES::GenTexture()
{
    GLES_CHECK_CONTEXT("GenTexture");
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    return name;
}

// Clears a name from the binding records before it is deleted. GL may hand the same name out
// again, and a stale record would then make BindTexture skip the bind of the new texture.
void ApiGLES::UnbindTextureEverywhere(GLuint texture)
{
    const int previous = m_ActiveUnit;
    // The smaller of the two counts keeps the loop inside the record arrays even if the driver
    // offers more units.
    for (int unit = 0; unit < std::min(TextureUnitCount(), kTextureUnitCountApiGLES); ++unit)
    {
        if (m_Textures[unit] == texture)
            BindTexture(unit, 0, GL_TEXTURE_2D);
    }
    // BindTexture moves the active unit, so the earlier one is selected again, unless none had
    // been selected yet.
    if (previous >= 0)
        ActiveTexture(previous);
}

void ApiGLES::DeleteTexture(GLuint& texture)
{
    GLES_CHECK_CONTEXT("DeleteTexture");
    // Both 0 and -1 mean that there is no texture. The name is set to -1 after deletion, so a
    // second call with the same variable does nothing.
    if (texture == 0 || texture == static_cast<GLuint>(-1))
        return;
    UnbindTextureEverywhere(texture);
    gl.glDeleteTextures(1, &texture);
    texture = static_cast<GLuint>(-1);
}

// Allocates storage without contents and returns the level count actually used, which can be lower
// than requested, or 0 when the size or format is refused. Callers should carry on with the
// returned count. Depth reaches GL only for targets with layers or slices, and samples only for
// multisample storage.
int ApiGLES::CreateTexture(GLuint texture, GLenum target, int format, int mipCount, int samples, int width, int height,
                           int depth)
{
    GLES_CHECK_CONTEXT("CreateTexture");
    FAIL_IF_V(width < 1 || height < 1 || depth < 1 || mipCount < 1, 0,
              "OpenGL ES: texture of %dx%dx%d with %d levels refused", width, height, depth, mipCount);
    const FormatDescGLES& desc = m_Formats->GetFormatDesc(format);
    FAIL_IF_V(desc.internalFormat == 0, 0, "OpenGL ES: format %d has no GL texture format", format);
    const GraphicsCapsGLES& g = m_Caps->glesCaps;
    // The request is capped at what the size and format allow, as GL rejects immutable storage
    // with more levels than the full chain has. A request for one level needs no cap.
    if (mipCount > 1)
        mipCount = std::min(mipCount, ComputeMipCount(width, height, depth, static_cast<GraphicsFormat>(format)));

    const int previousUnit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const GLuint previousTexture = m_Textures[previousUnit];
    const GLenum previousTarget = m_TextureTargets[previousUnit];
    BindTexture(previousUnit, texture, target);

    const bool multisample = target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    // Immutable storage cannot be specified a second time, so a name that already has it skips
    // allocation and keeps its current storage.
    GLint immutable = GL_FALSE;
    if (g.hasTextureStorage && gl.glGetTexParameteriv != nullptr && !(multisample && !g.hasMultisampleTextures))
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    if (immutable != GL_TRUE)
    {
        // Multisample targets accept no filter parameters; setting them would raise a GL error.
        if (!(multisample && g.hasMultisampleTextures))
        {
            // GL's default minification filter expects mipmaps, which would leave a single-level
            // texture incomplete. Nearest filtering also suits formats that cannot be filtered;
            // SetTextureSampling can choose the real filter later.
            gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
            gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            if (g.hasTextureMaxLevel)
            {
                gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
                // The last level is an index, so 5 levels give 4. Without this limit GL would
                // expect the chain to run down to 1x1 and treat a shorter one as incomplete.
                gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
            }
        }
        const bool compressed = IsCompressed(desc);
        const bool l1 = g.contextLevel == kGLES20;
        // ES 2.0 requires the internal format of glTexImage2D to equal the external one, so sized
        // formats are usable only from ES 3.0 on. Compressed formats have no external format and
        // keep their own.
        const GLenum internal = !compressed && l1 ? desc.externalFormat : desc.internalFormat;
        // Immutable storage allocates all levels in one call and needs both the format's flag and
        // the entry point. Multisample targets are tested first because they take a sample count
        // in place of a level count.
        if ((desc.flags & FormatDescGLES::kFlagTextureStorage) && gl.glTexStorage2D != nullptr)
        {
            if (multisample && target == GL_TEXTURE_2D_MULTISAMPLE && gl.glTexStorage2DMultisample != nullptr)
                gl.glTexStorage2DMultisample(target, samples, desc.internalFormat, width, height, GL_TRUE);
            else if (multisample && gl.glTexStorage3DMultisample != nullptr)
                gl.glTexStorage3DMultisample(target, samples, desc.internalFormat, width, height, depth, GL_TRUE);
            else if (IsVolumeTarget(target) && gl.glTexStorage3D != nullptr)
                gl.glTexStorage3D(target, mipCount, desc.internalFormat, width, height, depth);
            else
                gl.glTexStorage2D(target, mipCount, desc.internalFormat, width, height);
        }
        else if (IsVolumeTarget(target))
        {
            if (compressed)
                TEVRA_LOG_ERROR("OpenGL ES: compressed volume textures need immutable storage (format %d)", format);
            else if (gl.glTexImage3D != nullptr)
                gl.glTexImage3D(target, 0, static_cast<GLint>(internal), width, height, depth, 0, desc.externalFormat,
                                desc.type, nullptr);
        }
        else
        {
            const int faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
            for (int face = 0; face < faces; ++face)
            {
                // The face enums are consecutive, in the order +X, -X, +Y, -Y, +Z, -Z, so face 3
                // becomes GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
                const GLenum faceTarget = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : target;
                if (compressed)
                {
                    // GL checks the byte size against the format and dimensions even when the data
                    // pointer is null, so it has to be exact.
                    const GLsizei size = static_cast<GLsizei>(
                        ComputeImageSize(width, height, static_cast<GraphicsFormat>(format)));
                    gl.glCompressedTexImage2D(faceTarget, 0, desc.internalFormat, width, height, 0, size, nullptr);
                }
                else
                {
                    gl.glTexImage2D(faceTarget, 0, static_cast<GLint>(internal), width, height, 0, desc.externalFormat,
                                    desc.type, nullptr);
                }
            }
        }
        // The glTexImage calls above specify level 0 alone. For uncompressed formats, generating
        // the chain defines the remaining levels, whose contents stay meaningless until they are
        // uploaded.
        if (mipCount > 1 && target != GL_TEXTURE_EXTERNAL_OES)
            gl.glGenerateMipmap(target);
    }
    // The earlier binding comes back only while the cache is in use; with the cache off the new
    // texture stays bound and is recorded as such.
    if (UseCache() && !(m_Textures[previousUnit] == previousTexture && m_TextureTargets[previousUnit] == previousTarget))
        BindTexture(previousUnit, previousTexture, previousTarget);
    return mipCount;
}

// Replaces one whole level and leaves the texture bound on the active unit. The face matters only
// for cube maps, depth only for volume targets, and imageSize only for compressed formats, since
// GL derives the size of uncompressed data from the format and dimensions.
void ApiGLES::UploadTexture(GLuint texture, GLenum target, int face, int format, int level, int width, int height,
                            int depth, GLsizei imageSize, const void* data)
{
    GLES_CHECK_CONTEXT("UploadTexture");
    const FormatDescGLES& desc = m_Formats->GetFormatDesc(format);
    FAIL_IF(desc.internalFormat == 0, "OpenGL ES: format %d has no GL texture format", format);
    BindTextureOnActiveUnit(texture, target);
    const bool compressed = IsCompressed(desc);
    const GLenum internal = !compressed && m_Caps->glesCaps.contextLevel == kGLES20 ? desc.externalFormat : desc.internalFormat;
    if (IsVolumeTarget(target))
    {
        // CreateTexture gives compressed volumes storage only through the immutable path, so their
        // levels already exist and are filled in place rather than specified again.
        if (compressed)
            gl.glCompressedTexSubImage3D(target, level, 0, 0, 0, width, height, depth, desc.internalFormat, imageSize, data);
        else
            gl.glTexImage3D(target, level, static_cast<GLint>(internal), width, height, depth, 0, desc.externalFormat,
                            desc.type, data);
        return;
    }
    const GLenum faceTarget = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : target;
    if (compressed)
        gl.glCompressedTexImage2D(faceTarget, level, desc.internalFormat, width, height, 0, imageSize, data);
    else
        gl.glTexImage2D(faceTarget, level, static_cast<GLint>(internal), width, height, 0, desc.externalFormat, desc.type, data);
}

// Overwrites a box inside a level that must already have storage. Compressed regions have to
// follow the block grid: with the 4x4 blocks of ETC2, x = 8 starts the third block while x = 6 is
// a GL error.
void ApiGLES::UploadTextureRegion(GLuint texture, GLenum target, int face, int format, int level, int x, int y, int z,
                                  int width, int height, int depth, GLsizei imageSize, const void* data)
{
    GLES_CHECK_CONTEXT("UploadTextureRegion");
    const FormatDescGLES& desc = m_Formats->GetFormatDesc(format);
    FAIL_IF(desc.internalFormat == 0, "OpenGL ES: format %d has no GL texture format", format);
    BindTextureOnActiveUnit(texture, target);
    const bool compressed = IsCompressed(desc);
    if (IsVolumeTarget(target))
    {
        // Compressed data is described to GL by the internal format and a byte size, uncompressed
        // data by the external format and type.
        if (compressed)
            gl.glCompressedTexSubImage3D(target, level, x, y, z, width, height, depth, desc.internalFormat, imageSize, data);
        else
            gl.glTexSubImage3D(target, level, x, y, z, width, height, depth, desc.externalFormat, desc.type, data);
        return;
    }
    const GLenum faceTarget = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : target;
    if (compressed)
        gl.glCompressedTexSubImage2D(faceTarget, level, x, y, width, height, desc.internalFormat, imageSize, data);
    else
        gl.glTexSubImage2D(faceTarget, level, x, y, width, height, desc.externalFormat, desc.type, data);
}

void ApiGLES::GenerateMipmap(GLuint texture, GLenum target)
{
    GLES_CHECK_CONTEXT("GenerateMipmap");
    // External textures have no mip chain to generate.
    if (target == GL_TEXTURE_EXTERNAL_OES)
        return;
    BindTextureOnActiveUnit(texture, target);
    gl.glGenerateMipmap(target);
}

// Each argument names the source for one output channel and is translated by GetSwizzleGLES. The
// setting belongs to the texture currently bound to the target and stays with it.
void ApiGLES::SetTextureSwizzle(GLenum target, int r, int g, int b, int a)
{
    GLES_CHECK_CONTEXT("SetTextureSwizzle");
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, static_cast<GLint>(GetSwizzleGLES(r)));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, static_cast<GLint>(GetSwizzleGLES(g)));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, static_cast<GLint>(GetSwizzleGLES(b)));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, static_cast<GLint>(GetSwizzleGLES(a)));
}

// Builds a sampler object whose state overrides the parameters of the texture it is bound with.
// Returns 0 when the driver lacks sampler objects; otherwise the caller owns the name and releases
// it through DeleteSampler.
GLuint ApiGLES::CreateSampler(GLenum target, int filter, int wrapU, int wrapV, int wrapW, int anisotropy, bool srgbDecode)
{
    GLES_CHECK_CONTEXT("CreateSampler");
    FAIL_IF_V(gl.glGenSamplers == nullptr, 0, "OpenGL ES: the driver has no sampler objects");
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    const bool external = target == GL_TEXTURE_EXTERNAL_OES;
    // Without mirror-once the mirror-once wrap becomes plain mirroring; external textures clamp.
    auto wrap = [this, external](int mode) {
        if (external)
            return static_cast<GLint>(GL_CLAMP_TO_EDGE);
        if (mode == 3 && !m_Caps->hasMirrorOnceWrap)
            mode = 2;
        return static_cast<GLint>(GetWrapModeGLES(mode));
    };
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap(wrapU));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap(wrapV));
    // The third wrap coordinate exists only where 3D textures do.
    if (m_Caps->has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap(wrapW));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GetMagFilterGLES(filter)));
    // The false argument asks for a minification filter without mipmaps, so this sampler reads the
    // base level only.
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GetMinFilterGLES(filter, false)));
    // The value is kept between 1 and the driver's maximum, as GL rejects anything below 1. With a
    // maximum of 8, a request of 16 gives 8 and a request of 0 gives 1.
    if (m_Caps->hasAnisoFilter)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                               std::max(1, std::min(anisotropy, m_Caps->maxAnisotropy)));
    // Decoding is the GL default, so only turning it off takes a call.
    if (!srgbDecode && m_Caps->glesCaps.hasSRGBDecode)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    return sampler;
}

void ApiGLES::DeleteSampler(GLuint& sampler)
{
    GLES_CHECK_CONTEXT("DeleteSampler");
    if (sampler == 0 || sampler == static_cast<GLuint>(-1))
        return;
    // GL itself resets units of the current context that use a deleted sampler to 0. Clearing the
    // records is therefore enough, and a reused name is not mistaken for one that is already
    // bound.
    for (GLuint& bound : m_Samplers)
    {
        if (bound == sampler)
            bound = 0;
    }
    gl.glDeleteSamplers(1, &sampler);
    sampler = static_cast<GLuint>(-1);
}

// Binding 0 removes the sampler object, so the unit goes back to the parameters stored in its
// texture.
void ApiGLES::BindSampler(int unit, GLuint sampler)
{
    GLES_CHECK_CONTEXT("BindSampler");
    FAIL_IF(unit < 0 || unit >= kTextureUnitCountApiGLES, "OpenGL ES: sampler unit %d out of range", unit);
    if (UseCache() && m_Samplers[unit] == sampler)
        return;
    gl.glBindSampler(static_cast<GLuint>(unit), sampler);
    m_Samplers[unit] = sampler;
}

// Writes sampling state into the texture bound to the target. These parameters persist in the
// texture object, so values left by an earlier call are set again, not assumed to be defaults.
void ApiGLES::SetTextureSampling(GLenum target, const GfxTextureSamplerSettings& settings, int format)
{
    GLES_CHECK_CONTEXT("SetTextureSampling");
    const GraphicsCaps& caps = *m_Caps;
    const bool external = target == GL_TEXTURE_EXTERNAL_OES;
    auto wrap = [&caps, external](int mode) {
        if (external)
            return static_cast<GLint>(GL_CLAMP_TO_EDGE);
        if (mode == 3 && !caps.hasMirrorOnceWrap)
            mode = 2;
        return static_cast<GLint>(GetWrapModeGLES(mode));
    };
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap(settings.wrapU));
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap(settings.wrapV));
    if (caps.has3DTextures)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap(settings.wrapW));
    // Formats that cannot be filtered are sampled by points.
    const bool filterable = format >= 0 && format < static_cast<int>(kGraphicsFormatCount) &&
                            (caps.formatUsage[format] & (1u << kUsageLinear)) != 0;
    // A format index outside the table also counts as unfilterable. A filterMode of 2 on such a
    // format becomes 0.
    const int filter = filterable ? settings.filterMode : 0;
    // External textures have a single level, so a mipmapped filter would leave them incomplete
    // whatever the settings say.
    const bool mips = settings.hasMips != 0 && !external;
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GetMagFilterGLES(filter)));
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GetMinFilterGLES(filter, mips)));
    if (caps.hasAnisoFilter)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                           std::max(1, std::min(settings.anisoLevel, caps.maxAnisotropy)));
    // A shadowSamplingMode of 0 turns depth comparison on; other values turn it off. Below ES 3.0
    // neither branch runs, as the comparison parameters are not core there.
    if (settings.shadowSamplingMode == 0 && m_Caps->glesCaps.contextLevel >= kGLES30)
    {
        gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    else if (m_Caps->glesCaps.contextLevel >= kGLES30)
    {
        // A texture that was compared before must be reset, or ordinary sampling would keep
        // returning comparison results.
        gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    if (m_Caps->glesCaps.hasSRGBDecode && IsSRGBFormat(static_cast<GraphicsFormat>(format)))
        gl.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_DECODE_EXT);
}

// Gives the texture bound to the target sparse storage. On failure it returns false with all three
// outputs at 0; on success mipTailStart is the number of levels that can be committed page by
// page.
bool ApiGLES::CreateSparseTexture(GLenum target, int levels, int format, int width, int height, int& tileWidth,
                                  int& tileHeight, int& mipTailStart)
{
    GLES_CHECK_CONTEXT("CreateSparseTexture");
    tileWidth = tileHeight = mipTailStart = 0;
    FAIL_IF_V(!m_Caps->hasSparseTextures || gl.glGetInternalformativ == nullptr || gl.glTexStorage2D == nullptr, false,
              "OpenGL ES: the driver has no sparse textures");
    const FormatDescGLES& desc = m_Formats->GetFormatDesc(format);
    FAIL_IF_V(desc.internalFormat == 0 || levels < 1, false, "OpenGL ES: sparse texture of format %d refused", format);
    GLint pageX = 0;
    GLint pageY = 0;
    gl.glGetInternalformativ(target, desc.internalFormat, 0x9195 /* GL_VIRTUAL_PAGE_SIZE_X_ARB */, 1, &pageX);
    gl.glGetInternalformativ(target, desc.internalFormat, 0x9196 /* GL_VIRTUAL_PAGE_SIZE_Y_ARB */, 1, &pageY);
    // The size must be a whole number of pages. With 128x128 pages a width of 1024 passes, while
    // 1000 leaves a remainder of 104 and is refused.
    if (pageX <= 0 || pageY <= 0 || width % pageX != 0 || height % pageY != 0)
    {
        TEVRA_LOG_ERROR("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
                        "trying to create texture of size %ix%i",
                        pageX, pageY, width, height);
        return false;
    }
    tileWidth = pageX;
    tileHeight = pageY;
    // The sparse flag has to be set before glTexStorage2D, because the storage is immutable
    // afterwards.
    gl.glTexParameteri(target, 0x91A6 /* GL_TEXTURE_SPARSE_ARB */, GL_TRUE);
    gl.glTexStorage2D(target, levels, desc.internalFormat, width, height);
    GLint sparseLevels = 0;
    // The number of sparse levels is known only once the storage exists.
    gl.glGetTexParameteriv(target, 0x91AA /* GL_NUM_SPARSE_LEVELS_ARB */, &sparseLevels);
    mipTailStart = sparseLevels;
    // Levels from sparseLevels on are smaller than a page and are committed here at full size. For
    // 1024x1024 with 11 levels and 4 sparse ones, the loop covers levels 4 to 10, with sizes from
    // 64x64 down to 1x1.
    if (sparseLevels < levels && gl.glTexPageCommitment != nullptr)
    {
        int w = std::max(1, width >> sparseLevels);
        int h = std::max(1, height >> sparseLevels);
        for (int level = sparseLevels; level < levels; ++level)
        {
            gl.glTexPageCommitment(target, level, 0, 0, 0, w, h, 1, GL_TRUE);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    }
    return true;
}

// Commits or releases the pages of a box in the texture bound to the target. The box must follow
// the page size that CreateSparseTexture reports, except where it reaches the edge of a level.
void ApiGLES::TexPageCommitment(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width, GLsizei height,
                                GLsizei depth, GLboolean commit)
{
    GLES_CHECK_CONTEXT("TexPageCommitment");
    FAIL_IF(gl.glTexPageCommitment == nullptr, "OpenGL ES: the driver has no page commitment");
    gl.glTexPageCommitment(target, level, x, y, z, width, height, depth, commit);
}

// Makes the texture a view of the buffer's storage. No data is copied, so later writes to the
// buffer show through the texture.
void ApiGLES::CreateTextureBuffer(GLuint texture, int format, GLuint buffer)
{
    GLES_CHECK_CONTEXT("CreateTextureBuffer");
    FAIL_IF(gl.glTexBuffer == nullptr, "OpenGL ES: the driver has no texture buffers");
    BindTextureOnActiveUnit(texture, GL_TEXTURE_BUFFER);
    gl.glTexBuffer(GL_TEXTURE_BUFFER, m_Formats->GetFormatDesc(format).internalFormat, buffer);
}

// Copies levels and layers by name, leaving the bindings alone. Without driver support it returns
// silently, so callers that need the copy must check the capability first.
void ApiGLES::CopyTextureImage(GLuint source, GLenum sourceTarget, int sourceLevel, int sourceLayer, GLuint destination,
                               GLenum destinationTarget, int destinationLevel, int destinationLayer, int levels,
                               int layers, int width, int height)
{
    GLES_CHECK_CONTEXT("CopyTextureImage");
    if (m_Caps->copyTextureSupport == 0 || gl.glCopyImageSubData == nullptr)
        return;
    for (int layer = 0; layer < layers; ++layer)
    {
        int w = std::max(1, width);
        int h = std::max(1, height);
        for (int level = 0; level < levels; ++level)
        {
            // One call copies one layer of one level. Starting from 64x16, three levels copy
            // 64x16, 32x8 and 16x4, and two layers make that six calls. Neither side drops below
            // 1.
            gl.glCopyImageSubData(source, sourceTarget, sourceLevel + level, 0, 0, sourceLayer + layer, destination,
                                  destinationTarget, destinationLevel + level, 0, 0, destinationLayer + layer, w, h, 1);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    }
}

// Finds which of a dimension's candidate targets a texture belongs to. A result of 0 means that
// the chosen strategy could not tell.
GLenum ApiGLES::ResolveTextureTarget(int resolver, int dimension, GLuint texture)
{
    const int count = m_Formats->GetTextureTargetCount(dimension);
    switch (resolver)
    {
        case kResolverDirectState:
        {
            if (!m_Caps->glesCaps.hasDirectStateAccess || gl.glGetTextureParameteriv == nullptr)
                return 0;
            GLint target = 0;
            gl.glGetTextureParameteriv(texture, GL_TEXTURE_TARGET, &target);
            // A target that maps to another dimension is not trusted, and the dimension's default
            // target is returned instead.
            return m_Formats->GetTextureDimension(static_cast<uint32_t>(target)) == dimension
                       ? static_cast<GLenum>(target)
                       : m_Formats->GetTextureTarget(dimension);
        }
        // The first bind fixes a texture's target, and binding it to a different one raises an
        // error, so the candidate that binds without error is the answer. The name must have been
        // bound before, or this test would itself fix it to the first candidate.
        case kResolverBind:
        {
            const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
            const GLuint savedName = m_Textures[unit];
            const GLenum savedTarget = m_TextureTargets[unit];
            // Older errors are drained first, or they would be blamed on the first candidate.
            while (gl.glGetError() != GL_NO_ERROR)
            {
            }
            GLenum found = 0;
            for (int i = 0; i < count && found == 0; ++i)
            {
                const GLenum candidate = m_Formats->GetTextureTarget(dimension, i);
                // This bypasses BindTexture so that the records still describe the earlier
                // binding, which is put back below.
                gl.glBindTexture(candidate, texture);
                if (gl.glGetError() == GL_NO_ERROR)
                    found = candidate;
            }
            ActiveTexture(unit);
            gl.glBindTexture(savedTarget, savedName);
            m_Textures[unit] = savedName;
            m_TextureTargets[unit] = savedTarget;
            return found;
        }
        case kResolverFramebuffer:
        {
            if (dimension != kTexDim2D && dimension != kTexDim3D)
                return 0;
            // Framebuffer objects are not shared between contexts, so the scratch one is made
            // again when the context has changed.
            if (m_ScratchFramebuffer.name == 0 || m_ScratchFramebuffer.name == static_cast<GLuint>(-1) ||
                m_ScratchFramebuffer.context != m_Context)
                m_ScratchFramebuffer = CreateFramebuffer();
            const ContextObjectGLES savedRead = m_Framebuffers[1];
            m_Framebuffers[1] = ContextObjectGLES{static_cast<GLuint>(-1), nullptr};
            gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ScratchFramebuffer.name);
            GLenum found = 0;
            for (int i = 0; i < count && found == 0; ++i)
            {
                const GLenum candidate = m_Formats->GetTextureTarget(dimension, i);
                if (dimension == kTexDim3D)
                    gl.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0, 0);
                else
                    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, candidate, texture, 0);
                if (gl.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                    found = candidate;
                // A failed attach leaves the previous attachment in place. Detaching after each
                // attempt stops an old texture from making the next candidate look complete.
                gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            }
            gl.glBindFramebuffer(GL_READ_FRAMEBUFFER,
                                 savedRead.context == m_Context || savedRead.name == 0 ? savedRead.name : static_cast<GLuint>(-1));
            m_Framebuffers[1] = savedRead;
            return found;
        }
        default: return m_Formats->GetTextureTarget(dimension);
    }
}

// Picks the first strategy that names the right target for one probe texture per candidate. A
// strategy that gets probe 0 right and probe 1 wrong is rejected.
void ApiGLES::ChooseTargetResolver(int dimension)
{
    int& slot = m_TargetResolvers[dimension - 2];
    // The fixed strategy is the answer both for a dimension with a single target and when no
    // strategy passes.
    slot = kResolverFixed;
    const int count = m_Formats->GetTextureTargetCount(dimension);
    if (count <= 1)
        return;
    const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const GLuint savedName = m_Textures[unit];
    const GLenum savedTarget = m_TextureTargets[unit];
    dynamic_array<GLuint> probes(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        const GLenum candidate = m_Formats->GetTextureTarget(dimension, i);
        GLuint probe = GenTexture();
        // External textures cannot be given storage here, so a bind alone fixes the probe's
        // target.
        if (candidate != GL_TEXTURE_EXTERNAL_OES)
            CreateTexture(probe, candidate, kFormatRGBA8_UNorm, 1, 1, 1, 1, 1);
        else
            BindTexture(unit, probe, candidate);
        probes.push_back(probe);
    }
    for (int resolver : {kResolverDirectState, kResolverBind, kResolverFramebuffer})
    {
        bool accepted = true;
        for (int i = 0; i < count && accepted; ++i)
            accepted = ResolveTextureTarget(resolver, dimension, probes[i]) == m_Formats->GetTextureTarget(dimension, i);
        if (accepted)
        {
            slot = resolver;
            break;
        }
    }
    for (int i = 0; i < count; ++i)
    {
        GLuint probe = probes[i];
        if (m_Formats->GetTextureTarget(dimension, i) == GL_TEXTURE_EXTERNAL_OES)
        {
            UnbindTextureEverywhere(probe);
            gl.glDeleteTextures(1, &probe);
        }
        else
        {
            DeleteTexture(probe);
        }
    }
    // Creating and deleting the probes can change this unit's binding, so the earlier one is
    // restored if it differs.
    if (!(m_Textures[unit] == savedName && m_TextureTargets[unit] == savedTarget))
        BindTexture(unit, savedName, savedTarget);
}

// Dimensions 2 to 7 map to slots 0 to 5. The first query for a dimension runs the probes and later
// ones reuse the stored choice, so the first call costs noticeably more GL work.
GLenum ApiGLES::GetTextureTarget(int dimension, GLuint texture)
{
    GLES_CHECK_CONTEXT("GetTextureTarget");
    FAIL_IF_V(dimension < 2 || dimension > 7, 0, "OpenGL ES: texture dimension %d has no target", dimension);
    if (m_TargetResolvers[dimension - 2] == kResolverUnchosen)
        ChooseTargetResolver(dimension);
    return ResolveTextureTarget(m_TargetResolvers[dimension - 2], dimension, texture);
}
