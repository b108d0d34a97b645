// The graphics helpers over a recording null device: which clears go direct, through the
// scissor or to the clear shader; the blit quad's vertices; binding raw surfaces with their
// one-shot actions; per-stage program parameters; the stereo-mode lookup; renderer update records.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Renderers/RendererUpdateUtility.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A null device that notes what the helpers ask of it, then passes each call on to its base. For a
// clear it keeps the scissor in force at that moment, since the helper may switch scissoring off
// again before returning. The tests bind targets, set the viewport and capabilities, call a
// helper, and then read these notes together with the base device's call counts.
class HelperDevice : public TextureRecordingDevice
{
public:
    void Clear(uint32_t flags, const ColorRGBAf* color, float depth, uint32_t stencil) override
    {
        // The rectangle of -1s stands for a clear made with scissoring off, so a single list shows
        // both that a clear reached the device and how it was limited.
        clearScissors.push_back(IsScissorEnabled() ? GetScissorRect() : Rectf(-1, -1, -1, -1));
        TextureRecordingDevice::Clear(flags, color, depth, stencil);
    }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        setups.push_back(setup);
        TextureRecordingDevice::SetRenderTargetsImpl(setup);
    }
    std::vector<Rectf> clearScissors;
    std::vector<GfxRenderTargetSetup> setups;
};

