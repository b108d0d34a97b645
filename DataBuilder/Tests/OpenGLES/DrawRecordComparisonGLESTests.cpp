// One small scene issued through the OpenGL ES device (on Mesa) and through the Metal device (on
// the recording layer): a lit textured mesh and a depth-tested mesh overlapping it drawn into a
// render texture, then on the back buffer the mesh again and a blended quad sampling the render
// texture. Each device's
// draws are taken from its own record (on OpenGL ES the draw calls are intercepted and the GL
// state read at each one; on Metal the layer's draw log) and put in one form, and the two lists
// must agree draw for draw: the pass, the mesh, the index range, blending, depth and culling and
// the texture bound. A back buffer cleared by its load action reads back its colour on both.
#include <EGL/egl.h>
#include <GLES3/gl32.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLDrawRecord.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestShell.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Width and height of the colour and depth surfaces of the render-texture pass, and of the
// viewport set for it; the three have to agree.
constexpr int kComparedTargetSize = 16;

// One draw in the form both devices' records are put in.
// The scene's textures as the records name them (the devices allocate different IDs).
enum ComparedTexture
{
    // Used for the sampled texture and for the pass target alike. Zero means no texture when
    // sampling and the back buffer as a target.
    kComparedNone = 0,
    kComparedChecker = 1,
    kComparedRenderTexture = 2,
    // A texture that is bound but is not one of the scene's. It is kept apart from zero so that a
    // wrong binding shows up as a difference and not as an empty slot.
    kComparedUnknown = 3,
};

// Holds plain numbers and words in place of GL or Metal enums, so two records compare field by
// field. The converters ComparedGLDraws and ComparedMetalDraws fill it and must use the same words
// for the same state.
struct ComparedDraw
{
    int target = kComparedNone; // the back buffer
    int mesh = 0;         // 1 or 2, 0: neither of the scene's meshes
    // Counted in indices, not bytes: the second quad of mesh 1 starts at 6.
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    std::string blend;     // "off" or "source/destination"
    std::string depthTest; // the compare function, "off" without depth testing
    // Stays false when depthTest is "off", because both converters clear it for an untested draw.
    bool depthWrite = false;
    std::string cull;
    int texture = kComparedNone; // at slot 0

    // EXPECT_EQ on the two vectors relies on this. A new field has to be added here too, or a
    // difference in it passes unnoticed, and to DescribeComparedDraws, or the failure text will
    // not show it.
    bool operator==(const ComparedDraw& other) const
    {
        return target == other.target && mesh == other.mesh && firstIndex == other.firstIndex &&
               indexCount == other.indexCount && blend == other.blend && depthTest == other.depthTest &&
               depthWrite == other.depthWrite && cull == other.cull && texture == other.texture;
    }
};

// Writes one line per draw for failure messages. The first draw of the scene reads "target 2 mesh
// 1 indices 0+12 blend off depth lequal write cull back texture 1".
std::string DescribeComparedDraws(const std::vector<ComparedDraw>& draws)
{
    std::ostringstream out;
    for (const ComparedDraw& d : draws)
        out << "target " << d.target << " mesh " << d.mesh << " indices " << d.firstIndex << "+" << d.indexCount
            << " blend " << d.blend << " depth " << d.depthTest << (d.depthWrite ? " write" : " nowrite") << " cull "
            << d.cull << " texture " << d.texture << "\n";
    return out.str();
}

// The scene's objects on one device.
struct ComparisonSceneObjects
{
    // Entry 0 is mesh 1 and entry 1 is mesh 2. The buffers, textures and surfaces live until
    // ReleaseComparisonScene and belong to the device that made them.
    GfxBuffer* vertices[2] = {};
    GfxBuffer* indices[2] = {};
    VertexDeclaration* declaration = nullptr;
    TextureID checker = 0;
    TextureID targetID = 0;
    RenderSurfaceBase* targetColor = nullptr;
    RenderSurfaceBase* targetDepth = nullptr;
};

