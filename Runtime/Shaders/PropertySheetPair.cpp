#include "Runtime/Shaders/PropertySheetPair.h"
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
// One element of the largest kind, for values found nowhere.
alignas(16) const uint8_t kZeroElement[64] = {};

uint32_t BuiltinTag(int32_t name)
{
    return static_cast<uint32_t>(name) & FastPropertyName::kBuiltinTagMask;
}
int32_t BuiltinIndex(int32_t name)
{
    return static_cast<int32_t>(static_cast<uint32_t>(name) & FastPropertyName::kBuiltinIndexMask);
}
PropertyLookup NotFound()
{
    return PropertyLookup{kZeroElement, -1, 1, kPropertySourceNone};
}
} // namespace

PropertyLookup PropertySheetPair::FindInSheets(int32_t name, ShaderPropertyKind kind) const
{
    const ShaderPropertySheet* sheets[2] = {m_First, m_Second};
    for (int s = 0; s < 2; ++s)
    {
        if (sheets[s] == nullptr || sheets[s]->GetPropertyCount() == 0)
            continue;
        const int index = sheets[s]->FindPropertyIndex(name, kind);
        if (index < 0)
            continue;
        const uint32_t offset = sheets[s]->GetOffset(index);
        return PropertyLookup{sheets[s]->GetValueBytes() + offset, static_cast<int32_t>(offset),
                              sheets[s]->GetArraySize(index), s == 0 ? kPropertySourceFirst : kPropertySourceSecond};
    }
    return NotFound();
}

PropertyLookup PropertySheetPair::FindValues(int32_t name, ShaderPropertyKind kind) const
{
    const uint32_t tag = BuiltinTag(name);
    if (name == FastPropertyName::kNotInitialized || tag == 0)
        return FindInSheets(name, kind);
    const int32_t index = BuiltinIndex(name);
    if (tag == FastPropertyName::kBuiltinVectorTag)
    {
        // The device keeps the first vectors of the table; the others read as zero until their
        // owners set them.
        if (index < BuiltinShaderValues::kVectorCount)
        {
            const int32_t held = BuiltinShaderValues::kVectorCount - index;
            const int32_t declared = GetBuiltinVectorArraySize(index);
            return PropertyLookup{reinterpret_cast<const uint8_t*>(m_Builtins.vectors[index]), index,
                                  declared < held ? declared : held, kPropertySourceBuiltin};
        }
        return PropertyLookup{kZeroElement, index, 1, kPropertySourceBuiltin};
    }
    if (tag == FastPropertyName::kBuiltinMatrixTag && index < kBuiltinMatrixCount)
    {
        const int32_t held = kBuiltinMatrixCount - index;
        const int32_t declared = GetBuiltinMatrixArraySize(index);
        return PropertyLookup{reinterpret_cast<const uint8_t*>(m_Builtins.matrices[index].GetPtr()), index,
                              declared < held ? declared : held, kPropertySourceBuiltin};
    }
    return PropertyLookup{kZeroElement, index, 1, kPropertySourceBuiltin};
}

TextureLookup PropertySheetPair::FindTexture(int32_t name, int dimension) const
{
    TextureLookup result;
    if (name != FastPropertyName::kNotInitialized && BuiltinTag(name) == FastPropertyName::kBuiltinTextureTag)
    {
        const int32_t index = BuiltinIndex(name);
        result.offset = index;
        result.source = kPropertySourceBuiltin;
        if (index < BuiltinShaderValues::kTextureCount)
        {
            result.texture.textureID = static_cast<TextureID>(m_Builtins.textures[index][0]);
            result.texture.dimension = static_cast<int32_t>(m_Builtins.textures[index][1]);
        }
    }
    else
    {
        const PropertyLookup found = FindInSheets(name, kShaderPropTexture);
        result.offset = found.offset;
        result.source = found.source;
        if (found.source != kPropertySourceNone)
            std::memcpy(&result.texture, found.values, sizeof(result.texture));
    }
    const bool wrongDimension = dimension != 1 && result.texture.dimension != dimension;
    if (result.texture.textureID == 0 || wrongDimension)
    {
        result.texture.textureID = GetDefaultTextureForDimension(dimension);
        result.texture.dimension = dimension;
        result.texture.multisampled = 0;
    }
    return result;
}

PropertyLookup PropertySheetPair::FindBuffer(int32_t name) const
{
    return FindInSheets(name, kShaderPropBuffer);
}

PropertyLookup PropertySheetPair::FindConstantBuffer(int32_t name) const
{
    return FindInSheets(name, kShaderPropConstantBuffer);
}
