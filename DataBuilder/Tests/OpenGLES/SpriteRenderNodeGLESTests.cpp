// Sprite render nodes drawn on the OpenGL ES device with the content's vertex-colour shader: one
// right-triangle sprite drawn through three nodes with different tints and flips lands mirrored
// into three quadrants, in each node's tint, and matches a golden picture.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Runtime/2D/SpriteRendererNode.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The back buffer, the viewport, the read-back and the golden picture share these two sizes, so a
// change here needs a new golden picture.
constexpr int kSpriteNodeWidth = 96;
constexpr int kSpriteNodeHeight = 64;

TEST(SpriteRenderNodeGLES, ThreeNodesOfOneSpriteMatchTheGoldenPicture)
{
    LogCapture capture;
    // The capabilities are shared by the whole process. They are copied before the renderer is
    // chosen, so that the last statement can put them back for the tests that run afterwards.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetRenderingInterfaceGLES(3);
    GfxDeviceGLES* device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    ASSERT_NE(nullptr, device) << capture.Text();
    SetGfxDevice(device);
    device->SetBackBufferSize(kSpriteNodeWidth, kSpriteNodeHeight);
    device->BeginFrame();

    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, text));
    dynamic_array<uint8_t> source(kMemTempAlloc);
    source.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    CreateGpuProgramOutput output;
    GpuProgram* program = device->CreateGpuProgram(kShaderProgramTypeGLES3, source, output);
    ASSERT_NE(nullptr, program) << capture.Text();

    // The sprite: a right triangle with its right angle near the centre of the picture.
    SharedMeshData* mesh = SharedMeshData::Create(kMemTempAlloc);
    {
        // The default formats are copied because Resize takes a full table with one entry per
        // channel, although the mesh stores positions alone. Colour comes from each node's record,
        // not from the vertices.
        ChannelFormat formats[kShaderChannelCount];
        std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
        VertexData& vertices = mesh->m_VertexData;
        vertices.Resize(3, ChannelBit(kShaderChannelVertex), 0, VertexChannelOrder::Default(), formats);
        const Vector3f positions[3] = {{0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.1f, 0.8f, 0.0f}};
        StrideIterator<Vector3f> p = vertices.MakeBegin<Vector3f>(kShaderChannelVertex);
        for (int i = 0; i < 3; ++i, ++p)
            *p = positions[i];
        const uint16_t indices[3] = {0, 1, 2};
        // The index buffer is sized in bytes: three 16-bit indices take 6.
        mesh->m_IndexBuffer.resize_uninitialized(sizeof(indices));
        std::memcpy(mesh->m_IndexBuffer.data(), indices, sizeof(indices));
    }
    // The triangle lies wholly in positive x and y, so a flip about zero moves it to another
    // quadrant: with flipX the corner (0.9, 0.1) belongs at (-0.9, 0.1).
    const struct
    {
        ColorRGBAf tint;
        bool flipX, flipY;
    } nodes[] = {
        {ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), false, false}, // upper right, orange
        {ColorRGBAf(0.0f, 0.8f, 0.2f, 1.0f), true, false},  // upper left, green
        {ColorRGBAf(0.2f, 0.4f, 1.0f, 1.0f), true, true},   // lower left, blue
    };
    // The nodes keep pointers into this vector. It gets its full size at once so that no growth
    // moves the records, and it must outlive the draw calls.
    std::vector<SpriteDrawData> records(3);
    RenderNodeQueue queue(kMemTempAlloc);
    for (size_t i = 0; i < 3; ++i)
    {
        records[i].mesh = mesh;
        records[i].color = nodes[i].tint;
        records[i].flipX = nodes[i].flipX;
        records[i].flipY = nodes[i].flipY;
        RenderNode& node = queue.GetNodeArray().emplace_back();
        // Assigning a fresh node gives the fields not set below their default values.
        node = RenderNode{};
        node.customData = &records[i];
        node.drawCallback = &DrawSpriteRenderNode;
    }

    Matrix4x4f projection;
    // With both axes running from -1 to 1, x = 0.9 falls at (0.9 + 1) / 2 * 96 = 91.2 pixels from
    // the left, and y = 0.8 at 57.6 of 64 from the bottom.
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 100.0f);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::identity);
    device->UpdateViewProjectionMatrix();
    device->SetWorldMatrix(Matrix4x4f::identity);
    device->SetViewport(Rectf(0.0f, 0.0f, float(kSpriteNodeWidth), float(kSpriteNodeHeight)));
    GfxRasterState twoSided;
    // A flip on one axis reverses the triangle's winding and a flip on both restores it. The green
    // node therefore winds against the other two, and culling either side would lose part of the
    // picture.
    twoSided.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(twoSided));
    const ColorRGBAf dark(0.1f, 0.1f, 0.15f, 1.0f);
    device->Clear(kGfxClearAll, &dark, 1.0f, 0);

    ShaderPropertySheet material(kMemShader);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // White is the neutral factor, so the colours in the picture can come from the nodes' tints.
    material.SetVector(FastPropertyName::FromName("_Color").index, white, 0);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    output.parameters->PrepareValues(&material, nullptr, device->GetBuiltinShaderValues(), values, 0, nullptr, nullptr);
    // The three arrays run in parallel, one entry per shader stage. Entries after the first are
    // null. The address of the values is taken after PrepareValues has filled them, since filling
    // may move the buffer.
    const GpuProgram* programs[kShaderTypeCount] = {program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {output.parameters};
    const uint8_t* prepared[kShaderTypeCount] = {values.data()};
    device->SetShadersThreadable(programs, parameters, prepared);

    const uint32_t channels = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor);
    // The callbacks are called directly, in queue order, in place of a render loop. Three draw
    // calls are expected although the nodes share one mesh.
    for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
        queue.GetNode(i).drawCallback(queue, i, channels, 0);
    EXPECT_EQ(3u, device->GetFrameStats().draws.drawCalls);

    std::vector<uint8_t> pixels(size_t(kSpriteNodeWidth) * kSpriteNodeHeight * 4);
    ASSERT_TRUE(device->ReadPixelsRect(0, 0, kSpriteNodeWidth, kSpriteNodeHeight, pixels.data())) << capture.Text();
    // Rows top first, as the picture is seen.
    std::vector<uint8_t> picture(pixels.size());
    const size_t row = size_t(kSpriteNodeWidth) * 4;
    // The read-back starts at the bottom row, so picture row 0 is copied from pixel row 63.
    for (size_t y = 0; y < size_t(kSpriteNodeHeight); ++y)
        std::memcpy(picture.data() + y * row, pixels.data() + (size_t(kSpriteNodeHeight) - 1 - y) * row, row);
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/SpriteRenderNodes.png", picture.data(),
                                   kSpriteNodeWidth, kSpriteNodeHeight, 2));
    // The lower right quadrant is what no node reaches.
    const uint8_t* empty =
        pixels.data() + (size_t(kSpriteNodeHeight / 4) * kSpriteNodeWidth + 3 * kSpriteNodeWidth / 4) * 4;
    // The sample is at x = 72, y = 16 from the bottom, byte (16 * 96 + 72) * 4 = 6432. The clear
    // colour's red, 0.1 * 255 = 25.5, is expected as 26.
    EXPECT_EQ(26, empty[0]);

    queue.GetNodeArray().clear();
    mesh->Release();
    device->DestroyGpuProgram(program);
    device->EndFrame();
    // The former device becomes current before this one is deleted, so the global device does not
    // point at freed memory.
    SetGfxDevice(previous);
    TEVRA_DELETE(device, kMemGfxDevice);
    SetRenderingInterfaceGLES(3);
    GetGraphicsCaps() = savedCaps;
}
} // namespace