// Mesh 1: two quads (12 indices); mesh 2: one quad further back.
void CreateComparisonScene(GfxDevice& device, ComparisonSceneObjects& scene)
{
    // Each vertex is eight floats: position, normal, texture coordinate. Mesh 2 is padded with
    // four zero vertices so that both meshes have 8 vertices in 256 bytes and one vertexCount fits
    // either; no index it draws reaches the padding.
    const float quads[2][8][8] = {
        {{-1, -1, 0, 0, 0, 1, 0, 0},
         {1, -1, 0, 0, 0, 1, 1, 0},
         {1, 1, 0, 0, 0, 1, 1, 1},
         {-1, 1, 0, 0, 0, 1, 0, 1},
         {-0.5f, -0.5f, 0.2f, 0, 0, 1, 0, 0},
         {0.5f, -0.5f, 0.2f, 0, 0, 1, 1, 0},
         {0.5f, 0.5f, 0.2f, 0, 0, 1, 1, 1},
         {-0.5f, 0.5f, 0.2f, 0, 0, 1, 0, 1}},
        {{-0.8f, -0.2f, 0.5f, 0, 0, 1, 0, 0},
         {0.2f, -0.2f, 0.5f, 0, 0, 1, 1, 0},
         {0.2f, 0.8f, 0.5f, 0, 0, 1, 1, 1},
         {-0.8f, 0.8f, 0.5f, 0, 0, 1, 0, 1},
         {}, {}, {}, {}},
    };
    // Indices 0 to 5 draw the quad of vertices 0 to 3, and indices 6 to 11 the quad of vertices 4
    // to 7. Both meshes get the full list, but the scene draws just the first six for mesh 2.
    const uint16_t triangles[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    // Each mesh gets its own index buffer although the contents are equal, because the converters
    // tell the meshes apart by the index buffer bound at the draw. Sharing one would make both
    // draws report the same mesh.
    for (int mesh = 0; mesh < 2; ++mesh)
    {
        GfxBufferDesc vertexDesc;
        vertexDesc.size = sizeof(quads[mesh]);
        vertexDesc.stride = 32;
        scene.vertices[mesh] = device.CreateBuffer(vertexDesc);
        device.UpdateBuffer(scene.vertices[mesh], quads[mesh], 0);
        GfxBufferDesc indexDesc;
        indexDesc.size = sizeof(triangles);
        indexDesc.stride = 2;
        indexDesc.target = kGfxBufferTargetIndex;
        scene.indices[mesh] = device.CreateBuffer(indexDesc);
        device.UpdateBuffer(scene.indices[mesh], triangles, 0);
    }
    VertexChannelsInfo layout;
    // The offsets follow the float layout above: three floats of position end at byte 12, three of
    // normal at 24, and two of texture coordinate at 32, which is the stride given to the vertex
    // buffers.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, 0, 2};
    scene.declaration = device.GetVertexDeclaration(layout);

    // Four RGBA texels, two light and two blue, placed diagonally; a row of two is 8 bytes.
    const uint8_t pixels[16] = {235, 235, 235, 255, 40, 60, 150, 255, 40, 60, 150, 255, 235, 235, 235, 255};
    scene.checker = device.AllocTextureID();
    device.UploadTexture2D(scene.checker, 2, pixels, sizeof(pixels), 2, 2, kFormatRGBA8_UNorm, 1, 0);
    scene.targetID = device.AllocTextureID();
    // The colour surface is created on targetID, so the last draw can sample by that ID what the
    // first pass rendered. The depth surface is given ID 0 and has no texture ID to free later.
    scene.targetColor = device.CreateRenderColorSurface(scene.targetID, kComparedTargetSize, kComparedTargetSize, 1, 1,
                                                        -1, 2, kFormatRGBA8_UNorm, 0);
    scene.targetDepth =
        device.CreateRenderDepthSurface(0, kComparedTargetSize, kComparedTargetSize, 1, 1, 2, 2, 0);
}

// Call it while the device is still alive and has finished the frame, and after the draws were
// converted, since the converters look up these buffers and IDs. The checker's texture is deleted
// before its ID is given back, and the colour surface is destroyed before targetID is.
void ReleaseComparisonScene(GfxDevice& device, ComparisonSceneObjects& scene)
{
    for (int mesh = 0; mesh < 2; ++mesh)
    {
        device.DeleteBuffer(scene.vertices[mesh]);
        device.DeleteBuffer(scene.indices[mesh]);
    }
    device.DeleteTexture(scene.checker);
    device.FreeTextureID(scene.checker);
    device.DestroyRenderSurface(scene.targetColor);
    device.DestroyRenderSurface(scene.targetDepth);
    device.FreeTextureID(scene.targetID);
}

// The three state objects one draw needs, made by the device and passed back to the same device by
// the draw helper.
struct ComparisonDrawState
{
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
};

// depthFunc and cull are the engine's own numbers. The test's expected lists show how they come
// out: 4 is recorded as "lequal" and 2 as "less", while cull 2 is "back", 1 is "front" and 0 is
// "off".
ComparisonDrawState MakeComparisonState(GfxDevice& device, bool blended, uint8_t depthFunc, bool depthWrite, int cull)
{
    GfxBlendState blend;
    if (blended)
    {
        // The alpha factors are set equal to the colour ones. Both converters report the RGB pair,
        // so that is what gets compared.
        blend.renderTarget[0].srcBlend = blend.renderTarget[0].srcBlendAlpha = 5;  // source alpha
        blend.renderTarget[0].dstBlend = blend.renderTarget[0].dstBlendAlpha = 10; // one minus source alpha
    }
    GfxDepthState depth;
    depth.depthFunc = depthFunc;
    depth.depthWrite = depthWrite ? 1 : 0;
    GfxRasterState raster;
    raster.cullMode = cull;
    return {device.CreateBlendState(blend), device.CreateDepthState(depth), device.CreateRasterState(raster)};
}

// The scene's device calls, the same on both devices; bindPrograms binds each device's programs
// for the texture a draw samples, backBuffer gives the device's back-buffer targets.
template <class BindPrograms, class BackBuffer>
void IssueComparisonScene(GfxDevice& device, const ComparisonSceneObjects& scene, BindPrograms bindPrograms,
                          BackBuffer backBuffer)
{
    // This state and the next differ in both compare function and culling, so a device that failed
    // to change state between the first two draws would be caught.
    const ComparisonDrawState opaque = MakeComparisonState(device, false, 4, true, 2);
    const ComparisonDrawState overlap = MakeComparisonState(device, false, 2, true, 1);
    // The back buffer pass tests no depth: the Metal test shell's display has no depth texture.
    const ComparisonDrawState screenOpaque = MakeComparisonState(device, false, 8, false, 2);
    // Compare function 8 without depth writes counts as no depth test in both converters, so this
    // draw is expected as "off".
    const ComparisonDrawState blended = MakeComparisonState(device, true, 8, false, 0);
    // With view, projection and world all identity, the mesh coordinates pass through the
    // transforms unchanged, and the first quad spans -1 to 1 in x and y.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(identity);

    // Sets every piece of state again for each draw, so no draw depends on what the one before it
    // left behind. The mesh number counts from 1, as in ComparedDraw, hence the "mesh - 1" when
    // indexing.
    auto draw = [&](const ComparisonDrawState& state, int mesh, uint32_t firstIndex, uint32_t count, TextureID texture) {
        device.SetBlendState(state.blend);
        device.SetDepthState(state.depth);
        device.SetRasterState(state.raster);
        bindPrograms(texture);
        GfxTextureParam param = {0, 0, 0, texture};
        // Needed in addition to bindPrograms: the Metal version of that callback ignores the
        // texture it is given, so the binding at slot 0 comes from here.
        device.SetTextures(kShaderFragment, 1, &param);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        // The range starts at a byte offset and an index takes 2 bytes. The blended draw passes 6,
        // which becomes byte 12, and both converters turn it back into 6.
        range.firstIndexByte = firstIndex * 2;
        range.indexCount = count;
        range.vertexCount = 8;
        GfxBuffer* streams[1] = {scene.vertices[mesh - 1]};
        device.DrawBuffers(scene.indices[mesh - 1], 2, streams, nullptr, 1, &range, 1, scene.declaration);
    };

    // The render-texture pass: the lit textured mesh and the depth-tested overlap.
    GfxRenderTargetSetup texturePass;
    texturePass.color[0] = scene.targetColor;
    texturePass.depth = scene.targetDepth;
    texturePass.colorCount = 1;
    texturePass.cubeFace = -1;
    // The load action says that the pass starts cleared; the Clear call after SetRenderTargets
    // supplies the colour and depth values.
    texturePass.colorLoadAction[0] = kLoadActionClear;
    texturePass.depthLoadAction = kLoadActionClear;
    device.SetRenderTargets(texturePass);
    device.SetViewport(Rectf(0.0f, 0.0f, float(kComparedTargetSize), float(kComparedTargetSize)));
    const ColorRGBAf black(0.0f, 0.0f, 0.0f, 1.0f);
    device.Clear(kGfxClearAll, &black, 1.0f, 0);
    draw(opaque, 1, 0, 12, scene.checker);
    draw(overlap, 2, 0, 6, scene.checker);

    // The back buffer: the mesh again and the blended quad sampling the render texture.
    GfxRenderTargetSetup screen = backBuffer();
    screen.colorLoadAction[0] = kLoadActionClear;
    screen.depthLoadAction = kLoadActionClear;
    device.SetRenderTargets(screen);
    // Covers the whole back buffer, matching the 64 by 32 size that RunOnGLES gives its device.
    device.SetViewport(Rectf(0.0f, 0.0f, 64.0f, 32.0f));
    const ColorRGBAf sky(0.25f, 0.5f, 0.75f, 1.0f);
    device.Clear(kGfxClearAll, &sky, 1.0f, 0);
    draw(screenOpaque, 1, 0, 6, scene.checker);
    // Draws the second quad of mesh 1, indices 6 to 11. The target was switched to the back buffer
    // first, so targetID is no longer being rendered to when it is sampled.
    draw(blended, 1, 6, 6, scene.targetID);
}

// The clear by load action: the back buffer made the target anew (after the render texture, so that
// a pass begins), cleared and read back with no draw between.
template <class BackBuffer>
std::vector<uint8_t> ClearAndCaptureBackBuffer(GfxDevice& device, const ComparisonSceneObjects& scene,
                                               BackBuffer backBuffer)
{
    GfxRenderTargetSetup texturePass;
    texturePass.color[0] = scene.targetColor;
    texturePass.depth = scene.targetDepth;
    texturePass.colorCount = 1;
    texturePass.cubeFace = -1;
    // Load keeps the contents of the render texture; this pass exists just to move the target away
    // from the back buffer.
    texturePass.colorLoadAction[0] = kLoadActionLoad;
    texturePass.depthLoadAction = kLoadActionLoad;
    device.SetRenderTargets(texturePass);
    GfxRenderTargetSetup screen = backBuffer();
    screen.colorLoadAction[0] = kLoadActionClear;
    device.SetRenderTargets(screen);
    // Differs from the sky colour the scene cleared to, so a back buffer that kept its earlier
    // contents does not pass.
    const ColorRGBAf colour(1.0f, 0.5f, 0.0f, 1.0f);
    device.Clear(kGfxClearColor, &colour, 1.0f, 0);
    // Starts as zeros. A failed capture is a non-fatal failure and the function still returns, so
    // the caller can index four channels either way.
    std::vector<uint8_t> pixel(4, 0);
    // One pixel is enough because the clear fills the target evenly, and for the same reason it
    // does not matter whether rows count from the top or the bottom.
    EXPECT_TRUE(device.CaptureScreenImage(10, 10, 1, 1, pixel.data()));
    return pixel;
}

// ---- OpenGL ES: the draw calls intercepted, the GL state read at each.

struct GLDrawSeen
{
    // Raw GL values as read at the draw call. They are translated later by ComparedGLDraws, since
    // the intercepting functions have no access to the scene. This field stays 0 for the default
    // framebuffer.
    GLint framebufferTexture = 0;
    GLint elementBuffer = 0;
    // With an element buffer bound, the pointer argument of a GL draw is a byte offset into that
    // buffer, not an address.
    uintptr_t indexOffset = 0;
    GLsizei count = 0;
    GLboolean blend = GL_FALSE;
    GLint source = 0, destination = 0;
    GLboolean depthTest = GL_FALSE;
    GLint depthFunc = 0;
    GLboolean depthWrite = GL_FALSE;
    GLboolean cullFace = GL_FALSE;
    GLint cullMode = 0;
    GLint texture = 0;
};
// A global because GL entry points are plain functions with no user argument to carry a list.
// RunOnGLES empties it before the scene's frame.
std::vector<GLDrawSeen> g_ComparisonGLDraws;

// Asks EGL directly for the entry point and does not go through the recorder, so the intercepting
// functions reach the driver and do not call themselves. F must match the real signature, as the
// cast is unchecked.
template <class F>
F ComparisonGLFunction(const char* name)
{
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

// Runs just before the draw is forwarded, so it sees the state the draw will use. The function
// pointers are static and looked up once, on the first draw.
void NoteComparisonGLDraw(const void* indices, GLsizei count)
{
    static auto isEnabled = ComparisonGLFunction<GLboolean (*)(GLenum)>("glIsEnabled");
    static auto getInteger = ComparisonGLFunction<void (*)(GLenum, GLint*)>("glGetIntegerv");
    static auto getBoolean = ComparisonGLFunction<void (*)(GLenum, GLboolean*)>("glGetBooleanv");
    static auto activeTexture = ComparisonGLFunction<void (*)(GLenum)>("glActiveTexture");
    static auto attachment =
        ComparisonGLFunction<void (*)(GLenum, GLenum, GLenum, GLint*)>("glGetFramebufferAttachmentParameteriv");
    GLDrawSeen seen;
    GLint framebuffer = 0;
    getInteger(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // The default framebuffer has no GL_COLOR_ATTACHMENT0 and querying it would raise a GL error,
    // so type stays GL_NONE there. The name is then read for texture attachments alone, because a
    // renderbuffer can have the same number as a texture.
    GLint type = GL_NONE;
    if (framebuffer != 0)
        attachment(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_TEXTURE)
        attachment(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                   &seen.framebufferTexture);
    getInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING, &seen.elementBuffer);
    seen.indexOffset = reinterpret_cast<uintptr_t>(indices);
    seen.count = count;
    seen.blend = isEnabled(GL_BLEND);
    // The factors are read even when blending is off; the converter ignores them in that case.
    getInteger(GL_BLEND_SRC_RGB, &seen.source);
    getInteger(GL_BLEND_DST_RGB, &seen.destination);
    seen.depthTest = isEnabled(GL_DEPTH_TEST);
    getInteger(GL_DEPTH_FUNC, &seen.depthFunc);
    getBoolean(GL_DEPTH_WRITEMASK, &seen.depthWrite);
    seen.cullFace = isEnabled(GL_CULL_FACE);
    getInteger(GL_CULL_FACE_MODE, &seen.cullMode);
    // GL_TEXTURE_BINDING_2D answers for the active unit, so unit 0 is selected for the query and
    // the former unit restored. Without the restore, the device's next texture call could land on
    // the wrong unit.
    GLint unit = GL_TEXTURE0;
    getInteger(GL_ACTIVE_TEXTURE, &unit);
    activeTexture(GL_TEXTURE0);
    getInteger(GL_TEXTURE_BINDING_2D, &seen.texture);
    activeTexture(GLenum(unit));
    g_ComparisonGLDraws.push_back(seen);
}

// Installed in place of glDrawElements: notes the state, then forwards the call unchanged so that
// the frame is still drawn.
void GL_APIENTRY ComparisonDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static auto real = ComparisonGLFunction<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    NoteComparisonGLDraw(indices, count);
    real(mode, count, type, indices);
}

void GL_APIENTRY ComparisonDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                                  GLint baseVertex)
{
    // The base vertex is forwarded but not recorded, so a draw looks the same in the list
    // whichever of the two calls the device picks.
    static auto real =
        ComparisonGLFunction<void (*)(GLenum, GLsizei, GLenum, const void*, GLint)>("glDrawElementsBaseVertex");
    NoteComparisonGLDraw(indices, count);
    real(mode, count, type, indices, baseVertex);
}