class GraphicsHelperTest : public TextureDeviceTest
{
protected:
    // Does not call the inherited SetUp, because the device under test has to be a HelperDevice.
    // The object model, the saved capabilities, the threading mode and the device are therefore
    // set up here. The capabilities are saved before any test changes them.
    void SetUp() override
    {
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        SetGfxThreadingMode(0);
        // Both pointers name the same device: m_Device serves the inherited helpers, and m_Helper
        // gives access to the recorded lists.
        m_Device = m_Helper = TEVRA_NEW(HelperDevice, kMemGfxDevice)();
        InstallGfxDevice(*m_Device);
    }
    // A 256 x 256 colour target bound at the mip level.
    RenderSurfaceBase* BindTarget(int size, int mip)
    {
        // The surface is size x size and the bound area is that size halved per mip level, so 512
        // at mip 1 gives the same 256 x 256 area as 256 at mip 0. The surface goes into m_Surfaces
        // and lives until teardown.
        RenderSurfaceBase* color = Device().CreateRenderColorSurface(0, size, size, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
        m_Surfaces.push_back(color);
        RenderSurfaceBase* colors[] = {color};
        SetRenderTargetsFromSurfaces(Device(), 1, colors, nullptr, mip, 0, 0, 0);
        return color;
    }
    void TearDown() override
    {
        // Surfaces are destroyed through the device, so this has to happen before the inherited
        // teardown runs.
        for (RenderSurfaceBase* surface : m_Surfaces)
            Device().DestroyRenderSurface(surface);
        TextureDeviceTest::TearDown();
    }
    HelperDevice* m_Helper = nullptr;
    ShaderPassContext m_Context;
    std::vector<RenderSurfaceBase*> m_Surfaces;
};

TEST_F(GraphicsHelperTest, ClearsGoDirectThroughTheScissorOrToTheShader)
{
    const ColorRGBAf black(0, 0, 0, 1);
    const struct
    {
        int size, mip;
        Rectf viewport;
        bool scissoredClears, shaderClears;
        int singlePassStereo;
        // cleared says whether a clear reaches the device at all; scissored says whether it is
        // limited to the viewport by a temporary scissor. The second case has a viewport smaller
        // than the surface's top level but equal to mip 1, so it counts as a full clear.
        bool cleared, scissored;
    } cases[] = {
        {256, 0, Rectf(0, 0, 256, 256), false, false, 0, true, false},
        {512, 1, Rectf(0, 0, 256, 256), false, false, 0, true, false},
        {256, 0, Rectf(10, 10, 100, 100), true, false, 0, true, true},
        // Without scissored clears, or with shader clears required, the clear is drawn, and
        // there is no clear shader here: nothing is cleared.
        {256, 0, Rectf(10, 10, 100, 100), false, false, 0, false, false},
        {256, 0, Rectf(0, 0, 256, 256), false, true, 0, false, false},
        // A single-pass mode while no stereo display renders leaves the clear direct (the
        // stereo cases are the render texture tests').
        {256, 0, Rectf(0, 0, 256, 256), false, false, 2, true, false},
        {256, 0, Rectf(0, 0, 256, 256), false, false, 3, true, false},
    };
    for (const auto& c : cases)
    {
        BindTarget(c.size, c.mip);
        GetGraphicsCaps().hasScissoredClear = c.scissoredClears;
        GetGraphicsCaps().requiresShaderClear = c.shaderClears;
        Device().SetSinglePassStereo(c.singlePassStereo);
        Device().SetViewport(c.viewport);
        // Scissoring starts off, so a rectangle recorded during the clear can only have been set
        // by the helper itself.
        Device().DisableScissor();
        // Emptied just before the call, so the size check below counts the clears of this case
        // alone.
        m_Helper->clearScissors.clear();
        GraphicsHelper::Clear(3, black, 1.0f, 0, m_Context);
        ASSERT_EQ(c.cleared ? 1u : 0u, m_Helper->clearScissors.size()) << c.viewport.x << " mip " << c.mip;
        if (c.cleared)
        {
            EXPECT_EQ(c.scissored ? c.viewport : Rectf(-1, -1, -1, -1), m_Helper->clearScissors[0]);
        }
        EXPECT_FALSE(Device().IsScissorEnabled()) << "scissoring is off again";
        EXPECT_EQ(0u, m_Helper->CountCalls("ImmediateEnd")) << "no clear shader, no quad";
    }
    // The last case leaves mode 3 set; it is switched off so that the scissor check below runs
    // without a stereo mode.
    Device().SetSinglePassStereo(0);

    // A scissor that was on comes back as it was.
    GetGraphicsCaps().hasScissoredClear = true;
    // This viewport covers only part of the target, so the helper needs the scissor for its own
    // rectangle and must put the caller's back afterwards.
    Device().SetViewport(Rectf(10, 10, 100, 100));
    Device().SetScissorRect(Rectf(1, 2, 3, 4));
    GraphicsHelper::Clear(1, black, 1.0f, 0, m_Context);
    EXPECT_TRUE(Device().IsScissorEnabled());
    EXPECT_EQ(Rectf(1, 2, 3, 4), Device().GetScissorRect());
}

// Clear-shader passes by address: which one is applied, and with what projection.
class ClearPassSource : public ShaderWarmupSource
{
public:
    // Each pass is only an address inside slots, never a real ShaderPass, so nothing may look
    // through these pointers. There are 16 slots, which limits passCount, and the entries point
    // into this object, so a copy would still refer to the original's slots.
    explicit ClearPassSource(int passCount)
    {
        for (int i = 0; i < passCount; ++i)
            entries.push_back({0, 0, 0, false, reinterpret_cast<ShaderPass*>(&slots[i])});
    }
    bool GetPasses(Shader&, dynamic_array<WarmupPassEntry>& passes) override
    {
        for (const WarmupPassEntry& entry : entries)
            passes.push_back(entry);
        return true;
    }
    int32_t ApplyPass(Shader&, ShaderPass& pass, ShaderPassContext&) override
    {
        // Subtracting the start of slots turns the address back into the pass index, so the pass
        // at &slots[3] is noted as 3.
        applied.push_back(int(reinterpret_cast<uint64_t*>(&pass) - slots));
        // Read from the device at the moment the pass is applied, because the helper restores the
        // caller's projection before it returns.
        projectionScale.push_back(GetGfxDevice().GetProjectionMatrix().Get(0, 0));
        return 0;
    }
    bool HasInstancingVariant(const ShaderPass&) override { return false; }
    void GetStageParameters(const ShaderPass&, const GpuProgramParameters* stages[kStageCount]) override
    {
        // Every stage gets a null entry, so the caller never reads an unset pointer and no stage
        // has parameters to prepare.
        for (int i = 0; i < kStageCount; ++i)
            stages[i] = nullptr;
    }
    uint64_t slots[16] = {};
    std::vector<WarmupPassEntry> entries;
    std::vector<int> applied;
    std::vector<float> projectionScale;
};

// Adds the corners of immediate-mode quads to what HelperDevice records, in the order they are
// issued.
class QuadNotingDevice : public HelperDevice
{
public:
    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back({x, y, z});
        HelperDevice::ImmediateVertex(x, y, z);
    }
    struct Vertex
    {
        float x, y, z;
    };
    std::vector<Vertex> vertices;
};

