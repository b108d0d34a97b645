// The batching analysis after a shader's build: per-material buffer sizes and members, material
// values in other buffers, passes without variants, the object matrices, and what each variant
// records of where batched drawing binds its textures and buffers.
#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include "Runtime/Camera/InstancingPerDrawBuffer.h"
#include "Runtime/Shaders/BuiltinPerRenderer.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/Tests/ShaderBuildTestFixture.h"

namespace
{
// Builds small shaders from hand-made forms and checks what the batching analysis leaves behind.
// The helpers fill the fragment variant of a pass with buffers and members and add properties to
// the form, which must be complete before Build is called. Results are then read at three levels:
// the sub-shader holds the reason and the per-draw layout, ShaderImpl the lists and sizes shared
// by its passes, and the built variant the slots it binds. Several tests run a table of cases,
// building one shader per case.
class BatchingAnalysisTest : public ShaderBuildTest
{
protected:
    // Lays the named members out one after another as four-component vectors of 16 bytes, so
    // {"_Color", "_Stray"} stand at 0 and 16. The size is taken as given and is not derived from
    // the members.
    static SerializedSubProgram::ConstantBuffer Buffer(const char* name, int32_t size,
                                                       std::vector<const char*> vectors)
    {
        SerializedSubProgram::ConstantBuffer buffer;
        buffer.m_NameText = name;
        buffer.m_Size = size;
        int32_t offset = 0;
        for (const char* vector : vectors)
        {
            SerializedSubProgram::VectorParameter member;
            member.m_NameText = vector;
            member.m_Index = offset;
            member.m_Type = 0;
            member.m_Dim = 4;
            buffer.m_VectorParams.push_back(member);
            offset += 16;
        }
        return buffer;
    }
    // A pass whose fragment variant holds the buffers.
    SerializedPass PassWithBuffers(const char* name, std::vector<SerializedSubProgram::ConstantBuffer> buffers) const
    {
        // Pass has to supply the fragment slot with a sub-program, because element 0 is used
        // without a check. The buffers are copied into it in the order given.
        SerializedPass pass = Pass(name);
        for (auto& buffer : buffers)
            pass.m_Programs[kProgramSlotFragment].m_SubPrograms[0].m_ConstantBuffers.push_back(buffer);
        return pass;
    }
    // Adds "_Color" as a property, which is what makes the buffer member of that name a material
    // value to the analysis.
    Shader* BuildWithColor(const char* name, std::vector<SerializedPass> passes)
    {
        SerializedShader form = Form(std::move(passes));
        SerializedProperty color;
        color.m_Name = "_Color";
        color.m_Type = SerializedProperty::kColor;
        form.m_PropInfo.m_Props.push_back(color);
        return Build(name, form);
    }
    static void AddBatchingProperty(SerializedShader& form, const char* name, SerializedProperty::Type type)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Type = type;
        if (type == SerializedProperty::kTexture)
        {
            property.m_DefTexture.m_TexDim = 2;
            property.m_DefTexture.m_DefaultName = "white";
        }
        form.m_PropInfo.m_Props.push_back(property);
    }
    // Returns a reference into the pass, so edits go to the pass that is handed on; it holds until
    // the pass's list of variants is changed.
    static SerializedSubProgram& FragmentOf(SerializedPass& pass)
    {
        return pass.m_Programs[kProgramSlotFragment].m_SubPrograms[0];
    }
    // The single-precision "TevraPerDraw" of group 0: the object matrices at 0 and 64 (bound as
    // the built-in matrices), "tevra_LODFade" at 128 and "tevra_WorldTransformParams" at 144.
    static void AddObjectPerDraw(SerializedSubProgram& variant, const char* bufferName = "TevraPerDraw",
                                 int32_t objectToWorldOffset = 0)
    {
        // The members fill the buffer without a gap: two matrices of 64 bytes, then two vectors of
        // 16, ending at 160. The buffer is added first because the matrix and vector adders put
        // members in the buffer added last.
        variant.AddConstantBuffer(bufferName, 160);
        variant.AddMatrixParam("tevra_ObjectToWorld", objectToWorldOffset, 0, 0, 4);
        variant.AddMatrixParam("tevra_WorldToObject", 64, 0, 0, 4);
        variant.AddVectorParam("tevra_LODFade", 128, 0, 0, 4);
        variant.AddVectorParam("tevra_WorldTransformParams", 144, 0, 0, 4);
    }
    // Reads the built variant of the first sub-shader, not the stored record it came from. The
    // pass needs a fragment program with a variant, as nothing here checks for one.
    static const ShaderSubProgram& BuiltFragment(const Shader& shader, int pass = 0)
    {
        return shader.GetRuntimeShader()->GetSubShader(0).GetPass(pass)->m_State.GetProgram(kShaderStageFragment)->GetVariant(0);
    }
};

