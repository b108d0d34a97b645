// Program parameters: the records the Add operations build, the order MakeReady gives the values,
// and the prepared values byte for byte, from two sheets with patch records and from one sheet.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// IDs are looked up by name at run time, so the expectations hold whatever number a name was given
// when it was first seen.
int32_t Id(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// The expected bytes, written field by field.
struct Bytes
{
    std::vector<uint8_t> data;
    // Appends the low byte first, so 0x00010002 becomes 02 00 01 00. Returning the object lets an
    // expected stream be written as one chain in stream order.
    Bytes& U32(uint32_t value)
    {
        for (int b = 0; b < 4; ++b)
            data.push_back(static_cast<uint8_t>(value >> (8 * b)));
        return *this;
    }
    // The float's bit pattern is copied rather than its value converted, so the comparison is
    // exact to the bit.
    Bytes& F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    Bytes& Floats(const float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            F32(values[i]);
        return *this;
    }
    // The count is in bytes, not floats or elements: one missing four-float vector takes
    // Zeros(16).
    Bytes& Zeros(int count)
    {
        data.insert(data.end(), static_cast<size_t>(count), 0);
        return *this;
    }
    // An entry header packs two 16-bit halves: Header(2, 1) is 0x00010002. A section of values
    // ends with the word 0xFFFF, which reads as position 0xFFFF with count 0, so that position
    // cannot be used by a real entry.
    Bytes& Header(uint32_t position, uint32_t count) { return U32(position | (count << 16)); }
};

std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The default texture is set outside the fixture's own members, so it outlives a test and has to
// be put back in TearDown. The built-in values belong to the fixture and are reset before use.
class GpuProgramParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Builtins.Reset();
        // 77 differs from the texture IDs the tests set themselves, so finding it in a stream
        // shows that the fallback for dimension 2 was taken.
        SetDefaultTextureForDimension(2, 77);
    }
    void TearDown() override { SetDefaultTextureForDimension(2, 0); }

    BuiltinShaderValues m_Builtins;
};
} // namespace

// Even with nothing to bind, the stream keeps its frame of five words: the end of the values, a
// texture count of 0, the end mark 0xFFFFFFFF of the UAV pairs, a sampler count of 0 and a
// constant buffer count of 0. A reader can therefore walk it without a special case for empty
// programs.
TEST_F(GpuProgramParametersTest, AProgramWithoutParametersPreparesTwentyBytes)
{
    GpuProgramParameters params;
    params.MakeReady();
    EXPECT_EQ(4u + 16u, params.GetPreparedSizeBound()) << "an empty section and the closing words";
    dynamic_array<uint8_t> out;
    params.PrepareValues(nullptr, nullptr, m_Builtins, out, 0, nullptr, nullptr);
    const std::vector<uint8_t> expected = Bytes().U32(0xFFFF).U32(0).U32(0xFFFFFFFF).U32(0).U32(0).data;
    EXPECT_EQ(expected, ToVector(out));
}

