// Variant warm-up over OpenGL ES 3 and Metal device doubles: which passes of a collection's
// shaders are applied and drawn (pass type, LOD, grab passes, unresolved shaders), instanced
// variants drawn in steps of 32 up to the pass's limit, the warm-up geometry and its matrices, and
// the once-only rule.
#include <gtest/gtest.h>
#include <bitset>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderLOD.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/RendererDeviceDouble.h"

namespace
{
// A device double that writes down the draws and the instance counts handed to it.
class WarmupDevice : public RendererDeviceDouble
{
public:
    explicit WarmupDevice(int renderer) : RendererDeviceDouble(renderer) {}

    // Notes the vertex count of the first range, or -1 without ranges, then passes the call on so
    // that the base double still does its own work.
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        draws.push_back(ranges != nullptr ? static_cast<int>(ranges[0].vertexCount) : -1);
        drawStrides.push_back(strides != nullptr ? strides[0] : 0);
        RendererDeviceDouble::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges,
                                          rangeCount, declaration);
    }
    // Warm-up uses this call for the instance count alone, hence the check for 0 buffers. The call
    // is not passed on to the base double.
    void SetConstantBuffers(GfxBuffer* const*, const int*, int count, int instanceCount) override
    {
        EXPECT_EQ(count, 0);
        instanceCounts.push_back(instanceCount);
    }

    std::vector<int> draws;
    std::vector<uint32_t> drawStrides;
    std::vector<int> instanceCounts;
};

// A pass of the fake runtime shaders: what it answers and what it saw.
struct FakePass
{
    // The tests fill this by position, as in {"instanced", 1, true, &program70}, so the order of
    // the fields must stay. The default channels value 1 asks for the first vertex channel.
    std::string name;
    int32_t channels = 1;
    bool instancing = false;
    const GpuProgramParameters* vertexParameters = nullptr;
};

// ShaderPass serves as an opaque handle here. Warm-up hands the pointer back to the source without
// looking inside, and FromPass restores the real type before anything is read.
ShaderPass* AsPass(FakePass& pass)
{
    return reinterpret_cast<ShaderPass*>(&pass);
}
FakePass& FromPass(const ShaderPass& pass)
{
    return *reinterpret_cast<FakePass*>(const_cast<ShaderPass*>(&pass));
}

// Runtime shaders by shader instance ID; the applications in order, with the keywords and the
// device's projection at the time.
class FakeSource : public ShaderWarmupSource
{
public:
    // Appends without clearing, so it relies on WarmUpShaderVariants emptying the array between
    // shaders. A shader that was never registered counts as one without a runtime shader.
    bool GetPasses(Shader& shader, dynamic_array<WarmupPassEntry>& passes) override
    {
        auto found = shaders.find(shader.GetInstanceID());
        if (found == shaders.end())
            return false;
        for (const WarmupPassEntry& entry : found->second)
            passes.push_back(entry);
        return true;
    }
    // Records the call before answering, so a pass that answers -1 still shows up in applied. The
    // keywords are copied because the context is reused for the next pass.
    int32_t ApplyPass(Shader&, ShaderPass& pass, ShaderPassContext& context) override
    {
        FakePass& fake = FromPass(pass);
        applied.push_back(fake.name);
        appliedKeywords.push_back(context.keywords);
        // Element (0, 0) is the horizontal scale. The warm-up projection spans 0 to 1, which gives
        // 2 / (1 - 0) = 2 and shows whether it was active during the application.
        projections.push_back(GetGfxDevice().GetProjectionMatrix().Get(0, 0));
        return fake.channels;
    }
    bool HasInstancingVariant(const ShaderPass& pass) override { return FromPass(pass).instancing; }
    void GetStageParameters(const ShaderPass& pass, const GpuProgramParameters* stages[kStageCount]) override
    {
        // The other five stages keep the null that WarmUpPass put there before the call.
        stages[1] = FromPass(pass).vertexParameters;
    }

    std::map<int32_t, std::vector<WarmupPassEntry>> shaders;
    std::vector<std::string> applied;
    std::vector<ShaderKeywordSet> appliedKeywords;
    std::vector<float> projections;
};