std::string ComparisonGLCompare(GLenum function)
{
    switch (function)
    {
    case GL_LESS: return "less";
    case GL_LEQUAL: return "lequal";
    case GL_EQUAL: return "equal";
    case GL_GREATER: return "greater";
    case GL_GEQUAL: return "gequal";
    case GL_ALWAYS: return "always";
    // The number is kept so that a failure shows it: GL_NOTEQUAL gives "gl 517". The Metal side
    // uses the prefix "metal", so two unlisted values cannot match by chance.
    default: return "gl " + std::to_string(function);
    }
}

std::string ComparisonGLFactor(GLenum factor)
{
    switch (factor)
    {
    case GL_ZERO: return "zero";
    case GL_ONE: return "one";
    case GL_SRC_ALPHA: return "srcalpha";
    case GL_ONE_MINUS_SRC_ALPHA: return "oneminussrcalpha";
    default: return "gl " + std::to_string(factor);
    }
}

// Which of the scene's textures a GL texture name is.
int ComparisonGLTexture(GLint name, const ComparisonSceneObjects& scene)
{
    // Name 0 covers both an empty texture unit and the back buffer, for which NoteComparisonGLDraw
    // leaves the attachment name at 0.
    if (name == 0)
        return kComparedNone;
    const TextureRecordGLES* checker = TextureIdMapGLES::Get(scene.checker);
    const TextureRecordGLES* target = TextureIdMapGLES::Get(scene.targetID);
    if (checker != nullptr && GLint(checker->texture) == name)
        return kComparedChecker;
    if (target != nullptr && GLint(target->texture) == name)
        return kComparedRenderTexture;
    return kComparedUnknown;
}

