// A camera's clear and skybox on a recording device: the buffers each clear flag clears and with
// what colour, the conversion of the background colour to linear space, the scissor of the
// camera's rectangle, and the skybox: six faces of one cube buffer for a six-pass shader, the
// sphere for any other, nothing for no material, the sun values, and buffers rebuilt after a reset.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox/Skybox.h"
#include "Runtime/Camera/Skybox/SkyboxRendering.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ProgramDeviceDouble.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Value that SkyTestColorSpace reports. SetUp puts it back to 0 so one test's choice does not
// reach the next; the colour conversion test sets 1 for its linear rows.
int g_SkyTestColorSpace = 0;
// Installed as a plain function pointer, so it cannot carry state of its own and reads the global
// at each call. A test can therefore switch colour space between two clears without installing the
// query again.
int SkyTestColorSpace()
{
    return g_SkyTestColorSpace;
}

// Keeps every buffer draw: the stream it read and its range.
class SkyRecordingDevice : public ProgramDeviceDouble
{
public:
    // One entry for each range of a draw call, not for each call, so a call with three ranges
    // gives three entries with the same buffer.
    struct Draw
    {
        // Not owned. After ReleaseSkyboxBuffers the pointer may refer to a deleted buffer, so
        // compare it then but do not read through it.
        GfxBuffer* buffer;
        uint32_t stride;
        DrawBuffersRange range;
    };
    // Changes the renderer type the device reports, so one recording device can stand for Metal,
    // OpenGL ES or desktop OpenGL in the colour tests.
    void SetRendererForTest(int renderer) { m_Renderer = renderer; }
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        // Keeps stream 0 alone. A call without streams records a null buffer, and one without
        // strides records stride 0, so neither array is read when it is absent.
        for (int i = 0; i < rangeCount; ++i)
            draws.push_back({streamCount > 0 ? vertexBuffers[0] : nullptr, strides != nullptr ? strides[0] : 0,
                             ranges[i]});
        // The qualified call runs NullGfxDevice's version after the record is made, so the base
        // device still sees the draw.
        NullGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    void SetScissorRect(const Rectf& rect) override
    {
        scissors.push_back(rect);
        NullGfxDevice::SetScissorRect(rect);
    }
    // Grows over the device's whole life: BeginFrame does not empty it. A test that counts draws
    // after an earlier frame has to clear it first or add up the frames.
    std::vector<Draw> draws;
    std::vector<Rectf> scissors;
};

// Camera event executor that turns each event into a line such as "Eye.Event14" in the shared
// message log, so a test can compare both the events and their order.
void RecordSkyEvent(Camera& camera, int event)
{
    behaviourtests::MessageLog().push_back(std::string(camera.GetName()) + ".Event" + std::to_string(event));
}