// The TEST_P bodies, including those defined further down, run through this instantiation: once
// each, with the one renderer listed.
INSTANTIATE_TEST_SUITE_P(OpenGLES3, BatchingAnalysisTest, testing::Values(int(kGfxRendererOpenGLES3x)));

TEST_P(BatchingAnalysisTest, ReasonsOfSubShadersFromTheirBuffers)
{
    struct Case
    {
        const char* what;
        std::vector<SerializedPass> passes;
        int32_t reason;
        int32_t perMaterialSize;
    };
    // A sub-shader gets one reason, and the size is recorded even where batching is refused: after
    // passes of 64 and 80 bytes it stays at the first, 64, and with no per-material buffer it is
    // -1.
    const Case kCases[] = {
        {"one per-material buffer holding the colour",
         {PassWithBuffers("A", {Buffer("TevraPerMaterial", 64, {"_Color"})})},
         kBatchingCompatible,
         64},
        {"per-material buffers of 64 then 80 bytes",
         {PassWithBuffers("A", {Buffer("TevraPerMaterial", 64, {"_Color"})}),
          PassWithBuffers("B", {Buffer("TevraPerMaterial", 80, {"_Color"})})},
         kBatchingPerMaterialSizesDiffer,
         64},
        {"the material colour in another buffer",
         {PassWithBuffers("A", {Buffer("Globals", 16, {"_Color"})})},
         kBatchingMaterialOutsidePerMaterial,
         -1},
        {"a per-material member that is no property",
         {PassWithBuffers("A", {Buffer("TevraPerMaterial", 32, {"_Color", "_Stray"})})},
         kBatchingUnknownPerMaterialMember,
         32},
        {"the pass and object values may stand in the per-material buffer",
         {PassWithBuffers("A", {Buffer("TevraPerMaterial", 48, {"_Color", "_PassValue", "_ObjectId"})})},
         kBatchingCompatible,
         48},
    };
    int n = 0;
    for (const Case& c : kCases)
    {
        Shader* shader = BuildWithColor(("Tevra/Batching" + std::to_string(n++)).c_str(), c.passes);
        ASSERT_TRUE(shader->IsSupported()) << c.what;
        const ShaderImpl& runtime = *shader->GetRuntimeShader();
        EXPECT_EQ(c.reason, runtime.GetSubShader(0).m_BatchingReason) << c.what;
        EXPECT_EQ(c.perMaterialSize, runtime.m_PerMaterialSize) << c.what;
        EXPECT_EQ(c.reason == kBatchingCompatible, runtime.m_AnyBatchingCompatible) << c.what;
    }
}

