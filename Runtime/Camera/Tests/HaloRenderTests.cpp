// Halos drawn: the graphics settings' halo shader as their material, the drawn ones built in
// batches of 64 by geometry jobs and drawn as one strip in view space, the device's matrices put
// back, and each halo's position taken from its (possibly new) transform when drawn.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/NullDevicePassShader.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// Records each strip draw with the matrices in force while it is made.
class HaloDrawCapturingDevice : public NullGfxDevice
{
public:
    // A draw is kept by value for checks made after rendering. The ranges are copied out of the
    // caller's array, while the stream stays a plain pointer whose bytes are read back later
    // through the null device.
    struct Draw
    {
        GfxBuffer* stream;
        uint32_t stride;
        std::vector<DrawBuffersRange> ranges;
        Matrix4x4f view;
        Matrix4x4f world;
    };
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        // The matrices are read here, inside the call, because the halo manager puts the old ones
        // back before RenderHalos returns. A draw without streams or strides is recorded as null
        // and 0 instead of reading element 0.
        draws.push_back(Draw{streamCount > 0 ? vertexBuffers[0] : nullptr, strides != nullptr ? strides[0] : 0,
                             std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), GetViewMatrix(),
                             GetWorldMatrix()});
        NullGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    std::vector<Draw> draws;
};

// Compares exactly, without a tolerance: a matrix that is put back must be the same sixteen
// floats, not the result of inverting or multiplying.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m_Data[i] != b.m_Data[i])
            return false;
    return true;
}

class HaloRenderTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        SetGfxDevice(&m_Device);
        m_Settings.Install();
        // The view is a pure translation, so a view position is the world position plus (0.5,
        // -0.25, -2). AtViewDepth undoes exactly this: for depth -3 it gives world (-0.5, 0.25,
        // -1), which the view takes to (0, 0, -3). Change both together.
        m_View.SetTranslate(Vector3f(0.5f, -0.25f, -2.0f));
        m_Device.SetViewMatrix(m_View);
        // Deliberately not identity, so that a draw made without resetting the world matrix, or a
        // render that fails to restore it, shows up in the comparisons.
        m_World.SetTranslate(Vector3f(3.0f, 0.0f, 0.0f));
        m_Device.SetWorldMatrix(m_World);
    }
    void TearDown() override
    {
        m_Halos.reset(); // its material before the shader
        m_Settings.Remove();
        // The device is a member of this fixture, so the global pointer has to be cleared before
        // the fixture goes away.
        SetGfxDevice(nullptr);
        UnloadTestFixture::TearDown();
    }
    // The halo shader of the settings: one sub-shader of the given number of passes.
    Shader& UseHaloShader(int passes)
    {
        Shader* shader = Make<Shader>(false);
        shader->SetName("Hidden/Internal-Halo");
        // Zero passes is a valid request here: it gives a shader that exists but that the halo
        // manager has to refuse.
        shader->SetRuntimeShader(MakeNullDevicePassRuntimeShader("Hidden/Internal-Halo", passes, 'H'));
        // The manager is not told about the shader. It finds it through the graphics settings when
        // it renders, so a test may call this before or after adding halos.
        m_Settings.Get()->GetBuiltinShaderSettings(BuiltinShaderType::LightHalo).m_Shader = shader;
        return *shader;
    }
    // A halo on a game object at a world position seen through m_View.
    int32_t AddHaloAtWorld(const Vector3f& world, float size, int32_t layerMask = 1)
    {
        Transform& transform = *MakeGameObject("Halo").QueryComponent<Transform>();
        transform.SetPosition(world);
        // A halo is made in two steps: AddHalo hands out the handle, then UpdateHalo fills in the
        // transform, colour, layer mask and size. In a fresh manager the handles count up from 1,
        // which the batch test relies on.
        const int32_t handle = m_Halos->AddHalo(0);
        m_Halos->UpdateHalo(handle, &transform, ColorRGBA32(200, 100, 50, 255), layerMask, size);
        return handle;
    }
    HaloRenderContext Context()
    {
        // The culling mask keeps its default, which lets the default halo layer mask of 1 through.
        // The pass context is only pointed to, so it lives in the fixture and outlasts the
        // returned value.
        HaloRenderContext context;
        context.passContext = &m_PassContext;
        return context;
    }
    // A world position at view depth z straight ahead of the camera.
    Vector3f AtViewDepth(float z, float x = 0.0f) const { return Vector3f(x - 0.5f, 0.25f, z + 2.0f); }

    HaloDrawCapturingDevice m_Device;
    ShaderPassContext m_PassContext;
    TestManagerSlot<GraphicsSettings> m_Settings{ManagerContext::kGraphicsSettings};
    std::unique_ptr<HaloManager> m_Halos = std::make_unique<HaloManager>();
    Matrix4x4f m_View;
    Matrix4x4f m_World;
};