// Fixture that swaps global state for its own: device, graphics caps, colour space query and
// render settings. SetUp saves each before replacing it and TearDown puts them back. gtest builds
// a new fixture for each test, so the recording device starts with empty lists.
class CameraClearTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // A full copy, taken before the next line overwrites the global caps in place.
        m_SavedCaps = GetGraphicsCaps();
        FillNullGfxDeviceCaps(GetGraphicsCaps());
        // Has to follow the fill, which writes the same structure. The scissor test depends on
        // this cap being on.
        GetGraphicsCaps().hasScissoredClear = true;
        m_SavedQuery = GetActiveColorSpaceQuery();
        g_SkyTestColorSpace = 0;
        SetActiveColorSpaceQuery(&SkyTestColorSpace);
        // The current device is fetched only if there is one; otherwise null is kept and TearDown
        // sets null again.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        // Remembers whether the context was absent. A context that existed before the test must
        // survive it, so TearDown deletes only one that was created here.
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            // A fatal failure here leaves SetUp at once. gtest then skips the test body but still
            // runs TearDown, which is why the members have null and false defaults.
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        m_SavedSettings = GetManagerFromContext(ManagerContext::kRenderSettings);
        m_Settings = CreateObjectFromCode<RenderSettings>();
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kRenderSettings, m_Settings));
    }
    void TearDown() override
    {
        // Done for every test, including those that installed no executor, so RecordSkyEvent
        // cannot be called by a later test's cameras.
        SetCameraEventExecutor(nullptr);
        // Must run while m_Device is still the current device, since the skybox buffers were made
        // on it and the device goes away with the fixture.
        ReleaseSkyboxBuffers();
        // The saved manager goes back before m_Settings is destroyed, so the context does not
        // point at a destroyed object in between.
        SetManagerInContext(ManagerContext::kRenderSettings, m_SavedSettings);
        DestroySingleObject(m_Settings);
        // Runs in the order of creation. MakeSkyMaterial adds a material before its shader, so the
        // material goes while the shader it refers to still exists.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        // The test device stays current until the buffers, materials, shaders and any context made
        // here are gone.
        SetGfxDevice(m_PreviousDevice);
        SetActiveColorSpaceQuery(m_SavedQuery);
        GetGraphicsCaps() = m_SavedCaps;
        CameraSceneTest::TearDown();
    }
    // A material whose shader's one sub-shader has the passes, each with a vertex and a fragment
    // program; light modes name the passes' types (empty: "Always").
    Material* MakeSkyMaterial(const std::vector<const char*>& lightModes)
    {
        // Built from the bottom up: variants into programs, programs into passes, passes into the
        // sub-shader, and that into the runtime shader. Only then does the Shader object receive
        // it. The number of names given decides the skybox shape: six passes mean a cube, any
        // other number a sphere.
        ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
        SubShader* sub = TEVRA_NEW(SubShader, kMemShader)();
        for (const char* lightMode : lightModes)
        {
            ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
            for (int stage : {int(kShaderStageVertex), int(kShaderStageFragment)})
            {
                ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, -1, 1);
                const uint8_t code[2] = {uint8_t('S'), 0};
                ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)(
                    "Test/Sky", 4, code, sizeof(code), &pass->m_UsedProperties, ShaderKeywordSet());
                // Only the vertex variant gets a mask; 0x19 has bits 0, 3 and 4 set. The fragment
                // variant keeps the mask it was constructed with.
                if (stage == kShaderStageVertex)
                    variant->m_ChannelMask = 0x19;
                program->AddVariant(variant);
                pass->m_State.SetProgram(stage, program);
                // Gives up the reference held since creation. The pass state still uses the
                // program, so this must come after SetProgram.
                program->Release();
            }
            // An empty name leaves the tag unset instead of registering an empty tag, which gives
            // the pass the default type.
            if (lightMode[0] != 0)
                pass->m_Tags[kTagLightMode] = ShaderTags::GetTagID(lightMode);
            // Must follow the light mode tag and the programs, because the type and flags are
            // worked out from what the pass holds at this moment.
            pass->ComputeTypeAndFlags();
            sub->AddPass(pass);
        }
        runtime->AddSubShader(sub);
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName("Test/Sky");
        shader->SetRuntimeShader(runtime);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material);
        m_Made.push_back(shader);
        return material;
    }
    // Returns a pointer into the device's own table of builtin vectors, not a copy, so it shows
    // whatever the latest render wrote. An unknown name fails the test but does not stop it: the
    // index stays 0 and the first vector is returned.
    const float* Builtin(const char* name)
    {
        int32_t index = 0;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return m_Device.GetBuiltinParamValues().vectors[index];
    }

    SkyRecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    ActiveColorSpaceQuery m_SavedQuery = nullptr;
    // Null when no device was set before the test.
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_OwnContext = false;
    Object* m_SavedSettings = nullptr;
    RenderSettings* m_Settings = nullptr;
    // Materials and shaders made by MakeSkyMaterial, which TearDown destroys. Objects that a test
    // creates in another way are not tracked here.
    std::vector<Object*> m_Made;
};