// An instancing buffer whose struct array holds limit instances.
GpuProgramParameters InstancingProgram(int limit)
{
    // One 4x4 float matrix fills each 64-byte element. For 70 instances the buffer is 4480 bytes,
    // well within the 65536 set in SetUp, so the array length decides the limit. MakeReady comes
    // after all parameters have been added.
    GpuProgramParameters params;
    ShaderPropertyNameSet names;
    const int cb = params.AddConstantBuffer("TevraInstancingProps", 64 * limit, 0, &names);
    const int array = params.AddStructParam("TevraInstancingPropsArray", 0, 64, limit, cb, &names);
    params.AddMatrixParam("tevra_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, array, 0, &names);
    params.MakeReady();
    return params;
}

class GpuProgramWarmupTest : public testing::TestWithParam<int>
{
protected:
    // The engine comes first, then the device, then the hooks that use it. The device receives the
    // renderer under test, and the same value goes to the instancing support at the end.
    void SetUp() override
    {
        StopObjectModelForTests();
        EngineInitializationOptions options;
        options.linkedClassModule = "Tests";
        ASSERT_TRUE(InitializeEngineNoGraphics(options));
        m_Device = std::make_unique<WarmupDevice>(GetParam());
        SetGfxDevice(m_Device.get());
        // What graphics start-up installs along with the device.
        SetShaderVariantWarmUpDraw(&WarmUpCollectionOnMainDevice);
        SetShaderWarmupSource(&m_Source);
        // Another test may have left a global context in place. The flag makes TearDown delete the
        // context just when this fixture created it.
        if (GetGlobalShaderPassContextPtr() == nullptr)
            m_OwnsContext = CreateGlobalShaderPassContext();
        GraphicsCaps caps;
        caps.hasInstancing = true;
        caps.maxConstantBufferSize = 65536;
        UpdateInstancingSupport(caps, GetParam());
    }
    void TearDown() override
    {
        // Instancing support, the LOD limit and the two hooks are global, so they are put back
        // here or they would carry over into the next test.
        UpdateInstancingSupport(GetGraphicsCaps(), kGfxRendererNull);
        SetGlobalMaximumShaderLOD(kDefaultGlobalMaximumShaderLOD);
        SetShaderWarmupSource(nullptr);
        SetShaderVariantWarmUpDraw(nullptr);
        if (m_OwnsContext)
            DeleteGlobalShaderPassContext();
        // The global pointer is cleared before the device it points to is destroyed.
        SetGfxDevice(nullptr);
        m_Device.reset();
        CleanupEngine();
    }

    Shader* MakeShader(std::vector<WarmupPassEntry> passes)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        // The entries hold pointers to FakePass objects of the test, which must stay alive until
        // the collection has been warmed up.
        m_Source.shaders[shader->GetInstanceID()] = std::move(passes);
        return shader;
    }
    static WarmupPassEntry Entry(FakePass& pass, int subShader, int lod, int passType, bool grab = false)
    {
        WarmupPassEntry entry;
        entry.subShaderIndex = subShader;
        entry.subShaderLOD = lod;
        entry.passType = passType;
        entry.isGrabPass = grab;
        entry.pass = AsPass(pass);
        return entry;
    }

    std::unique_ptr<WarmupDevice> m_Device;
    FakeSource m_Source;
    bool m_OwnsContext = false;
};
} // namespace