TEST_F(HaloRenderTest, SixtyFiveHalosAreTwoBatchesDrawnAsOneStripInViewSpace)
{
    UseHaloShader(1);
    // 65 is the smallest count that needs a second batch of 64. Each halo gets its own depth and
    // x, so strips written in the wrong order or at the wrong offset would differ in the byte
    // comparison below.
    for (int i = 0; i < 65; ++i)
        AddHaloAtWorld(AtViewDepth(-3.0f - 0.1f * float(i), 0.01f * float(i)), 1.0f);
    HaloRenderContext context = Context();
    m_Halos->RenderHalos(context, m_View);

    ASSERT_NE(nullptr, m_Halos->GetHaloMaterial());
    EXPECT_EQ(Material::kEngineMaterialHideFlags, m_Halos->GetHaloMaterial()->GetHideFlags());
    ASSERT_EQ(1u, m_Device.draws.size());
    // This refers to an element of the device's vector. The second render below appends to that
    // vector and may move its storage, so the reference must not be used after that.
    const HaloDrawCapturingDevice::Draw& draw = m_Device.draws[0];
    EXPECT_EQ(uint32_t(HaloManager::kVertexSize), draw.stride);
    ASSERT_EQ(1u, draw.ranges.size());
    EXPECT_EQ(int32_t(kPrimitiveTriangleStrip), draw.ranges[0].topology);
    // Each halo is 21 strip vertices, so both batches together give 65 * 21 = 1365 in a single
    // range.
    EXPECT_EQ(65u * 21u, draw.ranges[0].vertexCount);
    // The vertices already hold view positions. Leaving the camera's view in force would apply its
    // translation a second time.
    EXPECT_TRUE(SameMatrix(Matrix4x4f::identity, draw.view)) << "vertices are in view space";
    EXPECT_TRUE(SameMatrix(Matrix4x4f::identity, draw.world));
    EXPECT_TRUE(SameMatrix(m_View, m_Device.GetViewMatrix())) << "the view is put back";
    EXPECT_TRUE(SameMatrix(m_World, m_Device.GetWorldMatrix())) << "the world matrix is put back";

    // The buffer holds each halo's strip back to back, the 65th after the first batch's 1344.
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(draw.stream);
    ASSERT_NE(nullptr, bytes);
    // The strip need not start at the beginning of the buffer, so the offset comes from the
    // range's first vertex.
    const uint8_t* first = bytes + size_t(draw.ranges[0].firstVertex) * HaloManager::kVertexSize;
    // The first and last halo of the first batch and the only one of the second: the places where
    // a wrong batch offset would show.
    for (int halo : {0, 63, 64})
    {
        uint8_t expected[21 * HaloManager::kVertexSize];
        // Index 0 has handle 1. The record's view position was filled in by the render, so the
        // expected bytes are built from the same input the geometry jobs had. This checks
        // placement and order; the shape itself is checked in HaloGeometryTest.
        const HaloRecord& record = *m_Halos->FindHalo(halo + 1);
        HaloManager::BuildHaloVertices(HaloDrawItem{record.viewPosition, record.color, record.size}, false, expected);
        EXPECT_EQ(0, std::memcmp(first + size_t(halo) * sizeof(expected), expected, sizeof(expected))) << halo;
    }
    EXPECT_FLOAT_EQ(-3.0f, m_Halos->FindHalo(1)->viewPosition.z);

    // Later frames keep the material.
    Material* material = m_Halos->GetHaloMaterial();
    m_Halos->RenderHalos(context, m_View);
    EXPECT_EQ(material, m_Halos->GetHaloMaterial());
    EXPECT_EQ(2u, m_Device.draws.size());
}