// Runs one camera through a table of clear flags, skybox presence and device caps, and compares
// the single recorded clear with the expected bits and colour.
TEST_F(CameraClearTest, EachClearFlagClearsItsBuffers)
{
    Material* sky = MakeSkyMaterial({"", "", "", "", "", ""});
    const ColorRGBAf background(0.25f, 0.5f, 0.75f, 1.0f);
    const struct
    {
        const char* what;
        uint32_t flags;
        bool skybox;
        // Copied into the clearColorBeforeSkybox cap. With a skybox present it adds the colour
        // bit, which takes the expected bits from 6 to 7.
        bool colorBeforeSkybox;
        // The argument of Clear. It narrows the clear to the colour buffer: solid colour falls
        // from 7 to 1, while flag 4 still clears nothing.
        bool colorOnly;
        int clears; // 0: no clear call at all
        // Bit 1 is colour, and 2 and 4 together are depth and stencil. So 7 clears all three, and
        // 6 leaves the colour buffer alone.
        uint32_t bits;
        // The colour handed to the device even when the colour bit is not set: depth only still
        // passes the background. With a skybox to draw it is zero in all four channels, not the
        // background.
        ColorRGBAf color;
    } cases[] = {
        {"skybox drawn over depth and stencil", 1, true, false, false, 1, 6, ColorRGBAf(0, 0, 0, 0)},
        {"skybox on a device that clears colour first", 1, true, true, false, 1, 7, ColorRGBAf(0, 0, 0, 0)},
        {"skybox flags without a material", 1, false, false, false, 1, 7, background},
        {"solid colour", 2, false, false, false, 1, 7, background},
        {"solid colour, colour only", 2, true, false, true, 1, 1, background},
        {"depth only", 3, false, false, false, 1, 6, background},
        {"depth only with a skybox", 3, true, false, false, 1, 6, background},
        {"nothing", 4, true, false, false, 0, 0, background},
        {"nothing, colour only", 4, false, false, true, 0, 0, background},
        {"an unknown flag clears like solid colour", 9, false, false, false, 1, 7, background},
    };
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetBackgroundColor(background);
    for (const auto& c : cases)
    {
        // Material and cap are written for every row, so no row inherits them from the one before.
        m_Settings->SetSkyboxMaterial(c.skybox ? sky : nullptr);
        GetGraphicsCaps().clearColorBeforeSkybox = c.colorBeforeSkybox;
        camera.SetClearFlags(c.flags);
        // Starts a new list of clears and new call counts, which is why each row can expect
        // exactly its own number.
        m_Device.BeginFrame();
        camera.Clear(c.colorOnly);
        // Fatal on a mismatch, because the code below reads element 0.
        ASSERT_EQ(size_t(c.clears), m_Device.GetClears().size()) << c.what;
        if (c.clears == 0)
        {
            // With nothing to clear, the camera must not touch the scissor either. Earlier rows
            // did set it, so this count is of the current frame.
            EXPECT_EQ(0u, m_Device.CountCalls("SetScissorRect")) << c.what;
            // The early exit has to close the frame too, so that each BeginFrame has its EndFrame.
            m_Device.EndFrame();
            continue;
        }
        const NullGfxDevice::ClearRecord& clear = m_Device.GetClears()[0];
        EXPECT_EQ(c.bits, clear.flags) << c.what;
        EXPECT_EQ(c.color, clear.color) << c.what;
        // Depth 1 and stencil 0 are passed whatever bits the row expects.
        EXPECT_EQ(1.0f, clear.depth) << c.what;
        EXPECT_EQ(0u, clear.stencil) << c.what;
        EXPECT_FALSE(m_Device.IsScissorEnabled()) << c.what << ": the scissor is off again";
        m_Device.EndFrame();
    }
}

// Metal and OpenGL ES 3 follow the project's colour space and ignore the sRGB write state; the
// desktop OpenGL rows do the reverse. Worked values: 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4 =
// 0.21404, 0.02 lies on the straight part and becomes 0.02 / 12.92 = 0.00155, 1 stays 1, and 2
// lies above the curve's range and becomes 2^2.2 = 4.595.
TEST_F(CameraClearTest, BackgroundGoesToLinearWhereTheTargetIsLinear)
{
    const struct
    {
        const char* what;
        int renderer;
        int colorSpace;
        bool sRGBWrite;
        ColorRGBAf background;
        ColorRGBAf expected;
    } cases[] = {
        {"Metal, linear", kGfxRendererMetal, 1, false, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f),
         ColorRGBAf(0.21404114f, 0.21404114f, 0.21404114f, 0.5f)},
        {"OpenGL ES 3, linear", kGfxRendererOpenGLES3x, 1, false, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f),
         ColorRGBAf(0.21404114f, 0.21404114f, 0.21404114f, 0.5f)},
        {"Metal, gamma, sRGB writes ignored", kGfxRendererMetal, 0, true, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f),
         ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)},
        {"another device writing sRGB", kGfxRendererOpenGLCore, 0, true, ColorRGBAf(2.0f, 1.0f, 0.02f, 2.0f),
         ColorRGBAf(std::pow(2.0f, 2.2f), 1.0f, 0.02f / 12.92f, 2.0f)},
        {"another device, linear project, no sRGB writes", kGfxRendererOpenGLCore, 1, false,
         ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    // Solid colour makes the clear carry the background whether or not a skybox material is set.
    camera.SetClearFlags(Camera::kSolidColor);
    for (const auto& c : cases)
    {
        // Renderer, sRGB state and colour space must all be in place before Clear, which picks the
        // conversion from them.
        m_Device.SetRendererForTest(c.renderer);
        m_Device.SetSRGBWrite(c.sRGBWrite);
        g_SkyTestColorSpace = c.colorSpace;
        camera.SetBackgroundColor(c.background);
        m_Device.BeginFrame();
        camera.Clear();
        ASSERT_EQ(1u, m_Device.GetClears().size()) << c.what;
        const ColorRGBAf& got = m_Device.GetClears()[0].color;
        EXPECT_NEAR(c.expected.r, got.r, 1e-5f) << c.what;
        EXPECT_NEAR(c.expected.g, got.g, 1e-5f) << c.what;
        EXPECT_NEAR(c.expected.b, got.b, 1e-6f) << c.what;
        // Compared exactly, unlike the other channels, since an unconverted value must come
        // through bit for bit. The row with alpha 2 shows that it is not clamped either.
        EXPECT_EQ(c.expected.a, got.a) << c.what << ": alpha is never converted";
        m_Device.EndFrame();
    }
    // Checks the conversion function against a literal, as the table's own expectation for 2.0 is
    // computed with std::pow.
    EXPECT_NEAR(4.59479f, GammaToLinearSpace(2.0f), 1e-5f);
}