// Parameters are added out of order on purpose, matrix first, so the expected order can only come
// from MakeReady. The three counts split the sorted list into runs: entries 0 and 1 are scalars, 2
// and 3 vectors, 4 the matrix. The parameter placed in the constant buffer is not part of this
// list.
TEST_F(GpuProgramParametersTest, MakeReadySortsScalarsVectorsThenMatricesAndBoundsTheSize)
{
    GpuProgramParameters params;
    params.AddMatrixParam("_Mat", 0, 0, 0, 4, 4, -1, -1, 1, nullptr);
    params.AddVectorParam("_Vec", 1, 0, 0, 4, -1, -1, nullptr);
    params.AddVectorParam("_Scalar", 2, 0, 0, 1, -1, -1, nullptr);
    // An array of three two-component vectors. Its elements are still budgeted at 16 bytes each,
    // which gives the 4 + 48 in the sum below, whereas the five scalars of the next array take 4
    // bytes each.
    params.AddVectorParam("_Vec2", 3, 3, 0, 2, -1, -1, nullptr);
    params.AddVectorParam("_Scalars", 4, 5, 0, 1, -1, -1, nullptr);
    const int cb = params.AddConstantBuffer("TevraInstancingProps", 20, 2, nullptr);
    params.AddVectorParam("_InCb", 0, 0, 0, 4, cb, -1, nullptr);
    params.AddUAVParam("_Out", 0, nullptr, -1, -1);
    params.AddSampler(5, 6);
    params.AddTextureParam("_Tex", 0, 0, false, 2, nullptr);
    params.MakeReady();

    EXPECT_EQ(2u, params.GetScalarCount());
    EXPECT_EQ(2u, params.GetVectorCount());
    EXPECT_EQ(1u, params.GetMatrixCount());
    const dynamic_array<ValueParameter>& values = params.GetValueParams();
    ASSERT_EQ(5u, values.size());
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(1, values[i].m_ColCount) << i;
    EXPECT_EQ(2, values[2].m_ColCount) << "narrower vectors first";
    EXPECT_EQ(4, values[3].m_ColCount);
    EXPECT_EQ(1, values[4].m_IsMatrix);
    EXPECT_EQ(32, params.GetConstantBuffers()[cb].m_Size) << "rounded up to 16";
    EXPECT_EQ(kConstantBufferInstancing, params.GetConstantBuffers()[cb].m_Kind);

    // Values: 4 + scalar 8 + scalar array 4+20 + vector array 4+48 + vector 20 + matrix 68;
    // the instancing buffer 4 + 16; one UAV 20, one sampler 8, one texture 16; 16 closing.
    EXPECT_EQ(4u + 8 + 24 + 52 + 20 + 68 + 4 + 16 + 20 + 8 + 16 + 16, params.GetPreparedSizeBound());
}

// A built-in matrix is recorded in a fixed slot, here 0 and 5. The object matrix is left out of
// its buffer's value list, while the view-projection matrix is in its slot and among the ordinary
// values as well.
TEST_F(GpuProgramParametersTest, BuiltinMatricesFillTheirSlotsAndOnlyTheObjectMatricesStayOutOfTheValues)
{
    GpuProgramParameters params;
    const int cb = params.AddConstantBuffer("PerDraw", 200, 1, nullptr);
    params.AddMatrixParam("tevra_ObjectToWorld", 64, 0, 0, 4, 4, cb, -1, 3, nullptr);
    params.AddMatrixParam("tevra_MatrixVP", 7, 0, 0, 4, 4, -1, -1, 1, nullptr);
    params.MakeReady();

    const BuiltinMatrixParameter& object = params.GetBuiltinMatrixParam(0);
    EXPECT_EQ(64, object.location);
    EXPECT_EQ(4, object.rows);
    EXPECT_EQ(cb, object.constantBufferIndex);
    // The key holds the buffer's name ID in the low 32 bits and its size in the high 32, already
    // rounded from 200 up to 208. The cast to uint32_t comes first because widening a negative ID
    // directly would spread its sign over the size half.
    EXPECT_EQ(static_cast<uint64_t>(static_cast<uint32_t>(Id("PerDraw"))) | (uint64_t{208} << 32),
              object.constantBufferKey);
    // The matrix was added with flags 3, and (3 >> 1) & 1 is 1. The other one was added with flags
    // 1, which leaves 0.
    EXPECT_EQ(1, object.flag) << "flags bit 1";
    EXPECT_TRUE(params.GetConstantBuffers()[cb].m_ValueParams.empty());

    const BuiltinMatrixParameter& viewProjection = params.GetBuiltinMatrixParam(5);
    EXPECT_EQ(7, viewProjection.location);
    EXPECT_EQ(-1, viewProjection.constantBufferIndex);
    EXPECT_EQ(0, viewProjection.flag);
    ASSERT_EQ(1u, params.GetValueParams().size());
    EXPECT_EQ(Id("tevra_MatrixVP"), params.GetValueParams()[0].m_NameIndex);
    // Slots that no parameter has filled keep location -1, which is how they are told apart from a
    // matrix at location 0.
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_EQ(-1, params.GetBuiltinMatrixParam(slot).location) << slot;
}