// The object matrices are bound apart from the buffers' members; they must come from
// "TevraPerDraw" and join its layout at their offsets.
TEST_P(BatchingAnalysisTest, TheObjectMatricesMustBeReadFromThePerDrawBufferAtAlignedOffsets)
{
    struct Case
    {
        const char* what;
        const char* bufferName;
        int32_t objectToWorldOffset;
        int32_t reason;
    };
    // A matrix takes 64 bytes, so at offset 8 it breaks the 16-byte rule, while at 32 it is
    // aligned but covers 32 to 96 and runs into the inverse, which starts at 64.
    const Case kCases[] = {
        {"group 0 in the per-draw buffer", "TevraPerDraw", 0, kBatchingCompatible},
        {"the matrices read from another buffer", "Globals", 0, kBatchingBuiltinOutsidePerDraw},
        {"the object-to-world matrix off a 16-byte boundary", "TevraPerDraw", 8, kBatchingMisalignedSingle},
        // Its group then starts where it does and runs past the buffer's end.
        {"the object-to-world matrix moved over the inverse", "TevraPerDraw", 32, kBatchingGroupNotContiguous},
    };
    int n = 0;
    for (const Case& c : kCases)
    {
        SerializedPass pass = Pass("A");
        AddObjectPerDraw(FragmentOf(pass), c.bufferName, c.objectToWorldOffset);
        Shader* shader = Build(("Tevra/BatchingMatrices" + std::to_string(n++)).c_str(), Form({pass}));
        ASSERT_TRUE(shader->IsSupported()) << c.what;
        const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
        EXPECT_EQ(c.reason, sub.m_BatchingReason) << c.what;
        if (c.reason == kBatchingCompatible && c.objectToWorldOffset == 0)
        {
            // Mask 1 stands for group 0 alone; its start 0 and size 160 cover the whole buffer
            // made by AddObjectPerDraw.
            EXPECT_EQ(1u, sub.m_PerDrawLayout.groupMask) << c.what;
            EXPECT_EQ(0, sub.m_PerDrawLayout.groupStart[0]) << c.what;
            EXPECT_EQ(160, sub.m_PerDrawLayout.groupSize[0]) << c.what;
        }
    }
}