// Must run before ReleaseComparisonScene, because names are matched against the scene's live
// buffers and texture records.
std::vector<ComparedDraw> ComparedGLDraws(const ComparisonSceneObjects& scene)
{
    std::vector<ComparedDraw> draws;
    for (const GLDrawSeen& seen : g_ComparisonGLDraws)
    {
        ComparedDraw d;
        d.target = ComparisonGLTexture(seen.framebufferTexture, scene);
        // The mesh stays 0 when neither index buffer matches, which then fails against the
        // expected 1 or 2.
        for (int mesh = 0; mesh < 2; ++mesh)
            if (GLint(static_cast<BufferGLES*>(scene.indices[mesh])->GetGLName()) == seen.elementBuffer)
                d.mesh = mesh + 1;
        // The scene's indices are 16-bit, so byte offset 12 becomes index 6.
        d.firstIndex = uint32_t(seen.indexOffset / 2);
        d.indexCount = uint32_t(seen.count);
        d.blend = seen.blend ? ComparisonGLFactor(GLenum(seen.source)) + "/" + ComparisonGLFactor(GLenum(seen.destination))
                             : "off";
        // A test that always passes without writing tests nothing.
        const bool tested = seen.depthTest && (seen.depthFunc != GL_ALWAYS || seen.depthWrite);
        d.depthTest = tested ? ComparisonGLCompare(GLenum(seen.depthFunc)) : "off";
        // GL writes no depth while the depth test is disabled, whatever the write mask says, so
        // the mask counts just for a tested draw.
        d.depthWrite = tested && seen.depthWrite;
        d.cull = !seen.cullFace ? "off" : seen.cullMode == GL_FRONT ? "front" : seen.cullMode == GL_BACK ? "back" : "both";
        d.texture = ComparisonGLTexture(seen.texture, scene);
        draws.push_back(d);
    }
    return draws;
}