TEST_F(CameraClearTest, TheClearIsLimitedToTheCamerasPixels)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    // On a 640 x 480 target this gives x = 0.25 * 640 = 160, y = 0.5 * 480 = 240, width 320 and
    // height 120.
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f));
    camera.SetClearFlags(Camera::kSolidColor);
    m_Device.BeginFrame();
    camera.Clear();
    ASSERT_EQ(1u, m_Device.GetClears().size());
    const Rectf rect = camera.GetRenderRectangle();
    // Adding 0.5 and taking the floor rounds to the nearest whole pixel, with halves going up.
    const Rectf expected(std::floor(rect.x + 0.5f), std::floor(rect.y + 0.5f), std::floor(rect.width + 0.5f),
                         std::floor(rect.height + 0.5f));
    // Pins the rectangle to literal numbers, so the comparison below cannot pass merely because
    // camera and test share a wrong rectangle.
    EXPECT_EQ(Rectf(160, 240, 320, 120), expected) << "a quarter of 640 x 480";
    ASSERT_FALSE(m_Device.scissors.empty());
    EXPECT_EQ(expected, m_Device.scissors[0]) << "the scissor is the camera's rectangle in whole pixels";
    EXPECT_FALSE(m_Device.IsScissorEnabled());
    // A measured time has no predictable value, so the check is only that it is not negative.
    EXPECT_GE(m_Device.GetFrameStats().draws.clearTime, 0.0);
    m_Device.EndFrame();
}

TEST_F(CameraClearTest, ASixPassSkyboxDrawsSixFacesFromOneCubeBuffer)
{
    Material* sky = MakeSkyMaterial({"", "", "", "", "", ""});
    m_Settings->SetSkyboxMaterial(sky);
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetClearFlags(Camera::kSkybox);
    // The executor and the message log are shared by all tests, so the log is emptied before the
    // render whose events are compared.
    SetCameraEventExecutor(&RecordSkyEvent);
    behaviourtests::MessageLog().clear();
    m_Device.BeginFrame();
    camera.RenderSkybox();
    ASSERT_EQ(6u, m_Device.draws.size());
    for (int face = 0; face < 6; ++face)
    {
        const SkyRecordingDevice::Draw& draw = m_Device.draws[size_t(face)];
        EXPECT_EQ(m_Device.draws[0].buffer, draw.buffer) << "one shared buffer";
        EXPECT_EQ(kSkyboxCubeVertexStride, draw.stride);
        // The six draws walk through one vertex list: face 0 starts at 0, face 1 at 6 and face 5
        // at 30, so the last vertex is 35.
        EXPECT_EQ(uint32_t(6 * face), draw.range.firstVertex) << face;
        EXPECT_EQ(6u, draw.range.vertexCount) << face;
        EXPECT_EQ(int32_t(kPrimitiveTriangles), draw.range.topology);
    }
    ASSERT_NE(nullptr, m_Device.draws[0].buffer);
    // 6 faces * 6 vertices * 24 bytes = 864.
    EXPECT_EQ(864u, m_Device.draws[0].buffer->GetSize());
    // Face 0 (+z) begins TL, TR, BR with texture coordinates (0, 1), (1, 1), (1, 0); face 5 (-y)
    // ends with its BL corner.
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(m_Device.draws[0].buffer);
    ASSERT_NE(nullptr, bytes);
    // Unpacks one 24-byte vertex: three position floats at offset 0, four single bytes at 12 and
    // two texture coordinate floats at 16. The result holds x, y, z, u, v and then the byte at
    // offset 12 as a float. memcpy avoids reading floats through a byte pointer.
    const auto vertex = [&](int i, float out[6]) {
        std::memcpy(out, bytes + i * 24, 12);
        std::memcpy(out + 3, bytes + i * 24 + 16, 8);
        out[5] = float(bytes[i * 24 + 12]);
    };
    const float expected[4][6] = {{-1, 1, 1, 0, 1, 255}, {1, 1, 1, 1, 1, 255}, {1, -1, 1, 1, 0, 255},
                                  {-1, -1, -1, 0, 0, 255}};
    const int indices[4] = {0, 1, 2, 35};
    for (int k = 0; k < 4; ++k)
    {
        float v[6];
        vertex(indices[k], v);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(expected[k][c], v[c]) << "vertex " << indices[k] << " component " << c;
    }
    // Each event fires once for the whole skybox, not once per pass. The log holds no draws, so
    // this proves the order of the two events but not their place among the draws.
    EXPECT_EQ((std::vector<std::string>{"Eye.Event14", "Eye.Event15"}), behaviourtests::MessageLog());
    m_Device.EndFrame();
}