TEST_P(BatchingAnalysisTest, VariantsRecordWhereTheirTexturesAndBuffersAreBound)
{
    SerializedShader form = Form({Pass("A"), Pass("B")});
    AddBatchingProperty(form, "_Color", SerializedProperty::kColor);
    AddBatchingProperty(form, "_Glossiness", SerializedProperty::kFloat);
    AddBatchingProperty(form, "_MainTex", SerializedProperty::kTexture);
    AddBatchingProperty(form, "_BumpMap", SerializedProperty::kTexture);
    for (int p = 0; p < 2; ++p)
    {
        SerializedSubProgram& variant = FragmentOf(form.m_SubShaders[0].m_Passes[size_t(p)]);
        // The second pass reads the textures the other way round and one of its own.
        if (p == 0)
        {
            variant.AddTextureParam("_MainTex", 2, 1, false, 2);
            variant.AddTextureParam("tevra_Lightmap", 5, 6, false, 2);
            // Neither a property nor one of the built-in textures expected below, so it must turn
            // up in neither list.
            variant.AddTextureParam("_Unlisted", 4, 4, false, 2);
        }
        variant.AddTextureParam("_BumpMap", 3, 3, false, 2);
        if (p == 1)
        {
            variant.AddTextureParam("_MainTex", 7, 0, false, 2);
            variant.AddTextureParam("tevra_ShadowMask", 1, 2, false, 2);
        }
        variant.AddConstantBuffer("TevraPerMaterial", 64);
        // Added ahead of "_Color" although it lies behind it, at 48 against 0, so that the sorted
        // member list checked at the end differs from the order of adding.
        variant.AddVectorParam("_Glossiness", 48, 0, 0, 1);
        variant.AddVectorParam("_Color", 0, 0, 0, 4);
        // Two elements of four components take 32 bytes, from 16 up to "_Glossiness" at 48.
        variant.AddVectorParam("_PassValue", 16, 2, 0, 4);
        AddObjectPerDraw(variant);
        variant.AddConstantBuffer("TevraInstancing_PerDraw0", 256);
        // One structure holds both matrices, 64 bytes each, which gives its size of 128; two
        // elements of it fill the 256-byte buffer. The dotted names below place the matrices in
        // this structure because it belongs to the buffer added last.
        variant.AddStructParam("TevraInstances", 0, 2, 128);
        variant.AddMatrixParam("TevraInstances.tevra_ObjectToWorldArray", 0, 0, 0, 4);
        variant.AddMatrixParam("TevraInstances.tevra_WorldToObjectArray", 64, 0, 0, 4);
        // The adders above describe what the buffers hold; these lines give the slots, joined to
        // the buffers by name.
        variant.AddConstantBufferBinding("TevraPerDraw", 0);
        variant.AddConstantBufferBinding("TevraPerMaterial", 1);
        variant.AddConstantBufferBinding("TevraInstancing_PerDraw0", 3);
    }
    Shader* shader = Build("Tevra/BatchingBindings", form);
    ASSERT_TRUE(shader->IsSupported());
    const ShaderImpl& runtime = *shader->GetRuntimeShader();
    EXPECT_EQ(kBatchingCompatible, runtime.GetSubShader(0).m_BatchingReason);

    // The shader's per-material textures in the order first met, each once.
    ASSERT_EQ(2u, runtime.m_PerMaterialTextures.size());
    // Pass A meets "_MainTex" first, so it stays at position 0 although pass B reads "_BumpMap"
    // before it.
    EXPECT_EQ(FastPropertyName::FromName("_MainTex").index, runtime.m_PerMaterialTextures[0].name);
    EXPECT_EQ(FastPropertyName::FromName("_BumpMap").index, runtime.m_PerMaterialTextures[1].name);
    EXPECT_EQ(2, runtime.m_PerMaterialTextures[1].dimension);

    struct Expected
    {
        int builtinSlot;
        BuiltinTextureBinding builtin;
        std::vector<std::vector<int32_t>> perMaterial; // position, slot, sampler slot
    };
    // Position is the index in the shader's texture list, while the rows keep the variant's own
    // reading order. In the second pass "_BumpMap" comes first with position 1 and "_MainTex"
    // second with position 0 and slot 7.
    const Expected kExpected[] = {
        {2, {5, 6}, {{0, 2, 1}, {1, 3, 3}}},
        {7, {1, 2}, {{1, 3, 3}, {0, 7, 0}}},
    };
    for (int p = 0; p < 2; ++p)
    {
        const VariantBatchingBindings& bindings = BuiltFragment(*shader, p).m_Batching;
        const Expected& expected = kExpected[p];
        EXPECT_EQ(1, bindings.builtinTextureCount) << p;
        for (int slot = 0; slot < kBatchingBuiltinTextureSlotCount; ++slot)
        {
            // Slots other than the expected one are compared with a default binding, so a texture
            // recorded in a wrong place fails too.
            const BuiltinTextureBinding want = slot == expected.builtinSlot ? expected.builtin : BuiltinTextureBinding{};
            EXPECT_EQ(want.slot, bindings.builtinTextures[slot].slot) << p << " slot " << slot;
            EXPECT_EQ(want.samplerSlot, bindings.builtinTextures[slot].samplerSlot) << p << " slot " << slot;
        }
        ASSERT_EQ(expected.perMaterial.size(), bindings.perMaterialTextures.size()) << p;
        for (size_t i = 0; i < expected.perMaterial.size(); ++i)
        {
            EXPECT_EQ(expected.perMaterial[i][0], bindings.perMaterialTextures[i].position) << p << " " << i;
            EXPECT_EQ(expected.perMaterial[i][1], bindings.perMaterialTextures[i].slot) << p << " " << i;
            EXPECT_EQ(expected.perMaterial[i][2], bindings.perMaterialTextures[i].samplerSlot) << p << " " << i;
        }
        EXPECT_EQ(1, bindings.perMaterialBufferSlot) << p;
        EXPECT_EQ(0, bindings.perDrawBufferSlot) << p;
        EXPECT_EQ(3, bindings.instancingBufferSlot) << p;
        EXPECT_EQ(kInstancingObjectToWorldArray | kInstancingWorldToObjectArray, bindings.instancingMask) << p;
        EXPECT_EQ(128, bindings.instancingStructSize) << p;
    }
    // The two object arrays, found in both passes, together make 3 for the whole shader.
    EXPECT_EQ(3u, runtime.m_InstancingMask);
    // A vertex variant that reads nothing records nothing.
    const VariantBatchingBindings& vertex =
        runtime.GetSubShader(0).GetPass(0)->m_State.GetProgram(kShaderStageVertex)->GetVariant(0).m_Batching;
    EXPECT_EQ(-1, vertex.perDrawBufferSlot);
    EXPECT_EQ(0, vertex.builtinTextureCount);
    EXPECT_TRUE(vertex.perMaterialTextures.empty());

    // The per-material members, each once however many variants hold them, sorted by offset.
    struct Member
    {
        const char* name;
        int32_t kind, offset, components, bytes;
    };
    // Component and byte counts cover whole arrays: two elements of four components make 8, at 4
    // bytes each 32. Both passes hold the same members, yet the list has three.
    const Member kMembers[] = {
        {"_Color", kPerMaterialVector, 0, 4, 16},
        {"_PassValue", kPerMaterialVector, 16, 8, 32},
        {"_Glossiness", kPerMaterialFloat, 48, 1, 4},
    };
    ASSERT_EQ(3u, runtime.m_PerMaterialMembers.size());
    for (size_t i = 0; i < 3; ++i)
    {
        const PerMaterialMember& member = runtime.m_PerMaterialMembers[i];
        EXPECT_EQ(FastPropertyName::FromName(kMembers[i].name).index, member.name) << kMembers[i].name;
        EXPECT_EQ(kMembers[i].kind, member.kind) << kMembers[i].name;
        EXPECT_EQ(kMembers[i].offset, member.offset) << kMembers[i].name;
        EXPECT_EQ(kMembers[i].components, member.componentCount) << kMembers[i].name;
        EXPECT_EQ(kMembers[i].bytes, member.byteSize) << kMembers[i].name;
        EXPECT_EQ(0, member.dataType) << kMembers[i].name;
    }
}