// Runs without the fixture, since it needs the vertex-noting device. It therefore saves the
// capabilities, installs the device and undoes both at the end by itself.
TEST(GraphicsHelperClearShader, TheFlagsPickThePassAndTheDepthPlacesTheQuad)
{
    StartObjectModelForTests();
    const GraphicsCaps saved = GetGraphicsCaps();
    SetGfxThreadingMode(0);
    QuadNotingDevice* device = TEVRA_NEW(QuadNotingDevice, kMemGfxDevice)();
    InstallGfxDevice(*device);
    Shader* shader = CreateObjectFromCode<Shader>(kMemShader);
    ShaderPassContext context;
    Matrix4x4f projection;
    // A projection unlike the one the clear uses: its x scale is 2 / 10 = 0.2, against 2 / 1 = 2
    // for a 0..1 range. That tells the two apart when the pass is applied, and shows whether this
    // one comes back.
    projection.SetOrtho(-5, 5, -5, 5, 0.1f, 50);
    device->SetProjectionMatrix(projection);
    // Switched on so that the check after each clear can tell a restored mode from one left off.
    device->SetWireframe(true);

    ClearPassSource eight(8);
    const struct
    {
        uint32_t flags;
        float depth;
        int pass;
        float z;
    } cases[] = {{3, 1.0f, 3, -100.0f}, {3, 0.0f, 3, 1.0f}, {1, 0.5f, 1, 1.0f - 101.0f * 0.5f}, {15, 1.0f, 7, -100.0f}};
    for (const auto& c : cases)
    {
        device->vertices.clear();
        GraphicsHelper::ClearWithShader(shader, &eight, c.flags, ColorRGBAf(1, 0, 0, 1), c.depth, context);
        ASSERT_FALSE(eight.applied.empty());
        // eight keeps its lists across the cases, so the last entry is the one belonging to this
        // clear.
        EXPECT_EQ(c.pass, eight.applied.back()) << c.flags;
        EXPECT_FLOAT_EQ(2.0f, eight.projectionScale.back()) << "applied under the 0..1 orthographic projection";
        ASSERT_EQ(4u, device->vertices.size());
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(corners[i][0], device->vertices[i].x);
            EXPECT_EQ(corners[i][1], device->vertices[i].y);
            EXPECT_FLOAT_EQ(c.z, device->vertices[i].z) << c.depth;
        }
        EXPECT_TRUE(device->GetWireframe()) << "the wireframe mode comes back";
        // The bytes are compared, so the matrix has to be put back exactly and not rebuilt with
        // rounding.
        EXPECT_EQ(0, std::memcmp(&projection, &device->GetProjectionMatrix(), sizeof(projection))) << "and the matrices";
    }

    // A clear shader of another pass count, or none, draws nothing.
    ClearPassSource seven(7);
    // Emptied once for both calls below; neither the wrong pass count nor the missing shader may
    // issue a single vertex.
    device->vertices.clear();
    GraphicsHelper::ClearWithShader(shader, &seven, 3, ColorRGBAf(1, 0, 0, 1), 1.0f, context);
    GraphicsHelper::ClearWithShader(nullptr, &eight, 3, ColorRGBAf(1, 0, 0, 1), 1.0f, context);
    EXPECT_TRUE(seven.applied.empty());
    EXPECT_TRUE(device->vertices.empty());

    DestroySingleObject(shader);
    DestroyGfxDevice();
    GetGraphicsCaps() = saved;
}

