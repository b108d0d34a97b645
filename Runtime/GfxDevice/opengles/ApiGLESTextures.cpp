#include <algorithm>
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESContextCheck.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
bool IsCompressed(const FormatDescGLES& desc)
{
    return desc.internalFormat != 0 && desc.externalFormat == 0 && desc.type == 0;
}

bool IsVolumeTarget(GLenum target)
{
    return target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}
} // namespace

void ApiGLES::ActiveTexture(int unit)
{
    GLES_CHECK_CONTEXT("ActiveTexture");
    FAIL_IF(unit < 0 || unit >= kTextureUnitCountApiGLES, "OpenGL ES: texture unit %d out of range", unit);
    if (UseCache() && m_ActiveUnit == unit)
        return;
    gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    m_ActiveUnit = unit;
}

void ApiGLES::BindTexture(int unit, GLuint texture, GLenum target)
{
    GLES_CHECK_CONTEXT("BindTexture");
    FAIL_IF(unit < 0 || unit >= kTextureUnitCountApiGLES, "OpenGL ES: texture unit %d out of range", unit);
    if (UseCache() && m_Textures[unit] == texture && m_TextureTargets[unit] == target)
        return;
    ActiveTexture(unit);
    gl.glBindTexture(target, texture);
    m_Textures[unit] = texture;
    m_TextureTargets[unit] = target;
}

void ApiGLES::BindTextureOnActiveUnit(GLuint texture, GLenum target)
{
    BindTexture(m_ActiveUnit < 0 ? 0 : m_ActiveUnit, texture, target);
}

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

void ApiGLES::UnbindTextureEverywhere(GLuint texture)
{
    const int previous = m_ActiveUnit;
    for (int unit = 0; unit < std::min(TextureUnitCount(), kTextureUnitCountApiGLES); ++unit)
    {
        if (m_Textures[unit] == texture)
            BindTexture(unit, 0, GL_TEXTURE_2D);
    }
    if (previous >= 0)
        ActiveTexture(previous);
}

void ApiGLES::DeleteTexture(GLuint& texture)
{
    GLES_CHECK_CONTEXT("DeleteTexture");
    if (texture == 0 || texture == static_cast<GLuint>(-1))
        return;
    UnbindTextureEverywhere(texture);
    gl.glDeleteTextures(1, &texture);
    texture = static_cast<GLuint>(-1);
}

int ApiGLES::CreateTexture(GLuint texture, GLenum target, int format, int mipCount, int samples, int width, int height,
                           int depth)
{
    GLES_CHECK_CONTEXT("CreateTexture");
    FAIL_IF_V(width < 1 || height < 1 || depth < 1 || mipCount < 1, 0,
              "OpenGL ES: texture of %dx%dx%d with %d levels refused", width, height, depth, mipCount);
    const FormatDescGLES& desc = m_Formats->GetFormatDesc(format);
    FAIL_IF_V(desc.internalFormat == 0, 0, "OpenGL ES: format %d has no GL texture format", format);
    const GraphicsCapsGLES& g = m_Caps->gles;
    if (mipCount > 1)
        mipCount = std::min(mipCount, ComputeMipCount(width, height, depth, static_cast<GraphicsFormat>(format)));

    const int previousUnit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const GLuint previousTexture = m_Textures[previousUnit];
    const GLenum previousTarget = m_TextureTargets[previousUnit];
    BindTexture(previousUnit, texture, target);

    const bool multisample = target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    GLint immutable = GL_FALSE;
    if (g.hasTextureStorage && gl.glGetTexParameteriv != nullptr && !(multisample && !g.hasMultisampleTextures))
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    if (immutable != GL_TRUE)
    {
        if (!(multisample && g.hasMultisampleTextures))
        {
            gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
            gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            if (g.hasTextureMaxLevel)
            {
                gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
                gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
            }
        }
        const bool compressed = IsCompressed(desc);
        const bool l1 = g.contextLevel == kGLES20;
        const GLenum internal = !compressed && l1 ? desc.externalFormat : desc.internalFormat;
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
                const GLenum faceTarget = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : target;
                if (compressed)
                {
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
        if (mipCount > 1 && target != GL_TEXTURE_EXTERNAL_OES)
            gl.glGenerateMipmap(target);
    }
    if (UseCache() && !(m_Textures[previousUnit] == previousTexture && m_TextureTargets[previousUnit] == previousTarget))
        BindTexture(previousUnit, previousTexture, previousTarget);
    return mipCount;
}

void ApiGLES::UploadTexture(GLuint texture, GLenum target, int face, int format, int level, int width, int height,
                            int depth, GLsizei imageSize, const void* data)
{
    GLES_CHECK_CONTEXT("UploadTexture");
    const FormatDescGLES& desc = m_Formats->GetFormatDesc(format);
    FAIL_IF(desc.internalFormat == 0, "OpenGL ES: format %d has no GL texture format", format);
    BindTextureOnActiveUnit(texture, target);
    const bool compressed = IsCompressed(desc);
    const GLenum internal = !compressed && m_Caps->gles.contextLevel == kGLES20 ? desc.externalFormat : desc.internalFormat;
    if (IsVolumeTarget(target))
    {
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
    if (target == GL_TEXTURE_EXTERNAL_OES)
        return;
    BindTextureOnActiveUnit(texture, target);
    gl.glGenerateMipmap(target);
}

void ApiGLES::SetTextureSwizzle(GLenum target, int r, int g, int b, int a)
{
    GLES_CHECK_CONTEXT("SetTextureSwizzle");
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, static_cast<GLint>(GetSwizzleGLES(r)));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, static_cast<GLint>(GetSwizzleGLES(g)));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, static_cast<GLint>(GetSwizzleGLES(b)));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, static_cast<GLint>(GetSwizzleGLES(a)));
}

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
        if (mode == 3 && !m_Caps->hasMirrorOnce)
            mode = 2;
        return static_cast<GLint>(GetWrapModeGLES(mode));
    };
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap(wrapU));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap(wrapV));
    if (m_Caps->has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap(wrapW));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GetMagFilterGLES(filter)));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GetMinFilterGLES(filter, false)));
    if (m_Caps->hasAnisoFilter)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                               std::max(1, std::min(anisotropy, m_Caps->maxAnisoLevel)));
    if (!srgbDecode && m_Caps->gles.hasSRGBDecode)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    return sampler;
}

void ApiGLES::DeleteSampler(GLuint& sampler)
{
    GLES_CHECK_CONTEXT("DeleteSampler");
    if (sampler == 0 || sampler == static_cast<GLuint>(-1))
        return;
    for (GLuint& bound : m_Samplers)
    {
        if (bound == sampler)
            bound = 0;
    }
    gl.glDeleteSamplers(1, &sampler);
    sampler = static_cast<GLuint>(-1);
}

void ApiGLES::BindSampler(int unit, GLuint sampler)
{
    GLES_CHECK_CONTEXT("BindSampler");
    FAIL_IF(unit < 0 || unit >= kTextureUnitCountApiGLES, "OpenGL ES: sampler unit %d out of range", unit);
    if (UseCache() && m_Samplers[unit] == sampler)
        return;
    gl.glBindSampler(static_cast<GLuint>(unit), sampler);
    m_Samplers[unit] = sampler;
}
