/*
 * Resolves a property name to a pointer at its value, or to a texture, by trying places in a fixed
 * order, and reports which one answered. For plain values the name picks the route: a tag in its
 * bits leads to the built-in store, no tag to the first sheet and then the second. Plain values
 * stop at the first sheet that has the property, while textures and buffer handles pass over an
 * empty entry. The free functions wrap a short-lived PropertySheetPair around the installed
 * device's store. A PropertyLookup points into the sheet or store, so it must not outlive them.
 */
#include "Runtime/Shaders/PropertySheetPair.h"
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TextureBinding.h"

// The lookups check an index against the store's counts before reading, so these counts must agree
// with the parameter counts.
static_assert(BuiltinShaderValues::kVectorCount == kBuiltinVectorParamCount, "the store holds every vector");
static_assert(kBuiltinMatrixCount == kBuiltinMatrixParamCount, "the store holds every matrix");
static_assert(BuiltinShaderValues::kTextureCount == kBuiltinTextureCount, "the store holds every texture");
// Three 64-bit words, of which this code reads word 0 as the texture ID and word 1 as the
// dimension.
static_assert(sizeof(BuiltinShaderValues::textures[0]) == 24, "texture records are 24 bytes");

namespace
{
// One element of the largest kind, for the zero defaults.
alignas(16) const uint8_t kZeroElement[64] = {};
// Equal to its own transpose, so it serves row-major and column-major readers alike.
alignas(16) const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

uint32_t BuiltinTag(int32_t name)
{
    return static_cast<uint32_t>(name) & FastPropertyName::kBuiltinTagMask;
}
int32_t BuiltinIndex(int32_t name)
{
    return static_cast<int32_t>(static_cast<uint32_t>(name) & FastPropertyName::kBuiltinIndexMask);
}
// The name -1 has every bit set and would pass the tag test, so it is ruled out first.
bool IsBuiltinName(int32_t name)
{
    return name != FastPropertyName::kNotInitialized && BuiltinTag(name) != 0;
}
PropertyLookup Default(ShaderPropertyKind kind, PropertySource source)
{
    const uint8_t* values = kind == kShaderPropMatrix ? reinterpret_cast<const uint8_t*>(kIdentity) : kZeroElement;
    return PropertyLookup{values, -1, 1, source};
}
// Only the requested side has a wildcard: asking for 1 accepts a held 2, but asking for 2 refuses
// a held 1.
bool DimensionMatches(int32_t held, int requested)
{
    return requested == 1 || held == requested;
}
// The fallback is static because callers keep a reference to it, and pointers from lookups may
// lead into it.
const BuiltinShaderValues& InstalledBuiltins()
{
    static const BuiltinShaderValues kNone = []
    {
        BuiltinShaderValues values;
        values.Reset();
        return values;
    }();
    return IsGfxDevice() ? GetGfxDevice().GetBuiltinShaderValues() : kNone;
}
ShaderTextureValue ValueOfRecord(const uint64_t* record)
{
    ShaderTextureValue value;
    value.textureID = static_cast<TextureID>(record[0]);
    value.dimension = static_cast<int32_t>(record[1]);
    return value;
}
} // namespace

// A null result covers four cases alike: a name that is no built-in texture, an index past the
// table, a slot with texture ID 0, and a texture of another dimension. Callers then go on to their
// next choice.
const uint64_t* GetBuiltinTextureRecord(const BuiltinShaderValues& builtins, int32_t name, int dimension)
{
    if (!IsBuiltinName(name) || BuiltinTag(name) != FastPropertyName::kBuiltinTextureTag)
        return nullptr;
    const int32_t index = BuiltinIndex(name);
    if (index >= BuiltinShaderValues::kTextureCount)
        return nullptr;
    const uint64_t* record = builtins.textures[index];
    if (record[0] == 0 || !DimensionMatches(static_cast<int32_t>(record[1]), dimension))
        return nullptr;
    return record;
}

const uint64_t* GetBuiltinTextureRecord(int32_t name, int dimension)
{
    return GetBuiltinTextureRecord(InstalledBuiltins(), name, dimension);
}

