/*
 * Checks where a shader property lookup finds its value: in the first sheet, the second, the
 * device's built-in store, or a default. Each test fills the fixture's two sheets or the built-in
 * store, runs a lookup by integer name, and compares the reported source with the data. Later
 * tests cover binding a texture to a sampler and the derived time vectors. The fixture's default
 * texture ids, 7 and 8, differ from the ids the tests bind, so a wrong fallback shows up as a
 * wrong number.
 */
#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Shaders/PropertySheetPair.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"
#include "Runtime/Shaders/ShaderImpl/Tests/PassTestFixture.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
int32_t LookupId(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// Copies the bytes instead of casting, so the values pointer needs no particular type or
// alignment. It must point at four readable bytes even for a missing property, because the tests
// also read defaults through it.
float FirstFloat(const PropertyLookup& found)
{
    float value = 0;
    std::memcpy(&value, found.values, sizeof(value));
    return value;
}

// The search result is dropped; the starting -1 is what tells the caller that no index was
// written.
int BuiltinTextureIndex(const char* name)
{
    int32_t index = -1;
    FindBuiltinTexture(name, &index);
    return index;
}

class PropertyLookupTest : public PassTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since Builtins() reaches the store through its m_Device.
        PassTest::SetUp();
        m_First = std::make_unique<ShaderPropertySheet>(kMemShader);
        m_Second = std::make_unique<ShaderPropertySheet>(kMemShader);
        SetDefaultTextureForDimension(2, 7);
        SetDefaultTextureForDimension(4, 8);
    }
    void TearDown() override
    {
        // The defaults are set through a free function and are not fixture members, so they are
        // put back to 0 here rather than vanishing with the fixture.
        SetDefaultTextureForDimension(2, 0);
        SetDefaultTextureForDimension(4, 0);
        m_First.reset();
        m_Second.reset();
        PassTest::TearDown();
    }
    BuiltinShaderValues& Builtins() { return m_Device->GetBuiltinParamValues(); }

    std::unique_ptr<ShaderPropertySheet> m_First, m_Second;
};
} // namespace

TEST_F(PropertyLookupTest, ValuesComeFromTheFirstSheetThenTheSecondThenDefaults)
{
    // The two sheets hold different values under one name, so reading 1 rather than 2 proves the
    // order of the search.
    m_First->SetFloat(LookupId("_InBoth"), 0, 1.0f);
    m_Second->SetFloat(LookupId("_InBoth"), 0, 2.0f);
    m_Second->SetFloat(LookupId("_InSecond"), 0, 3.0f);
    struct Case
    {
        int32_t name;
        PropertySource source;
        float value;
    };
    const Case cases[] = {
        {LookupId("_InBoth"), kPropertySourceFirst, 1.0f},
        {LookupId("_InSecond"), kPropertySourceSecond, 3.0f},
        {FastPropertyName::kNotInitialized, kPropertySourceNoName, 0.0f},
        {LookupId("_Nowhere"), kPropertySourceNone, 0.0f},
    };
    for (const Case& c : cases)
    {
        const PropertyLookup found = FindFloatProperty(m_First.get(), m_Second.get(), c.name);
        EXPECT_EQ(c.source, found.source) << c.name;
        EXPECT_EQ(c.value, FirstFloat(found)) << c.name;
        // Depends on the order of the enumerators: sources from kPropertySourceNoName upwards are
        // expected to describe a single default value, with no offset into a sheet.
        if (c.source >= kPropertySourceNoName)
        {
            EXPECT_EQ(-1, found.offset);
            EXPECT_EQ(1, found.count);
        }
    }
}

TEST_F(PropertyLookupTest, MissingMatrixIsTheIdentity)
{
    const PropertyLookup found = FindMatrixProperty(m_First.get(), nullptr, LookupId("_NoMatrix"));
    EXPECT_EQ(kPropertySourceNone, found.source);
    const float* m = reinterpret_cast<const float*>(found.values);
    // In 16 consecutive floats the diagonal of a 4x4 matrix sits at 0, 5, 10 and 15, exactly the
    // multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, m[i]) << i;
}

TEST_F(PropertyLookupTest, BuiltinNamesReadTheWholeDeviceStore)
{
    // The last vector of the table and the last matrix: every entry has its slot.
    const int32_t lastVector = int32_t(FastPropertyName::kBuiltinVectorTag) | (kBuiltinVectorParamCount - 1);
    Builtins().vectors[kBuiltinVectorParamCount - 1][0] = 42.0f;
    // Both sheets are null: a tagged name is resolved from the device's store alone.
    const PropertyLookup vector = FindVectorProperty(nullptr, nullptr, lastVector);
    EXPECT_EQ(kPropertySourceBuiltin, vector.source);
    EXPECT_EQ(42.0f, FirstFloat(vector));
    EXPECT_EQ(42.0f, FirstFloat(FindFloatProperty(nullptr, nullptr, lastVector))) << "a float reads the entry";

    const int32_t lastMatrix = int32_t(FastPropertyName::kBuiltinMatrixTag) | (kBuiltinMatrixParamCount - 1);
    // Only the first element is set, as FirstFloat compares nothing beyond it.
    Builtins().matrices[kBuiltinMatrixParamCount - 1].GetPtr()[0] = 5.0f;
    EXPECT_EQ(5.0f, FirstFloat(FindMatrixProperty(nullptr, nullptr, lastMatrix)));
}

