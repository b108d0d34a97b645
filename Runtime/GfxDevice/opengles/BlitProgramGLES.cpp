/*
 * Draws one texture over the bound target with a single oversized triangle, optionally encoding
 * linear colour to sRGB in the shader. Init must succeed first: it builds the GLSL text for the
 * context level, links it, and creates the buffers, the state objects and, where used, the
 * sampler. Draw binds all of that and issues the three indices; DrawRegion turns a pixel rectangle
 * into texture coordinates and wraps Draw in a viewport change that it undoes. Release returns the
 * object to its unbuilt state, after which Init can build again.
 */
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include <cstdio>
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// One triangle covering the target: (x, y, u, v).
const float kVertices[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
const uint16_t kIndices[3] = {0, 1, 2};

// GLSL for ES 2.0 has attribute and varying instead of in and out, and a built-in gl_FragColor.
// DECLARE_FRAG_COLOR stays undefined here, so the #ifdef in the fragment text leaves the output
// declaration out.
const char* const kDefinesES2 = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
                                "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
const char* const kDefines = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
                             "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
                             "#define SAMPLE_TEXTURE_2D texture\n";
// Both sRGB branches are computed and step picks one per channel: 0.002 lies below 0.00313 and
// becomes 0.002 * 12.92 = 0.0258, while 0.5 takes the power branch and becomes about 0.735.
const char* const kLinearToSRGB = "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - "
                                  "vec3(0.055), step(vec3(0.003130), c));\n}\n";
// [converts][variant]
const char* const kOutputs[2][2] = {{"vec4(c.rgb, 1.0)", "c"},
                                    {"vec4(LinearToSRGB(c.rgb), 1.0)", "vec4(LinearToSRGB(c.rgb), c.a)"}};
} // namespace

void BuildBlitProgramSourceGLES(int level, int variant, bool convertToSRGB, BlitProgramSourceGLES& out)
{
    // A #version directive has to come before everything else in a shader, which is why it leads
    // both format strings. ES 2.0 gets an empty line, and GLSL without the directive is version
    // 1.00 there.
    const char* version = IsDesktopLevelGLES(level) ? "#version 150" : level == kGLES20 ? "" : "#version 300 es";
    const char* defines = level == kGLES20 ? kDefinesES2 : kDefines;
    // Every value other than 1 becomes 0, which keeps the index into kOutputs in range.
    variant = variant == 1 ? 1 : 0;
    // The triangle reaches x = 3 with u = 2, so at the target's right edge, x = 1, u is 1: the
    // visible part spans exactly 0 to 1. Scale and offset then apply, e.g. scale 0.5 with offset
    // 0.25 reads 0.25 to 0.75.
    snprintf(out.vertex, sizeof(out.vertex),
             "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
             "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
             "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
             version, defines);
    // LinearToSRGB is pasted in under the same flag that selects the output expression calling it,
    // so the two must change together.
    snprintf(out.fragment, sizeof(out.fragment),
             "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
             "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n"
             "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n",
             version, defines, convertToSRGB ? kLinearToSRGB : "", kOutputs[convertToSRGB ? 1 : 0][variant]);
}