// ---- Metal: the layer's draw log.

std::string ComparisonMetalCompare(MTLCompareFunction function)
{
    // The device draws with reversed depth: greater stands for less.
    switch (function)
    {
    // The words name the comparison before the reversal. A "lequal" draw reaches Metal as
    // GreaterEqual and is turned back into "lequal" here, matching the GL list; Equal and Always
    // mean the same in either direction.
    case MTLCompareFunctionGreater: return "less";
    case MTLCompareFunctionGreaterEqual: return "lequal";
    case MTLCompareFunctionEqual: return "equal";
    case MTLCompareFunctionLess: return "greater";
    case MTLCompareFunctionLessEqual: return "gequal";
    case MTLCompareFunctionAlways: return "always";
    default: return "metal " + std::to_string(function);
    }
}

std::string ComparisonMetalFactor(MTLBlendFactor factor)
{
    switch (factor)
    {
    case MTLBlendFactorZero: return "zero";
    case MTLBlendFactorOne: return "one";
    case MTLBlendFactorSourceAlpha: return "srcalpha";
    case MTLBlendFactorOneMinusSourceAlpha: return "oneminussrcalpha";
    default: return "metal " + std::to_string(factor);
    }
}

// Which of the scene's textures a Metal texture is.
int ComparisonMetalTexture(const MTLTexture* texture, const ComparisonSceneObjects& scene)
{
    if (texture == nullptr)
        return kComparedNone;
    const TextureEntryMetal* checker = GetTextureEntryMetal(scene.checker);
    if (checker != nullptr && checker->texture == texture)
        return kComparedChecker;
    const TextureEntryMetal* target = GetTextureEntryMetal(scene.targetID);
    // The render texture is recognised either as the surface's main texture or through the entry
    // registered under targetID, so it is found both as a pass target and as a sampled texture.
    if (texture == AsMetalSurface(scene.targetColor)->mainTexture || (target != nullptr && target->texture == texture))
        return kComparedRenderTexture;
    return kComparedUnknown;
}