TEST_F(PropertyLookupTest, TexturesFollowBoundValuesDefaultsAndBuiltinRecords)
{
    const int white = BuiltinTextureIndex("white");
    // Stops the test on failure, because -1 would be used as a record index below, and OR-ing it
    // with the tag would give -1 again instead of a built-in name.
    ASSERT_GE(white, 0);
    ASSERT_TRUE(SetBuiltinTextureRecord(Builtins(), white, 55, 2));
    EXPECT_TRUE(Builtins().dirty);

    // Declared with a default name but no texture of its own, so a lookup has to go on to the
    // record set above.
    ShaderTextureValue unboundWhite;
    InitDeclaredTextureValue(unboundWhite, 2, "white");
    m_First->SetTextureValue(TexturePropertyKey(LookupId("_MainTex")), unboundWhite);
    ShaderTextureValue unboundNone;
    InitDeclaredTextureValue(unboundNone, 2, "");
    m_First->SetTextureValue(TexturePropertyKey(LookupId("_NoDefault")), unboundNone);
    m_Second->SetTextureByID(LookupId("_Cube"), 90, 4, 0);

    struct Case
    {
        const char* what;
        int32_t name;
        int dimension;
        TextureID texture;
        PropertySource source;
    };
    // The dimension decides each fallback. "_MainTex" asked for as 2 reaches the white record, 55;
    // asked for as 4 it rejects that 2D record and ends at the fixture's default for 4, which is
    // 8. "_Cube" holds texture 90 of dimension 4, so a request for 2 passes over it and gets 7.
    const Case cases[] = {
        {"unbound, default white", LookupId("_MainTex"), 2, 55, kPropertySourceBuiltin},
        {"white is 2D: a cube request skips it", LookupId("_MainTex"), 4, 8, kPropertySourceNone},
        {"unbound without default", LookupId("_NoDefault"), 2, 7, kPropertySourceNone},
        {"bound in the second sheet", LookupId("_Cube"), 4, 90, kPropertySourceSecond},
        {"any dimension accepts a cube", LookupId("_Cube"), 1, 90, kPropertySourceSecond},
        {"a 2D request does not", LookupId("_Cube"), 2, 7, kPropertySourceNone},
        {"the built-in name itself", int32_t(FastPropertyName::kBuiltinTextureTag) | white, 2, 55,
         kPropertySourceBuiltin},
    };
    for (const Case& c : cases)
    {
        const TextureLookup found = FindTextureProperty(m_First.get(), m_Second.get(), c.name, c.dimension);
        EXPECT_EQ(c.texture, found.texture.textureID) << c.what;
        EXPECT_EQ(c.source, found.source) << c.what;
    }

    ShaderTextureValue value;
    ASSERT_TRUE(FindTextureValueWithDefault(*m_First, LookupId("_MainTex"), 2, value));
    EXPECT_EQ(55u, value.textureID);
    // Unlike FindTextureProperty, this search does not fall back to the default of the dimension:
    // the same request that gave 8 above fails here.
    EXPECT_FALSE(FindTextureValueWithDefault(*m_First, LookupId("_MainTex"), 4, value));
    EXPECT_FALSE(FindTextureValueWithDefault(*m_First, LookupId("_Absent"), 2, value));
    EXPECT_EQ(nullptr, GetBuiltinTextureRecord(int32_t(FastPropertyName::kBuiltinTextureTag) | white, 3));
    // The count is one past the last valid index, so the store must refuse it.
    EXPECT_FALSE(SetBuiltinTextureRecord(Builtins(), kBuiltinTextureCount, 1, 2));
}

