#pragma once
// One compiled program variant as shader data describes it: its tier, program type, keyword set,
// requirements, code, vertex input bindings and the lists that say where each parameter lives
// (loose values, constant buffers with their value and structure members, textures, buffers,
// constant-buffer slots, random-write resources and inline samplers). Parsing a program entry
// fills the lists through the Add operations, one parameter at a time in the entry's order; the
// runtime build resolves the names and turns the lists into the program's runtime parameters.
//
//   program.AddConstantBuffer("PerDraw", 128);
//   program.AddStructParam("lights", 64, 4, 32);
//   program.AddVectorParam("lights.color", 0, 0, 0, 4);   // a member of "lights"
//   program.AddVectorParam("tint", 16, 0, 0, 4);          // a value of "PerDraw"
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Shaders/ParserBindChannels.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

struct SerializedSubProgram
{
    // Every named element starts with its name and the name's index in the pass's name table
    // (-1 until the runtime build fills it).
    struct VectorParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        // Byte offset in the constant buffer, or slot.
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        // Component count.
        int8_t m_Dim = 0;
    };
    struct MatrixParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int8_t m_RowCount = 0;
    };
    struct StructParameter
    {
        StructParameter() : m_VectorMembers(kMemShader), m_MatrixMembers(kMemShader) {}

        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_StructSize = 0;
        dynamic_array<VectorParameter> m_VectorMembers;
        dynamic_array<MatrixParameter> m_MatrixMembers;
    };
    struct ConstantBuffer
    {
        ConstantBuffer() : m_MatrixParams(kMemShader), m_VectorParams(kMemShader), m_StructParams(kMemShader) {}

        core::string m_Name;
        int32_t m_NameIndex = -1;
        dynamic_array<MatrixParameter> m_MatrixParams;
        dynamic_array<VectorParameter> m_VectorParams;
        dynamic_array<StructParameter> m_StructParams;
        // Bytes.
        int32_t m_Size = 0;
    };
    struct TextureParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_SamplerIndex = 0;
        bool m_MultiSampled = false;
        // The texture dimension the program samples.
        int32_t m_Dim = 0;
    };
    struct BufferBinding
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
    };
    struct UAVParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_OriginalIndex = 0;
    };
    struct SamplerParameter
    {
        // The sampler state description.
        uint32_t sampler = 0;
        int32_t bindPoint = 0;
    };

    // Tier 3 (every tier), no bindings, no keywords, room for 8 vectors, 4 matrices and 4
    // textures.
    SerializedSubProgram();

    // A constant buffer with empty member lists.
    void AddConstantBuffer(const char* name, int32_t size);
    // Into a structure of the last constant buffer when the name is "<structure>.<member>" and
    // that buffer has a structure of exactly that name (the member keeps the text after the first
    // "."); else into the last constant buffer under the whole name; else into the record's own
    // list.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount);
    // A structure with empty member lists in the last constant buffer; nothing without one.
    void AddStructParam(const char* name, int32_t index, int32_t arraySize, int32_t structSize);
    void AddTextureParam(const char* name, int32_t slot, int32_t samplerIndex, bool multiSampled, int32_t dimension);
    void AddConstantBufferBinding(const char* name, int32_t slot);
    void AddBufferParam(const char* name, int32_t slot);
    void AddUAVParam(const char* name, int32_t slot, int32_t originalIndex);
    void AddSampler(uint32_t sampler, int32_t bindPoint);

    // Index of the variant's program entry in the decompressed blob; none: built from the record.
    static constexpr uint32_t kNoBlobIndex = 0xFFFFFFFFu;
    uint32_t m_BlobIndex = kNoBlobIndex;
    ParserBindChannels m_Channels;
    ShaderKeywordSet m_KeywordSet;
    // Above 2: every tier.
    int8_t m_ShaderHardwareTier = 3;
    int8_t m_GpuProgramType = 0;
    dynamic_array<VectorParameter> m_VectorParams;
    dynamic_array<MatrixParameter> m_MatrixParams;
    dynamic_array<TextureParameter> m_TextureParams;
    dynamic_array<BufferBinding> m_BufferParams;
    dynamic_array<ConstantBuffer> m_ConstantBuffers;
    dynamic_array<BufferBinding> m_ConstantBufferBindings;
    dynamic_array<UAVParameter> m_UAVParams;
    dynamic_array<SamplerParameter> m_Samplers;
    // Capability bits the variant needs.
    int32_t m_ShaderRequirements = 0;
    // The program's code, handed unchanged to the device.
    dynamic_array<uint8_t> m_Code;
    // Set once older channel numbering was converted, so that it is not converted twice.
    bool m_Upgraded = false;

private:
    // The structure of the last constant buffer that a dotted name places its member in, with
    // the member's name; null when the name goes elsewhere.
    StructParameter* FindStructFor(const char* name, const char*& memberName);
};