// The first sheet that has the property wins whatever its value, so a stored 0 in the first sheet
// hides a 5 in the second. The returned pointer leads into the sheet's own bytes.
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
    return Default(kind, kPropertySourceNone);
}

// The tag chooses the table and kind does not: kind matters only for sheet searches and defaults.
// A tagged name is never looked up in the sheets here, even when its index is out of range.
PropertyLookup PropertySheetPair::FindValues(int32_t name, ShaderPropertyKind kind) const
{
    if (name == FastPropertyName::kNotInitialized)
        return Default(kind, kPropertySourceNoName);
    const uint32_t tag = BuiltinTag(name);
    if (tag == 0)
        return FindInSheets(name, kind);
    const int32_t index = BuiltinIndex(name);
    if (tag == FastPropertyName::kBuiltinVectorTag && index < BuiltinShaderValues::kVectorCount)
    {
        // An array starts at its own index and runs on through the following entries, so the count
        // is cut at the table's end. With 4 elements declared and the index 2 before the end, held
        // is 2 and the count becomes 2.
        const int32_t held = BuiltinShaderValues::kVectorCount - index;
        const int32_t declared = GetBuiltinVectorArraySize(index);
        return PropertyLookup{reinterpret_cast<const uint8_t*>(m_Builtins.vectors[index]), index,
                              declared < held ? declared : held, kPropertySourceBuiltin};
    }
    if (tag == FastPropertyName::kBuiltinMatrixTag && index < kBuiltinMatrixCount)
    {
        const int32_t held = kBuiltinMatrixCount - index;
        const int32_t declared = GetBuiltinMatrixArraySize(index);
        return PropertyLookup{reinterpret_cast<const uint8_t*>(m_Builtins.matrices[index].GetPtr()), index,
                              declared < held ? declared : held, kPropertySourceBuiltin};
    }
    // Gives the raw record even when its texture ID is 0 or its dimension differs; FindTexture is
    // the lookup that checks both.
    if (tag == FastPropertyName::kBuiltinTextureTag && index < BuiltinShaderValues::kTextureCount)
        return PropertyLookup{reinterpret_cast<const uint8_t*>(m_Builtins.textures[index]), index, 1,
                              kPropertySourceBuiltin};
    // A tagged index past its table names nothing the device keeps.
    return Default(kind, kPropertySourceNone);
}

// A built-in name whose record is empty or of another dimension is not final here: the search goes
// on through the sheets under the same name.
TextureLookup PropertySheetPair::FindTexture(int32_t name, int dimension) const
{
    TextureLookup result;
    if (const uint64_t* record = GetBuiltinTextureRecord(m_Builtins, name, dimension))
    {
        result.texture = ValueOfRecord(record);
        result.offset = BuiltinIndex(name);
        result.source = kPropertySourceBuiltin;
        return result;
    }
    const ShaderPropertySheet* sheets[2] = {m_First, m_Second};
    for (int s = 0; s < 2 && name != FastPropertyName::kNotInitialized; ++s)
    {
        if (sheets[s] == nullptr || sheets[s]->GetPropertyCount() == 0)
            continue;
        const int index = sheets[s]->FindPropertyIndex(name, kShaderPropTexture);
        if (index < 0)
            continue;
        const ShaderTextureValue* value = sheets[s]->GetTextureAt(index);
        if (value == nullptr)
            continue;
        // Asked for dimension 2, a sheet value holding a texture of dimension 3 fails this test,
        // and its default is tried next. If that built-in has dimension 2 it is returned at once,
        // before the second sheet is looked at; otherwise the loop moves on.
        if (value->textureID != 0 && DimensionMatches(value->dimension, dimension))
        {
            result.texture = *value;
            result.offset = static_cast<int32_t>(sheets[s]->GetOffset(index));
            result.source = s == 0 ? kPropertySourceFirst : kPropertySourceSecond;
            return result;
        }
        if (const uint64_t* record = GetBuiltinTextureRecord(m_Builtins, value->defaultTexture, dimension))
        {
            result.texture = ValueOfRecord(record);
            // The offset follows the source: here it is the default's built-in index, not the
            // place of the value in the sheet.
            result.offset = BuiltinIndex(value->defaultTexture);
            result.source = kPropertySourceBuiltin;
            return result;
        }
    }
    result.texture.textureID = GetDefaultTextureForDimension(dimension);
    result.texture.dimension = dimension;
    result.offset = -1;
    result.source = kPropertySourceNone;
    return result;
}

