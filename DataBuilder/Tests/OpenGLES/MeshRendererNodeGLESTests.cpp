// A scene object with a mesh filter and a mesh renderer drawn on the OpenGL ES device the way a
// render loop draws it: the renderer adds its node, the loop sets the node's world matrix and
// applies the content's unlit pass with a checker material, and the node's draw callback issues
// the draw. The picture matches a golden one, and the same quad drawn straight from hand-made
// buffers with the same program and matrix gives the same pixels.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kNodeQuadWidth = 96;
constexpr int kNodeQuadHeight = 72;
// The channels the unlit pass reads: position and the first texture coordinate.
constexpr uint32_t kUnlitChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);

// The scene's quad as a mesh asset: the same corners, normals and texture coordinates, two
// triangles in one sub-mesh.
Mesh* MakeNodeQuadMesh()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    mesh->SetName("Checker Quad");
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUV(0, uvs, 2, 4);
    mesh->SetSubMeshCount(1, false);
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0, 0));
    return mesh;
}

// The pass's program made current with its values from the material and the device's store.
void BindUnlitForNode(GfxDevice& device, ShaderSubProgram& variant, const ShaderPropertySheet& material)
{
    GfxThreadableDevice& threadable = dynamic_cast<GfxThreadableDevice&>(device);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    variant.parameters->PrepareValues(&material, nullptr, device.GetBuiltinShaderValues(), values, 0, nullptr, nullptr);
    const GpuProgram* programs[kShaderTypeCount] = {variant.program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {variant.parameters};
    const uint8_t* prepared[kShaderTypeCount] = {values.data()};
    threadable.SetShadersThreadable(programs, parameters, prepared);
}

std::string MeshNodeGoldenPath()
{
    return std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/MeshRendererUnlitQuad.png";
}

TEST(MeshRendererNodeGLES, TheNodesDrawCallbackMatchesTheGoldenPictureAndTheHandMadeDraw)
{
    StartObjectModelForTests();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Unlit.shader", "UNLIT", {}, text));

    SetRenderingInterfaceGLES(3);
    GfxDevice* device = InstallDirectGfxDeviceGLES();
    ASSERT_NE(nullptr, device) << capture.Text();
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kNodeQuadWidth, kNodeQuadHeight);

    PresentedFramesGLES frames;
    Matrix4x4f nodeWorld;
    {
        ShaderSubProgram variant("Unlit", kShaderProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()),
                                 text.size(), nullptr, ShaderKeywordSet());
        ASSERT_NE(nullptr, variant.EnsureGpuProgram()) << capture.Text();

        LitQuadSceneGLES scene;
        scene.Create(*device);
        ShaderPropertySheet material(kMemShader);
        MakeTexturedMaterialGLES(material, scene.checker);

        Mesh* mesh = MakeNodeQuadMesh();
        GameObject* go = CreateGameObject("Checker", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        ASSERT_NE(nullptr, go);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        // The scene's quad placement: turned and leaning away from the camera, at the origin.
        const Quaternionf rotation = MatrixToQuaternion(LitQuadSceneGLES::QuadWorld());
        go->QueryComponent<Transform>()->SetPositionAndRotation(Vector3f(0.0f, 0.0f, 0.0f), rotation);
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();

        GfxRasterState twoSided;
        twoSided.cullMode = 0;
        device->SetRasterState(device->CreateRasterState(twoSided));
        device->SetDepthState(device->CreateDepthState(GfxDepthState()));
        const ColorRGBAf sky(0.55f, 0.7f, 0.85f, 1.0f);

        // The frame's renderer update brings the transform's placement into the renderer.
        ASSERT_TRUE(renderer.IsInScene());
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        RenderNodeQueue queue(kMemRenderer);
        queue.Clear(true);
        queue.GetNodeArray().resize_initialized(1, RenderNode{});
        PageAllocatorCursor cursor(queue.GetPageAllocator());
        ASSERT_EQ(0, renderer.AddAsRenderNode(queue, RenderNodePrepareInfo{0, 0, &cursor, nullptr}));
        const RenderNode& node = queue.GetNode(0);
        ASSERT_NE(nullptr, node.drawCallback);
        nodeWorld = node.transformInfo.worldMatrix;

        // Frame 1: through the node, as the render loop draws it.
        device->BeginFrame();
        device->Clear(kGfxClearAll, &sky, 1.0f, 0);
        scene.SetCameraAndLight(*device, kNodeQuadWidth, kNodeQuadHeight);
        device->SetWorldMatrix(node.transformInfo.worldMatrix);
        BindUnlitForNode(*device, variant, material);
        node.drawCallback(queue, 0, kUnlitChannels, 0);
        device->EndFrame();
        device->PresentFrame();

        // Frame 2: the hand-made buffers with the same program and world matrix.
        device->BeginFrame();
        device->Clear(kGfxClearAll, &sky, 1.0f, 0);
        scene.SetCameraAndLight(*device, kNodeQuadWidth, kNodeQuadHeight);
        device->SetWorldMatrix(nodeWorld);
        BindUnlitForNode(*device, variant, material);
        scene.Draw(*device);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();

        queue.Clear(true);
        DestroyObjectHighLevel(go);
        DestroySingleObject(mesh);
        scene.Release(*device);
    }
    DestroyGfxDevice();
    SetRenderingInterfaceGLES(3);
    GetGraphicsCaps() = savedCaps;

    // The renderer's world matrix is the transform's placement.
    const Matrix4x4f expected = LitQuadSceneGLES::QuadWorld();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m_Data[i], nodeWorld.m_Data[i], 1e-5f) << i;
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(2u, frames.frames.size());
    ASSERT_EQ(uint32_t(kNodeQuadWidth), frames.width);
    ASSERT_EQ(uint32_t(kNodeQuadHeight), frames.height);
    EXPECT_TRUE(MatchesGoldenImage(MeshNodeGoldenPath(), frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_TRUE(frames.frames[0] == frames.frames[1]) << "the node draws what the hand-made buffers draw";
    EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();
}
} // namespace
