#include "Runtime/Shaders/ShaderPropertySheet.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
const char* PropertyNameText(int32_t name)
{
    FastPropertyName id;
    id.index = name;
    return id.GetName();
}
} // namespace

int ShaderPropertySheet::FindPropertyIndex(int32_t name, ShaderPropertyKind kind) const
{
    for (int i = m_Ranges[kind]; i < m_Ranges[kind + 1]; ++i)
    {
        if (m_Names[i] == name)
            return i;
    }
    return -1;
}

uint32_t ShaderPropertySheet::FindPropertyOffset(int32_t name, ShaderPropertyKind kind) const
{
    const int index = FindPropertyIndex(name, kind);
    return index < 0 ? kNotFound : GetOffset(index);
}

bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int i = 0; i < GetPropertyCount(); ++i)
    {
        if (m_Names[i] == name)
            return true;
    }
    return false;
}

int ShaderPropertySheet::FindOrAddProperty(int32_t name, ShaderPropertyKind kind, int arraySize, uint32_t flags)
{
    if ((flags & kFlagKnownNew) == 0)
    {
        const int index = FindPropertyIndex(name, kind);
        if (index >= 0)
            return index;
    }
    return AddNewProperty(name, kind, arraySize);
}

int ShaderPropertySheet::AddNewProperty(int32_t name, ShaderPropertyKind kind, int arraySize)
{
    const uint32_t offset = static_cast<uint32_t>(m_Values.size());
    const uint32_t descriptor =
        (offset & kOffsetMask) | ((static_cast<uint32_t>(arraySize) & kArraySizeMask) << kArraySizeShift);
    const int index = m_Ranges[kind + 1];
    m_Names.insert(m_Names.begin() + index, name);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_Ranges[k];
    m_Values.resize_uninitialized(m_Values.size() + static_cast<size_t>(arraySize) * kShaderPropElementSize[kind]);
    return index;
}

int ShaderPropertySheet::SetSingle(int32_t name, ShaderPropertyKind kind, const void* value, uint32_t flags)
{
    const int index = FindOrAddProperty(name, kind, 1, flags);
    if ((flags & kFlagGamma) != 0)
        m_Descriptors[index] |= kGammaFlag;
    std::memcpy(ValueAt(index), value, kShaderPropElementSize[kind]);
    return index;
}

void ShaderPropertySheet::SetFloat(int32_t name, uint32_t flags, float value)
{
    SetSingle(name, kShaderPropFloat, &value, flags);
}

void ShaderPropertySheet::SetVector(int32_t name, const float value[4], uint32_t flags)
{
    SetSingle(name, kShaderPropVector, value, flags);
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags)
{
    SetSingle(name, kShaderPropMatrix, value.GetPtr(), flags);
}

int ShaderPropertySheet::SetArrayProperty(int32_t name, ShaderPropertyKind kind, const void* data, int count)
{
    if (count <= 0)
        return -1;
    if (count > kMaxArraySize)
    {
        TEVRA_LOG_WARNING("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", PropertyNameText(name),
                          count, kMaxArraySize);
        count = kMaxArraySize;
    }
    const int index = FindOrAddProperty(name, kind, count, 0);
    const int stored = GetArraySize(index);
    if (stored < count)
    {
        TEVRA_LOG_WARNING("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                          PropertyNameText(name), count, stored);
        count = stored;
    }
    const size_t bytes = static_cast<size_t>(count) * kShaderPropElementSize[kind];
    if (data != nullptr)
        std::memcpy(ValueAt(index), data, bytes);
    else
        std::memset(ValueAt(index), 0, bytes);
    return index;
}

void ShaderPropertySheet::SetTextureByID(int32_t name, TextureID id, int dimension, int32_t descriptor)
{
    int index = FindPropertyIndex(name, kShaderPropTexture);
    if (index < 0)
    {
        index = AddNewProperty(name, kShaderPropTexture, 1);
        const ShaderTextureValue unbound;
        std::memcpy(ValueAt(index), &unbound, sizeof(unbound));
    }
    ShaderTextureValue value;
    std::memcpy(&value, ValueAt(index), sizeof(value));
    SetShaderTextureBinding(value, id, dimension, descriptor, 0, PropertyNameText(name));
    std::memcpy(ValueAt(index), &value, sizeof(value));
}

void ShaderPropertySheet::SetTextureMultisampled(int32_t name, bool multisampled)
{
    const int index = FindPropertyIndex(name, kShaderPropTexture);
    if (index < 0)
        return;
    ShaderTextureValue value;
    std::memcpy(&value, ValueAt(index), sizeof(value));
    value.multisampled = multisampled ? 1 : 0;
    std::memcpy(ValueAt(index), &value, sizeof(value));
}

int ShaderPropertySheet::SetComputeBuffer(int32_t name, uint32_t bufferHandle, uint32_t flags)
{
    return SetSingle(name, kShaderPropBuffer, &bufferHandle, flags);
}

int ShaderPropertySheet::SetConstantBuffer(int32_t name, uint32_t bufferHandle, uint32_t offset, uint32_t size,
                                           uint32_t flags)
{
    const ShaderConstantBufferValue value = {bufferHandle, offset, size};
    return SetSingle(name, kShaderPropConstantBuffer, &value, flags);
}

const ShaderTextureValue* ShaderPropertySheet::GetTextureAt(int index) const
{
    // Every kind's element size is a multiple of 4, so values stay 4-byte aligned.
    return reinterpret_cast<const ShaderTextureValue*>(m_Values.data() + GetOffset(index));
}