TEST_F(GraphicsHelperTest, TheBlitQuadCoversTheRectangleAndFlips)
{
    const struct
    {
        bool flip;
        Rectf rect;
        // Only the texture coordinates follow the rectangle; the positions always span 0 to 1. In
        // the third case u runs from 0.25 to 0.25 + 0.5 = 0.75 and v from 0.5 to 0.5 + 0.25 =
        // 0.75. Flipping swaps the v of the bottom and top corners.
        float u0, u1, vAtBottom, vAtTop;
    } cases[] = {
        {false, Rectf(0, 0, 1, 1), 0, 1, 0, 1},
        {true, Rectf(0, 0, 1, 1), 0, 1, 1, 0},
        {false, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0.25f, 0.75f, 0.5f, 0.75f},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(GraphicsHelper::WriteBlitQuad(Device(), c.flip, c.rect));
        const DynamicVBOChunkDescription& chunk = Device().GetDynamicVBO().GetLastChunk();
        ASSERT_EQ(4u, chunk.vertexCount);
        EXPECT_EQ(GraphicsHelper::kBlitQuadVertexStride, chunk.vertexStride);
        // The null device has no quads: the released quad is drawn as two indexed triangles.
        EXPECT_EQ(uint32_t(kPrimitiveTriangles), chunk.renderMode);
        EXPECT_EQ(6u, chunk.indexCount);
        const uint8_t* bytes = NullGfxDevice::GetBufferBytes(chunk.vertexBuffer);
        ASSERT_NE(nullptr, bytes);
        // Four vertices of five floats, position then texture coordinates. The copy takes 80 bytes
        // in one go, so the rows line up only while the vertices are tightly packed at 20 bytes
        // each.
        float v[4][5];
        std::memcpy(v, bytes + chunk.vertexOffset, sizeof(v));
        const float expected[4][5] = {{0, 0, 0.1f, c.u0, c.vAtBottom},
                                      {0, 1, 0.1f, c.u0, c.vAtTop},
                                      {1, 1, 0.1f, c.u1, c.vAtTop},
                                      {1, 0, 0.1f, c.u1, c.vAtBottom}};
        for (int corner = 0; corner < 4; ++corner)
            for (int k = 0; k < 5; ++k)
                EXPECT_FLOAT_EQ(expected[corner][k], v[corner][k]) << c.flip << " corner " << corner << " " << k;
    }
    GraphicsHelper::DrawBlitQuad(Device(), GraphicsHelper::kBlitQuadChannels);
    // One draw after three writes: writing a quad only fills the buffer, and drawing is a separate
    // step.
    EXPECT_EQ(1u, m_Helper->CountCalls("DrawBuffers"));
}