TEST_F(HaloRenderTest, OnlyHalosInFrontByTheirRadiusAndOnASeenLayerAreDrawn)
{
    UseHaloShader(1);
    const struct
    {
        float viewZ;
        float size;
        int32_t layerMask;
        bool drawn;
    } cases[] = {
        {-1.5f, 1.0f, 1, true},       // between one and two radii: drawn, faded
        {-1.0f, 1.0f, 1, true},       // exactly its radius in front
        {-0.9f, 1.0f, 1, false},      // nearer than its radius
        {2.0f, 0.5f, 1, false},       // behind the camera
        {-5.0f, 1.0f, 1 << 4, false}, // a layer the camera does not see
        {-5.0f, 1.0f, 1 << 3, true},
    };
    uint32_t expectedVertices = 0;
    for (const auto& c : cases)
    {
        AddHaloAtWorld(AtViewDepth(c.viewZ), c.size, c.layerMask);
        expectedVertices += c.drawn ? 21u : 0u;
    }
    HaloRenderContext context = Context();
    // Clears only bit 4, so the halo with mask 16 is dropped and the one with mask 8 stays.
    context.cullingMask = ~(1u << 4);
    m_Halos->RenderHalos(context, m_View);
    // Three of the six cases are drawn, so the single range holds 3 * 21 = 63 vertices. Culled
    // halos add no empty vertices to it.
    ASSERT_EQ(1u, m_Device.draws.size());
    ASSERT_EQ(1u, m_Device.draws[0].ranges.size());
    EXPECT_EQ(expectedVertices, m_Device.draws[0].ranges[0].vertexCount);
}

TEST_F(HaloRenderTest, NoHaloToDrawMakesNoDrawAndLeavesTheMatrices)
{
    UseHaloShader(1);
    // The camera looks down negative z, so a view depth of +3 is behind it and the only halo is
    // culled.
    AddHaloAtWorld(AtViewDepth(3.0f), 1.0f);
    m_Halos->RenderHalos(Context(), m_View);
    EXPECT_TRUE(m_Device.draws.empty());
    EXPECT_TRUE(SameMatrix(m_View, m_Device.GetViewMatrix()));
    EXPECT_TRUE(SameMatrix(m_World, m_Device.GetWorldMatrix()));
}

TEST_F(HaloRenderTest, WithoutAUsableHaloShaderNothingIsDrawn)
{
    // The halo is in front, on a seen layer and four times its size away, so only the shader can
    // keep it from being drawn.
    AddHaloAtWorld(AtViewDepth(-4.0f), 1.0f);
    {
        LogCapture capture;
        m_Halos->RenderHalos(Context(), m_View);
        EXPECT_EQ("", capture.Text()) << "no shader named: skipped silently";
    }
    EXPECT_EQ(nullptr, m_Halos->GetHaloMaterial());
    // The same manager has already rendered once without a shader. It looks the shader up again,
    // and this time rejects it with a message and still makes no material.
    UseHaloShader(0);
    {
        LogCapture capture;
        m_Halos->RenderHalos(Context(), m_View);
        EXPECT_TRUE(capture.Contains("This custom render path shader needs to have at least 1 passes."))
            << capture.Text();
    }
    EXPECT_EQ(nullptr, m_Halos->GetHaloMaterial());
    EXPECT_TRUE(m_Device.draws.empty());
    // No settings loaded at all.
    m_Settings.Remove();
    m_Halos->RenderHalos(Context(), m_View);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(HaloRenderTest, AHaloIsDrawnWhereItsTransformIsWhenDrawn)
{
    UseHaloShader(1);
    const int32_t handle = AddHaloAtWorld(AtViewDepth(-4.0f), 1.0f);
    Transform* transform = m_Halos->FindHalo(handle)->transform;
    ASSERT_NE(nullptr, transform);
    // Only the transform is moved; UpdateHalo is not called again. The render must therefore read
    // the transform itself: world (0.5, 0.25, -4) becomes view (1, 0, -6).
    transform->SetPosition(AtViewDepth(-6.0f, 1.0f));
    m_Halos->RenderHalos(Context(), m_View);
    const HaloRecord& record = *m_Halos->FindHalo(handle);
    EXPECT_FLOAT_EQ(-6.0f, record.viewPosition.z);
    EXPECT_FLOAT_EQ(1.0f, record.viewPosition.x);
    EXPECT_FLOAT_EQ(transform->GetPosition().y, record.worldPosition.y);
}

TEST(HaloGeometryTest, AHaloIsAFanAroundItsPulledCentreJoinedByRepeatedEnds)
{
    const HaloDrawItem halo{Vector3f(1.0f, 2.0f, -1.5f), ColorRGBA32(200, 100, 50, 255), 1.0f};
    uint8_t bytes[21 * HaloManager::kVertexSize];
    HaloManager::BuildHaloVertices(halo, false, bytes);
    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
        float u, v;
    };
    // The bytes are copied straight over this struct, so its layout must match the built vertex:
    // 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all.
    static_assert(sizeof(Vertex) == HaloManager::kVertexSize);
    Vertex vertices[21];
    std::memcpy(vertices, bytes, sizeof(vertices));
    const float pulled = -1.5f + 0.333f;
    // c' c' W c' SW c' S c' SE c' E c' NE c' N c' NW c' W c' c'
    const struct
    {
        int index;
        float x, y, z, u, v;
    } expected[] = {
        {0, 1, 2, pulled, 0.5f, 0.5f},  {1, 1, 2, pulled, 0.5f, 0.5f}, {2, 0, 2, -1.5f, 0, 0.5f},
        {4, 0, 1, -1.5f, 0, 0},         {6, 1, 1, -1.5f, 0.5f, 0},     {8, 2, 1, -1.5f, 1, 0},
        {10, 2, 2, -1.5f, 1, 0.5f},     {12, 2, 3, -1.5f, 1, 1},       {14, 1, 3, -1.5f, 0.5f, 1},
        {16, 0, 3, -1.5f, 0, 1},        {18, 0, 2, -1.5f, 0, 0.5f},    {19, 1, 2, pulled, 0.5f, 0.5f},
        {20, 1, 2, pulled, 0.5f, 0.5f},
    };
    for (const auto& e : expected)
    {
        const Vertex& v = vertices[e.index];
        EXPECT_FLOAT_EQ(e.x, v.x) << e.index;
        EXPECT_FLOAT_EQ(e.y, v.y) << e.index;
        EXPECT_FLOAT_EQ(e.z, v.z) << e.index;
        EXPECT_FLOAT_EQ(e.u, v.u) << e.index;
        EXPECT_FLOAT_EQ(e.v, v.v) << e.index;
    }
    for (int i = 3; i < 18; i += 2)
        EXPECT_FLOAT_EQ(pulled, vertices[i].z) << "every other vertex is the centre: " << i;
    // At 1.5 radii each channel is scaled by 129 / 256.
    for (const Vertex& v : vertices)
    {
        // The division drops the fraction, so the four channels become 100, 50, 25 and 128. Alpha
        // fades along with the colour.
        EXPECT_EQ(200 * 129 / 256, v.rgba[0]);
        EXPECT_EQ(100 * 129 / 256, v.rgba[1]);
        EXPECT_EQ(50 * 129 / 256, v.rgba[2]);
        EXPECT_EQ(255 * 129 / 256, v.rgba[3]);
    }
}
} // namespace

