/*
 * Reads pixels back as tightly packed RGBA8 bytes and counts fragments of text, for tests to
 * compare. Both readers point GL's read framebuffer at their source with direct GL calls, then
 * bind again what the call layer has on record, so that its record stays true. They leave the pack
 * alignment at 1.
 */
#include "Runtime/GfxDevice/opengles/Tests/ReadbackGLES.h"
#include <string>

std::vector<uint8_t> ReadTextureLevelGLES(ApiGLES& api, GLuint texture, GLenum target, int level, int width,
                                          int height, int layer)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    GLEntryPointsGLES& gl = api.gl;
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP_ARRAY)
        gl.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, level, layer);
    else
    {
        // Cube faces have consecutive enum values starting at positive X, so layer 3 selects
        // negative Y.
        const GLenum face = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(layer) : target;
        gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face, texture, level);
    }
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const ContextObjectGLES bound = api.GetFramebufferBinding(1);
    // Framebuffer names belong to one context, so a binding recorded for another context is
    // replaced by 0.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, bound.context == api.GetContext() ? bound.name : 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

std::vector<uint8_t> ReadBoundColorGLES(ApiGLES& api, int x, int y, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    const ContextObjectGLES draw = api.GetFramebufferBinding(0);
    api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, draw.name);
    api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const ContextObjectGLES read = api.GetFramebufferBinding(1);
    api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, read.name);
    return pixels;
}

int CountOccurrences(const std::string& text, const std::string& fragment)
{
    int count = 0;
    // The search resumes after the whole match, so overlaps are not counted: "aa" occurs once in
    // "aaa".
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size()))
        ++count;
    return count;
}