TEST_F(PropertyLookupTest, BuffersHoldingHandleZeroCountAsMissing)
{
    // The first sheet does have an entry, but its handle is 0, so the search must continue to 33
    // in the second sheet instead of stopping at the name.
    m_First->SetComputeBuffer(LookupId("_Data"), 0, 0);
    m_Second->SetComputeBuffer(LookupId("_Data"), 33, 0);
    const PropertyLookup found = FindBufferProperty(m_First.get(), m_Second.get(), LookupId("_Data"));
    EXPECT_EQ(kPropertySourceSecond, found.source);
    uint32_t handle = 0;
    std::memcpy(&handle, found.values, sizeof(handle));
    EXPECT_EQ(33u, handle);
    EXPECT_EQ(kPropertySourceNone, FindBufferProperty(m_First.get(), nullptr, LookupId("_Data")).source);
    // A name of -1 is reported as no name, which is distinct from a valid name that no sheet
    // holds.
    EXPECT_EQ(kPropertySourceNoName, FindConstantBufferProperty(nullptr, nullptr, -1).source);
}

TEST_F(PropertyLookupTest, MultisampleMismatchIsReportedAndBindsTheDefault)
{
    ShaderTextureValue multisampled;
    multisampled.textureID = 31;
    multisampled.dimension = 2;
    multisampled.multisampled = 1;
    struct Case
    {
        bool textureMS, samplerMS;
        const char* message;
        TextureID bound;
    };
    // Either kind of mismatch must replace texture 31 with 7, the fixture's default for dimension
    // 2; matching pairs keep 31 and log nothing.
    const Case cases[] = {
        {true, false,
         "A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined "
         "behavior. Please use Texture2DMS in the shader.",
         7},
        {false, true,
         "A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined "
         "behavior. Please enable the bindMS flag on the texture.",
         7},
        {true, true, nullptr, 31},
        {false, false, nullptr, 31},
    };
    for (const Case& c : cases)
    {
        ShaderTextureValue value = multisampled;
        value.multisampled = c.textureMS ? 1 : 0;
        // Constructed anew in each round and before the bind, so it holds the messages of this
        // case only.
        LogCapture capture;
        GfxTextureBinding binding{};
        BindTextureToSampler(value, 3, 4, c.samplerMS, binding);
        EXPECT_EQ(c.bound, binding.textureID);
        // The slot and sampler are filled in even when the texture is replaced, so the default
        // lands where the shader expects it.
        EXPECT_EQ(3, binding.index);
        EXPECT_EQ(4, binding.samplerIndex);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        }
        else
        {
            EXPECT_EQ("", capture.Text());
        }
    }
    ShaderTextureValue empty;
    empty.dimension = 4;
    GfxTextureBinding binding{};
    BindTextureToSampler(empty, 0, 0, false, binding);
    EXPECT_EQ(8u, binding.textureID) << "no texture binds the default of its dimension";
}

TEST_F(PropertyLookupTest, TimeParametersClampTheDeltaTimes)
{
    // Both deltas lie outside the accepted range: 0.001 is raised to 0.005, whose inverse is 200,
    // and 0.5 is lowered to 0.2, whose inverse is 5. The vector holds each clamped value followed
    // by its inverse.
    WriteBuiltinTimeParameters(Builtins(), 10.0f, 0.001f, 0.5f);
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_DeltaTime", &index));
    const float* delta = Builtins().vectors[index];
    EXPECT_FLOAT_EQ(0.005f, delta[0]);
    EXPECT_FLOAT_EQ(200.0f, delta[1]);
    EXPECT_FLOAT_EQ(0.2f, delta[2]);
    EXPECT_FLOAT_EQ(5.0f, delta[3]);
    ASSERT_TRUE(FindBuiltinVectorParam("_Time", &index));
    // The first component is the time divided by 20 and the last is three times the time: 10 gives
    // 0.5 and 30.
    EXPECT_FLOAT_EQ(0.5f, Builtins().vectors[index][0]);
    EXPECT_FLOAT_EQ(30.0f, Builtins().vectors[index][3]);
    ASSERT_TRUE(FindBuiltinVectorParam("_LastTime", &index));
    // Uses the delta as passed, not the clamped one: 10 - 0.001 = 9.999, where clamping would give
    // 9.995.
    EXPECT_FLOAT_EQ(9.999f, Builtins().vectors[index][1]);
    ASSERT_TRUE(FindBuiltinVectorParam("_SinTime", &index));
    EXPECT_FLOAT_EQ(std::sin(10.0f), Builtins().vectors[index][3]);
    ASSERT_TRUE(FindBuiltinVectorParam("_PiTime", &index));
    // The time wrapped at pi: 10 less three times pi leaves about 0.575.
    EXPECT_FLOAT_EQ(std::fmod(10.0f, 3.1415927f), Builtins().vectors[index][0]);
    EXPECT_TRUE(Builtins().dirty);

    // Takes no store argument, so the result is read back through the device; component 1 of
    // "_Time" is the unscaled time.
    SetBuiltinTimeParameters(4.0);
    ASSERT_TRUE(FindBuiltinVectorParam("_Time", &index));
    EXPECT_FLOAT_EQ(4.0f, m_Device->GetBuiltinShaderValues().vectors[index][1]) << "the installed device's store";
}