TEST_F(CameraClearTest, OtherSkyboxesDrawTheSphereWithTheirDrawablePasses)
{
    // Passes of types 0, 1 and 4 draw; the shadow caster and a disabled pass do not.
    Material* sky = MakeSkyMaterial({"", "Vertex", "ShadowCaster", "ForwardBase", "Meta"});
    // Five passes, so this is not the six-pass cube case.
    m_Settings->SetSkyboxMaterial(sky);
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetClearFlags(Camera::kSkybox);
    m_Device.BeginFrame();
    camera.RenderSkybox();
    // One draw for each of the unnamed, Vertex and ForwardBase passes; ShadowCaster and Meta add
    // none.
    ASSERT_EQ(3u, m_Device.draws.size());
    dynamic_array<Vector3f> sphere(kMemTempAlloc);
    // Builds the vertex list again to learn its length, so the checks below follow the generator
    // instead of a fixed count.
    BuildSkyboxSphereVertices(sphere);
    // An octahedron has 8 triangles and each division multiplies them by 4: 8 * 4 * 4 = 128
    // triangles, or 384 vertices. The sphere must have more than that.
    ASSERT_GT(sphere.size(), 128u * 3u) << "more than the twice-divided octahedron";
    EXPECT_EQ(0u, sphere.size() % 3);
    for (const Vector3f& v : sphere)
        EXPECT_NEAR(1.0f, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1e-5f);
    for (const SkyRecordingDevice::Draw& draw : m_Device.draws)
    {
        // Each pass draws the complete list from vertex 0, in contrast to the cube, where each
        // pass draws its own part.
        EXPECT_EQ(uint32_t(sphere.size()), draw.range.vertexCount);
        EXPECT_EQ(0u, draw.range.firstVertex);
        EXPECT_EQ(kSkyboxSphereVertexStride, draw.stride);
        EXPECT_EQ(m_Device.draws[0].buffer, draw.buffer);
    }
    EXPECT_EQ(uint64_t(sphere.size()) * kSkyboxSphereVertexStride, m_Device.draws[0].buffer->GetSize());
    m_Device.EndFrame();

    sky->SetShaderPassEnabled("Vertex", false);
    // The list still holds the three draws of the first frame, which would otherwise be counted
    // again.
    m_Device.draws.clear();
    m_Device.BeginFrame();
    camera.RenderSkybox();
    EXPECT_EQ(2u, m_Device.draws.size()) << "the disabled pass is skipped";
    m_Device.EndFrame();
}

