// A line renderer's strip (a red-to-yellow zig-zag with mitred corners and round caps) and a trail
// renderer's strip (green to blue, narrowing towards its tail) built in their geometry jobs and
// drawn through their render-node draw callback with the content's vertex-colour shader on the
// OpenGL ES device, against one golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The test sets up a line and a trail without game objects, has their geometry jobs build the
// strips for one view, and draws both into a single presented frame. DrawStripNode wraps each
// geometry state in a one-node queue for the draw callback, but binds nothing, so matrices, render
// states and the shader have to be set on the device first. The picture is compared after the
// device is gone.
constexpr int kStripWidth = 96;
// The size is part of the golden picture, and it also sets the projection's aspect, 96 / 72 =
// 1.33.
constexpr int kStripHeight = 72;

// Time 0 is the head of the strip and 1 its tail. Both alpha keys are 1, so only the colour
// changes along the strip.
void SetTwoColourGradient(LineParameters& params, const ColorRGBAf& head, const ColorRGBAf& tail)
{
    const GradientColorKey colours[2] = {{head, 0.0f}, {tail, 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    params.colorGradient.SetColorKeys(colours, 2);
    params.colorGradient.SetAlphaKeys(alphas, 2);
}

// Draws the renderer's prepared strip through its node's draw callback.
void DrawStripNode(const GeometryJobNodeData& state)
{
    RenderNodeQueue queue(kMemRenderer);
    queue.GetNodeArray().resize_initialized(1, RenderNode{});
    // The node gets a pointer to this local copy, which has to live until the callback has
    // returned.
    GeometryJobNodeData copy = state;
    RenderNode& node = queue.GetNode(0);
    node.customData = &copy;
    DrawUtil::DrawLineTrailNode(queue, 0, 0, 0);
    // The pointer is taken out before the queue is cleared, so the queue never handles the address
    // of a local as node data.
    node.customData = nullptr;
    queue.Clear(false);
}
TEST(LineTrailGLES, ALineAndATrailMatchTheirGoldenPicture)
{
    StartObjectModelForTests();
    // Device creation can change these global capabilities, so they are saved here and put back
    // for later tests.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, text)) << capture.Text();

    SetRenderingInterfaceGLES(3);
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << capture.Text();
    InstallGfxDevice(*device);
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kStripWidth, kStripHeight);

    PresentedFramesGLES frames;
    {
        // The block ends the life of the variant and the material while the device still exists.
        ShaderSubProgram variant("Colored", kShaderProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()),
                                 text.size(), nullptr, ShaderKeywordSet());
        // Builds the program now, so that a shader error stops the test here with the log text
        // instead of at the draw.
        ASSERT_NE(nullptr, variant.EnsureGpuProgram()) << capture.Text();
        ShaderPropertySheet material(kMemShader);
        // White leaves the gradient colours of the vertices untinted.
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        material.SetVector(FastPropertyName::FromName("_Color").index, white, 0);

        LineRenderer* line = CreateObjectFromCode<LineRenderer>();
        // The count comes first, since the indices 0 to 2 must exist before they are set. Three
        // points give two segments and one corner, at (-0.2, 0.5).
        line->SetPositionCount(3);
        line->SetPosition(0, Vector3f(-1.3f, -0.7f, 0.0f));
        line->SetPosition(1, Vector3f(-0.2f, 0.5f, 0.0f));
        line->SetPosition(2, Vector3f(0.6f, -0.6f, 0.0f));
        SetLineWidthMultiplier(*line, 0.25f);
        line->GetParameters()->numCapVertices = 4;
        SetTwoColourGradient(*line->GetParameters(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f),
                             ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));

        TrailRenderer* trail = CreateObjectFromCode<TrailRenderer>();
        // The points below are added oldest first, at times 0.0, 0.5 and 1.0. At the preparation
        // time of 1.2 their ages are 1.2, 0.7 and 0.2, all under 2.0, so none has expired.
        trail->SetTime(2.0f);
        SetTrailWidthMultiplier(*trail, 0.3f);
        LineParameters* trailParams = trail->GetParameters();
        // With the multiplier of 0.3 the width goes from 0.3 x 1.0 = 0.3 at the head to 0.3 x 0.2
        // = 0.06 at the tail.
        trailParams->widthCurve.GetKey(0).value = 1.0f;
        trailParams->widthCurve.AddKey(Keyframe(1.0f, 0.2f));
        SetTwoColourGradient(*trailParams, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), ColorRGBAf(0.0f, 0.2f, 1.0f, 1.0f));
        // The head is the transform's position, the origin; the older points rise to the right.
        trail->AddPoint(Vector3f(1.4f, 0.9f, 0.0f), 0.0f);
        trail->AddPoint(Vector3f(1.0f, 0.2f, 0.0f), 0.5f);
        trail->AddPoint(Vector3f(0.5f, 0.3f, 0.0f), 1.0f);

        Matrix4x4f projection;
        projection.SetPerspective(50.0f, float(kStripWidth) / float(kStripHeight), 0.3f, 20.0f);
        Matrix4x4f view;
        view.SetTranslate(Vector3f(0.0f, 0.0f, -3.0f));
        device->BeginFrame();
        const ColorRGBAf background(0.1f, 0.1f, 0.15f, 1.0f);
        device->Clear(kGfxClearAll, &background, 1.0f, 0);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(view);
        // Has to follow both matrix setters, because it combines their values.
        device->UpdateViewProjectionMatrix();
        device->SetWorldMatrix(Matrix4x4f::identity);
        device->SetViewport(Rectf(0.0f, 0.0f, float(kStripWidth), float(kStripHeight)));
        GfxRasterState twoSided;
        twoSided.cullMode = 0;
        device->SetRasterState(device->CreateRasterState(twoSided));
        device->SetDepthState(device->CreateDepthState(GfxDepthState()));

        LineRenderer* lines[] = {line};
        // Both preparations take the same view as the device. They must run before the geometry
        // states are read, as the checks and draws below use their results.
        LineRenderer::PrepareGeometryJobs(lines, 1, view, false);
        TrailRenderer* trails[] = {trail};
        TrailRenderer::PrepareGeometryJobs(trails, 1, view, false, 1.2f);
        ASSERT_GT(line->GetGeometryState().vertexCount, 0u);
        // The head and three added points make four points with two vertices each, 8 in all. The
        // line's caps and corner add vertices of their own, so its count is only checked to be
        // above zero.
        ASSERT_EQ(8u, trail->GetGeometryState().vertexCount);

        // Bound after the matrices are set, because the helper can read the device's built-in
        // values at this moment. One binding serves both strips.
        BindPassVariantGLES(*device, variant, material);
        // The centre lines of the strips cross near (0.11, 0.07), both at z 0, so the order of
        // these two draws can affect the picture there.
        DrawStripNode(line->GetGeometryState());
        DrawStripNode(trail->GetGeometryState());
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();
        // The renderers own the prepared geometry, so they are kept until rendering has finished.
        DestroySingleObject(line);
        DestroySingleObject(trail);
    }
    DestroyGfxDevice();
    SetRenderingInterfaceGLES(3);
    GetGraphicsCaps() = savedCaps;

    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/LineAndTrail.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2))
        << capture.Text();
    // The log is checked as well, so a logged shader or draw message fails the test even when the
    // picture matches.
    EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();
    EXPECT_FALSE(capture.Contains("nothing is drawn")) << capture.Text();
}
} // namespace
