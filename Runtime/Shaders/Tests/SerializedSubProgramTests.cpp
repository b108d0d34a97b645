// A sub-program record's parameter lists as the adders fill them (where dotted names go, what
// needs a constant buffer) and its vertex input bindings.
#include <gtest/gtest.h>
#include "Runtime/Shaders/SerializedShader.h"

// Checks how a sub-program record is filled while it is being put together, before its names are
// turned into indices. The adders append in call order and depend on state left by earlier calls:
// a vector, matrix or structure goes to the constant buffer added last, and vectors and matrices
// go to the record itself while there is none. Resource adders such as those for textures and
// samplers have lists of their own, outside any buffer. ParserBindChannels keeps a list of
// bindings and a bit map of sources, which need not agree.
TEST(SerializedSubProgram, ANewRecordIsForEveryTierWithNothingBound)
{
    const SerializedSubProgram program;
    EXPECT_EQ(program.m_ShaderHardwareTier, 3);
    EXPECT_EQ(program.m_GpuProgramType, 0);
    EXPECT_EQ(program.m_ShaderRequirements, 0);
    EXPECT_EQ(program.m_BlobIndex, 0xFFFFFFFFu);
    EXPECT_TRUE(program.m_Channels.m_Channels.empty());
    EXPECT_EQ(program.m_Channels.m_SourceMap, 0u);
    EXPECT_TRUE(program.m_KeywordSet.IsEmpty());
    EXPECT_GE(program.m_VectorParams.capacity(), 8u);
    EXPECT_GE(program.m_MatrixParams.capacity(), 4u);
    EXPECT_GE(program.m_TextureParams.capacity(), 4u);
    EXPECT_FALSE(program.m_OverrideBlobChannels);
}

TEST(SerializedSubProgram, DottedNamesGoIntoAStructureOfTheLastBufferOnlyWhenItHasOne)
{
    SerializedSubProgram program;
    // Before any buffer: the record's own lists, whole names; a structure has nowhere to go.
    program.AddVectorParam("light.color", 0, 0, 1, 4);
    program.AddStructParam("light", 0, 1, 16);
    program.AddMatrixParam("light.matrix", 16, 0, 1, 4);
    ASSERT_EQ(program.m_VectorParams.size(), 1u);
    EXPECT_EQ(program.m_VectorParams[0].m_NameText, "light.color");
    ASSERT_EQ(program.m_MatrixParams.size(), 1u);
    EXPECT_EQ(program.m_MatrixParams[0].m_NameText, "light.matrix");
    EXPECT_EQ(program.m_MatrixParams[0].m_RowCount, 4);

    program.AddConstantBuffer("First", 64);
    // "First" has a "light" too, so a search through all buffers instead of the last would put
    // later members here and fail the checks on the first buffer below.
    program.AddStructParam("light", 0, 2, 32);
    program.AddConstantBuffer("Second", 128);
    program.AddStructParam("other", 0, 1, 16);
    // Second in its buffer, so index 1 in the table below, and its numbers give offset 32, array
    // size 3 and structure size 48.
    program.AddStructParam("light", 32, 3, 48);
    // The part before the first point must equal a structure's name in full: "lights" and "ligh"
    // both miss "light", so those names stay whole in the buffer's own list, as does ".x", whose
    // first part is empty.
    const struct
    {
        const char* name;
        bool matrix;
        // -1: the buffer's own list; else the structure of the last buffer.
        int structure;
        const char* placedName;
    } cases[] = {
        {"light.color", false, 1, "color"},
        {"light.a.b", false, 1, "a.b"}, // split at the first point
        {"light.shadow", true, 1, "shadow"},
        {"lights.color", false, -1, "lights.color"},
        {"ligh.color", false, -1, "ligh.color"},
        {"other.value", false, 0, "value"},
        {"plain", true, -1, "plain"},
        {".x", false, -1, ".x"},
    };
    for (const auto& c : cases)
    {
        if (c.matrix)
            program.AddMatrixParam(c.name, 8, 0, 2, 3);
        else
            program.AddVectorParam(c.name, 8, 0, 2, 3);
    }
    // "First" kept only its structure: nothing was added after "Second" came.
    ASSERT_EQ(program.m_ConstantBuffers.size(), 2u);
    EXPECT_EQ(program.m_ConstantBuffers[0].m_Size, 64);
    ASSERT_EQ(program.m_ConstantBuffers[0].m_StructParams.size(), 1u);
    EXPECT_TRUE(program.m_ConstantBuffers[0].m_StructParams[0].m_VectorMembers.empty());
    const SerializedSubProgram::ConstantBuffer& second = program.m_ConstantBuffers[1];
    ASSERT_EQ(second.m_StructParams.size(), 2u);
    EXPECT_EQ(second.m_StructParams[1].m_ArraySize, 3);
    EXPECT_EQ(second.m_StructParams[1].m_StructSize, 48);
    // The counters replay the order of the adds: a case reads the next entry of the list it
    // belongs to. With these cases they end at two vectors in "light", one in "other" and three in
    // the buffer, and the size checks after the loop rule out extra entries.
    size_t vectorInStruct[2] = {}, matrixInStruct[2] = {}, vectorInBuffer = 0, matrixInBuffer = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.structure >= 0)
        {
            const SerializedSubProgram::StructParameter& s = second.m_StructParams[c.structure];
            if (c.matrix)
                EXPECT_EQ(s.m_MatrixMembers[matrixInStruct[c.structure]++].m_NameText, c.placedName);
            else
                EXPECT_EQ(s.m_VectorMembers[vectorInStruct[c.structure]++].m_NameText, c.placedName);
        }
        else if (c.matrix)
            EXPECT_EQ(second.m_MatrixParams[matrixInBuffer++].m_NameText, c.placedName);
        else
            EXPECT_EQ(second.m_VectorParams[vectorInBuffer++].m_NameText, c.placedName);
    }
    EXPECT_EQ(second.m_VectorParams.size(), vectorInBuffer);
    EXPECT_EQ(second.m_MatrixParams.size(), matrixInBuffer);
    EXPECT_EQ(second.m_StructParams[1].m_VectorMembers.size(), vectorInStruct[1]);
    EXPECT_EQ(second.m_StructParams[1].m_VectorMembers[0].m_Dim, 3);
    EXPECT_EQ(second.m_StructParams[1].m_MatrixMembers[0].m_RowCount, 3);
    EXPECT_EQ(second.m_StructParams[0].m_VectorMembers.size(), vectorInStruct[0]);
    // The record's own lists got nothing more.
    EXPECT_EQ(program.m_VectorParams.size(), 1u);
    EXPECT_EQ(program.m_MatrixParams.size(), 1u);
}