TEST_F(CameraClearTest, NoSkyboxWithoutItsFlagsOrMaterial)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    SetCameraEventExecutor(&RecordSkyEvent);
    behaviourtests::MessageLog().clear();
    // First case: the flag asks for a skybox, but the fresh settings have no material. The second
    // case below has a material but a flag that asks for a solid colour. Both run before the list
    // is checked.
    camera.SetClearFlags(Camera::kSkybox);
    m_Device.BeginFrame();
    camera.RenderSkybox();
    m_Settings->SetSkyboxMaterial(MakeSkyMaterial({"", "", "", "", "", ""}));
    camera.SetClearFlags(Camera::kSolidColor);
    camera.RenderSkybox();
    EXPECT_TRUE(m_Device.draws.empty());
    EXPECT_TRUE(behaviourtests::MessageLog().empty()) << "no skybox events either";

    // A null material draws nothing and leaves the matrices as they were.
    Matrix4x4f projection;
    // A lopsided orthographic matrix, unlike what the camera would set for itself, so a projection
    // left behind by the skybox would show up.
    projection.SetOrtho(-3, 3, -2, 2, 0.5f, 40);
    m_Device.SetProjectionMatrix(projection);
    RenderSkyboxMaterial(nullptr, camera);
    EXPECT_TRUE(m_Device.draws.empty());
    // Compares the bytes, so even a rounding difference from recomputing the matrix would fail.
    EXPECT_EQ(0, std::memcmp(&projection, &m_Device.GetProjectionMatrix(), sizeof(projection)));
    // A drawn skybox puts them back too.
    camera.SetClearFlags(Camera::kSkybox);
    camera.RenderSkybox();
    // Exactly six, since the earlier calls in this test added no draws.
    EXPECT_EQ(6u, m_Device.draws.size());
    EXPECT_EQ(0, std::memcmp(&projection, &m_Device.GetProjectionMatrix(), sizeof(projection)));
    m_Device.EndFrame();
}

// Covers what the shader receives when the scene has no directional light, then how long the cube
// buffer lives across draws and a release.
TEST_F(CameraClearTest, SunValuesWithoutASunAndBuffersAfterAReset)
{
    Material* sky = MakeSkyMaterial({"", "", "", "", "", ""});
    m_Settings->SetSkyboxMaterial(sky);
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetClearFlags(Camera::kSkybox);
    // Fills the device's table with 7 beforehand. The zeros expected after the render must then
    // have been written by it and cannot be leftovers of an untouched table.
    float* color = const_cast<float*>(Builtin("_LightColor0"));
    color[0] = color[1] = color[2] = color[3] = 7.0f;
    m_Device.BeginFrame();
    camera.RenderSkybox();
    const float* position = Builtin("_WorldSpaceLightPos0");
    EXPECT_EQ(0.0f, position[0]);
    EXPECT_EQ(0.0f, position[1]);
    // Without a sun the direction falls back to (0, 0, -1), with w = 0 marking a direction, not a
    // position.
    EXPECT_EQ(-1.0f, position[2]);
    EXPECT_EQ(0.0f, position[3]);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0.0f, Builtin("_LightColor0")[k]);
    ASSERT_EQ(6u, m_Device.draws.size());
    const size_t created = m_Device.CountCalls("CreateBuffer");
    // Six faces but a single buffer creation.
    EXPECT_EQ(1u, created);

    // The next draw reuses the buffer; after a reset it builds a new one.
    camera.RenderSkybox();
    EXPECT_EQ(created, m_Device.CountCalls("CreateBuffer"));
    ReleaseSkyboxBuffers();
    camera.RenderSkybox();
    EXPECT_EQ(created + 1, m_Device.CountCalls("CreateBuffer"));
    // Three renders of six faces each; index 17 is the last face drawn after the release.
    ASSERT_EQ(18u, m_Device.draws.size());
    // Checked against null alone: the old buffer was released, so a new one could have the same
    // address.
    EXPECT_NE(nullptr, m_Device.draws[17].buffer);
    m_Device.EndFrame();
}

TEST_F(CameraClearTest, AnotherDeviceNeverDrawsFromTheFirstDevicesBuffers)
{
    m_Settings->SetSkyboxMaterial(MakeSkyMaterial({"", "", "", "", "", ""}));
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetClearFlags(Camera::kSkybox);
    m_Device.BeginFrame();
    camera.RenderSkybox();
    m_Device.EndFrame();
    ASSERT_EQ(6u, m_Device.draws.size());
    // Kept apart because the draw list is cleared later, and the test needs this pointer for the
    // comparison and the deletion at the end.
    GfxBuffer* first = m_Device.draws[0].buffer;
    {
        // The inner scope ends this device's life before the first one draws again. Its buffers
        // must be released and the current device switched back before the closing brace.
        SkyRecordingDevice second;
        SetGfxDevice(&second);
        second.BeginFrame();
        camera.RenderSkybox();
        second.EndFrame();
        ASSERT_EQ(6u, second.draws.size());
        EXPECT_NE(m_Device.draws[0].buffer, second.draws[0].buffer);
        EXPECT_NE(nullptr, NullGfxDevice::GetBufferBytes(second.draws[0].buffer)) << "a buffer of its own";
        // Releases while the second device is still current, so its buffers go back to the device
        // that made them.
        ReleaseSkyboxBuffers();
        SetGfxDevice(&m_Device);
    }
    // Back on the first device, its buffers were forgotten with the switch: new ones are made.
    m_Device.draws.clear();
    m_Device.BeginFrame();
    camera.RenderSkybox();
    EXPECT_EQ(1u, m_Device.CountCalls("CreateBuffer"));
    ASSERT_FALSE(m_Device.draws.empty());
    // Comparing addresses is meaningful here because the first buffer has not been deleted yet, so
    // a new buffer cannot occupy its memory.
    EXPECT_NE(first, m_Device.draws[0].buffer);
    m_Device.EndFrame();
    // The forgotten buffer is the test's to delete (a device that really went took it along).
    m_Device.DeleteBuffer(first);
}