bool BlitProgramGLES::Init(ApiGLES& api, DeviceStateGLES& state, int variant, bool convertToSRGB)
{
    // This returns before variant and convertToSRGB are looked at: a built program keeps its first
    // settings until Release.
    if (m_Program != 0)
        return true;
    const GraphicsCapsGLES& g = api.GetCaps().glesCaps;
    // Where the driver can skip sRGB decoding the sampler does that and the plain copy suffices.
    const bool samplerSkipsDecode = convertToSRGB && g.hasSRGBDecode && g.hasSamplerObjects;
    BlitProgramSourceGLES source;
    BuildBlitProgramSourceGLES(g.contextLevel, variant, convertToSRGB && !samplerSkipsDecode, source);
    GLuint vertex = api.CreateShader(0, source.vertex);
    GLuint fragment = api.CreateShader(4, source.fragment);
    const bool compiled = api.CheckShader(vertex) && api.CheckShader(fragment);
    // When a shader failed to compile, program stays 0 and the link steps are skipped, but the
    // shader deletion below still runs.
    GLuint program = compiled ? api.CreateProgram(vertex, 0, 0, 0, fragment) : 0;
    if (program != 0)
    {
        // An attribute location takes effect at the next link, so it is bound before LinkProgram.
        // Draw relies on location 0 for the vertex stream.
        api.gl.glBindAttribLocation(program, 0, "vertex");
        api.LinkProgram(program);
        // GL keeps a deleted shader alive while it is attached to a program; detaching first lets
        // the deletions below free both. The linked program no longer needs them.
        api.DetachShaders(program, vertex, 0, 0, 0, fragment);
    }
    if (vertex != 0)
        api.DeleteShader(vertex);
    if (fragment != 0)
        api.DeleteShader(fragment);
    // Failure leaves m_Program at 0, so IsReady stays false and a later Init tries again.
    FAIL_IF_V(program == 0 || !api.CheckProgram(program), false, "OpenGL ES: the blit program could not be built");
    m_Program = program;
    m_TexLocation = api.gl.glGetUniformLocation(program, "tex");
    m_UVLocation = api.gl.glGetUniformLocation(program, "uvOffsetAndScale");
    m_VertexBuffer = api.CreateBuffer(kBufferArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    m_IndexBuffer = api.CreateBuffer(kBufferElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    if (samplerSkipsDecode)
        m_Sampler = api.CreateSampler(GL_TEXTURE_2D, 1, 1, 1, 1, 1, false);

    // These four state objects come from the device state. Release drops the pointers without
    // deleting what they point to.
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 8;
    m_Depth = state.CreateDepthState(depth);
    GfxRasterState raster;
    raster.cullMode = 0;
    m_Raster = state.CreateRasterState(raster);
    m_Stencil = state.CreateStencilState(GfxStencilState());
    m_Blend = state.CreateBlendState(GfxBlendState());
    return true;
}

// Zero names are skipped and the final assignment resets every member, so a second Release deletes
// nothing.
void BlitProgramGLES::Release(ApiGLES& api)
{
    if (m_Program != 0)
        api.DeleteProgram(m_Program);
    if (m_VertexBuffer != 0)
        api.DeleteBuffer(m_VertexBuffer);
    if (m_IndexBuffer != 0)
        api.DeleteBuffer(m_IndexBuffer);
    if (m_Sampler != 0)
        api.DeleteSampler(m_Sampler);
    *this = BlitProgramGLES();
}

// Changes the program, vertex attributes, texture unit 0 and the blend, raster, depth and stencil
// states, and leaves them changed; just the index buffer and the sampler are unbound at the end.
// Callers must set their own state again before their next draw.
bool BlitProgramGLES::Draw(ApiGLES& api, DeviceStateGLES& state, TextureID texture, const float uvOffsetAndScale[4])
{
    FAIL_IF_V(m_Program == 0, false, "OpenGL ES: the blit program is drawn before it is built");
    // An ID out of range is reported by the map; the blit is skipped rather than drawn with
    // whatever texture happens to be bound.
    const TextureRecordGLES* record = TextureIdMapGLES::Get(texture);
    // Checked before the first state change, so a refused blit leaves the bindings alone.
    if (record == nullptr || record->texture == 0)
        return false;
    state.SetProgram(m_Program, false, 0, 0);
    api.BindProgram(m_Program, false);
    // Each vertex is four floats, position then texture coordinates, hence 4 components and a
    // stride of 16 bytes.
    api.SetVertexAttrib(0, m_VertexBuffer, 0, 4, 16, 0);
    // Attributes left enabled by an earlier draw would still be fetched from that draw's buffers.
    for (int attribute = 1; attribute < kMaxVertexAttributesGLES; ++attribute)
        api.DisableVertexAttrib(attribute);
    api.BindElementArrayBuffer(m_IndexBuffer);
    state.SetTexture(record->texture, record->target, 0, -1);
    // A sampler object overrides the texture's own sampling parameters on its unit. It is unbound
    // after the draw so that later textures on unit 0 are not read through it.
    if (m_Sampler != 0)
        api.BindSampler(0, m_Sampler);
    // Unit 0 here has to match the unit given to SetTexture and BindSampler above.
    api.gl.glUniform1i(m_TexLocation, 0);
    api.gl.glUniform4fv(m_UVLocation, 1, uvOffsetAndScale);
    state.SetBlendState(m_Blend);
    state.SetRasterState(m_Raster);
    state.SetDepthState(m_Depth);
    state.SetStencilState(m_Stencil, 0);
    api.DrawElements(0, 0, 3, 0, 0, kIndexFormat16);
    api.BindElementArrayBuffer(0);
    if (m_Sampler != 0)
        api.BindSampler(0, 0);
    return true;
}

bool BlitProgramGLES::DrawRegion(ApiGLES& api, DeviceStateGLES& state, int sourceWidth, int sourceHeight,
                                 TextureID texture, int x, int y, int width, int height)
{
    // Refusing empty sizes here also keeps the divisions below from dividing by zero.
    FAIL_IF_V(sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0, false,
              "OpenGL ES: a blit of %d x %d from a %d x %d source is refused", width, height, sourceWidth, sourceHeight);
    // Offset and scale as fractions of the source: x = 64 and width = 128 in a 256 wide source
    // give 0.25 and 0.5. The float casts prevent integer division, which would yield 0.
    const float uv[4] = {float(x) / sourceWidth, float(y) / sourceHeight, float(width) / sourceWidth,
                         float(height) / sourceHeight};
    GLint viewport[4] = {}, scissor[4] = {};
    api.gl.glGetIntegerv(GL_VIEWPORT, viewport);
    api.gl.glGetIntegerv(GL_SCISSOR_BOX, scissor);
    // With the test left on, the caller's scissor box would clip the blit, so it is switched off
    // for the draw.
    const bool scissoring = api.IsEnabled(kCapScissorTest);
    api.gl.glViewport(0, 0, width, height);
    if (scissoring)
        api.Disable(kCapScissorTest);
    const bool drawn = Draw(api, state, texture, uv);
    // Restored whether or not Draw succeeded.
    api.gl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissoring)
    {
        api.Enable(kCapScissorTest);
        api.gl.glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    }
    return drawn;
}