TEST_F(GraphicsHelperTest, RawSurfacesBindWithTheirOneShotActions)
{
    RenderSurfaceBase* plain = Device().CreateRenderColorSurface(0, 64, 64, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* memoryless =
        Device().CreateRenderColorSurface(0, 64, 64, 1, 1, -1, 2, kFormatRGBA8_UNorm, kSurfaceCreateNoStore);
    RenderSurfaceBase* depth = Device().CreateRenderDepthSurface(0, 64, 64, 1, 1, 2, 2, 0);
    // Handed to the fixture for destruction, so the test itself doesn't release them.
    m_Surfaces = {plain, memoryless, depth};
    plain->loadAction = kLoadActionLoad;
    plain->storeAction = kStoreActionDontCare;
    memoryless->loadAction = kLoadActionLoad;
    memoryless->storeAction = kStoreActionStore;
    depth->loadAction = 1;
    depth->storeAction = 1;
    RenderSurfaceBase* colors[] = {plain, memoryless};
    // Mip 2, face 3 and slice 1 all differ, so arguments passed on in the wrong order would show
    // up in the setup.
    SetRenderTargetsFromSurfaces(Device(), 2, colors, depth, 2, 3, 1, 0);
    ASSERT_EQ(1u, m_Helper->setups.size());
    const GfxRenderTargetSetup& setup = m_Helper->setups[0];
    EXPECT_EQ(2u, setup.colorCount);
    EXPECT_EQ(2, setup.mipLevel);
    EXPECT_EQ(3, setup.cubeFace);
    EXPECT_EQ(1, setup.depthSlice);
    EXPECT_EQ(kLoadActionLoad, setup.colorLoadAction[0]);
    EXPECT_EQ(kStoreActionDontCare, setup.colorStoreAction[0]);
    // The surface asked for load and store above, but one created with the no-store flag has its
    // request overridden in the setup.
    EXPECT_EQ(kLoadActionDontCare, setup.colorLoadAction[1]) << "a memoryless surface does not load";
    EXPECT_EQ(kStoreActionDontCare, setup.colorStoreAction[1]) << "nor store";
    EXPECT_EQ(1, setup.depthLoadAction);
    // Once the actions are copied into the setup, those on an ordinary surface go back to 0, so a
    // later bind does not repeat them. A caller has to set them again before each bind that needs
    // them.
    EXPECT_EQ(0, plain->loadAction) << "the actions apply once";
    EXPECT_EQ(0, plain->storeAction);
    EXPECT_EQ(0, depth->loadAction);
    EXPECT_EQ(kLoadActionLoad, memoryless->loadAction) << "a memoryless surface keeps its actions";

    LogCapture capture;
    // colors has just two entries, so this relies on the count being refused before the array is
    // walked. The setup count staying at 1 shows that nothing was bound.
    SetRenderTargetsFromSurfaces(Device(), 9, colors, depth, 0, 0, 0, 0);
    EXPECT_TRUE(capture.Contains("9 colour surfaces"));
    EXPECT_EQ(1u, m_Helper->setups.size());
}

// A program stage's parameters with one vector value, so that each prepared stage has bytes.
class OneVectorParameters
{
public:
    // The parameter is added first and MakeReady called last, so the object is ready for preparing
    // values as soon as it is built.
    explicit OneVectorParameters(const char* name)
    {
        parameters.AddVectorParam(name, 0, 1, 0, 4, -1, -1, nullptr);
        parameters.MakeReady();
    }
    GpuProgramParameters parameters;
};

TEST_F(GraphicsHelperTest, StageParametersPointIntoTheGrownBuffer)
{
    GpuProgramDummyGLES vertex, fragment;
    OneVectorParameters vertexParameters("_StageA"), fragmentParameters("_StageB");
    // Only the first two entries are given; the rest of both arrays are null, which marks those
    // stages as unused.
    const GpuProgram* programs[kShaderTypeCount] = {&vertex, &fragment};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {&vertexParameters.parameters,
                                                                 &fragmentParameters.parameters};
    // A stage with parameters but no program is not used.
    parameters[3] = &vertexParameters.parameters;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(3); // values already in the buffer stay before the stages'
    PreparedProgramStages out;
    PrepareProgramStageParameters(buffer, programs, parameters, nullptr, nullptr, Device().GetBuiltinShaderValues(),
                                  out);
    ASSERT_GT(buffer.size(), 3u);
    EXPECT_EQ(&vertex, out.programs[0]);
    EXPECT_EQ(&fragment, out.programs[1]);
    EXPECT_EQ(nullptr, out.programs[3]);
    EXPECT_EQ(nullptr, out.values[3]);
    // The first stage starts right after the 3 bytes already there, with no padding. The buffer
    // may move while it grows, so the pointers must refer to its final storage, not to where it
    // was when a stage was written.
    EXPECT_EQ(buffer.data() + 3, out.values[0]);
    ASSERT_NE(nullptr, out.values[1]);
    EXPECT_GT(out.values[1], out.values[0]);
    EXPECT_LE(out.values[1], buffer.data() + buffer.size());

    dynamic_array<uint8_t> alone(kMemTempAlloc);
    // Preparing the fragment stage by itself gives the bytes to expect in the shared buffer.
    fragmentParameters.parameters.PrepareValues(nullptr, nullptr, Device().GetBuiltinShaderValues(), alone, 0,
                                                nullptr, nullptr);
    // The fragment stage is the last one used, so its values run from its pointer to the end of
    // the buffer. Bytes added for the stage without a program would make this size too large.
    ASSERT_EQ(size_t(buffer.data() + buffer.size() - out.values[1]), alone.size());
    EXPECT_EQ(0, std::memcmp(alone.data(), out.values[1], alone.size())) << "each stage's own values";
}

TEST_F(GraphicsHelperTest, StereoModeForEachPath)
{
    const struct
    {
        int path;
        bool instanced;
        int preferred, mode;
    } cases[] = {{2, true, 1, 2}, {2, false, 1, 0}, {1, false, 3, 3}, {1, true, 1, 1}, {0, true, 3, 0}, {5, true, 3, 0}};
    for (const auto& c : cases)
    {
        GetGraphicsCaps().hasInstancedStereo = c.instanced;
        GetGraphicsCaps().singlePassStereoMode = c.preferred;
        EXPECT_EQ(c.mode, GetSinglePassStereoModeForPath(c.path)) << c.path << " " << c.instanced;
    }
}

TEST(RendererUpdateUtilityTest, ARecordStartsWithoutASlot)
{
    RendererUpdateRecord* record = RendererUpdateUtility::CreateRecord(0x1234, kMemRenderer);
    ASSERT_NE(nullptr, record);
    // The record's address has to be a multiple of 8.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(record) % 8);
    EXPECT_EQ(0x1234u, record->handle);
    // An index of -1 means the record has no slot yet; 0 would not do, as it is a usable index.
    EXPECT_EQ(-1, record->index);
    EXPECT_EQ(0u, record->value);
    RendererUpdateUtility::DestroyRecord(record, kMemRenderer);
    // Destroying a null record has to be harmless, so callers need no check of their own.
    RendererUpdateUtility::DestroyRecord(nullptr, kMemRenderer);
}
} // namespace
