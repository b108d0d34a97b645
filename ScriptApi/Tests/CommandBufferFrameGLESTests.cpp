// Command buffers made from script code, run by the camera's own frame on the OpenGL ES device.
// A buffer that draws a box, attached at the camera's after-opaque event, shows the box in the
// presented frame; removed again, the next frame is the frame from before it was attached. And
// with an image filter that runs between the opaque and the transparent geometry (inverting the
// picture), buffers at the two events around it draw before and after the inversion, and the
// transparent quad is drawn over the inverted picture.
#include <gtest/gtest.h>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/BlitPassShaderGLES.h"
#include "DataBuilder/Tests/OpenGLES/CameraStackInvertFilterGLES.h"
#include "DataBuilder/Tests/OpenGLES/CameraStackInvertShaderGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/CameraEvent.h"
#include "ScriptApi/CoreModule/CommandBuffer.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace
{
namespace te = TevraEngine;
using te::Rendering::CameraEvent;
using te::Rendering::CommandBuffer;

constexpr int kFrameSize = 64;

class CommandBufferFrameScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kFrameSize; }
    int GetHeight() const override { return kFrameSize; }
};

te::Matrix4x4 Placement(const Vector3f& position, float scale)
{
    Matrix4x4f matrix;
    matrix.SetTRS(position, EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.0f)), Vector3f(scale, scale, scale));
    te::Matrix4x4 script;
    static_assert(sizeof(script) == sizeof(matrix), "both are sixteen floats by column");
    std::memcpy(&script, &matrix, sizeof(script));
    return script;
}

class CommandBufferFrameGLESTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, m_ColoredText));
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        m_Device = InstallDirectGfxDeviceGLES();
        ASSERT_NE(nullptr, m_Device) << m_Capture.Text();
        static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kFrameSize, kFrameSize);
        m_OwnPool = !IsRenderBufferPoolOpen();
        if (m_OwnPool)
        {
            ASSERT_TRUE(InitializeRenderBufferManager());
        }
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        ASSERT_TRUE(m_Scene.Create(m_ColoredText));
        m_Scene.AddBox(Vector3f(-0.9f, 0.4f, 0.5f), 1.3f);
        Camera& camera = *m_Scene.camera;
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.3f, 0.6f, 1.0f));
        camera.SetHDR(false);
        camera.SetAllowMSAA(false);
        // A tint of the opaque shader for what the buffers draw.
        m_Tinted = Material::CreateMaterial(m_Scene.opaqueShader, 0);
        m_Tinted->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(1.0f, 0.4f, 0.3f, 1.0f));
    }
    void TearDown() override
    {
        if (m_Tinted != nullptr)
            DestroySingleObject(m_Tinted);
        if (m_Scene.opaqueShader != nullptr)
            m_Scene.Release();
        osk::Collect();
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        if (m_Device != nullptr)
            DestroyGfxDevice();
        if (m_OwnPool)
            CleanupRenderBufferManager();
        SetGfxThreadingMode(0);
        SetScreenManager(m_SavedScreen);
        GetGraphicsCaps() = m_SavedCaps;
        EngineObjectsTest::TearDown();
    }

    // One frame of the player: every camera renders, the back buffer is presented.
    void RenderFrame()
    {
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        m_Device->BeginFrame();
        const ColorRGBAf black(0.0f, 0.0f, 0.0f, 1.0f);
        m_Device->Clear(kGfxClearAll, &black, 1.0f, 0);
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        m_Device->EndFrame();
        m_Device->PresentFrame();
        m_Device->FinishRendering();
    }
    std::vector<std::vector<uint8_t>> Frames()
    {
        std::lock_guard<std::mutex> lock(m_Frames.mutex);
        return m_Frames.frames;
    }
    // The image filters' copy, listed by name as the bundle lists it, from the content's shader.
    Shader* MakeBlitCopyShader()
    {
        std::string copyText;
        if (!FindContentPassTextGLES("BlitCopy.shader", "COPY", {}, copyText))
            return nullptr;
        Shader* shader = MakeBlitPassShaderGLES("Hidden/BlitCopy", copyText);
        GetScriptMapper().AddShader(shader);
        // A built shader declares its texture: the copy then binds its source as it.
        if (Material* copy = GetBlitMaterial(kBlitMaterialCopy))
            copy->SetTexture(FastPropertyName::FromName("_MainTex"), nullptr);
        return shader;
    }
    // A script buffer drawing the box mesh with the tint where the matrix places it.
    CommandBuffer* BoxBuffer(const char* name, const te::Matrix4x4& placement)
    {
        auto* buffer = static_cast<CommandBuffer*>(osk::AllocateObject(CommandBuffer::GetClass()));
        CommandBuffer::Ctor(buffer);
        CommandBuffer::set_name(buffer, osk::NewString(name));
        CommandBuffer::DrawMesh(buffer, Wrap<te::Mesh>(m_Scene.box), placement, Wrap<te::Material>(m_Tinted));
        return buffer;
    }

    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    std::string m_ColoredText;
    CommandBufferFrameScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
    GfxDevice* m_Device = nullptr;
    bool m_OwnPool = false;
    bool m_OwnContext = false;
    PresentedFramesGLES m_Frames;
    ForwardLoopSceneGLES m_Scene;
    Material* m_Tinted = nullptr;
};

