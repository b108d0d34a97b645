// The adders that reading a program entry fills a variant's parameter lists with.
#include "Runtime/Shaders/SerializedShader.h"
#include <cstring>

// Appends parameters to a variant's lists in call order, and that order decides where a value
// lands. A constant buffer stays open until the next one is added: vectors, matrices and
// structures go to the last buffer, so a buffer must precede its contents and a structure its
// members. Loose values therefore have to be added before the first buffer. Textures, bindings and
// samplers ignore the open buffer. Duplicates are not merged.
void SerializedSubProgram::AddConstantBuffer(const char* name, int32_t size)
{
    ConstantBuffer& buffer = m_ConstantBuffers.emplace_back();
    buffer.m_NameText = name;
    buffer.m_Size = size;
}

// Writes memberName only on a match, so callers keep the full name otherwise. The result points
// into the last buffer's structure list and should be used before that list grows.
SerializedSubProgram::StructParameter* SerializedSubProgram::FindStructFor(const char* name, const char*& memberName)
{
    if (m_ConstantBuffers.empty())
        return nullptr;
    // The first dot splits the name: "a.b.c" looks for structure "a" and leaves member "b.c".
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr)
        return nullptr;
    const size_t length = static_cast<size_t>(dot - name);
    for (StructParameter& structure : m_ConstantBuffers.back().m_StructParams)
    {
        // Comparing sizes first rules out prefix matches: for "lights.color" length is 6, so a
        // structure "light" is skipped. The first structure of that name wins.
        if (structure.m_NameText.size() == length && std::memcmp(structure.m_NameText.c_str(), name, length) == 0)
        {
            memberName = dot + 1;
            return &structure;
        }
    }
    return nullptr;
}

namespace
{
// Returns the new element so that the caller can set the one field that differs between vectors
// and matrices.
template <class List>
typename List::value_type& Append(List& list, const char* name, int32_t index, int32_t arraySize, int32_t type)
{
    typename List::value_type& parameter = list.emplace_back();
    parameter.m_NameText = name;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    return parameter;
}
} // namespace

void SerializedSubProgram::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t dimension)
{
    const char* memberName = nullptr;
    auto* list = &m_VectorParams;
    if (StructParameter* structure = FindStructFor(name, memberName))
    {
        list = &structure->m_VectorMembers;
        name = memberName;
    }
    else if (!m_ConstantBuffers.empty())
        list = &m_ConstantBuffers.back().m_VectorParams;
    // The dimension is narrowed to eight bits, so it must not exceed 127.
    Append(*list, name, index, arraySize, type).m_Dim = static_cast<int8_t>(dimension);
}

void SerializedSubProgram::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t rowCount)
{
    const char* memberName = nullptr;
    auto* list = &m_MatrixParams;
    // A dotted name without a matching structure falls through to the buffer with its dot kept.
    if (StructParameter* structure = FindStructFor(name, memberName))
    {
        list = &structure->m_MatrixMembers;
        name = memberName;
    }
    else if (!m_ConstantBuffers.empty())
        list = &m_ConstantBuffers.back().m_MatrixParams;
    Append(*list, name, index, arraySize, type).m_RowCount = static_cast<int8_t>(rowCount);
}

void SerializedSubProgram::AddStructParam(const char* name, int32_t index, int32_t arraySize, int32_t structSize)
{
    // Without an open buffer the structure is dropped silently, and its later members become loose
    // matrices or vectors under their dotted names.
    if (m_ConstantBuffers.empty())
        return;
    StructParameter& structure = m_ConstantBuffers.back().m_StructParams.emplace_back();
    structure.m_NameText = name;
    structure.m_Index = index;
    structure.m_ArraySize = arraySize;
    structure.m_StructSize = structSize;
}

void SerializedSubProgram::AddTextureParam(const char* name, int32_t slot, int32_t samplerIndex, bool multiSampled,
                                           int32_t dimension)
{
    TextureParameter& texture = m_TextureParams.emplace_back();
    texture.m_NameText = name;
    texture.m_Index = slot;
    texture.m_SamplerIndex = samplerIndex;
    texture.m_MultiSampled = multiSampled;
    texture.m_Dim = dimension;
}

// Records only name and slot; it neither opens a buffer nor checks that one of that name exists.
void SerializedSubProgram::AddConstantBufferBinding(const char* name, int32_t slot)
{
    BufferBinding& binding = m_ConstantBufferBindings.emplace_back();
    binding.m_NameText = name;
    binding.m_Index = slot;
}

void SerializedSubProgram::AddBufferParam(const char* name, int32_t slot)
{
    BufferBinding& binding = m_BufferParams.emplace_back();
    binding.m_NameText = name;
    binding.m_Index = slot;
}

void SerializedSubProgram::AddUAVParam(const char* name, int32_t slot, int32_t originalIndex)
{
    UAVParameter& uav = m_UAVParams.emplace_back();
    uav.m_NameText = name;
    uav.m_Index = slot;
    uav.m_OriginalIndex = originalIndex;
}

void SerializedSubProgram::AddSampler(uint32_t sampler, int32_t bindPoint)
{
    m_Samplers.push_back(SamplerParameter{sampler, bindPoint});
}