namespace
{
class HaloTransformReplacementTest : public UnloadTestFixture
{
};

TEST_F(HaloTransformReplacementTest, ALightsHaloTakesTheTransformThatReplacesItsOwn)
{
    ASSERT_NE(nullptr, GetHaloManager());
    // The interest checks below need a registered hierarchy system; a negative index would mean
    // there is none to ask about.
    ASSERT_GE(HaloManager::GetHierarchySystem(1), 0);
    GameObject& go = MakeGameObject("Lamp");
    Light* light = static_cast<Light*>(AddComponent(go, TypeOf<Light>()));
    ASSERT_NE(nullptr, light);
    light->SetDrawHalo(true);
    const int32_t handle = light->GetHaloHandle();
    ASSERT_NE(0, handle);
    Transform* before = go.QueryComponent<Transform>();
    ASSERT_EQ(before, GetHaloManager()->FindHalo(handle)->transform);
    // The hierarchy and index together name the transform in the dispatch. They describe the old
    // transform only and are fetched again after the replacement.
    const TransformAccess access = before->GetTransformAccess();
    EXPECT_TRUE(GetTransformHierarchyChangeDispatch().GetSystemInterested(*access.hierarchy, access.index,
                                                                          HaloManager::GetHierarchySystem(1)));

    // A rectangle transform takes the old one's place (the old one is destroyed).
    ASSERT_NE(nullptr, AddComponent(go, TypeOf<RectTransform>()));
    // From here on the old pointer is just an address to compare with and must not be
    // dereferenced.
    Transform* after = go.QueryComponent<Transform>();
    ASSERT_NE(before, after);
    // The test never hands the new transform to the manager, so the replacement itself has to
    // update the record. Otherwise the record would still point to the destroyed transform.
    EXPECT_EQ(after, GetHaloManager()->FindHalo(handle)->transform);
    after->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(2.0f, GetHaloManager()->FindHalo(handle)->transform->GetPosition().y);

    // Switching the halo off lets go of the transform's interest.
    light->SetDrawHalo(false);
    const TransformAccess now = after->GetTransformAccess();
    EXPECT_FALSE(GetTransformHierarchyChangeDispatch().GetSystemInterested(*now.hierarchy, now.index,
                                                                           HaloManager::GetHierarchySystem(1)));
}
} // namespace
