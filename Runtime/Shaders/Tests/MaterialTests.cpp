// Materials over built shaders: the saved and runtime views of their values, the copy-on-write
// shared data, keywords, tags, pass application, renderer instances and the stored form.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/ApplyPassWithSharedData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tests/ShaderBuildTestFixture.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
FastPropertyName MatProp(const char* name)
{
    return FastPropertyName::FromName(name);
}

// Adds materials to the shader building fixture. A test usually builds a shader with LitShader,
// makes a material over it with NewMaterial, changes it through setters, then looks at three
// views: the getters, the saved sheet and the shared runtime data. Write and ReadBack send the
// material through its stored form, which shows which of those values survive. Tests that acquire
// shared data own a reference and must release it themselves.
class MaterialTest : public ShaderBuildTest
{
protected:
    // Materials are destroyed last made first, and before the base fixture tears down what they
    // were built over.
    void TearDown() override
    {
        for (auto it = m_Materials.rbegin(); it != m_Materials.rend(); ++it)
        {
            // The list holds instance IDs, so a material that is already gone resolves to null
            // here and is skipped instead of being destroyed twice.
            if (Object::IDToPointer(*it) != nullptr)
                DestroySingleObject(Object::IDToPointer(*it));
        }
        ShaderBuildTest::TearDown();
    }

    // Builds one declared property. The four numbers fill the default value in order, so a float
    // uses only x: "_Glossiness" passes 0.5 and leaves y, z and w at 0. A texture takes its
    // default from the texture dimension and name set below, not from the numbers.
    static SerializedProperty Property(const char* name, SerializedProperty::Type type, float x, float y = 0,
                                       float z = 0, float w = 0)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Type = type;
        property.m_DefValue[0] = x;
        property.m_DefValue[1] = y;
        property.m_DefValue[2] = z;
        property.m_DefValue[3] = w;
        if (type == SerializedProperty::kTexture)
        {
            property.m_DefTexture.m_TexDim = 2;
            property.m_DefTexture.m_DefaultName = "white";
        }
        return property;
    }

    // A supported shader declaring "_Color" (1, 1, 1, 1), "_Glossiness" 0.5 and "_MainTex".
    Shader* LitShader(const char* name = "Tevra/MaterialLit")
    {
        // One pass only, so pass 0 is the sole valid index for the tests that apply passes or
        // fetch them from the sub-shader.
        SerializedShader form = Form({Pass("Base", "ForwardBase")});
        form.m_PropInfo.m_Props.push_back(Property("_Color", SerializedProperty::kColor, 1, 1, 1, 1));
        form.m_PropInfo.m_Props.push_back(Property("_Glossiness", SerializedProperty::kFloat, 0.5f));
        form.m_PropInfo.m_Props.push_back(Property("_MainTex", SerializedProperty::kTexture, 0));
        Shader* shader = Build(name, form);
        EXPECT_TRUE(shader->IsSupported());
        return shader;
    }

    Material* Track(Material* material)
    {
        m_Materials.push_back(material->GetInstanceID());
        return material;
    }
    // The material may be made over a null shader; the getter test relies on that for its material
    // without a usable shader.
    Material* NewMaterial(Shader* shader) { return Track(Material::CreateMaterial(shader, 0)); }

    // Returns a copy of the bytes because the writer and its buffer end with this function. The
    // stored form is written by the same VirtualTransfer that reads it, so field order agrees on
    // both sides.
    static std::vector<uint8_t> Write(Material& material)
    {
        BinaryWrite writer;
        material.VirtualTransfer(writer);
        EXPECT_FALSE(writer.HasError());
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    // Follows the order of a load: register the object, set defaults with Reset, transfer the
    // stored fields over them, then awake. Shared data and keyword bits are looked at only after
    // AwakeFromLoad, since the transfer itself handles just the stored fields.
    Material* ReadBack(const std::vector<uint8_t>& bytes)
    {
        Material* material = Track(NewObjectUnregistered<Material>());
        Object::AllocateInstanceIDAndRegister(material);
        material->Reset();
        BinaryRead reader(bytes.data(), bytes.size());
        material->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        material->AwakeFromLoad(kAwakeFromLoadFromFile);
        return material;
    }

    std::vector<int32_t> m_Materials;
};