TEST_P(BatchingAnalysisTest, TheInstancingCheckGivesTheMaskOfTheInstancedArrays)
{
    struct Case
    {
        const char* what;
        const char* bufferName;
        std::vector<std::pair<const char*, int32_t>> members; // of one structure, unless empty
        int structures;
        uint32_t mask;
    };
    // The arrays have the fixed offsets 0, 64, 128 and 192, and all four together give mask 15. An
    // offset stays fixed when earlier arrays are missing: the third alone still belongs at 128 and
    // gives 4. The known buffer with unexpected content gets the unknown-layout mask, while
    // another buffer gives 0.
    const Case kCases[] = {
        {"all four arrays", "TevraInstancing_PerDraw0",
         {{"tevra_ObjectToWorldArray", 0}, {"tevra_WorldToObjectArray", 64}, {"tevra_PreviousMatrixArray", 128},
          {"tevra_PreviousMatrixIArray", 192}},
         1, 15u},
        {"the previous matrix alone", "TevraInstancing_PerDraw0", {{"tevra_PreviousMatrixArray", 128}}, 1, 4u},
        {"an array off its offset", "TevraInstancing_PerDraw0", {{"tevra_ObjectToWorldArray", 64}}, 1,
         kInstancingPerDrawUnknownLayout},
        {"another member", "TevraInstancing_PerDraw0", {{"tevra_ObjectToWorldArray", 0}, {"_Tint", 64}}, 1,
         kInstancingPerDrawUnknownLayout},
        {"two structures", "TevraInstancing_PerDraw0", {{"tevra_ObjectToWorldArray", 0}}, 2,
         kInstancingPerDrawUnknownLayout},
        {"another buffer", "TevraInstancing_PerDraw1", {{"tevra_ObjectToWorldArray", 0}}, 1, 0u},
    };
    int n = 0;
    for (const Case& c : kCases)
    {
        SerializedPass pass = Pass("A");
        SerializedSubProgram& variant = FragmentOf(pass);
        variant.AddConstantBuffer(c.bufferName, 512);
        for (int s = 0; s < c.structures; ++s)
        {
            // Structures get different names and lie 256 bytes apart, so two fill the 512-byte
            // buffer. The name also serves as the prefix that sends the members below to this
            // structure.
            const std::string structName = "TevraInstances" + std::to_string(s);
            variant.AddStructParam(structName.c_str(), s * 256, 1, 256);
            for (const auto& [name, offset] : c.members)
                variant.AddMatrixParam((structName + "." + name).c_str(), offset, 0, 0, 4);
        }
        variant.AddConstantBufferBinding(c.bufferName, 2);
        Shader* shader = Build(("Tevra/BatchingInstancing" + std::to_string(n++)).c_str(), Form({pass}));
        ASSERT_TRUE(shader->IsSupported()) << c.what;
        const VariantBatchingBindings& bindings = BuiltFragment(*shader).m_Batching;
        EXPECT_EQ(c.mask, bindings.instancingMask) << c.what;
        EXPECT_EQ(c.mask, shader->GetRuntimeShader()->m_InstancingMask) << c.what;
        // An unknown layout is not the same as no instancing buffer: its mask is not 0 and the
        // slot is recorded. The slot is -1 just for the other buffer name.
        EXPECT_EQ(c.mask != 0 ? 2 : -1, bindings.instancingBufferSlot) << c.what;
        // The structure size is kept when there is a single structure, even if its layout is
        // unknown; with two it is 0.
        EXPECT_EQ(c.mask != 0 && c.structures == 1 ? 256 : 0, bindings.instancingStructSize) << c.what;
    }
}