TEST_F(CameraClearTest, TheNamedSunGivesTheSkyboxItsDirectionAndColour)
{
    m_Settings->SetSkyboxMaterial(MakeSkyMaterial({""}));
    GameObject& sunObject = MakeGameObject("Sun");
    Light* sun = static_cast<Light*>(AddComponent(sunObject, TypeOf<Light>(), nullptr, nullptr));
    ASSERT_NE(nullptr, sun);
    sun->SetType(kLightDirectional);
    sun->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    sun->SetIntensity(2.0f);
    // Turned a quarter about y: its forward -z becomes -x.
    const float half = 3.14159265f / 4.0f;
    // A quaternion takes half the angle, so a turn of 90 degrees uses sin and cos of 45 degrees,
    // both about 0.7071.
    sunObject.QueryTransform()->SetRotation(Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
    m_Settings->SetSun(PPtr<Light>(sun));
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetClearFlags(Camera::kSkybox);
    m_Device.BeginFrame();
    camera.RenderSkybox();
    m_Device.EndFrame();
    ASSERT_EQ(1u, m_Device.draws.size()) << "a one-pass skybox draws the sphere";
    const float* position = Builtin("_WorldSpaceLightPos0");
    EXPECT_NEAR(-1.0f, position[0], 1e-5f);
    EXPECT_NEAR(0.0f, position[1], 1e-5f);
    EXPECT_NEAR(0.0f, position[2], 1e-5f);
    EXPECT_EQ(0.0f, position[3]);
    const ColorRGBAf& final = sun->GetLightData().GetFinalColor();
    // Rules out a match of zero with zero: the equalities below would also hold if both sides were
    // black.
    EXPECT_NE(0.0f, final.r);
    EXPECT_EQ(final.r, Builtin("_LightColor0")[0]);
    EXPECT_EQ(final.g, Builtin("_LightColor0")[1]);
    EXPECT_EQ(final.b, Builtin("_LightColor0")[2]);
    EXPECT_EQ(m_Settings->GetSun(~uint64_t(0)), sun);

    // Without a named sun: the brightest directional light, never a brighter light of another type.
    const auto addLight = [&](const char* name, int32_t type, float intensity) {
        Light* light = static_cast<Light*>(AddComponent(MakeGameObject(name), TypeOf<Light>(), nullptr, nullptr));
        light->SetType(type);
        light->SetIntensity(intensity);
        return light;
    };
    addLight("Dim", kLightDirectional, 0.25f);
    addLight("Lamp", kLightPoint, 8.0f);
    // Clearing the named sun starts the search. The candidates are Sun at 2, Dim at 0.25 and Lamp
    // at 8; Lamp is a point light, so Sun wins.
    m_Settings->SetSun(PPtr<Light>());
    EXPECT_EQ(sun, m_Settings->GetSun(~uint64_t(0)));
    Light* brighter = addLight("Brighter", kLightDirectional, 4.0f);
    // At intensity 4 the new directional light beats Sun at 2, although it was added last.
    EXPECT_EQ(brighter, m_Settings->GetSun(~uint64_t(0)));
}
} // namespace