// The parameter has a single value, so each TEST_P below runs once, for the OpenGL ES 3 renderer.
INSTANTIATE_TEST_SUITE_P(OpenGLES3, MaterialTest, testing::Values(int(kGfxRendererOpenGLES3x)));

TEST_P(MaterialTest, ANewMaterialStartsFromTheShadersDefaultsAndSavesThem)
{
    Material* material = NewMaterial(LitShader());
    EXPECT_STREQ("Tevra/MaterialLit", material->GetName());
    // -1 means that no custom queue is set; SetShader returns the material to this same value.
    EXPECT_EQ(-1, material->GetCustomRenderQueue());
    EXPECT_EQ(4u, material->GetLightmapFlags());
    EXPECT_FLOAT_EQ(0.5f, material->GetFloat(MatProp("_Glossiness")));
    const ColorRGBAf color = material->GetColor(MatProp("_Color"));
    EXPECT_FLOAT_EQ(1.0f, color.r);
    EXPECT_FLOAT_EQ(1.0f, color.a);
    // The saved sheet must already hold all three declared properties although no setter ran:
    // creation copies the shader's defaults into it, each into the map of its own kind.
    const TevraPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(1u, saved.m_Colors.count(MatProp("_Color").index));
    EXPECT_EQ(1u, saved.m_Floats.count(MatProp("_Glossiness").index));
    EXPECT_EQ(1u, saved.m_TexEnvs.count(MatProp("_MainTex").index));
    // The texture's companions are the sheet's own, never authored colours.
    for (const char* companion : {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"})
        EXPECT_EQ(0u, saved.m_Colors.count(MatProp(companion).index)) << companion;
}

// SetColor writes to the saved sheet only when the name is already there. "_Color" is declared by
// the shader and so reaches both views; "_Tint" is not, so the getter sees 0.75 in blue while the
// saved sheet and the stored form have no entry for it.
TEST_P(MaterialTest, SetColorOfAnUnsavedNameChangesOnlyTheRuntimeSheetAndIsNotWritten)
{
    Material* material = NewMaterial(LitShader());
    material->SetColor(MatProp("_Tint"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    material->SetColor(MatProp("_Color"), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(0.75f, material->GetColor(MatProp("_Tint")).b);
    EXPECT_EQ(0u, material->GetSavedProperties().m_Colors.count(MatProp("_Tint").index));
    EXPECT_FLOAT_EQ(1.0f, material->GetSavedProperties().m_Colors.at(MatProp("_Color").index).g);

    // The round trip proves that writing starts from the saved sheet: a value found only in the
    // runtime sheet is lost, while the green "_Color" comes back.
    Material* read = ReadBack(Write(*material));
    EXPECT_EQ(0u, read->GetSavedProperties().m_Colors.count(MatProp("_Tint").index));
    const ColorRGBAf color = read->GetColor(MatProp("_Color"));
    EXPECT_FLOAT_EQ(0.0f, color.r);
    EXPECT_FLOAT_EQ(1.0f, color.g);
}

// Unlike SetColor, SetVector leaves the saved sheet alone even for a name that is saved. GetColor
// then reads 0.1 from the runtime sheet while the saved colour stays at the shader's default of 1.
TEST_P(MaterialTest, SetVectorNeverChangesTheSavedColours)
{
    Material* material = NewMaterial(LitShader());
    material->SetVector(MatProp("_Color"), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(0.1f, material->GetColor(MatProp("_Color")).r);
    const ColorRGBAf saved = material->GetSavedProperties().m_Colors.at(MatProp("_Color").index);
    EXPECT_FLOAT_EQ(1.0f, saved.r);
    EXPECT_FLOAT_EQ(1.0f, saved.a);
}

// A missing property gives a zero value or null in both cases. The difference is the log: a
// material with a shader names the missing property and its kind, while one without a shader stays
// silent, as there is nothing the name could be checked against.
TEST_P(MaterialTest, GettersOfMissingPropertiesReportOnlyWithAUsableShader)
{
    Material* material = NewMaterial(LitShader());
    {
        LogCapture capture;
        const ColorRGBAf color = material->GetColor(MatProp("_Nope"));
        EXPECT_EQ(0.0f, color.r);
        EXPECT_EQ(0.0f, color.g);
        EXPECT_EQ(0.0f, color.b);
        EXPECT_EQ(0.0f, color.a);
        EXPECT_TRUE(capture.Contains("Material doesn't have a color property '_Nope'")) << capture.Text();
        EXPECT_EQ(0.0f, material->GetFloat(MatProp("_Nope")));
        EXPECT_TRUE(capture.Contains("Material doesn't have a float or range property '_Nope'"));
        EXPECT_EQ(nullptr, material->GetTexture(MatProp("_NopeTex")));
        EXPECT_TRUE(capture.Contains("Material doesn't have a texture property '_NopeTex'"));
    }
    // The first capture has ended with its scope, so the messages it collected cannot reach the
    // check that expects silence.
    Material* bare = NewMaterial(nullptr);
    LogCapture capture;
    const ColorRGBAf color = bare->GetColor(MatProp("_Nope"));
    EXPECT_EQ(0.0f, color.a);
    // The fallback for scale and offset is the identity, not zero: scale 1 in x and offset 0 in z.
    // A zero scale would collapse every texture coordinate to one point.
    const Vector4f st = bare->GetTextureScaleAndOffset(MatProp("_NopeTex"));
    EXPECT_EQ(1.0f, st.x);
    EXPECT_EQ(0.0f, st.z);
    EXPECT_FALSE(capture.Contains("Material doesn't have")) << capture.Text();
}

// Scale and offset share one vector: x and y hold the scale, z and w the offset. After scale (2,
// 3) is set, an offset of (0.25, 0.5) must give (2, 3, 0.25, 0.5), so SetTextureOffset has to keep
// the first two parts.
TEST_P(MaterialTest, ATextureWithoutScaleAndOffsetGivesTheIdentityAndOffsetsKeepTheScale)
{
    Material* material = NewMaterial(LitShader());
    Vector4f st = material->GetTextureScaleAndOffset(MatProp("_MainTex"));
    EXPECT_EQ(1.0f, st.x);
    EXPECT_EQ(1.0f, st.y);
    EXPECT_EQ(0.0f, st.z);
    EXPECT_EQ(0.0f, st.w);
    material->SetTextureScaleAndOffset(MatProp("_MainTex"), Vector2f(2, 3), Vector2f(0, 0));
    material->SetTextureOffset(MatProp("_MainTex"), Vector2f(0.25f, 0.5f));
    st = material->GetTextureScaleAndOffset(MatProp("_MainTex"));
    EXPECT_EQ(2.0f, st.x);
    EXPECT_EQ(3.0f, st.y);
    EXPECT_EQ(0.25f, st.z);
    EXPECT_EQ(0.5f, st.w);
    // Both setters also reach the saved sheet, because "_MainTex" is declared by the shader and
    // therefore saved.
    const TevraTexEnv& saved = material->GetSavedProperties().m_TexEnvs.at(MatProp("_MainTex").index);
    EXPECT_EQ(0.5f, saved.m_Offset.y);
    EXPECT_EQ(3.0f, saved.m_Scale.y);
}

// A change of shader clears what was chosen to suit the old one: the custom queue goes back to -1
// and the "RenderType" override disappears. Other tags stay, which "Other" shows.
TEST_P(MaterialTest, SetShaderResetsTheQueueAndDropsTheRenderTypeTag)
{
    Material* material = NewMaterial(LitShader());
    material->SetCustomRenderQueue(3000);
    material->SetTag("RenderType", "Transparent");
    material->SetTag("Other", "Kept");
    EXPECT_EQ("Transparent", std::string(material->GetTag("RenderType").c_str()));
    // The second shader needs to be a different object, hence the different name.
    material->SetShader(LitShader("Tevra/MaterialLit2"));
    EXPECT_EQ(-1, material->GetCustomRenderQueue());
    EXPECT_TRUE(material->GetTag("RenderType").empty());
    EXPECT_EQ("Kept", std::string(material->GetTag("Other").c_str()));
}

// Setting "MaterialTagB" a second time replaces its value, so three calls leave two entries. The
// order is that of the tag IDs, not of the names or the calls, which is why the test compares IDs
// and assumes no place for either tag.
TEST_P(MaterialTest, TagsStaySortedByIdAndAnEmptyValueRemovesOne)
{
    Material* material = NewMaterial(LitShader());
    material->SetTag("MaterialTagB", "One");
    material->SetTag("MaterialTagA", "Two");
    material->SetTag("MaterialTagB", "Three");
    const auto& tags = material->GetSharedMaterialData()->tagOverrides;
    ASSERT_EQ(2u, tags.size());
    EXPECT_LT(tags[0].tag, tags[1].tag);
    material->SetTag("MaterialTagB", "");
    // The shared data is fetched again instead of using the earlier reference, since a setter may
    // put another object in its place.
    ASSERT_EQ(1u, material->GetSharedMaterialData()->tagOverrides.size());
    EXPECT_EQ("Two", std::string(material->GetTag("MaterialTagA").c_str()));
}

// The copy starts with the source's name, keywords, queue and saved values. "_Color" therefore
// reads 0.2 in green rather than the shader's 1, and "_Glossiness" still gives 0.5.
TEST_P(MaterialTest, AMaterialMadeFromAnotherTakesItsSavedValuesOverTheShadersDefaults)
{
    Material* source = NewMaterial(LitShader());
    source->SetName("Hull");
    source->SetColor(MatProp("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetShaderKeywords("MATERIAL_KW_A");
    source->SetCustomRenderQueue(2100);
    Material* copy = Track(Material::CreateMaterialFromMaterial(*source, 0));
    EXPECT_STREQ("Hull", copy->GetName());
    EXPECT_FLOAT_EQ(0.2f, copy->GetColor(MatProp("_Color")).g);
    EXPECT_FLOAT_EQ(0.5f, copy->GetFloat(MatProp("_Glossiness"))) << "a default the source never changed";
    EXPECT_EQ(std::string("MATERIAL_KW_A"), copy->GetShaderKeywords().c_str());
    EXPECT_EQ(2100, copy->GetCustomRenderQueue());
    // Writing to the copy must not show in the source, so the two cannot share a sheet after the
    // copy is made.
    copy->SetColor(MatProp("_Color"), ColorRGBAf(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(0.2f, source->GetColor(MatProp("_Color")).g);
}

// The owner number 4242 only has to match between the calls; no renderer object is made for it.
// The first call makes a copy owned by that number, and the second, given this copy and the same
// owner, returns it unchanged. Without that, each access would add another instance.
TEST_P(MaterialTest, ARenderersInstanceIsNamedAfterTheSourceAndReturnedAgain)
{
    Material* source = NewMaterial(LitShader());
    source->SetName("Hull");
    source->SetFloat(MatProp("_Glossiness"), 0.25f);
    Material* instance = Track(Material::GetInstanceForRenderer(source, 4242, true));
    ASSERT_NE(source, instance);
    EXPECT_STREQ("Hull (Instance)", instance->GetName());
    EXPECT_EQ(4242, instance->GetOwnerRenderer());
    EXPECT_EQ(instance, Material::GetInstanceForRenderer(instance, 4242, true));
    EXPECT_FLOAT_EQ(0.25f, instance->GetFloat(MatProp("_Glossiness")));
    // Nothing is shared with the source.
    instance->SetFloat(MatProp("_Glossiness"), 0.75f);
    EXPECT_FLOAT_EQ(0.25f, source->GetFloat(MatProp("_Glossiness")));
    EXPECT_NE(source->GetSharedMaterialData(), instance->GetSharedMaterialData());
    // The shared data carries the ID of its own material, so the copy must not keep the source's
    // ID.
    EXPECT_EQ(instance->GetInstanceID(), instance->GetSharedMaterialData()->materialID);
}

TEST_P(MaterialTest, ApplyPassLeavesTheContextsKeywordsAsTheyWere)
{
    Material* material = NewMaterial(LitShader());
    material->SetShaderKeywords("MATERIAL_KEYWORD_ONE");
    // Makes sure the material brings a keyword of its own. With an empty set, the context would
    // stay equal even if nothing were restored.
    ASSERT_FALSE(material->GetSharedMaterialData()->keywords.IsEmpty());
    ShaderPassContext context;
    // A keyword set beforehand tells restoring apart from clearing: a pass that emptied the set
    // afterwards would fail the comparison.
    context.keywords.Enable(3);
    const ShaderKeywordSet before = context.keywords;
    material->SetPass(0, context);
    EXPECT_TRUE(context.keywords == before);
    // A pass that does not exist is refused, also without touching the keywords.
    LogCapture capture;
    EXPECT_EQ(-1, material->SetPass(7, context));
    EXPECT_TRUE(context.keywords == before);
}

// Calls the function beneath SetPass directly, once with a block for the chosen variants and once
// with null. The block is optional output: both calls must return the same value and leave the
// context's keywords equal to the copy taken before.
TEST_P(MaterialTest, ApplyingAPassWithSharedDataRestoresTheKeywordsAndFillsTheBlockOnlyWhenAsked)
{
    Material* material = NewMaterial(LitShader());
    material->SetShaderKeywords("MATERIAL_KEYWORD_TWO");
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    ShaderPass& pass = *material->GetShader()->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    ShaderPassContext context;
    context.keywords.Enable(5);
    const ShaderKeywordSet before = context.keywords;
    // Filled with an address no variant can have, so that a slot left unwritten can be told from
    // one written with null. The pointer is only compared, never followed.
    ShaderSubProgram* variants[kShaderStageSlotCount];
    for (ShaderSubProgram*& variant : variants)
        variant = reinterpret_cast<ShaderSubProgram*>(&context); // anything but null
    const int32_t withBlock =
        ApplyPassWithSharedDataKeywords(*data, context, material->GetShader(), pass, 0, nullptr, variants);
    EXPECT_TRUE(context.keywords == before);
    const int32_t withoutBlock =
        ApplyPassWithSharedDataKeywords(*data, context, material->GetShader(), pass, 0, nullptr, nullptr);
    EXPECT_EQ(withBlock, withoutBlock);
    EXPECT_TRUE(context.keywords == before);
    for (ShaderSubProgram* variant : variants)
        EXPECT_NE(reinterpret_cast<ShaderSubProgram*>(&context), variant) << "the block was filled";
    // Gives back the reference taken by AcquireSharedMaterialData; the material keeps its own.
    data->Release();
}

// Leading, trailing and repeated spaces must not produce empty keywords. Both strings name the
// same two keywords, so each set counts exactly 2 and the sets are equal.
TEST_P(MaterialTest, KeywordStringsWithRunsOfSpacesSetTheSameBits)
{
    Material* single = NewMaterial(LitShader());
    Material* spaced = NewMaterial(LitShader("Tevra/MaterialLit3"));
    single->SetShaderKeywords("MATERIAL_KW_A MATERIAL_KW_B");
    spaced->SetShaderKeywords("  MATERIAL_KW_A    MATERIAL_KW_B ");
    EXPECT_EQ(2, single->GetSharedMaterialData()->keywords.Count());
    EXPECT_TRUE(single->GetSharedMaterialData()->keywords == spaced->GetSharedMaterialData()->keywords);
}

// Copy-on-write seen from the holder's side. Acquiring adds a reference beside the material's, so
// the setter finds the data shared, moves the material to a new object and writes 0.9 there. The
// held object keeps 0.5, and its count falls to 1, the holder's own reference.
TEST_P(MaterialTest, AnAcquiredSharedDataKeepsItsValuesAcrossWrites)
{
    Material* material = NewMaterial(LitShader());
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    material->SetFloat(MatProp("_Glossiness"), 0.9f);
    const ShaderPropertySheet& heldSheet = held->properties;
    // The lookup gives a negative index when the name is missing; the assertion stops the test
    // before such an index reaches GetFloatAt.
    const int index = heldSheet.FindPropertyIndex(MatProp("_Glossiness").index, kShaderPropFloat);
    ASSERT_GE(index, 0);
    EXPECT_FLOAT_EQ(0.5f, heldSheet.GetFloatAt(index));
    EXPECT_NE(held, material->GetSharedMaterialData());
    EXPECT_FLOAT_EQ(0.9f, material->GetFloat(MatProp("_Glossiness")));
    EXPECT_EQ(1, held->GetRefCount()) << "the material let go of it";
    held->Release();
}

// Destroying the material drops just its own reference: the count goes from 2 to 1 and the holder
// can still read 0.25. IsBuilt turns false, which tells a holder that no material keeps this data
// up to date any more.
TEST_P(MaterialTest, ADestroyedMaterialLeavesItsRuntimeViewToItsHolders)
{
    // Not tracked by the fixture, because the test destroys this material itself.
    Material* material = Material::CreateMaterial(LitShader(), 0);
    material->SetFloat(MatProp("_Glossiness"), 0.25f);
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    ASSERT_EQ(2, held->GetRefCount());
    DestroySingleObject(material);
    ASSERT_EQ(1, held->GetRefCount());
    EXPECT_FALSE(held->IsBuilt()) << "no longer any material's view";
    const int index = held->properties.FindPropertyIndex(MatProp("_Glossiness").index, kShaderPropFloat);
    ASSERT_GE(index, 0);
    EXPECT_FLOAT_EQ(0.25f, held->properties.GetFloatAt(index));
    held->Release();
}

// The other side of copy-on-write: while the material has the only reference, setters write in
// place and the object stays the same.
TEST_P(MaterialTest, WithoutHoldersTwoSettersWriteOneObject)
{
    Material* material = NewMaterial(LitShader());
    material->SetFloat(MatProp("_Glossiness"), 0.1f);
    // A plain pointer, taken without a reference on purpose: acquiring one here would make the
    // next setter copy.
    const SharedMaterialData* first = material->GetSharedMaterialData();
    material->SetColor(MatProp("_Color"), ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(first, material->GetSharedMaterialData());
}

// TryAcquireSharedMaterialData never rebuilds; it returns null while the data is not ready.
// UpdateKeywords puts the material into that state, and AcquireSharedMaterialData leaves it by
// rebuilding, after which the try succeeds again. Callers of the try form must therefore handle
// null.
TEST_P(MaterialTest, AfterUpdateKeywordsTryAcquireIsNullUntilAnAcquireRebuildsTheKeys)
{
    Material* material = NewMaterial(LitShader());
    SharedMaterialData* ready = material->TryAcquireSharedMaterialData();
    ASSERT_NE(nullptr, ready);
    // Released before UpdateKeywords, so that no outside reference plays a part in what follows.
    ready->Release();
    material->UpdateKeywords();
    EXPECT_EQ(nullptr, material->TryAcquireSharedMaterialData());
    EXPECT_FALSE(material->IsSharedMaterialDataReady());
    SharedMaterialData* acquired = material->AcquireSharedMaterialData();
    ASSERT_NE(nullptr, acquired);
    acquired->Release();
    SharedMaterialData* again = material->TryAcquireSharedMaterialData();
    EXPECT_NE(nullptr, again);
    if (again != nullptr)
        again->Release();
}

// An object that was only registered has no shared data, so the hash must build it rather than
// read through null. The hash repeats for unchanged content and differs once the lightmap flags
// change.
TEST_P(MaterialTest, TheContentHashOfAMaterialWithoutSharedDataBuildsItFirst)
{
    Material* material = Track(NewObjectUnregistered<Material>());
    Object::AllocateInstanceIDAndRegister(material);
    ASSERT_EQ(nullptr, material->GetSharedMaterialData());
    const uint32_t hash = material->ComputeContentHash();
    EXPECT_NE(nullptr, material->GetSharedMaterialData());
    EXPECT_EQ(hash, material->ComputeContentHash());
    material->SetLightmapFlags(2);
    EXPECT_NE(hash, material->ComputeContentHash());
}

// Gives each stored setting a value unlike its default, so a field lost in the round trip would
// show as the default. Passes are stored by the names that are disabled: "ShadowCaster" comes back
// disabled, and "ForwardBase", which was never named, counts as enabled.
TEST_P(MaterialTest, TheStoredFormKeepsSettingsTagsAndDisabledPasses)
{
    Material* material = NewMaterial(LitShader());
    material->SetShaderKeywords("MATERIAL_KW_A");
    material->SetCustomRenderQueue(2450);
    material->SetDoubleSidedGI(true);
    material->SetTag("RenderType", "Opaque");
    material->SetShaderPassEnabled("ShadowCaster", false);
    material->SetFloat(MatProp("_Glossiness"), 0.125f);
    Material* read = ReadBack(Write(*material));
    EXPECT_EQ(std::string("MATERIAL_KW_A"), read->GetShaderKeywords().c_str());
    EXPECT_EQ(2450, read->GetCustomRenderQueue());
    EXPECT_TRUE(read->GetDoubleSidedGI());
    EXPECT_EQ("Opaque", std::string(read->GetTag("RenderType").c_str()));
    EXPECT_FALSE(read->GetShaderPassEnabled("ShadowCaster"));
    EXPECT_TRUE(read->GetShaderPassEnabled("ForwardBase"));
    EXPECT_FLOAT_EQ(0.125f, read->GetFloat(MatProp("_Glossiness")));
    // Only the keyword string is stored; the bits are made again from it on load and must match
    // those of the original.
    EXPECT_EQ(material->GetSharedMaterialData()->keywords, read->GetSharedMaterialData()->keywords);
}

// The same VirtualTransfer that reads and writes also describes the fields when given the type
// tree generator. The test first checks that description, then uses it to read real bytes through
// SafeBinaryRead.
TEST_P(MaterialTest, TheTypeTreeNamesTheStoredFieldsAndReadsBackThroughTheCheckedReader)
{
    Material* material = NewMaterial(LitShader());
    material->SetShaderKeywords("MATERIAL_KW_B");
    material->SetTag("RenderType", "Cutout");
    material->SetShaderPassEnabled("Always", false);
    material->SetColor(MatProp("_Color"), ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    material->VirtualTransfer(generate);
    EXPECT_EQ(Material::kVersion, tree.GetNode(0).m_Version);
    std::vector<std::string> fields;
    bool sheetFound = false;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        // Level 0 is the material itself, so level 1 holds its direct fields; deeper nodes belong
        // to the insides of strings, maps and the property sheet.
        if (tree.GetNode(i).m_Level == 1)
            fields.emplace_back(tree.GetFieldName(i));
        if (std::string(tree.GetFieldName(i)) == "m_SavedProperties")
        {
            sheetFound = true;
            EXPECT_STREQ("TevraPropertySheet", tree.GetTypeName(i));
            EXPECT_EQ(TevraPropertySheet::kVersion, tree.GetNode(i).m_Version);
        }
    }
    EXPECT_TRUE(sheetFound);
    // Names and order both count: the comparison fails when a field is added, dropped, renamed or
    // moved. A deliberate change to the stored form has to be made here too.
    const std::vector<std::string> expected = {"m_Name",
                                               "m_Shader",
                                               "m_ShaderKeywords",
                                               "m_LightmapFlags",
                                               "m_EnableInstancingVariants",
                                               "m_DoubleSidedGI",
                                               "m_CustomRenderQueue",
                                               "stringTagMap",
                                               "disabledShaderPasses",
                                               "m_SavedProperties"};
    EXPECT_EQ(expected, fields);

    const std::vector<uint8_t> bytes = Write(*material);
    Material* read = Track(NewObjectUnregistered<Material>());
    Object::AllocateInstanceIDAndRegister(read);
    read->Reset();
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    read->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    read->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(std::string("MATERIAL_KW_B"), read->GetShaderKeywords().c_str());
    EXPECT_EQ("Cutout", std::string(read->GetTag("RenderType").c_str()));
    EXPECT_FALSE(read->GetShaderPassEnabled("Always"));
    EXPECT_FLOAT_EQ(0.25f, read->GetColor(MatProp("_Color")).g);
}

// Every prefix tried is shorter than the full data and must put the reader into its error state.
// AwakeFromLoad still runs on the partly read material, so it has to cope with fields that never
// arrived.
TEST_P(MaterialTest, TruncatedStoredMaterialsAreRefusedWithoutACrash)
{
    Material* material = NewMaterial(LitShader());
    material->SetTag("RenderType", "Opaque");
    const std::vector<uint8_t> bytes = Write(*material);
    // Steps of 3 against fields aligned to 4 move the cut through all positions within a word: 0,
    // 3, 6 and 9 leave remainders 0, 3, 2 and 1.
    for (size_t size = 0; size < bytes.size(); size += 3)
    {
        Material* read = Track(NewObjectUnregistered<Material>());
        Object::AllocateInstanceIDAndRegister(read);
        read->Reset();
        BinaryRead reader(bytes.data(), size);
        read->VirtualTransfer(reader);
        EXPECT_TRUE(reader.HasError()) << size;
        read->AwakeFromLoad(kAwakeFromLoadFromFile);
    }
}

// The shared data points to its shader, so destroying the shader must also clear that pointer and
// mark the data as not built. SetPass then answers -1 as it does for a missing pass.
TEST_P(MaterialTest, AMaterialOfADestroyedShaderDrawsWithoutIt)
{
    Shader* shader = LitShader("Tevra/MaterialGone");
    Material* material = NewMaterial(shader);
    ASSERT_EQ(shader, material->GetSharedMaterialData()->shader);
    // Taken off the fixture's list first, so that no pointer to the destroyed shader stays there.
    m_Shaders.erase(std::find(m_Shaders.begin(), m_Shaders.end(), shader));
    DestroySingleObject(shader);
    EXPECT_NE(shader, material->GetSharedMaterialData()->shader);
    EXPECT_FALSE(material->GetSharedMaterialData()->IsBuilt());
    // No error shader in this engine: nothing to draw with, and nothing touches the freed shader.
    ShaderPassContext context;
    EXPECT_EQ(-1, material->SetPass(0, context));
    // The value is not checked; the call only has to get through without the shader.
    material->GetFloat(MatProp("_Glossiness"));
}
} // namespace