// The set collects names across vectors, textures and buffers. "_SetB" is added twice, as a vector
// and as a texture, and must appear once; it is also added before "_SetA", so insertion has to
// find the sorted place instead of appending.
TEST_F(GpuProgramParametersTest, TheNameSetKeepsEachOrdinaryNameOnceInSignedOrder)
{
    GpuProgramParameters params;
    ShaderPropertyNameSet names;
    names.push_back(-1);
    params.AddVectorParam("_SetB", 0, 0, 0, 4, -1, -1, &names);
    params.AddVectorParam("_SetA", 1, 0, 0, 4, -1, -1, &names);
    params.AddTextureParam("_SetB", 0, 0, false, 2, &names);
    params.AddBufferParam("_SetC", 0, 0, &names);
    params.AddMatrixParam("tevra_MatrixVP", 2, 0, 0, 4, 4, -1, -1, 1, &names);
    const std::vector<int32_t> got(names.begin(), names.end());
    std::vector<int32_t> expected = {-1, Id("_SetA"), Id("_SetB"), Id("_SetC")};
    // Which of the names has the lowest ID depends on the order they were registered in, so the
    // expected list is sorted at run time.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, got) << "one ID per name, no built-in ID, -1 kept";
}

// Passing a struct index sends a member to that struct's list instead of the buffer's own, with
// vectors and matrices sharing one list in the order they were added. An invalid struct index is
// ignored, and an invalid buffer index makes AddStructParam return -1.
TEST_F(GpuProgramParametersTest, StructMembersGoToTheirStruct)
{
    GpuProgramParameters params;
    const int cb = params.AddConstantBuffer("Lights", 256, 0, nullptr);
    const int light = params.AddStructParam("_Lights", 16, 32, 8, cb, nullptr);
    ASSERT_EQ(0, light);
    params.AddVectorParam("color", 0, 0, 0, 4, cb, light, nullptr);
    params.AddMatrixParam("shadow", 16, 0, 0, 4, 4, cb, light, 1, nullptr);
    params.AddVectorParam("lost", 0, 0, 0, 4, cb, 3, nullptr);
    EXPECT_EQ(-1, params.AddStructParam("_Nowhere", 0, 16, 1, 9, nullptr));
    const ConstantBufferParameter& buffer = params.GetConstantBuffers()[cb];
    EXPECT_TRUE(buffer.m_ValueParams.empty());
    ASSERT_EQ(2u, buffer.m_StructParams[0].m_Members.size()) << "a bad struct index adds nothing";
    EXPECT_EQ(4, buffer.m_StructParams[0].m_Members[0].m_ColCount);
    // The member's index stays 16 as it was passed.
    EXPECT_EQ(16, buffer.m_StructParams[0].m_Members[1].m_Index);
}