// A shader reading 65 texture properties: the 65th is left out of the shader's list and the
// variant's bindings alike.
TEST_P(BatchingAnalysisTest, PerMaterialTextureListsStopAtSixtyFour)
{
    // Raised above 65 so that the texture units do not run out before the list limit under test is
    // reached.
    GetGraphicsCaps().maxTextureUnits = 128;
    SerializedShader form = Form({Pass("A")});
    // The reference stays valid in the loop, because adding properties changes the form's property
    // list and not its passes.
    SerializedSubProgram& variant = FragmentOf(form.m_SubShaders[0].m_Passes[0]);
    // Runs once past the limit: "_Layer0" to "_Layer63" fill the list and "_Layer64" is the one
    // left out.
    for (int i = 0; i < kMaxPerMaterialTextures + 1; ++i)
    {
        const std::string name = "_Layer" + std::to_string(i);
        AddBatchingProperty(form, name.c_str(), SerializedProperty::kTexture);
        variant.AddTextureParam(name.c_str(), i, i, false, 2);
    }
    Shader* shader = Build("Tevra/BatchingManyTextures", form);
    ASSERT_TRUE(shader->IsSupported());
    const ShaderImpl& runtime = *shader->GetRuntimeShader();
    ASSERT_EQ(size_t(kMaxPerMaterialTextures), runtime.m_PerMaterialTextures.size());
    EXPECT_EQ(FastPropertyName::FromName("_Layer63").index, runtime.m_PerMaterialTextures.back().name);
    const VariantBatchingBindings& bindings = BuiltFragment(*shader).m_Batching;
    ASSERT_EQ(size_t(kMaxPerMaterialTextures), bindings.perMaterialTextures.size());
    EXPECT_EQ(63, bindings.perMaterialTextures.back().position);
}
} // namespace

namespace
{
// The array size of a per-material member comes from stored data: one too large for its byte size
// to fit is held at the largest count instead of wrapping.
TEST_P(BatchingAnalysisTest, AHugeStoredArraySizeIsHeldAtTheLargestCount)
{
    SerializedPass pass = Pass("A");
    SerializedSubProgram& variant = FragmentOf(pass);
    variant.AddConstantBuffer("TevraPerMaterial", 64);
    // 0x40000000 elements of four components make 2 to the power of 32, which wraps to 0 in 32
    // bits; the byte size is four times more. Both must come out as the largest int32_t,
    // 2147483647.
    variant.AddVectorParam("_PassValue", 0, 0x40000000, 0, 4);
    Shader* shader = Build("Tevra/BatchingHugeArray", Form({pass}));
    ASSERT_TRUE(shader->IsSupported());
    const ShaderImpl& runtime = *shader->GetRuntimeShader();
    ASSERT_EQ(1u, runtime.m_PerMaterialMembers.size());
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), runtime.m_PerMaterialMembers[0].componentCount);
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), runtime.m_PerMaterialMembers[0].byteSize);
}
} // namespace