// Call it before the frame is presented: the back buffer is recognised by comparing with the
// current drawable, and the next frame may have another one.
std::vector<ComparedDraw> ComparedMetalDraws(const std::vector<MTLDrawRecord>& log, const ComparisonSceneObjects& scene)
{
    std::vector<ComparedDraw> draws;
    for (const MTLDrawRecord& record : log)
    {
        ComparedDraw d;
        // This frame's drawable is the back buffer.
        d.target = record.colorTexture == GetMetalShellServices().acquireMainDrawableTexture()
                       ? int(kComparedNone)
                       : ComparisonMetalTexture(record.colorTexture, scene);
        for (int mesh = 0; mesh < 2; ++mesh)
            if (static_cast<BufferMetal*>(scene.indices[mesh])->GetMTLBuffer() == record.indexBuffer)
                d.mesh = mesh + 1;
        // The log gives a byte offset, so start 12 with 2-byte indices is index 6. The check
        // avoids dividing by zero for a record with no index size.
        d.firstIndex = record.indexBytes != 0 ? uint32_t(record.start / record.indexBytes) : 0;
        d.indexCount = uint32_t(record.count);
        // Attachment 0 is enough because both passes of the scene have a single colour target.
        const MTLRenderPipelineColorAttachmentValues& color = record.pipeline->descriptor().colorAttachments[0];
        d.blend = color.blendingEnabled ? ComparisonMetalFactor(color.sourceRGBBlendFactor) + "/" +
                                              ComparisonMetalFactor(color.destinationRGBBlendFactor)
                                        : "off";
        // No depth-stencil state, or one that always passes without writing, tests nothing.
        const bool tested = record.depthStencil != nullptr &&
                            (record.depthStencil->descriptor().depthCompareFunction != MTLCompareFunctionAlways ||
                             record.depthStencil->descriptor().depthWriteEnabled);
        // tested is false when there is no depth-stencil state, so the pointer is not followed in
        // that case, here or on the next line.
        d.depthTest = tested ? ComparisonMetalCompare(record.depthStencil->descriptor().depthCompareFunction) : "off";
        d.depthWrite = tested && record.depthStencil->descriptor().depthWriteEnabled;
        d.cull = record.cullMode == MTLCullModeNone ? "off" : record.cullMode == MTLCullModeFront ? "front" : "back";
        d.texture = ComparisonMetalTexture(record.fragmentTextures[0], scene);
        draws.push_back(d);
    }
    return draws;
}

// These programs read no vertex data and sample no texture. The draws are compared by their
// recorded state and the read-back by its clear colour, so shading has no bearing on the result.
const char kComparisonMetalVertex[] = "vertex float4 vmain(uint id [[vertex_id]]) { return float4(0); }\n";
const char kComparisonMetalFragment[] = "fragment half4 fmain(float4 p [[position]]) { return half4(1.0h); }\n";