namespace
{
// The camera's skybox component wins over the scene's skybox only while its game object is
// active, the component enabled and its material set; a one-pass material tells which one draws.
TEST_F(CameraClearTest, TheCamerasSkyboxComponentWinsWhileActiveEnabledAndSet)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    // The two materials differ in pass count, so a render shows which was chosen: six draws for
    // the scene's, one for the component's.
    Material* scene = MakeSkyMaterial({"", "", "", "", "", ""});
    Material* own = MakeSkyMaterial({""});
    m_Settings->SetSkyboxMaterial(scene);
    Skybox* skybox = static_cast<Skybox*>(AddComponent(camera.GetGameObject(), "Skybox"));
    ASSERT_NE(nullptr, skybox);
    GameObject* other = CreateGameObject("Elsewhere", "Transform", nullptr);
    // Each row after the first turns off exactly one of the three conditions, which shows that
    // every one of them is needed.
    const struct
    {
        const char* what;
        bool active;
        bool enabled;
        bool material;
        Material* expected;
    } cases[] = {
        {"active, enabled, set", true, true, true, own},
        {"no material", true, true, false, scene},
        {"disabled", true, false, true, scene},
        {"inactive", false, true, true, scene},
    };
    for (const auto& c : cases)
    {
        camera.GetGameObject().SetActive(c.active);
        skybox->SetEnabled(c.enabled);
        skybox->SetMaterial(c.material ? own : nullptr);
        EXPECT_EQ(c.expected, camera.GetSkyboxMaterial()) << c.what;
    }
    // The last row left the object inactive, so all three conditions are restored before the
    // component is used for drawing.
    camera.GetGameObject().SetActive(true);
    skybox->SetEnabled(true);
    skybox->SetMaterial(own);
    EXPECT_EQ(own, GetSkyboxComponentMaterial(skybox));
    // A camera without the component can pass null and gets null back.
    EXPECT_EQ(nullptr, GetSkyboxComponentMaterial(nullptr));

    // The component's material is what the camera's skybox step draws: one pass, a sphere.
    camera.SetClearFlags(Camera::kSkybox);
    m_Device.BeginFrame();
    camera.RenderSkybox();
    EXPECT_EQ(1u, m_Device.draws.size());
    m_Device.EndFrame();

    Skybox* elsewhere = static_cast<Skybox*>(AddComponent(*other, "Skybox"));
    ASSERT_NE(nullptr, elsewhere);
    elsewhere->SetMaterial(own);
    EXPECT_EQ(own, camera.GetSkyboxMaterial()) << "a skybox on another object plays no part";
    // Made directly by this test and not added to m_Made, so it is destroyed here.
    DestroyObjectHighLevel(other);
}

// Sends the component through three transfers: one that lists its field names, one that writes its
// data, and one that reads the data into a second component.
TEST_F(CameraClearTest, TheSkyboxComponentStoresItsMaterialReference)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    Material* own = MakeSkyMaterial({""});
    Skybox* skybox = static_cast<Skybox*>(AddComponent(camera.GetGameObject(), "Skybox"));
    ASSERT_NE(nullptr, skybox);
    skybox->SetMaterial(own);
    TypeTree tree;
    TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
    skybox->VirtualTransfer(generate);
    bool named = false;
    // Looks at every node, since the field's position in the tree does not matter. Comparing with
    // a std::string compares the text and not the pointers.
    for (int i = 0; i < tree.GetNodeCount(); ++i)
        named |= tree.GetFieldName(i) == std::string("m_CustomSkybox");
    EXPECT_TRUE(named) << "the stored field is m_CustomSkybox";
    BinaryWrite writer(kTransferNoHierarchyLinks);
    skybox->VirtualTransfer(writer);
    // Created without a game object, as the transfer needs only the component. It gets an instance
    // ID before it is read into.
    Skybox* read = NewObjectUnregistered<Skybox>();
    Object::AllocateInstanceIDAndRegister(read);
    // Reads straight from the writer's data, so the writer has to stay alive and unchanged until
    // the read is done.
    BinaryRead reader(writer.GetData(), writer.GetSize(), kTransferNoHierarchyLinks);
    read->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    // Compares instance IDs, so it checks the stored reference itself and does not need to resolve
    // it to a material.
    EXPECT_EQ(own->GetInstanceID(), read->GetMaterialPPtr().GetInstanceID());
    DestroySingleObject(read);
}
} // namespace

namespace
{
// A camera draws lens flares only with a flare layer that is enabled on its active game object.
TEST_F(CameraClearTest, FlaresNeedAnEnabledFlareLayerOnTheActiveCamera)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    EXPECT_FALSE(camera.HasFlareLayer()) << "no flare layer";
    Behaviour* layer = static_cast<Behaviour*>(AddComponent(camera.GetGameObject(), "FlareLayer"));
    ASSERT_NE(nullptr, layer);
    // Both conditions must hold: each of the last two rows fails just one of them.
    const struct
    {
        bool active;
        bool enabled;
        bool expected;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases)
    {
        camera.GetGameObject().SetActive(c.active);
        layer->SetEnabled(c.enabled);
        EXPECT_EQ(c.expected, camera.HasFlareLayer()) << "active " << c.active << ", enabled " << c.enabled;
    }
    // The last row leaves the camera's object inactive, so it is switched on again before the
    // fixture tears the scene down.
    camera.GetGameObject().SetActive(true);
}
} // namespace
