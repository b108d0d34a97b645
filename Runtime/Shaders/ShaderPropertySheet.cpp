/*
 * Stores shader property values as parallel name and descriptor arrays, grouped by kind through
 * m_Ranges, plus one byte buffer with the values in order of addition. A setter finds or inserts
 * the entry, then writes at the offset its descriptor holds. Inserting shifts the indices of later
 * entries but moves no value offset, so an index must be looked up again after an add. Textures
 * refer to their companion vectors by position within the vector range. Copying, hashing and
 * flattening work on the arrays as a whole, without visiting single properties.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include <cmath>
#include <cstring>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
const uint32_t kHashSeed = 0x8F37154Bu;
const float kIdentityScaleOffset[4] = {1, 1, 0, 0};
const float kUnboundTexelSize[4] = {1, 1, 1, 1};
// The HDR decode vector of a texture of usage mode 0 without the colour-space flag.
const float kDefaultHdrDecode[4] = {1, 1, 0, 0};

const char* PropertyNameText(int32_t name)
{
    FastPropertyName id;
    id.index = name;
    return id.GetName();
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}
} // namespace

ShaderPropertySheet* ShaderPropertySheet::Create(MemLabelId label)
{
    return TEVRA_NEW(ShaderPropertySheet, label)(label);
}

// Looks through the names of all kinds, unlike FindPropertyIndex, which is given one kind.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int i = 0; i < GetPropertyCount(); ++i)
    {
        if (m_Names[i] == name)
            return true;
    }
    return false;
}

// kFlagKnownNew skips the search, so the caller must be sure that the name is absent from this
// kind; otherwise a second entry appears. An entry that is found keeps its array size, whatever
// arraySize says.
int ShaderPropertySheet::FindOrAddProperty(int32_t name, ShaderPropertyKind kind, int arraySize, uint32_t flags)
{
    if ((flags & kFlagKnownNew) == 0 && GetPropertyCount() != 0)
    {
        const int index = FindPropertyIndex(name, kind);
        if (index >= 0)
            return index;
    }
    return AddNewProperty(name, kind, arraySize);
}

bool ShaderPropertySheet::CanAddPropertyAtEnd(int32_t name) const
{
    // Offsets are 20 bits: a property starting past them would wrap onto the values of others.
    if (m_Values.size() > kOffsetMask)
    {
        TEVRA_LOG_WARNING("Property (%s) cannot be added: the property sheet's values pass the %u bytes its offsets "
                          "reach.",
                          PropertyNameText(name), kOffsetMask + 1);
        return false;
    }
    return true;
}

// The offset is the current end of the values, so this has to run before AppendValueBytes. Flag
// bits start out clear.
uint32_t ShaderPropertySheet::MakeDescriptor(int arraySize) const
{
    return (static_cast<uint32_t>(m_Values.size()) & kOffsetMask) |
           ((static_cast<uint32_t>(arraySize) & kArraySizeMask) << kArraySizeShift);
}

// The new bytes are uninitialized; whoever adds a property must write its value.
void ShaderPropertySheet::AppendValueBytes(ShaderPropertyKind kind, int arraySize)
{
    m_Values.resize_uninitialized(m_Values.size() + static_cast<size_t>(arraySize) * kShaderPropElementSize[kind]);
}

// Inserts at the end of the kind's range, so positions within each range stay the same. Returns
// -1, with the sheet unchanged, when the offset limit is reached.
int ShaderPropertySheet::AddNewProperty(int32_t name, ShaderPropertyKind kind, int arraySize)
{
    if (arraySize < 1)
        arraySize = 1;
    if (arraySize > kMaxArraySize)
        arraySize = kMaxArraySize;
    if (!CanAddPropertyAtEnd(name))
        return -1;
    const uint32_t descriptor = MakeDescriptor(arraySize);
    const int index = m_Ranges[kind + 1];
    m_Names.insert(m_Names.begin() + index, name);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    // Ranges hold start indices, with the total count last. With ranges 0, 2, 5, adding to the
    // first kind inserts at index 2 and gives 0, 3, 6.
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_Ranges[k];
    AppendValueBytes(kind, arraySize);
    return index;
}

void ShaderPropertySheet::ReserveProperties(int count)
{
    if (count > 0 && size_t(count) > m_Names.capacity())
    {
        m_Names.reserve(size_t(count));
        m_Descriptors.reserve(size_t(count));
    }
}

void ShaderPropertySheet::ReserveValueBytes(size_t count)
{
    if (count > m_Values.capacity())
        m_Values.reserve(count);
}

// The descriptor's flag decides on conversion, not the flags of the current call. In linear colour
// space the first three components are stored converted and the fourth is stored as given;
// GetVectorAt reverses this.
void ShaderPropertySheet::StoreVector(int index, const float value[4])
{
    float stored[4] = {value[0], value[1], value[2], value[3]};
    if ((m_Descriptors[index] & kGammaFlag) != 0 && IsLinearColorSpace())
    {
        for (int i = 0; i < 3; ++i)
            stored[i] = GammaToLinearSpace(stored[i]);
    }
    std::memcpy(ValueAt(index), stored, sizeof(stored));
}

// Copies one element of the kind's size from value without any colour conversion, even when the
// gamma flag is set. On an entry that holds an array, only the first element changes.
int ShaderPropertySheet::SetSingle(int32_t name, ShaderPropertyKind kind, const void* value, uint32_t flags)
{
    const int index = FindOrAddProperty(name, kind, 1, flags);
    if (index < 0)
        return -1;
    // The flag is only ever added here, so once a property is marked, later calls without the flag
    // keep it marked.
    if ((flags & kFlagGamma) != 0)
        m_Descriptors[index] |= kGammaFlag;
    std::memcpy(ValueAt(index), value, kShaderPropElementSize[kind]);
    return index;
}

void ShaderPropertySheet::SetFloat(int32_t name, uint32_t flags, float value)
{
    const int index = FindOrAddProperty(name, kShaderPropFloat, 1, flags);
    if (index < 0)
        return;
    // Marking comes before the test below, so the first call with the flag already stores a
    // converted value.
    if ((flags & kFlagGamma) != 0)
        m_Descriptors[index] |= kGammaFlag;
    if ((m_Descriptors[index] & kGammaFlag) != 0 && IsLinearColorSpace())
        value = GammaToLinearSpace(value);
    std::memcpy(ValueAt(index), &value, sizeof(value));
}

void ShaderPropertySheet::SetVectorSlow(int32_t name, const float value[4], uint32_t flags)
{
    const int index = FindOrAddProperty(name, kShaderPropVector, 1, flags);
    if (index < 0)
        return;
    if ((flags & kFlagGamma) != 0)
        m_Descriptors[index] |= kGammaFlag;
    StoreVector(index, value);
}

// Changes one component and keeps the other three; defaultValue fills them only when the property
// is new. With default 0, 0, 0, 1, setting component 1 to 0.5 without the gamma flag stores 0,
// 0.5, 0, 1.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int component, const float defaultValue[4], uint32_t flags,
                                             float value)
{
    if (component < 0 || component > 3)
    {
        TEVRA_LOG_ERROR("Vector component %d of property (%s) does not exist", component, PropertyNameText(name));
        return;
    }
    const bool linear = IsLinearColorSpace();
    int index = FindPropertyIndex(name, kShaderPropVector);
    float stored[4];
    if (index < 0)
    {
        index = AddNewProperty(name, kShaderPropVector, 1);
        if (index < 0)
            return;
        std::memcpy(stored, defaultValue, sizeof(stored));
        if ((flags & kFlagGamma) != 0 && component != 3 && linear)
        {
            for (int i = 0; i < 3; ++i)
                stored[i] = GammaToLinearSpace(stored[i]);
        }
    }
    else
    {
        // These values are already in stored form, so only the new component is converted below;
        // converting all of them again would shift the colour on each call.
        std::memcpy(stored, ValueAt(index), sizeof(stored));
    }
    if ((flags & kFlagGamma) != 0)
        m_Descriptors[index] |= kGammaFlag;
    if (component != 3 && (m_Descriptors[index] & kGammaFlag) != 0 && linear)
        value = GammaToLinearSpace(value);
    stored[component] = value;
    std::memcpy(ValueAt(index), stored, sizeof(stored));
}

// The gamma flag is removed so that the descriptor is not marked: matrix elements are stored
// unconverted.
void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags)
{
    SetSingle(name, kShaderPropMatrix, value.GetPtr(), flags & ~kFlagGamma);
}

// The first call fixes the array size. Later calls may write fewer elements, leaving the rest as
// they were, but not more. Null data writes zeros. Returns the index, or -1 when count is not
// positive or the property cannot be added.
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
    if (index < 0)
        return -1;
    // Another property's values may follow directly, so a longer write would overwrite them. With
    // 4 elements stored, a count of 10 writes 4 and a count of 2 writes the first 2.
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

float ShaderPropertySheet::GetFloatAt(int index) const
{
    // Values live in a byte buffer, so they are copied out with memcpy instead of being read
    // through a float pointer.
    float value;
    std::memcpy(&value, ValueAt(index), sizeof(value));
    if ((m_Descriptors[index] & kGammaFlag) != 0 && IsLinearColorSpace())
        value = LinearToGammaSpace(value);
    return value;
}

void ShaderPropertySheet::GetVectorAt(int index, float out[4]) const
{
    std::memcpy(out, ValueAt(index), 16);
    if ((m_Descriptors[index] & kGammaFlag) != 0 && IsLinearColorSpace())
    {
        for (int i = 0; i < 3; ++i)
            out[i] = LinearToGammaSpace(out[i]);
    }
}

// Returns an independent copy, which is empty when there is no matrix property of this name; a
// single matrix gives one element.
dynamic_array<Matrix4x4f> ShaderPropertySheet::GetMatrixArray(int32_t name) const
{
    dynamic_array<Matrix4x4f> result(kMemDynamicArray);
    const int index = FindPropertyIndex(name, kShaderPropMatrix);
    if (index < 0)
        return result;
    const int count = GetArraySize(index);
    result.resize_uninitialized(size_t(count));
    std::memcpy(static_cast<void*>(result.data()), ValueAt(index), size_t(count) * 64);
    return result;
}

int ShaderPropertySheet::SetComputeBuffer(int32_t name, uint32_t bufferHandle, uint32_t flags)
{
    return SetSingle(name, kShaderPropBuffer, &bufferHandle, flags & ~kFlagGamma);
}

// All checks come before the entry is looked up or added, so a refused call leaves the sheet
// unchanged and returns -1.
int ShaderPropertySheet::SetConstantBuffer(int32_t name, uint32_t bufferHandle, uint32_t offset, uint32_t size,
                                           uint32_t flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasSetConstantBuffer)
    {
        TEVRA_LOG_WARNING("SetConstantBuffer: The current renderer does not support constant buffers. This call will "
                          "have no effect.");
        return -1;
    }
    // This test also keeps the modulo below from dividing by zero. With an alignment of 256,
    // offset 512 passes and 300 is refused; offset 0 skips both tests.
    if (offset != 0 && caps.minConstantBufferOffsetAlignment <= 0)
    {
        TEVRA_LOG_WARNING("SetConstantBuffer: The current renderer does not support binding constant buffers with "
                          "non-zero offset. This call will have no effect.");
        return -1;
    }
    if (offset != 0 && offset % uint32_t(caps.minConstantBufferOffsetAlignment) != 0)
    {
        TEVRA_LOG_WARNING("SetConstantBuffer: The offset must be a multiple of "
                          "SystemInfo.minConstantBufferOffsetAlignment. This call will have no effect.");
        return -1;
    }
    const ShaderConstantBufferValue value = {bufferHandle, offset, size};
    return SetSingle(name, kShaderPropConstantBuffer, &value, flags & ~kFlagGamma);
}

ShaderTextureValue ShaderPropertySheet::ReadTexture(int index) const
{
    ShaderTextureValue value;
    std::memcpy(&value, ValueAt(index), sizeof(value));
    return value;
}

void ShaderPropertySheet::WriteTexture(int index, const ShaderTextureValue& value)
{
    std::memcpy(ValueAt(index), &value, sizeof(value));
}

// Finds or adds the vector that accompanies a texture and returns its position within the vector
// range, not its sheet index. That position stays valid when other properties are added, because
// vectors are appended at the end of their range. Returns -1 when the vector cannot be added.
int ShaderPropertySheet::AddCompanionProperty(int32_t textureName, int32_t companionName, const char* suffix)
{
    // A name of -1 means that the caller has no id for it, so it is built from the texture's name:
    // _MainTex with _ST gives _MainTex_ST.
    if (companionName == -1)
    {
        const char* base = PropertyNameText(textureName);
        const size_t baseLength = std::strlen(base);
        const size_t suffixLength = std::strlen(suffix);
        char buffer[256];
        char* text = buffer;
        // The extra 1 is for the terminator, so up to 255 characters fit the stack buffer and
        // longer names use a temporary allocation.
        if (baseLength + suffixLength + 1 > sizeof(buffer))
            text = static_cast<char*>(TEVRA_MALLOC(kMemTempAlloc, baseLength + suffixLength + 1));
        std::memcpy(text, base, baseLength);
        std::memcpy(text + baseLength, suffix, suffixLength + 1);
        FastPropertyName companion;
        companion.Init(text);
        companionName = companion.index;
        if (text != buffer)
            TEVRA_FREE(kMemTempAlloc, text);
    }
    const int index = FindOrAddProperty(companionName, kShaderPropVector, 1, 0);
    if (index < 0)
        return -1;
    m_Descriptors[index] |= kCompanionFlag;
    return index - m_Ranges[kShaderPropVector];
}

void ShaderPropertySheet::SetCompanionVector(int companionIndex, const float value[4])
{
    // A negative position means that the texture has no such companion, which lets callers pass
    // the stored index unchecked.
    if (companionIndex < 0)
        return;
    StoreVector(m_Ranges[kShaderPropVector] + companionIndex, value);
}

// Returns an existing texture entry as it is, without adding companions to it. A new entry gets
// all three, and vectors that already had those names are reset to the defaults.
int ShaderPropertySheet::GetOrAddTextureProperty(const TexturePropertyKey& key)
{
    const int found = FindPropertyIndex(key.name, kShaderPropTexture);
    if (found >= 0)
        return found;
    // The texture and its three companions must all be reachable, or none is added.
    const uint64_t lastOffset =
        kShaderPropElementSize[kShaderPropTexture] + 2 * kShaderPropElementSize[kShaderPropVector];
    // The values are appended as texture, _ST, _TexelSize, _HDR, so the last one starts one
    // texture and two vectors past the current end. Companions that exist already are counted too.
    if (uint64_t(m_Values.size()) + lastOffset > kOffsetMask)
    {
        TEVRA_LOG_WARNING("Property (%s) cannot be added: the property sheet's values pass the %u bytes its offsets "
                          "reach.",
                          PropertyNameText(key.name), kOffsetMask + 1);
        return -1;
    }
    // Cannot fail after the test above, so the index is used without a check.
    const int index = AddNewProperty(key.name, kShaderPropTexture, 1);
    WriteTexture(index, ShaderTextureValue());
    const int scaleOffset = AddCompanionProperty(key.name, key.scaleOffsetName, "_ST");
    SetCompanionVector(scaleOffset, kIdentityScaleOffset);
    const int texelSize = AddCompanionProperty(key.name, key.texelSizeName, "_TexelSize");
    SetCompanionVector(texelSize, kUnboundTexelSize);
    const int hdrDecode = AddCompanionProperty(key.name, key.hdrDecodeName, "_HDR");
    SetCompanionVector(hdrDecode, kDefaultHdrDecode);
    // Adding vectors moved the texture range: find the texture again.
    const int textureIndex = FindPropertyIndex(key.name, kShaderPropTexture);
    // The value is read again from the new index; the companion positions are written only now,
    // when all three are known.
    ShaderTextureValue value = ReadTexture(textureIndex);
    value.scaleOffsetIndex = scaleOffset;
    value.texelSizeIndex = texelSize;
    value.hdrDecodeIndex = hdrDecode;
    WriteTexture(textureIndex, value);
    return textureIndex;
}

// A null binding or texture id 0 unbinds the texture and restores the default texel size and HDR
// vectors. Scale and offset are left alone in both cases, since they are set separately.
void ShaderPropertySheet::SetTextureFromBinding(const TexturePropertyKey& key,
                                                const ShaderTextureBindingSnapshot* binding)
{
    const int index = GetOrAddTextureProperty(key);
    if (index < 0)
        return;
    ShaderTextureValue value = ReadTexture(index);
    if (binding == nullptr || binding->textureID == 0)
    {
        SetShaderTextureBinding(value, 0, 0, 0, 0, PropertyNameText(key.name));
        WriteTexture(index, value);
        SetCompanionVector(value.texelSizeIndex, kUnboundTexelSize);
        SetCompanionVector(value.hdrDecodeIndex, kDefaultHdrDecode);
        return;
    }
    SetShaderTextureBinding(value, binding->textureID, binding->dimension, binding->descriptor, binding->multisampled,
                            PropertyNameText(key.name));
    WriteTexture(index, value);
    SetCompanionVector(value.texelSizeIndex, binding->texelSize);
    SetCompanionVector(value.hdrDecodeIndex, binding->hdrDecode);
}

void ShaderPropertySheet::SetTextureWithSize(const TexturePropertyKey& key, TextureID id, int width, int height,
                                             float texelX, float texelY)
{
    const int index = GetOrAddTextureProperty(key);
    if (index < 0)
        return;
    ShaderTextureValue value = ReadTexture(index);
    SetShaderTextureBinding(value, id, id != 0 ? 2 : 0, 0, 0, PropertyNameText(key.name));
    WriteTexture(index, value);
    // The texel size comes first, then width and height; a 256 by 128 texture has 256 and 128 in
    // the last two components.
    const float texelSize[4] = {texelX, texelY, float(width), float(height)};
    SetCompanionVector(value.texelSizeIndex, id != 0 ? texelSize : kUnboundTexelSize);
    SetCompanionVector(value.hdrDecodeIndex, kDefaultHdrDecode);
}

// Unlike the setters that take a key, this adds no companion vectors and leaves those of an
// existing entry untouched.
void ShaderPropertySheet::SetTextureByID(int32_t name, TextureID id, int dimension, int32_t descriptor)
{
    int index = FindPropertyIndex(name, kShaderPropTexture);
    if (index < 0)
    {
        index = AddNewProperty(name, kShaderPropTexture, 1);
        if (index < 0)
            return;
        WriteTexture(index, ShaderTextureValue());
    }
    ShaderTextureValue value = ReadTexture(index);
    SetShaderTextureBinding(value, id, dimension, descriptor, 0, PropertyNameText(name));
    WriteTexture(index, value);
}

// Does nothing when the texture is absent. SetTextureByID passes 0 for this value, so the mark
// belongs after that call.
void ShaderPropertySheet::SetTextureMultisampled(int32_t name, bool multisampled)
{
    const int index = FindPropertyIndex(name, kShaderPropTexture);
    if (index < 0)
        return;
    ShaderTextureValue value = ReadTexture(index);
    value.multisampled = multisampled ? 1 : 0;
    WriteTexture(index, value);
}

// textureIndex must be a current sheet index of the texture named by key. A missing _ST companion
// is added on demand.
void ShaderPropertySheet::SetScaleOffset(int textureIndex, const TexturePropertyKey& key, const float scale[2],
                                         const float offset[2])
{
    ShaderTextureValue value = ReadTexture(textureIndex);
    if (value.scaleOffsetIndex < 0)
    {
        value.scaleOffsetIndex = AddCompanionProperty(key.name, key.scaleOffsetName, "_ST");
        if (value.scaleOffsetIndex < 0)
            return;
        // Adding the vector may have moved the texture, so textureIndex can no longer be used
        // here.
        WriteTexture(FindPropertyIndex(key.name, kShaderPropTexture), value);
    }
    const float kSnap = 1e-6f;
    float stored[4] = {scale[0], scale[1], offset[0], offset[1]};
    // Near-identity values become exact, but only as a pair: scale 1.0000005, 1 is stored as 1, 1,
    // while 1.0000005, 2 stays as given. The offset pair is treated the same way around 0.
    if (std::fabs(scale[0] - 1.0f) <= kSnap && std::fabs(scale[1] - 1.0f) <= kSnap)
        stored[0] = stored[1] = 1.0f;
    if (std::fabs(offset[0]) <= kSnap && std::fabs(offset[1]) <= kSnap)
        stored[2] = stored[3] = 0.0f;
    std::memcpy(ValueAt(m_Ranges[kShaderPropVector] + value.scaleOffsetIndex), stored, sizeof(stored));
}

void ShaderPropertySheet::SetTextureScaleOffset(const TexturePropertyKey& key, const float scale[2],
                                                const float offset[2])
{
    const int index = GetOrAddTextureProperty(key);
    if (index >= 0)
        SetScaleOffset(index, key, scale, offset);
}

// Components 0 and 1 are the scale, 2 and 3 the offset. Setting component 2 to 0.5 on an identity
// vector gives 1, 1, 0.5, 0.
void ShaderPropertySheet::SetTextureScaleOffsetComponent(const TexturePropertyKey& key, int component, float value)
{
    if (component < 0 || component > 3)
    {
        TEVRA_LOG_ERROR("Scale and offset component %d of texture property (%s) does not exist", component,
                        PropertyNameText(key.name));
        return;
    }
    const int index = GetOrAddTextureProperty(key);
    if (index < 0)
        return;
    float current[4];
    GetScaleOffsetByIndex(ReadTexture(index).scaleOffsetIndex, current);
    current[component] = value;
    SetScaleOffset(index, key, current, current + 2);
}

// Takes a position within the vector range. A negative one, or one past the range's end, gives the
// identity 1, 1, 0, 0.
void ShaderPropertySheet::GetScaleOffsetByIndex(int companionIndex, float out[4]) const
{
    const int index = m_Ranges[kShaderPropVector] + companionIndex;
    if (companionIndex < 0 || index >= m_Ranges[kShaderPropVector + 1])
    {
        std::memcpy(out, kIdentityScaleOffset, sizeof(kIdentityScaleOffset));
        return;
    }
    std::memcpy(out, ValueAt(index), 16);
}

// Replaces the whole value, including the three companion positions, so those must already refer
// to this sheet's vectors. CopyTexturePropertyFrom translates them between sheets.
void ShaderPropertySheet::SetTextureValue(const TexturePropertyKey& key, const ShaderTextureValue& value)
{
    const int index = GetOrAddTextureProperty(key);
    if (index >= 0)
        WriteTexture(index, value);
}

// Copies the texture and the companions it has, matching the vectors by name because positions
// differ between sheets: position 3 in the source may be position 0 here. Returns false, without
// changes, when the source lacks the texture or it cannot be added.
bool ShaderPropertySheet::CopyTexturePropertyFrom(const ShaderPropertySheet& source, const TexturePropertyKey& key)
{
    const int sourceIndex = source.FindPropertyIndex(key.name, kShaderPropTexture);
    if (sourceIndex < 0)
    {
        TEVRA_LOG_ERROR("Texture property (%s) is not in the sheet it is copied from", PropertyNameText(key.name));
        return false;
    }
    const ShaderTextureValue sourceValue = source.ReadTexture(sourceIndex);
    int index = FindPropertyIndex(key.name, kShaderPropTexture);
    if (index < 0)
        index = AddNewProperty(key.name, kShaderPropTexture, 1);
    if (index < 0)
        return false;
    ShaderTextureValue value = sourceValue;
    // The source's positions mean nothing in this sheet, so they are cleared until the vectors
    // have been matched.
    value.scaleOffsetIndex = value.texelSizeIndex = value.hdrDecodeIndex = -1;
    WriteTexture(index, value);
    const int32_t sourceCompanions[3] = {sourceValue.scaleOffsetIndex, sourceValue.texelSizeIndex,
                                         sourceValue.hdrDecodeIndex};
    int32_t companions[3] = {-1, -1, -1};
    for (int c = 0; c < 3; ++c)
    {
        if (sourceCompanions[c] < 0)
            continue;
        const int from = source.m_Ranges[kShaderPropVector] + sourceCompanions[c];
        if (from >= source.m_Ranges[kShaderPropVector + 1])
            continue;
        // A companion that cannot be added is skipped and its position stays -1; the texture
        // itself is still copied.
        const int to = FindOrAddProperty(source.m_Names[from], kShaderPropVector, 1, 0);
        if (to < 0)
            continue;
        m_Descriptors[to] |= source.m_Descriptors[from] & (kGammaFlag | kCompanionFlag);
        // The bytes are already in stored form, so they are copied directly; going through
        // StoreVector would convert a gamma vector twice.
        std::memcpy(ValueAt(to), source.ValueAt(from), 16);
        companions[c] = to - m_Ranges[kShaderPropVector];
    }
    // The vectors added above may have moved the texture entry.
    index = FindPropertyIndex(key.name, kShaderPropTexture);
    value.scaleOffsetIndex = companions[0];
    value.texelSizeIndex = companions[1];
    value.hdrDecodeIndex = companions[2];
    WriteTexture(index, value);
    return true;
}

// Unbinds the id from each texture that uses it. The entries stay, with their companions and
// remaining fields, so indices do not change.
void ShaderPropertySheet::ClearTextureID(TextureID id)
{
    for (int i = m_Ranges[kShaderPropTexture]; i < m_Ranges[kShaderPropTexture + 1]; ++i)
    {
        ShaderTextureValue value = ReadTexture(i);
        if (value.textureID == id)
        {
            value.textureID = 0;
            WriteTexture(i, value);
        }
    }
}

// The pointer leads into the value buffer, so it must not be kept across calls that add
// properties, clear the sheet or replace its contents.
const ShaderTextureValue* ShaderPropertySheet::GetTextureAt(int index) const
{
    // Every kind's element size is a multiple of 4, so values stay 4-byte aligned.
    return reinterpret_cast<const ShaderTextureValue*>(m_Values.data() + GetOffset(index));
}

// Descriptors hold offsets relative to the value buffer, so copying all arrays whole keeps them
// valid. The hashes are taken over as last computed.
void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    if (&source == this)
        return;
    std::memcpy(m_Ranges, source.m_Ranges, sizeof(m_Ranges));
    m_Names.assign(source.m_Names.begin(), source.m_Names.end());
    m_Descriptors.assign(source.m_Descriptors.begin(), source.m_Descriptors.end());
    m_Values.assign(source.m_Values.begin(), source.m_Values.end());
    m_ValueHash = source.m_ValueHash;
    m_LayoutHash = source.m_LayoutHash;
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    for (int32_t& range : m_Ranges)
        range = 0;
    m_ValueHash = 0;
    m_LayoutHash = 0;
    // Arrays that read an external block are dropped instead of resized, since their memory
    // belongs to that block.
    if (keepMemory && m_Names.owns_data() && m_Descriptors.owns_data() && m_Values.owns_data())
    {
        m_Names.resize_uninitialized(0);
        m_Descriptors.resize_uninitialized(0);
        m_Values.resize_uninitialized(0);
        return;
    }
    m_Names.clear_dealloc();
    m_Descriptors.clear_dealloc();
    m_Values.clear_dealloc();
}

// The setters here do not update the hashes, so call this after the last change. Descriptors
// contain offsets, so the same properties added in another order can hash differently.
uint32_t ShaderPropertySheet::ComputeHash()
{
    const size_t count = size_t(GetPropertyCount());
    if (count == 0)
    {
        m_ValueHash = m_LayoutHash = 0;
        return 0;
    }
    uint32_t hash = XXH32(m_Names.data(), count * 4, kHashSeed);
    // Each hash seeds the next: names, then descriptors give the layout hash, and the values on
    // top give the value hash. Sheets that differ only in values share the layout hash.
    hash = XXH32(m_Descriptors.data(), count * 4, hash);
    m_LayoutHash = hash;
    m_ValueHash = XXH32(m_Values.data(), m_Values.size(), hash);
    return m_ValueHash;
}

// Eight bytes per property cover its name and descriptor; the fixed part covers the kind ranges
// and the two hashes.
uint64_t ShaderPropertySheet::GetFlattenedSize() const
{
    return kFlattenedFixedSize + 8ull * uint64_t(GetPropertyCount()) + m_Values.size();
}

// The destination needs GetFlattenedSize() bytes. The order is ranges, names, descriptors, values,
// hashes, which ReadFlattened relies on. The hashes are written as last computed, so ComputeHash
// has to run first if they are to match the contents.
void ShaderPropertySheet::WriteFlattened(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t count = size_t(GetPropertyCount());
    std::memcpy(out, m_Ranges, sizeof(m_Ranges));
    out += sizeof(m_Ranges);
    if (count > 0)
    {
        std::memcpy(out, m_Names.data(), count * 4);
        std::memcpy(out + count * 4, m_Descriptors.data(), count * 4);
    }
    out += count * 8;
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    const uint32_t hashes[2] = {m_ValueHash, m_LayoutHash};
    std::memcpy(out, hashes, sizeof(hashes));
}

// Checks the whole block before using it. The sheet is cleared first and filled only after the
// checks, so a refused block leaves it empty.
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
    std::memcpy(ranges, in, sizeof(ranges));
    // Starting at 0 and never decreasing also proves that the count is not negative, so the
    // unsigned size arithmetic below cannot wrap.
    bool ordered = ranges[0] == 0;
    for (int kind = 0; kind < kShaderPropKindCount; ++kind)
        ordered = ordered && ranges[kind] <= ranges[kind + 1];
    const uint64_t count = ordered ? uint64_t(ranges[kShaderPropKindCount]) : 0;
    if (!ordered || kFlattenedFixedSize + 8 * count > size)
    {
        TEVRA_LOG_ERROR("A flattened property sheet has kind ranges that do not fit its size");
        return false;
    }
    // The value size is not stored; it is what remains after the fixed part and the eight bytes
    // per property.
    const uint64_t valueSize = size - kFlattenedFixedSize - 8 * count;
    const uint8_t* names = in + sizeof(ranges);
    const uint8_t* descriptors = names + count * 4;
    const uint8_t* values = descriptors + count * 4;
    int kind = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        uint32_t descriptor;
        std::memcpy(&descriptor, descriptors + i * 4, 4);
        // A loop, because kinds can be empty: with ranges 0, 2, 2, 5, property 2 moves from kind 0
        // straight to kind 2. It ends in bounds because i is below the last range.
        while (int64_t(i) >= ranges[kind + 1])
            ++kind;
        const uint64_t arraySize = (descriptor >> kArraySizeShift) & kArraySizeMask;
        // With 24 value bytes, a single vector at offset 16 would end at 32 and is refused.
        if ((descriptor & kOffsetMask) + arraySize * kShaderPropElementSize[kind] > valueSize)
        {
            TEVRA_LOG_ERROR("A flattened property sheet's property %llu lies outside its values",
                            (unsigned long long)i);
            return false;
        }
    }
    // Names and descriptors are read as 4-byte integers, so the block can be used in place only
    // when it starts on a 4-byte boundary. It must then outlive the sheet's use of it, and writing
    // to an existing property changes the block itself.
    if ((reinterpret_cast<uintptr_t>(in) & 3) == 0)
    {
        // Read in place: the render thread applies the block it was sent without copying it.
        m_Names.assign_external(reinterpret_cast<int32_t*>(const_cast<uint8_t*>(names)),
                                reinterpret_cast<int32_t*>(const_cast<uint8_t*>(names)) + count);
        m_Descriptors.assign_external(reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(descriptors)),
                                      reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(descriptors)) + count);
        m_Values.assign_external(const_cast<uint8_t*>(values), const_cast<uint8_t*>(values) + valueSize);
    }
    else
    {
        // A misaligned block is copied into arrays of the sheet's own, so it may be released after
        // the call.
        m_Names.resize_uninitialized(size_t(count));
        m_Descriptors.resize_uninitialized(size_t(count));
        m_Values.resize_uninitialized(size_t(valueSize));
        if (count > 0)
        {
            std::memcpy(m_Names.data(), names, count * 4);
            std::memcpy(m_Descriptors.data(), descriptors, count * 4);
        }
        if (valueSize > 0)
            std::memcpy(m_Values.data(), values, valueSize);
    }
    std::memcpy(m_Ranges, ranges, sizeof(ranges));
    // The hashes are those the writer stored; they are not computed again from the contents.
    std::memcpy(&m_ValueHash, values + valueSize, 4);
    std::memcpy(&m_LayoutHash, values + valueSize + 4, 4);
    return true;
}