// Each run creates its own device, and the graphics caps are global, so they are saved before the
// test and put back after it. TearDown also runs when a fatal assertion ended a run early.
class DrawRecordComparisonTest : public testing::Test
{
protected:
    void SetUp() override { m_SavedCaps = GetGraphicsCaps(); }
    void TearDown() override
    {
        SetRenderingInterfaceGLES(3);
        SetGfxThreadingMode(0);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // The scene on the OpenGL ES device, with its draws and the load-action clear read back.
    void RunOnGLES(std::vector<ComparedDraw>& draws, std::vector<uint8_t>& cleared)
    {
        // The shader text is declared outside the inner block because the variant is given a
        // pointer into it.
        std::string text;
        ASSERT_TRUE(FindContentPassTextGLES("Standard.shader", "VERTEXLIT", {}, text));
        // The recorder and its two replacements are set up before the device is created, so that
        // the device picks them up when it fetches its GL functions. The recorder is still in
        // scope when DestroyGfxDevice is called.
        GLCallRecorder recorder(GLCallRecorder::kRealDriver);
        recorder.SetStubFunction("glDrawElements", reinterpret_cast<void*>(&ComparisonDrawElements));
        recorder.SetStubFunction("glDrawElementsBaseVertex", reinterpret_cast<void*>(&ComparisonDrawElementsBaseVertex));
        SetRenderingInterfaceGLES(6);
        SetGfxThreadingMode(0);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
        ASSERT_NE(nullptr, device) << m_Capture.Text();
        InstallGfxDevice(*device);
        GfxDeviceGLES* gles = dynamic_cast<GfxDeviceGLES*>(device);
        ASSERT_NE(nullptr, gles);
        gles->SetBackBufferSize(64, 32);
        {
            // The inner block makes the variant go out of scope before DestroyGfxDevice, while the
            // device its GPU program was made on still exists.
            ShaderSubProgram variant("Standard", kShaderProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()),
                                     text.size(), nullptr, ShaderKeywordSet());
            ASSERT_NE(nullptr, variant.EnsureGpuProgram()) << m_Capture.Text();
            ComparisonSceneObjects scene;
            CreateComparisonScene(*device, scene);
            auto bindPrograms = [&](TextureID texture) {
                // A fresh property sheet for each draw, holding the texture that draw samples, so
                // nothing carries over from the previous material.
                ShaderPropertySheet material(kMemShader);
                MakeTexturedMaterialGLES(material, texture);
                BindPassVariantGLES(*device, variant, material);
            };
            auto backBuffer = [&] { return gles->GetFramebuffers().GetDefaultSetup(); };
            // Drops any draws noted since the device was created, leaving the list to the scene.
            g_ComparisonGLDraws.clear();
            device->BeginFrame();
            IssueComparisonScene(*device, scene, bindPrograms, backBuffer);
            // Converted before the clear is read back, so that a draw the capture might issue
            // cannot add to the four of the scene.
            draws = ComparedGLDraws(scene);
            cleared = ClearAndCaptureBackBuffer(*device, scene, backBuffer);
            device->EndFrame();
            device->PresentFrame();
            device->FinishRendering();
            ReleaseComparisonScene(*device, scene);
        }
        DestroyGfxDevice();
    }