// With the limit 300, the first variant (type 4) skips "detailed" for its LOD of 600 and "grab"
// for its flag, and applies "forward". Type 8 applies "shadow", and type 0 of the second shader
// applies "plain". The type 13 variant, the unresolved reference and the bare shader add nothing,
// which leaves three applications.
TEST_P(GpuProgramWarmupTest, EachVariantAppliesTheMatchingNormalPassesWithinTheLOD)
{
    FakePass forward{"forward"}, shadow{"shadow"}, grab{"grab"}, detailed{"detailed"}, plain{"plain"};
    Shader* first = MakeShader({Entry(detailed, 0, 600, 4), Entry(forward, 1, 200, 4), Entry(grab, 1, 200, 4, true),
                                Entry(shadow, 1, 200, 8)});
    Shader* second = MakeShader({Entry(plain, 0, 100, 0)});
    SetGlobalMaximumShaderLOD(300);

    ShaderVariantCollection* collection = CreateObjectFromCode<ShaderVariantCollection>();
    std::bitset<ShaderVariantCollection::kKeywordCount> keywords;
    keywords.set(3);
    keywords.set(300);
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(first), keywords, 4));
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(first), {}, 8));
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(first), {}, 13));                 // no pass of this type
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>::FromInstanceID(999999), {}, 4)); // does not resolve
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(second), {}, 0));
    // A shader without a runtime shader is skipped.
    Shader* bare = CreateObjectFromCode<Shader>();
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(bare), {}, 0));

    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    ASSERT_NE(global, nullptr);
    // Keyword 7 is in the global context but in none of the variants. Seeing it during an
    // application would mean that the keywords were merged, and losing it afterwards that the
    // global context was written to.
    global->keywords.Enable(7);
    // Runs through the draw hook installed in SetUp, so this covers WarmUpCollectionOnMainDevice
    // as well as the selection of passes.
    collection->WarmUp(false);

    // Shaders in reference order, each shader's variants in their order.
    const bool firstComesFirst = PPtr<Shader>(first) < PPtr<Shader>(second);
    const std::vector<std::string> expected = firstComesFirst ? std::vector<std::string>{"forward", "shadow", "plain"}
                                                              : std::vector<std::string>{"plain", "forward", "shadow"};
    EXPECT_EQ(m_Source.applied, expected);
    ASSERT_EQ(m_Source.appliedKeywords.size(), 3u);
    // "shadow" directly follows "forward" in both orders, so forwardAt + 1 is its position.
    const size_t forwardAt = firstComesFirst ? 0 : 1;
    EXPECT_TRUE(m_Source.appliedKeywords[forwardAt].IsEnabled(3));
    EXPECT_TRUE(m_Source.appliedKeywords[forwardAt].IsEnabled(300));
    EXPECT_FALSE(m_Source.appliedKeywords[forwardAt].IsEnabled(7)) << "the variant's keywords replace the context's";
    EXPECT_TRUE(m_Source.appliedKeywords[forwardAt + 1].IsEmpty());
    EXPECT_TRUE(global->keywords.IsEnabled(7)) << "the global context is left alone";
    EXPECT_FALSE(global->keywords.IsEnabled(3));
    // The context may belong to someone else and live on after this test, so keyword 7 is taken
    // out again.
    global->keywords.Reset();
    // One triangle each, from the 60-byte warm-up vertices, inside the warm-up projection.
    EXPECT_EQ(m_Device->draws, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(m_Device->drawStrides, (std::vector<uint32_t>{60, 60, 60}));
    for (float scale : m_Source.projections)
        EXPECT_FLOAT_EQ(scale, 2.0f);
    EXPECT_NE(m_Device->GetProjectionMatrix().Get(0, 0), 2.0f) << "restored after the warm-up";
    EXPECT_FALSE(m_Device->IsInsideFrame());
}

// The first call applies the pass, the second finds the collection warm and does nothing, and the
// forced third applies it again: 1, 1, 2.
TEST_P(GpuProgramWarmupTest, AWarmCollectionIsSkippedUnlessForced)
{
    FakePass pass{"pass"};
    Shader* shader = MakeShader({Entry(pass, 0, 100, 1)});
    ShaderVariantCollection* collection = CreateObjectFromCode<ShaderVariantCollection>();
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(shader), {}, 1));
    collection->WarmUp(false);
    collection->WarmUp(false);
    EXPECT_EQ(m_Source.applied.size(), 1u);
    collection->WarmUp(true);
    EXPECT_EQ(m_Source.applied.size(), 2u);
    EXPECT_EQ(m_Device->draws.size(), 2u);
}