// Names are kept as text and the name index stays at -1. None of these adders needs a constant
// buffer first; the binding of "PerDraw" is a name and a slot, recorded though no such buffer was
// added.
TEST(SerializedSubProgram, ResourcesAppendToTheirListsWithUnresolvedNames)
{
    SerializedSubProgram program;
    program.AddTextureParam("_MainTex", 3, -1, true, 5);
    program.AddConstantBufferBinding("PerDraw", 2);
    program.AddBufferParam("_Data", 7);
    program.AddUAVParam("_Out", 1, 4);
    program.AddSampler(0x1234, 9);
    ASSERT_EQ(program.m_TextureParams.size(), 1u);
    EXPECT_EQ(program.m_TextureParams[0].m_Index, 3);
    EXPECT_EQ(program.m_TextureParams[0].m_SamplerIndex, -1);
    EXPECT_TRUE(program.m_TextureParams[0].m_MultiSampled);
    EXPECT_EQ(program.m_TextureParams[0].m_Dim, 5);
    EXPECT_EQ(program.m_TextureParams[0].m_NameIndex, -1);
    ASSERT_EQ(program.m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(program.m_ConstantBufferBindings[0].m_Index, 2);
    EXPECT_EQ(program.m_ConstantBufferBindings[0].m_NameIndex, -1);
    ASSERT_EQ(program.m_BufferParams.size(), 1u);
    EXPECT_EQ(program.m_BufferParams[0].m_NameText, "_Data");
    ASSERT_EQ(program.m_UAVParams.size(), 1u);
    EXPECT_EQ(program.m_UAVParams[0].m_OriginalIndex, 4);
    EXPECT_EQ(program.m_UAVParams[0].m_NameIndex, -1);
    ASSERT_EQ(program.m_Samplers.size(), 1u);
    EXPECT_EQ(program.m_Samplers[0].sampler, 0x1234u);
    EXPECT_EQ(program.m_Samplers[0].bindPoint, 9);
}

TEST(ParserBindChannels, ATargetBoundTwiceKeepsTheLaterSourceAndBothBits)
{
    ParserBindChannels channels;
    channels.Bind(3, 5);
    channels.Bind(4, 5);
    ASSERT_EQ(channels.m_Channels.size(), 1u);
    EXPECT_EQ(channels.m_Channels[0].source, 4);
    EXPECT_EQ(channels.m_Channels[0].target, 5);
    EXPECT_EQ(channels.m_SourceMap, (1u << 3) | (1u << 4));
    // A negative target marks the source in m_SourceMap without making a binding, so the map
    // becomes 8 + 16 + 64 = 88.
    channels.Bind(6, -1);
    EXPECT_EQ(channels.m_Channels.size(), 1u);
    EXPECT_EQ(channels.m_SourceMap, (1u << 3) | (1u << 4) | (1u << 6));
    // Computed from the bindings that remain, not from the map: source 3 was replaced and source 6
    // has no target, which leaves source 4.
    EXPECT_EQ(channels.GetUsedSourceMask(), 1u << 4);
    // A source above 31 sets its bit mod 32; another target appends.
    channels.Bind(33, 2);
    ASSERT_EQ(channels.m_Channels.size(), 2u);
    // 33 mod 32 is 1, so bit 1, with value 2, is set in both masks.
    EXPECT_EQ(channels.m_SourceMap & 2u, 2u);
    EXPECT_EQ(channels.GetUsedSourceMask(), (1u << 4) | 2u);
}