TEST_F(CommandBufferFrameGLESTest, AnAttachedScriptBufferDrawsInTheFrameUntilItIsRemoved)
{
    te::Camera* camera = Wrap<te::Camera>(m_Scene.camera);
    const int32_t afterOpaque = static_cast<int32_t>(CameraEvent::AfterForwardOpaque);
    RenderFrame();

    CommandBuffer* buffer = BoxBuffer("Script box", Placement(Vector3f(0.9f, -0.5f, 1.0f), 1.2f));
    te::Camera::AddCommandBuffer(camera, afterOpaque, buffer);
    // The camera keeps the buffer for itself: the script object may go.
    CommandBuffer::Dispose(buffer);
    RenderFrame();

    osk::Array* attached = te::Camera::GetCommandBuffers(camera, afterOpaque);
    ASSERT_EQ(1u, attached->length);
    auto* listed = static_cast<CommandBuffer*>(osk::GetArrayElement(attached, 0));
    te::Camera::RemoveCommandBuffer(camera, afterOpaque, listed);
    CommandBuffer::Dispose(listed);
    EXPECT_EQ(0, te::Camera::get_commandBufferCount(camera));
    RenderFrame();

    const std::vector<std::vector<uint8_t>> frames = Frames();
    ASSERT_EQ(3u, frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_SCRIPT_API_GOLDEN_FOLDER) + "/CommandBufferScriptBoxInFrame.png",
                                   frames[1].data(), kFrameSize, kFrameSize, 2));
    EXPECT_NE(frames[0], frames[1]) << "the attached buffer drew nothing";
    EXPECT_EQ(frames[0], frames[2]) << "the removed buffer still drew";
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("CommandBuffer")) << m_Capture.Text();
}

TEST_F(CommandBufferFrameGLESTest, OpaqueImageFilterInvertsTheOpaqueWorldBetweenItsEvents)
{
    ShaderCompileResult invert;
    ASSERT_TRUE(CompileShaderSource("Invert.shader", kCameraStackInvertShaderSourceGLES, invert))
        << (invert.errors.empty() ? "" : invert.errors[0]);
    std::string invertText;
    ASSERT_TRUE(FindPassTextGLES(invert, "INVERT", {}, invertText));
    Shader* invertShader = MakeCameraStackInvertShaderGLES(invertText);
    Material* invertMaterial = Material::CreateMaterial(invertShader, 0);
    SetCameraStackInvertMaterialGLES(invertMaterial);
    Shader* copyShader = MakeBlitCopyShader();
    ASSERT_NE(nullptr, copyShader);

    // The transparent quad overlaps the opaque box and the clear colour.
    m_Scene.AddTransparentQuad(Vector3f(-0.4f, -0.1f, -1.0f), 1.4f);
    Camera& native = *m_Scene.camera;
    ImageFilter filter;
    filter.behaviour = &native;
    filter.callback = &CameraStackInvertFilterGLES;
    filter.kind = kImageFilterOpaque;
    native.GetImageFilters().AddImageFilter(filter);

    // A box drawn just before the filter is inverted with the opaque world; one drawn just after
    // it keeps its colours.
    te::Camera* camera = Wrap<te::Camera>(&native);
    CommandBuffer* before = BoxBuffer("Before opaque effects", Placement(Vector3f(1.0f, 0.8f, 1.0f), 1.0f));
    CommandBuffer* after = BoxBuffer("After opaque effects", Placement(Vector3f(1.0f, -0.8f, 1.0f), 1.0f));
    te::Camera::AddCommandBuffer(camera, static_cast<int32_t>(CameraEvent::BeforeImageEffectsOpaque), before);
    te::Camera::AddCommandBuffer(camera, static_cast<int32_t>(CameraEvent::AfterImageEffectsOpaque), after);
    RenderFrame();
    EXPECT_EQ(1, GetCameraStackInvertRunsGLES());

    te::Camera::RemoveAllCommandBuffers(camera);
    CommandBuffer::Dispose(before);
    CommandBuffer::Dispose(after);
    native.GetImageFilters().RemoveImageFilter(filter);
    SetCameraStackInvertMaterialGLES(nullptr);
    DestroySingleObject(invertMaterial);
    DestroySingleObject(invertShader);
    DestroySingleObject(copyShader);

    const std::vector<std::vector<uint8_t>> frames = Frames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_SCRIPT_API_GOLDEN_FOLDER) + "/CommandBufferOpaqueImageEffects.png",
                                   frames[0].data(), kFrameSize, kFrameSize, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("CommandBuffer")) << m_Capture.Text();
}
} // namespace
