/*
 * Uploads compressed blocks to level 0 of a texture, draws one triangle that fetches each texel
 * into an offscreen RGBA8 buffer, and copies that buffer to the caller's vector. The caller must
 * have an OpenGL ES 3 context current. A refused upload returns early; later failures fall through
 * to the shared clean-up, with the reason left in the failure string.
 */
#include "Runtime/Graphics/TextureDecompression/Tests/GLESTextureReadback.h"
#include <GLES3/gl3.h>

namespace
{
// One triangle made from the vertex index alone, so no vertex buffer is needed: indices 0, 1, 2
// give corners (0, 0), (2, 0), (0, 2), hence positions (-1, -1), (3, -1), (-1, 3), which cover the
// whole viewport.
const char* kVertexShader = R"(#version 300 es
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform highp sampler2D blocks;
out vec4 color;
void main()
{
    color = texelFetch(blocks, ivec2(gl_FragCoord.xy), 0);
}
)";

// Returns the shader's name even when compiling fails, so the caller deletes it either way;
// failure is written only on an error.
GLuint CompileShader(GLenum stage, const char* text, std::string& failure)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        failure = std::string("shader does not compile: ") + log;
    }
    return shader;
}
} // namespace

bool ReadBackCompressedTexture(unsigned internalFormat, int width, int height, const std::vector<uint8_t>& blocks,
                               std::vector<uint8_t>& rgba, std::string& failure)
{
    // Drops errors left by earlier calls, which the checks below would otherwise blame on this
    // texture.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, static_cast<GLsizei>(blocks.size()),
                           blocks.data());
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and its fetches undefined.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteTextures(1, &texture);
        failure = "the driver refuses the compressed texture";
        return false;
    }

    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader, failure);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, failure);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);

    bool done = false;
    // A compile log already in failure is kept, since the link error that follows from it says
    // less.
    if (!complete)
        failure = "the RGBA8 framebuffer is not complete";
    else if (!linked && failure.empty())
        failure = "the sampling program does not link";
    else if (linked)
    {
        glViewport(0, 0, width, height);
        glDisable(GL_BLEND);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(glGetUniformLocation(program, "blocks"), 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        rgba.assign(static_cast<size_t>(width) * height * 4, 0);
        // An alignment of 8 left by the caller would pad rows of 3 pixels from 12 to 16 bytes and
        // overrun rgba.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        done = glGetError() == GL_NO_ERROR;
        if (!done)
            failure = "drawing or reading back failed";
    }
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteTextures(1, &texture);
    return done;
}
