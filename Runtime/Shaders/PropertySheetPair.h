#pragma once
// Looks a property up for a draw: built-in names in the device's built-in values, any other name
// in a first sheet (a material's), then in a second (the global values). What is found nowhere
// comes back as one zero element, or for textures as the default texture of the dimension asked.
#include <cstdint>
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

struct BuiltinShaderValues;

enum PropertySource : int32_t
{
    kPropertySourceFirst = 0,
    kPropertySourceSecond = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNone = 4,
};

struct PropertyLookup
{
    const uint8_t* values;
    // The value's offset in its sheet, its built-in index, or -1 when found nowhere.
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
    PropertySheetPair(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                      const BuiltinShaderValues& builtins)
        : m_First(first), m_Second(second), m_Builtins(builtins)
    {
    }

    // kind: float, vector or matrix.
    PropertyLookup FindValues(int32_t name, ShaderPropertyKind kind) const;
    // A texture found without a texture bound, or bound with another dimension than the one asked
    // (unless "any"), gives the default texture of that dimension.
    TextureLookup FindTexture(int32_t name, int dimension) const;
    // A buffer handle (0 when found nowhere).
    PropertyLookup FindBuffer(int32_t name) const;
    // A constant-buffer binding (handle 0 when found nowhere).
    PropertyLookup FindConstantBuffer(int32_t name) const;

private:
    PropertyLookup FindInSheets(int32_t name, ShaderPropertyKind kind) const;

    const ShaderPropertySheet* m_First;
    const ShaderPropertySheet* m_Second;
    const BuiltinShaderValues& m_Builtins;
};
