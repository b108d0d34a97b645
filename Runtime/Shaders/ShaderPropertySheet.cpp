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

uint64_t ShaderPropertySheet::GetFlattenedSize() const
{
    return kFlattenedFixedSize + 8ull * uint64_t(GetPropertyCount()) + m_Values.size();
}

void ShaderPropertySheet::WriteFlattened(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t count = size_t(GetPropertyCount());
    memcpy(out, m_Ranges, sizeof(m_Ranges));
    out += sizeof(m_Ranges);
    if (count > 0)
    {
        memcpy(out, m_Names.data(), count * 4);
        memcpy(out + count * 4, m_Descriptors.data(), count * 4);
    }
    out += count * 8;
    if (!m_Values.empty())
        memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    const uint32_t hashes[2] = {0, 0};
    memcpy(out, hashes, sizeof(hashes));
}

void ShaderPropertySheet::Clear()
{
    for (int32_t& range : m_Ranges)
        range = 0;
    m_Names.clear();
    m_Descriptors.clear();
    m_Values.clear();
}

bool ShaderPropertySheet::ReadFlattened(const void* data, uint64_t size)
{
    Clear();
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (in == nullptr || size < kFlattenedFixedSize)
    {
        TEVRA_LOG_ERROR("A flattened property sheet of %llu bytes is too short", (unsigned long long)size);
        return false;
    }
    int32_t ranges[kShaderPropKindCount + 1];
    memcpy(ranges, in, sizeof(ranges));
    bool ordered = ranges[0] == 0;
    for (int kind = 0; kind < kShaderPropKindCount; ++kind)
        ordered = ordered && ranges[kind] <= ranges[kind + 1];
    const uint64_t count = ordered ? uint64_t(ranges[kShaderPropKindCount]) : 0;
    if (!ordered || kFlattenedFixedSize + 8 * count > size)
    {
        TEVRA_LOG_ERROR("A flattened property sheet has kind ranges that do not fit its size");
        return false;
    }
    const uint64_t valueSize = size - kFlattenedFixedSize - 8 * count;
    const uint8_t* names = in + sizeof(ranges);
    const uint8_t* descriptors = names + count * 4;
    for (uint64_t i = 0; i < count; ++i)
    {
        uint32_t descriptor;
        memcpy(&descriptor, descriptors + i * 4, 4);
        int kind = 0;
        while (int64_t(i) >= ranges[kind + 1])
            ++kind;
        const uint64_t arraySize = (descriptor >> kArraySizeShift) & kArraySizeMask;
        if ((descriptor & kOffsetMask) + arraySize * kShaderPropElementSize[kind] > valueSize)
        {
            TEVRA_LOG_ERROR("A flattened property sheet's property %llu lies outside its values",
                            (unsigned long long)i);
            return false;
        }
    }
    m_Names.resize_uninitialized(size_t(count));
    m_Descriptors.resize_uninitialized(size_t(count));
    m_Values.resize_uninitialized(size_t(valueSize));
    if (count > 0)
    {
        memcpy(m_Names.data(), names, count * 4);
        memcpy(m_Descriptors.data(), descriptors, count * 4);
    }
    if (valueSize > 0)
        memcpy(m_Values.data(), descriptors + count * 4, valueSize);
    memcpy(m_Ranges, ranges, sizeof(ranges));
    return true;
}