    // The same on the Metal device over the recording layer.
    void RunOnMetal(std::vector<ComparedDraw>& draws, std::vector<uint8_t>& cleared)
    {
        NSAutoreleasePool pool;
        // Declared before the device is made and destroyed after it is deleted, so the layer is
        // there for the device's whole life.
        MetalDeviceTestShell shell;
        GfxDeviceMetal* device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        ASSERT_NE(nullptr, device);
        // There may be no current device at this point; null is remembered then and put back at
        // the end.
        GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(device);
        GpuProgramMetal* programs[2] = {TEVRA_NEW(GpuProgramMetal, kMemGfxDevice)(),
                                        TEVRA_NEW(GpuProgramMetal, kMemGfxDevice)()};
        programs[0]->CreateFromShaderLabSource(kGpuProgramMetalVertex, "vmain", kComparisonMetalVertex,
                                               strlen(kComparisonMetalVertex));
        programs[1]->CreateFromShaderLabSource(kGpuProgramMetalFragment, "fmain", kComparisonMetalFragment,
                                               strlen(kComparisonMetalFragment));
        {
            // An inner pool, drained at the end of the block, so objects autoreleased during the
            // frame are let go before the programs and the device are deleted.
            NSAutoreleasePool framePool;
            ComparisonSceneObjects scene;
            CreateComparisonScene(*device, scene);
            auto bindPrograms = [&](TextureID) {
                // Indexed by shader type with the vertex program first and the fragment program
                // second; the remaining entries are null. The parameter and value arrays stay null
                // because neither program takes constants.
                const GpuProgram* bound[kShaderTypeCount] = {programs[0], programs[1]};
                const GpuProgramParameters* parameters[kShaderTypeCount] = {};
                const uint8_t* values[kShaderTypeCount] = {};
                device->SetShadersThreadable(bound, parameters, values);
            };
            auto backBuffer = [&] {
                GfxRenderTargetSetup setup;
                setup.color[0] = device->GetBackBufferColorSurface();
                setup.depth = device->GetBackBufferDepthSurface();
                setup.colorCount = 1;
                setup.cubeFace = -1;
                return setup;
            };
            // Switched on before the frame begins, so that the first draw is already in the log.
            shell.device->setDrawLogEnabled(true);
            device->BeginFrame();
            IssueComparisonScene(*device, scene, bindPrograms, backBuffer);
            // The drawable is read back through the layer (its default is a write-only back buffer).
            if (MTLTexture* drawable = GetMetalShellServices().acquireMainDrawableTexture())
                drawable->setFramebufferOnly(false);
            // Taken before the clear and its read-back, as on OpenGL ES, and before PresentFrame,
            // while the drawable is still the one drawn to.
            draws = ComparedMetalDraws(shell.device->drawLog(), scene);
            cleared = ClearAndCaptureBackBuffer(*device, scene, backBuffer);
            device->EndFrame();
            device->PresentFrame();
            // Waits for submitted work to end before the buffers and surfaces it uses are
            // released.
            shell.device->waitUntilIdle();
            ReleaseComparisonScene(*device, scene);
        }
        for (GpuProgramMetal* program : programs)
            TEVRA_DELETE(program, kMemGfxDevice);
        // The global pointer is moved off this device before the deletion, so it does not point at
        // freed memory. The programs are deleted earlier, while the device is still current.
        SetGfxDevice(previous);
        TEVRA_DELETE(device, kMemGfxDevice);
    }

    // Gathers log output, which the assertions in RunOnGLES append to their messages.
    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
};

TEST_F(DrawRecordComparisonTest, BothDevicesIssueTheSameDrawsInTheSameOrder)
{
    std::vector<ComparedDraw> gles, metal;
    std::vector<uint8_t> glesCleared, metalCleared;
    RunOnGLES(gles, glesCleared);
    // An ASSERT inside a helper returns from that helper alone, so the test has to check for
    // itself before it goes on with half-filled results.
    if (HasFatalFailure())
        return;
    RunOnMetal(metal, metalCleared);
    if (HasFatalFailure())
        return;

    // Fatal, because the loop below indexes four entries. The list comparison after it is
    // non-fatal, so a mismatch between the devices still lets the per-draw checks run.
    ASSERT_EQ(gles.size(), 4u) << DescribeComparedDraws(gles);
    EXPECT_EQ(gles, metal) << "OpenGL ES:\n" << DescribeComparedDraws(gles) << "Metal:\n" << DescribeComparedDraws(metal);
    // What the scene asked for, on the OpenGL ES record.
    const int targets[4] = {kComparedRenderTexture, kComparedRenderTexture, kComparedNone, kComparedNone};
    const int meshes[4] = {1, 2, 1, 1};
    // First index and count for each draw: all of mesh 1, the quad of mesh 2, then the two quads
    // of mesh 1 separately.
    const uint32_t ranges[4][2] = {{0, 12}, {0, 6}, {0, 6}, {6, 6}};
    const char* depth[4] = {"lequal", "less", "off", "off"};
    const char* cull[4] = {"back", "front", "back", "off"};
    const int textures[4] = {kComparedChecker, kComparedChecker, kComparedChecker, kComparedRenderTexture};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(gles[i].target, targets[i]) << i;
        EXPECT_EQ(gles[i].mesh, meshes[i]) << i;
        EXPECT_EQ(gles[i].firstIndex, ranges[i][0]) << i;
        EXPECT_EQ(gles[i].indexCount, ranges[i][1]) << i;
        EXPECT_EQ(gles[i].blend, i == 3 ? "srcalpha/oneminussrcalpha" : "off") << i;
        EXPECT_EQ(gles[i].depthTest, depth[i]) << i;
        EXPECT_EQ(gles[i].cull, cull[i]) << i;
        EXPECT_EQ(gles[i].texture, textures[i]) << i;
    }

    // The clear colour 1, 0.5, 0, 1 in bytes. Half of 255 is 127.5, which a device may store as
    // 127 or 128, hence the tolerance of 1.
    const std::vector<uint8_t> orange = {255, 128, 0, 255};
    for (const std::vector<uint8_t>* pixel : {&glesCleared, &metalCleared})
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR((*pixel)[c], orange[c], 1) << (pixel == &glesCleared ? "OpenGL ES" : "Metal") << " channel " << c;
}
} // namespace
