#pragma once
// Looks a property up for a draw: the name -1 gives the kind's default, built-in names read the
// device's built-in values, any other name is searched in a first sheet (a material's), then in a
// second (the global values). What is found nowhere comes back as the kind's default (zero, the
// identity matrix, a zero handle), or for textures as the default texture of the dimension asked.
#include <cstdint>
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

struct BuiltinShaderValues;

enum PropertySource : int32_t
{
    kPropertySourceFirst = 0,
    kPropertySourceSecond = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoName = 3,
    kPropertySourceNone = 4,
};

struct PropertyLookup
{
    const uint8_t* values;
    // The value's offset in its sheet, its built-in index, or -1 for a default.
    int32_t offset;
    // Elements the source holds.
    int32_t count;
    PropertySource source;
};

struct TextureLookup
{
    ShaderTextureValue texture;
    int32_t offset;
    PropertySource source;
};

class PropertySheetPair
{
public:
    // Either sheet may be null.
    PropertySheetPair(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                      const BuiltinShaderValues& builtins)
        : m_First(first), m_Second(second), m_Builtins(builtins)
    {
    }

    // kind: float, vector or matrix. A float of a built-in name is the first component of its entry.
    PropertyLookup FindValues(int32_t name, ShaderPropertyKind kind) const;
    // The texture to bind for a parameter of that dimension (1: any): a built-in texture, a
    // bound texture of the dimension, the built-in texture a value names as its default, or at
    // last the default texture of the dimension (source none).
    TextureLookup FindTexture(int32_t name, int dimension) const;
    // A buffer handle; a sheet holding handle 0 counts as not holding it (0 when found nowhere).
    PropertyLookup FindBuffer(int32_t name) const;
    // A constant-buffer binding, handle 0 counting as a miss in the same way.
    PropertyLookup FindConstantBuffer(int32_t name) const;

private:
    PropertyLookup FindInSheets(int32_t name, ShaderPropertyKind kind) const;
    PropertyLookup FindHandleInSheets(int32_t name, ShaderPropertyKind kind) const;

    const ShaderPropertySheet* m_First;
    const ShaderPropertySheet* m_Second;
    const BuiltinShaderValues& m_Builtins;
};

// The property lookups by kind over one or two sheets and the installed device's built-in values
// (the zero defaults without a device).
PropertyLookup FindFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
PropertyLookup FindVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
PropertyLookup FindMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
PropertyLookup FindConstantBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                          int32_t name);
PropertyLookup FindBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
TextureLookup FindTextureProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name,
                                  int dimension);

// The built-in texture record of a built-in texture name when it holds a texture of the dimension
// (or any for 1); null otherwise.
const uint64_t* GetBuiltinTextureRecord(const BuiltinShaderValues& builtins, int32_t name, int dimension);
const uint64_t* GetBuiltinTextureRecord(int32_t name, int dimension);
// The sheet's value for the name, replaced by the built-in record it names as default when it
// holds no texture of the dimension; false when there is neither.
bool FindTextureValueWithDefault(const ShaderPropertySheet& sheet, int32_t name, int dimension,
                                 ShaderTextureValue& out);