TEST_P(GpuProgramWarmupTest, InstancingVariantsDrawInStepsOf32UpToTheLimit)
{
    const GpuProgramParameters program70 = InstancingProgram(70);
    const GpuProgramParameters program32 = InstancingProgram(32);
    const struct
    {
        const char* label;
        bool keyword, variant;
        const GpuProgramParameters* parameters;
        // The closing 0 is the reset after the last instanced draw, so an instanced case has one
        // count more than draws. An empty list means that the plain path was taken, which sets no
        // count at all.
        std::vector<int> counts;
        size_t draws;
    } cases[] = {
        {"limit 70", true, true, &program70, {32, 64, 70, 0}, 3},
        {"limit 32", true, true, &program32, {32, 0}, 1},
        {"no instancing keyword", false, true, &program70, {}, 1},
        {"no instancing variant", true, false, &program70, {}, 1},
        {"no instancing buffer", true, true, nullptr, {}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The device is shared by the cases, so its records are emptied first. Each case also
        // makes its own collection, because one that is already warm would be skipped.
        m_Device->draws.clear();
        m_Device->instanceCounts.clear();
        FakePass pass{"instanced", 1, c.variant, c.parameters};
        Shader* shader = MakeShader({Entry(pass, 0, 100, 4)});
        ShaderVariantCollection* collection = CreateObjectFromCode<ShaderVariantCollection>();
        std::bitset<ShaderVariantCollection::kKeywordCount> keywords;
        if (c.keyword)
            keywords.set(25);
        ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(shader), keywords, 4));
        collection->WarmUp(false);
        EXPECT_EQ(m_Device->instanceCounts, c.counts);
        EXPECT_EQ(m_Device->draws.size(), c.draws);
    }
    // Without instancing on the device the variant draws once.
    UpdateInstancingSupport(GraphicsCaps(), GetParam());
    m_Device->draws.clear();
    m_Device->instanceCounts.clear();
    FakePass pass{"instanced", 1, true, &program70};
    Shader* shader = MakeShader({Entry(pass, 0, 100, 4)});
    ShaderVariantCollection* collection = CreateObjectFromCode<ShaderVariantCollection>();
    std::bitset<ShaderVariantCollection::kKeywordCount> keywords;
    keywords.set(25);
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(shader), keywords, 4));
    collection->WarmUp(false);
    EXPECT_TRUE(m_Device->instanceCounts.empty());
    EXPECT_EQ(m_Device->draws.size(), 1u);
}

// The pass is listed and tried, which gives one application, but the answer -1 ends WarmUpPass
// before it asks for a declaration or draws.
TEST_P(GpuProgramWarmupTest, APassThatCannotBeAppliedDrawsNothing)
{
    FakePass broken{"broken", -1};
    Shader* shader = MakeShader({Entry(broken, 0, 100, 4)});
    ShaderVariantCollection* collection = CreateObjectFromCode<ShaderVariantCollection>();
    ASSERT_TRUE(collection->AddVariant(PPtr<Shader>(shader), {}, 4));
    collection->WarmUp(false);
    EXPECT_EQ(m_Source.applied.size(), 1u);
    EXPECT_TRUE(m_Device->draws.empty());
}

TEST_P(GpuProgramWarmupTest, TheWarmupGeometryIsThreeZeroedVerticesExceptOnTheNullDevice)
{
    DynamicVBO* geometry = CreateWarmupGeometry();
    ASSERT_NE(geometry, nullptr);
    // The chunk was already released inside CreateWarmupGeometry, yet the buffer still describes
    // it, which is what the later draws rely on.
    const DynamicVBOChunkDescription& chunk = geometry->GetLastChunk();
    EXPECT_EQ(chunk.vertexCount, 3u);
    EXPECT_EQ(chunk.vertexStride, 60u);
    EXPECT_EQ(chunk.indexCount, 0u);

    // This device lives on the stack, so the global pointer has to be moved off it before the test
    // ends. The last line puts the fixture's device back for TearDown.
    RendererDeviceDouble null(kGfxRendererNull);
    SetGfxDevice(&null);
    EXPECT_EQ(CreateWarmupGeometry(), nullptr);
    SetGfxDevice(nullptr);
    EXPECT_EQ(CreateWarmupGeometry(), nullptr);
    SetGfxDevice(m_Device.get());
}

// Each test runs twice, and GetParam returns the renderer that the device double reports.
INSTANTIATE_TEST_SUITE_P(OpenGLES3AndMetal, GpuProgramWarmupTest,
                         testing::Values(static_cast<int>(kGfxRendererOpenGLES3x),
                                         static_cast<int>(kGfxRendererMetal)));