// Follows one stream from end to end: loose values, one section for each constant buffer,
// textures, UAVs, samplers, and last the constant buffers bound whole. Some properties are put in
// the material and others in the global sheet, so both have to be searched.
TEST_F(GpuProgramParametersTest, TwoSheetPreparationWritesEverySectionByteForByte)
{
    GpuProgramParameters params;
    params.AddVectorParam("_Gloss", 10, 0, 0, 1, -1, -1, nullptr);
    // Eight vectors are declared but the sheet will hold three, which exercises the zero padding.
    params.AddVectorParam("_Weights", 20, 8, 0, 4, -1, -1, nullptr);
    params.AddMatrixParam("_Bone", 30, 0, 0, 4, 4, -1, -1, 1, nullptr);
    const int cb = params.AddConstantBuffer("Material", 32, 0, nullptr);
    params.AddVectorParam("_Tint", 0, 0, 0, 4, cb, -1, nullptr);
    // No sheet sets this one; its 16 bytes are still written, as zeros, so the buffer does not
    // keep old contents there.
    params.AddVectorParam("_Missing", 16, 0, 0, 4, cb, -1, nullptr);
    params.AddConstantBuffer("Shared", 64, 1, nullptr);
    params.AddTextureParam("_MainTex", 3, 4, false, 2, nullptr);
    params.AddUAVParam("_Out", 1, nullptr, -1, -1);
    params.AddSampler(0x11, 0x22);
    params.MakeReady();

    ShaderPropertySheet material(kMemShader);
    ShaderPropertySheet global(kMemShader);
    material.SetFloat(Id("_Gloss"), 0, 0.25f);
    const float weights[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    global.SetArrayProperty(Id("_Weights"), kShaderPropVector, weights, 3);
    Matrix4x4f bone;
    for (int i = 0; i < 16; ++i)
        bone.GetPtr()[i] = static_cast<float>(100 + i);
    material.SetMatrix(Id("_Bone"), bone, 0);
    const float tint[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    material.SetVector(Id("_Tint"), tint, 0);
    // A device that binds constant buffers at 16-byte offsets.
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool hadConstantBuffers = caps.hasSetConstantBuffer;
    const int32_t hadAlignment = caps.minConstantBufferOffsetAlignment;
    // The caps matter while the property is being set: they are put back before PrepareValues
    // runs. The offset 256 used here is a multiple of the alignment of 16.
    caps.hasSetConstantBuffer = true;
    caps.minConstantBufferOffsetAlignment = 16;
    global.SetConstantBuffer(Id("Shared"), 900, 256, 64, 0);
    caps.hasSetConstantBuffer = hadConstantBuffers;
    caps.minConstantBufferOffsetAlignment = hadAlignment;
    material.SetTextureByID(Id("_MainTex"), 42, 2, 0);
    global.SetComputeBuffer(Id("_Out"), 555, 0);

    dynamic_array<uint8_t> out;
    out.push_back(0xAB); // what the stream holds already stays
    params.PrepareValues(&material, &global, m_Builtins, out, 0, nullptr, nullptr);

    Bytes expected;
    expected.data.push_back(0xAB);
    // The header's position is the entry's place in the sorted list, not the index given when the
    // parameter was added: "_Gloss" has index 10 but position 0.
    expected.Header(0, 1).F32(0.25f);
    // The count is the declared 8, not the 3 elements held. The remaining five vectors take 5 * 16
    // = 80 zero bytes.
    expected.Header(1, 8).Floats(weights, 12).Zeros(80);
    expected.Header(2, 1).Floats(bone.GetPtr(), 16);
    expected.U32(0xFFFF);
    // Positions start again from 0 inside a constant buffer's section.
    expected.Header(0, 1).Floats(tint, 4).Header(1, 1).Zeros(16).U32(0xFFFF);
    expected.U32(0xFFFF); // "Shared" is bound from its buffer property
    // One texture record is four words: here slot 3, sampler 4, a zero and the texture's ID.
    expected.U32(1).U32(3).U32(4).U32(0).U32(42);
    // The first word of a UAV pair is its place in the UAV list, 0 here, although the UAV was
    // added with index 1.
    expected.U32(0).U32(555).U32(0xFFFFFFFF);
    expected.U32(1).U32(0x11).U32(0x22);
    // The buffer's number 1 is followed by the 900, 256 and 64 given to SetConstantBuffer.
    expected.U32(1).U32(1).U32(900).U32(256).U32(64);
    EXPECT_EQ(expected.data, ToVector(out));
    // The byte that was in the stream beforehand is not part of what the bound covers, hence the 1
    // taken off.
    EXPECT_LE(out.size() - 1, params.GetPreparedSizeBound());
}

// Passes no global sheet, so the lookup has to cope with null. A texture that is missing and one
// of dimension 3 for a slot of dimension 2 both end up as the default 77, and a UAV without a
// buffer still gets its pair, with handle 0.
TEST_F(GpuProgramParametersTest, TwoSheetPreparationReadsBuiltinsAndFallsBackToDefaults)
{
    GpuProgramParameters params;
    params.AddMatrixParam("tevra_MatrixV", 0, 0, 0, 4, 4, -1, -1, 1, nullptr);
    params.AddTextureParam("_NotSet", 0, 1, false, 2, nullptr);
    params.AddTextureParam("_WrongDim", 1, 2, false, 2, nullptr);
    params.AddUAVParam("_NoBuffer", 0, nullptr, -1, -1);
    params.MakeReady();
    Matrix4x4f view;
    for (int i = 0; i < 16; ++i)
        view.GetPtr()[i] = static_cast<float>(i) * 0.5f;
    m_Builtins.matrices[kBuiltinMatrixView] = view;

    ShaderPropertySheet material(kMemShader);
    material.SetTextureByID(Id("_WrongDim"), 43, 3, 0);
    dynamic_array<uint8_t> out;
    params.PrepareValues(&material, nullptr, m_Builtins, out, 0, nullptr, nullptr);
    // The view matrix is index 1 of the built-in matrix table; the device keeps it there.
    ASSERT_EQ(static_cast<int32_t>(FastPropertyName::kBuiltinMatrixTag | 1), Id("tevra_MatrixV"));
    Bytes expected;
    expected.Header(0, 1).Floats(view.GetPtr(), 16).U32(0xFFFF);
    // Two records of four words: slot 0 with sampler 1, then slot 1 with sampler 2.
    expected.U32(2).U32(0).U32(1).U32(0).U32(77).U32(1).U32(2).U32(0).U32(77);
    expected.U32(0).U32(0).U32(0xFFFFFFFF).U32(0).U32(0);
    EXPECT_EQ(expected.data, ToVector(out));
}

// Values found in the material are final in the recording, while those found in the global sheet
// get a patch record, as does a vector or UAV found nowhere. Positions are absolute: the base of
// 1000 passed in plus the offset in the stream.
TEST_F(GpuProgramParametersTest, PatchRecordsMarkWhatMayChangeBeforeAReplay)
{
    GpuProgramParameters params;
    params.AddVectorParam("_FromMaterial", 0, 0, 0, 4, -1, -1, nullptr);
    params.AddVectorParam("_FromGlobal", 1, 4, 0, 4, -1, -1, nullptr);
    params.AddVectorParam("_FromNowhere", 2, 0, 0, 4, -1, -1, nullptr);
    params.AddTextureParam("_GlobalTex", 5, 6, false, 2, nullptr);
    params.AddTextureParam("_MaterialTex", 7, 8, false, 2, nullptr);
    params.AddUAVParam("_Out", 0, nullptr, -1, -1);
    params.MakeReady();

    ShaderPropertySheet material(kMemShader);
    ShaderPropertySheet global(kMemShader);
    const float v[8] = {1, 1, 1, 1, 2, 2, 2, 2};
    material.SetVector(Id("_FromMaterial"), v, 0);
    // This float fills the first 4 bytes of the global sheet's data, so the vector array's source
    // offset is 4 and cannot be mistaken for a default of 0.
    global.SetFloat(Id("_Unrelated"), 0, 1.0f);
    global.SetArrayProperty(Id("_FromGlobal"), kShaderPropVector, v, 2);
    global.SetTextureByID(Id("_GlobalTex"), 50, 2, 0);
    material.SetTextureByID(Id("_MaterialTex"), 51, 2, 0);

    GfxPatchCollector patches;
    // Starts as true so that the check below proves that the call wrote false.
    bool missing = true;
    dynamic_array<uint8_t> out;
    params.PrepareValues(&material, &global, m_Builtins, out, 1000, &patches, &missing);
    EXPECT_FALSE(missing);

    const dynamic_array<GfxPatchRecord>& vectors = patches.patches[kGfxPatchVector];
    ASSERT_EQ(2u, vectors.size()) << "the material's own value is fixed in the recording";
    // Entries: [0] header at 0, data 4..19; [1] header at 20, data 24..87; [2] header 88, data 92..107.
    EXPECT_EQ(1000u + 24, vectors[0].position);
    EXPECT_EQ(Id("_FromGlobal"), vectors[0].nameIndex);
    EXPECT_EQ(4, vectors[0].source) << "after the float's 4 bytes in the global sheet";
    EXPECT_EQ(2, vectors[0].elementsHeld);
    // The record carries both sizes, 2 held and 4 declared, because the stream reserves room for
    // the declared 64 bytes.
    EXPECT_EQ(4, vectors[0].elementsDeclared);
    EXPECT_EQ(1000u + 92, vectors[1].position);
    // -1 marks a value that had no source when it was recorded.
    EXPECT_EQ(-1, vectors[1].source);
    // The array counts with its four declared elements and the single vector as one.
    EXPECT_EQ(5u, patches.totals[kGfxPatchVector]) << "declared elements";

    const dynamic_array<GfxPatchRecord>& textures = patches.patches[kGfxPatchTexture];
    ASSERT_EQ(1u, textures.size());
    EXPECT_EQ(1000u + 116, textures[0].position) << "after the closing word at 108 and the texture count";
    EXPECT_EQ(5, textures[0].textureIndex);
    EXPECT_EQ(6, textures[0].samplerIndex);
    EXPECT_EQ(1, textures[0].elementsHeld);
    ASSERT_EQ(1u, patches.patches[kGfxPatchBuffer].size()) << "a UAV found nowhere";
    // Two texture records of 16 bytes follow offset 116 and end at 148. The pair's first word is
    // there and the handle is 4 bytes on, at 152.
    EXPECT_EQ(1000u + 116 + 32 + 4, patches.patches[kGfxPatchBuffer][0].position) << "the handle of the pair";
    EXPECT_EQ(1u, patches.totals[kGfxPatchBuffer]);

    ShaderPropertySheet empty(kMemShader);
    GfxPatchCollector more;
    out.clear();
    params.PrepareValues(&empty, &empty, m_Builtins, out, 0, &more, &missing);
    EXPECT_TRUE(missing) << "textures found nowhere";
    EXPECT_EQ(0u, more.patches[kGfxPatchTexture].size()) << "a default texture is not patched";
}

// The one-sheet form writes no zeros or defaults for what the sheet lacks. An absent entry is
// skipped together with its header, and the positions of the others do not move up, so "_Long" is
// still 2 after "_Absent" at 1 has been left out.
TEST_F(GpuProgramParametersTest, OneSheetPreparationWritesOnlyWhatTheSheetHolds)
{
    GpuProgramParameters params;
    params.AddVectorParam("_Held", 0, 4, 0, 4, -1, -1, nullptr);
    params.AddVectorParam("_Absent", 1, 0, 0, 4, -1, -1, nullptr);
    // Two elements are declared and the sheet will hold three; the surplus must not be written.
    params.AddVectorParam("_Long", 2, 2, 0, 4, -1, -1, nullptr);
    const int engine = params.AddConstantBuffer("DrawInfo", 16, 0, nullptr);
    // The kind is set by hand so that this buffer counts as the engine's own. Its section then
    // stays empty even though the sheet holds "_InEngine".
    params.GetConstantBuffers()[engine].m_Kind = kConstantBufferEngine;
    params.AddVectorParam("_InEngine", 0, 0, 0, 4, engine, -1, nullptr);
    const int instancing = params.AddConstantBuffer("TevraInstancingData", 16, 1, nullptr);
    params.AddVectorParam("_InInstancing", 0, 0, 0, 4, instancing, -1, nullptr);
    params.AddTextureParam("_Tex2D", 0, 0, false, 2, nullptr);
    params.AddTextureParam("_TexAny", 1, 1, false, 1, nullptr);
    params.AddUAVParam("_UavAbsent", 0, nullptr, -1, -1);
    params.AddUAVParam("_UavHeld", 1, nullptr, -1, -1);
    params.AddSampler(1, 2);
    params.MakeReady();

    ShaderPropertySheet sheet(kMemShader);
    const float v[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    sheet.SetArrayProperty(Id("_Held"), kShaderPropVector, v, 2);
    sheet.SetArrayProperty(Id("_Long"), kShaderPropVector, v, 3);
    sheet.SetVector(Id("_InEngine"), v, 0);
    sheet.SetVector(Id("_InInstancing"), v + 4, 0);
    {
        // Takes in whatever these two calls log; the capture ends with the block.
        LogCapture capture;
        sheet.SetTextureByID(Id("_Tex2D"), 60, 3, 0);
        sheet.SetTextureByID(Id("_TexAny"), 61, 4, 0);
    }
    sheet.SetComputeBuffer(Id("_UavHeld"), 808, 0);

    dynamic_array<uint8_t> out;
    params.PrepareValues(sheet, out);
    Bytes expected;
    // Here the count is the number of elements written, 2 for both: the smaller of held and
    // declared.
    expected.Header(0, 2).Floats(v, 8).Header(2, 2).Floats(v, 8).U32(0xFFFF);
    expected.U32(0xFFFF);                               // the engine's buffer
    expected.Header(0, 1).Floats(v + 4, 4).U32(0xFFFF); // instancing values come from the sheet
    // Dimension 1 accepts a texture of any dimension, so the one of dimension 4 is bound.
    expected.U32(1).U32(1).U32(1).U32(0).U32(61);       // a 3D texture for a 2D slot is skipped
    expected.U32(1).U32(808).U32(0xFFFFFFFF);
    // The first zero is the sampler count: the sampler added above is not written by this form.
    expected.U32(0).U32(0);
    EXPECT_EQ(expected.data, ToVector(out));
}

// The sampler and the texture must agree on being multisampled. Either kind of mismatch replaces
// the texture with the default and logs its own message; a match logs nothing.
TEST_F(GpuProgramParametersTest, AMultisampleMismatchBindsTheDefaultTexture)
{
    struct Case
    {
        bool samplerMultisampled;
        bool textureMultisampled;
        uint32_t boundID;
        const char* message;
    };
    const Case kCases[] = {
        {false, false, 42, nullptr},
        {true, true, 42, nullptr},
        {true, false, 77, "A non-multisampled texture being bound to a multisampled sampler."},
        {false, true, 77, "A multisampled texture being bound to a non-multisampled sampler."},
    };
    for (const Case& c : kCases)
    {
        GpuProgramParameters params;
        params.AddTextureParam("_MS", 2, 3, c.samplerMultisampled, 2, nullptr);
        params.MakeReady();
        ShaderPropertySheet sheet(kMemShader);
        sheet.SetTextureByID(Id("_MS"), 42, 2, 0);
        sheet.SetTextureMultisampled(Id("_MS"), c.textureMultisampled);
        // Opened after the sheet is filled, so it holds messages from the preparation alone.
        LogCapture capture;
        dynamic_array<uint8_t> out;
        params.PrepareValues(&sheet, nullptr, m_Builtins, out, 0, nullptr, nullptr);
        uint32_t bound;
        // The texture ID is at byte 20: the closing word of the values takes 4, the texture count
        // 4, and slot, sampler and the zero word 12.
        std::memcpy(&bound, out.data() + 4 + 4 + 12, 4);
        EXPECT_EQ(c.boundID, bound) << c.samplerMultisampled << c.textureMultisampled;
        if (c.message != nullptr)
            EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        else
            EXPECT_EQ("", capture.Text());
    }
}