// Built-in tags are not examined, so any name but -1 is searched in the sheets.
PropertyLookup PropertySheetPair::FindHandleInSheets(int32_t name, ShaderPropertyKind kind) const
{
    if (name == FastPropertyName::kNotInitialized)
        return Default(kind, kPropertySourceNoName);
    const ShaderPropertySheet* sheets[2] = {m_First, m_Second};
    for (int s = 0; s < 2; ++s)
    {
        if (sheets[s] == nullptr || sheets[s]->GetPropertyCount() == 0)
            continue;
        const int index = sheets[s]->FindPropertyIndex(name, kind);
        if (index < 0)
            continue;
        const uint32_t offset = sheets[s]->GetOffset(index);
        uint32_t handle = 0;
        // Only the first four bytes decide whether the entry counts, and memcpy reads them without
        // assuming alignment. With handle 0 in the first sheet and 7 in the second, the second
        // sheet's entry is returned.
        std::memcpy(&handle, sheets[s]->GetValueBytes() + offset, sizeof(handle));
        if (handle == 0)
            continue;
        return PropertyLookup{sheets[s]->GetValueBytes() + offset, static_cast<int32_t>(offset),
                              sheets[s]->GetArraySize(index), s == 0 ? kPropertySourceFirst : kPropertySourceSecond};
    }
    return Default(kind, kPropertySourceNone);
}

PropertyLookup PropertySheetPair::FindBuffer(int32_t name) const
{
    return FindHandleInSheets(name, kShaderPropBuffer);
}

PropertyLookup PropertySheetPair::FindConstantBuffer(int32_t name) const
{
    return FindHandleInSheets(name, kShaderPropConstantBuffer);
}

// The pair is a temporary, but the result stays usable after it is gone, since it points into the
// sheets, the built-in store or static defaults.
PropertyLookup FindFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return PropertySheetPair(first, second, InstalledBuiltins()).FindValues(name, kShaderPropFloat);
}

PropertyLookup FindVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return PropertySheetPair(first, second, InstalledBuiltins()).FindValues(name, kShaderPropVector);
}

PropertyLookup FindMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return PropertySheetPair(first, second, InstalledBuiltins()).FindValues(name, kShaderPropMatrix);
}

PropertyLookup FindConstantBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                          int32_t name)
{
    return PropertySheetPair(first, second, InstalledBuiltins()).FindConstantBuffer(name);
}

PropertyLookup FindBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return PropertySheetPair(first, second, InstalledBuiltins()).FindBuffer(name);
}

TextureLookup FindTextureProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name,
                                  int dimension)
{
    return PropertySheetPair(first, second, InstalledBuiltins()).FindTexture(name, dimension);
}

// Searches one sheet and leaves out untouched when it returns false.
bool FindTextureValueWithDefault(const ShaderPropertySheet& sheet, int32_t name, int dimension,
                                 ShaderTextureValue& out)
{
    const int index = sheet.FindPropertyIndex(name, kShaderPropTexture);
    const ShaderTextureValue* value = index >= 0 ? sheet.GetTextureAt(index) : nullptr;
    if (value == nullptr)
        return false;
    const bool usable = value->textureID != 0 && DimensionMatches(value->dimension, dimension);
    // The default's tag is tested here, although the record lookup tests it too, to tell two
    // misses apart. A built-in default with no fitting texture gives false, while a value without
    // a built-in default falls through and is returned as it stands, even with texture ID 0 or
    // another dimension. True therefore does not promise a texture of the dimension asked.
    if (!usable && IsBuiltinName(value->defaultTexture) &&
        BuiltinTag(value->defaultTexture) == FastPropertyName::kBuiltinTextureTag)
    {
        const uint64_t* record = GetBuiltinTextureRecord(value->defaultTexture, dimension);
        if (record == nullptr)
            return false;
        out = ValueOfRecord(record);
        return true;
    }
    out = *value;
    return true;
}
