/*
 * Draws a list of particle renderers once into an OpenGL ES 3 back buffer and returns the picture
 * as bytes. RenderParticleFrameGLES makes the device and a recorder of presented frames, lets
 * RenderParticles draw and present one frame, destroys the device, and only then reads the log and
 * the recorded frame. The fixture around it starts the object model and the particle module, and
 * saves the graphics caps that making a device overwrites. The geometry jobs must have been
 * scheduled before DrawParticleNodeGLES is called, because the node draws from the renderer's
 * render data.
 */
#include "DataBuilder/Tests/OpenGLES/ParticleFrameGLES.h"
#include <gtest/gtest.h>
#include <cmath>
#include <mutex>
#include <string>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

void ParticlePictureTestGLES::SetUp()
{
    StartObjectModelForTests();
    InitializeParticlesModule();
    // A copy by value, taken before a test makes its device, so TearDown can put back exactly what
    // was there.
    m_SavedCaps = GetGraphicsCaps();
}

void ParticlePictureTestGLES::TearDown()
{
    for (GameObject* object : m_Objects)
        DestroyObjectHighLevel(object);
    // The pointers dangle once their objects are destroyed, so the list is emptied with them.
    m_Objects.clear();
    GetGraphicsCaps() = m_SavedCaps;
}

void DrawParticleNodeGLES(const ParticleSystemRenderer& renderer, int slot)
{
    // A queue with a single node stands in for the one a camera would fill, so the draw callback
    // runs without culling or sorting.
    RenderNodeQueue queue(kMemRenderer);
    queue.GetNodeArray().resize_initialized(1, RenderNode{});
    ParticleRenderNodeData data{renderer.GetRenderData(), renderer.GetMaskInteraction()};
    RenderNode& node = queue.GetNode(0);
    node.customData = &data;
    ParticleSystemRenderer::DrawNode(queue, 0, 0, slot);
    // The node points at a local of this function, so the pointer is taken out before the queue is
    // cleared and cannot be followed there.
    node.customData = nullptr;
    queue.Clear(false);
}

namespace
{
void SetParticleStates(GfxDevice& device, bool depthTested)
{
    GfxRasterState twoSided;
    twoSided.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(twoSided));
    GfxDepthState depth;
    if (depthTested)
    {
        depth.depthWrite = 1;
        depth.depthFunc = 4; // less-equal
    }
    else
        depth.depthWrite = 0;
    device.SetDepthState(device.CreateDepthState(depth));
    // Blending uses the same factors for colour and alpha. With the products added, a fragment of
    // alpha 0.5 over the background's alpha 1 leaves 0.5 * 0.5 + 1 * 0.5 = 0.75, so the picture's
    // alpha can fall below one.
    if (!depthTested)
    {
        GfxBlendState blend;
        blend.renderTarget[0].srcBlend = blend.renderTarget[0].srcBlendAlpha = 5;  // source alpha
        blend.renderTarget[0].dstBlend = blend.renderTarget[0].dstBlendAlpha = 10; // one minus source alpha
        device.SetBlendState(device.CreateBlendState(blend));
    }
}

void RenderParticles(const std::vector<ParticleSystemRenderer*>& renderers, const ParticleFrameGLES& frame,
                     GfxDevice& device, const std::string& text, LogCapture& capture)
{
    ShaderSubProgram variant("Particles", kShaderProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()),
                             text.size(), nullptr, ShaderKeywordSet());
    // A failed assertion returns from this function only; the caller still destroys the device and
    // then finds no recorded frame.
    ASSERT_NE(nullptr, variant.EnsureGpuProgram()) << capture.Text();
    ShaderPropertySheet material(kMemShader);
    Texture* texture = frame.makeTexture();
    MakeTexturedMaterialGLES(material, TextureIDOfGLES(texture));
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    material.SetVector(FastPropertyName::FromName("_TintColor").index, white, 0);
    material.SetFloat(FastPropertyName::FromName("_Softness").index, 0, frame.softness);
    material.SetFloat(FastPropertyName::FromName("_CornerUV").index, 0, frame.cornerUV);

    const float aspect = float(frame.width) / float(frame.height);
    Matrix4x4f projection;
    projection.SetPerspective(40.0f, aspect, 0.3f, 50.0f);
    Matrix4x4f view;
    // The origin lands 8 units from the eye, where half of the 40 degree view covers 8 * tan(20°),
    // about 2.9 units up and, at 128x64, about 5.8 units sideways. Particles beyond that are off
    // the picture.
    view.SetTranslate(Vector3f(0.0f, 0.0f, -8.0f));
    ParticleRenderView particleView;
    particleView.worldToCamera = view;
    particleView.cameraRotation = Quaternionf::identity();
    particleView.nearClip = 0.3f;
    particleView.farClip = 50.0f;
    // Must agree with the projection above: twice the far distance times the tangent of half the
    // view angle, times the aspect. For 128x64 that is 100 * 0.364 * 2, about 72.8.
    particleView.viewWidthAtFar = 2.0f * 50.0f * std::tan(20.0f * 0.017453292f) * aspect;

    device.BeginFrame();
    const ColorRGBAf background(0.08f, 0.08f, 0.12f, 1.0f);
    device.Clear(kGfxClearAll, &background, 1.0f, 0);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.UpdateViewProjectionMatrix();
    device.SetViewport(Rectf(0.0f, 0.0f, float(frame.width), float(frame.height)));
    SetParticleStates(device, frame.depthTested);
    // Comes after the default states are set, so the hook can replace them for the whole frame.
    if (frame.prepare)
        frame.prepare();
    ParticleGeometryJob::Schedule(renderers.data(), renderers.size(), particleView);
    BindPassVariantGLES(device, variant, material);
    for (const ParticleSystemRenderer* renderer : renderers)
    {
        if (frame.draw)
            frame.draw(*renderer);
        else
        {
            ASSERT_GT(renderer->GetRenderData().particleCount, 0u);
            DrawParticleNodeGLES(*renderer);
        }
    }
    device.EndFrame();
    device.PresentFrame();
    device.FinishRendering();
    // Whatever makeTexture returns is released here, so it must be a texture that
    // DestroyWhiteTextureGLES can destroy. Rendering has been finished first, so no draw still
    // needs it.
    DestroyWhiteTextureGLES(texture);
    if (frame.cleanup)
        frame.cleanup();
}
} // namespace

void RenderParticleFrameGLES(const std::vector<ParticleSystemRenderer*>& renderers, const ParticleFrameGLES& frame,
                             std::vector<uint8_t>& pixels)
{
    LogCapture capture;
    std::string text;
    // Looked up before any device exists, so a missing shader can return with nothing to tear
    // down.
    ASSERT_TRUE(FindContentPassTextGLES("Particles-AlphaBlended.shader", "PARTICLES", {}, text)) << capture.Text();
    SetRenderingInterfaceGLES(3);
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << capture.Text();
    InstallGfxDevice(*device);
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(frame.width, frame.height);
    PresentedFramesGLES frames;
    // The variant and the property sheet are locals of this call, so both are gone before the
    // device is destroyed.
    RenderParticles(renderers, frame, *device, text, capture);
    DestroyGfxDevice();
    SetRenderingInterfaceGLES(3);
    // Checked after the device has gone, so messages logged while it is torn down count too.
    EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();
    EXPECT_FALSE(capture.Contains("nothing is drawn")) << capture.Text();
    std::lock_guard<std::mutex> lock(frames.mutex);
    // If drawing stopped before the present, the list is empty and the caller's pixels stay
    // untouched.
    ASSERT_EQ(1u, frames.frames.size());
    pixels = frames.frames[0];
}
