#pragma once
// A texture property's value as a property sheet stores it: the binding (texture, its dimension,
// the dimension the shader declares, what the texture reports of itself), the default texture
// the shader names for it and the indices of its companion vectors.
#include <cstdint>

typedef uint32_t TextureID;

struct ShaderTextureValue
{
    TextureID textureID = 0;
    int32_t dimension = 0;
    // 1: any dimension.
    int32_t declaredDimension = 1;
    // Part of a render texture's descriptor; 0 for other textures.
    int32_t descriptor = 0;
    // 1 for a texture that shaders sample as multisampled.
    int32_t multisampled = 0;
    // The built-in texture used when none (or one of the wrong dimension) is bound; -1 none.
    int32_t defaultTexture = -1;
    // Companion vectors ("_ST", "_TexelSize", "_HDR"), counted from the first vector; -1 none.
    int32_t scaleOffsetIndex = -1;
    int32_t texelSizeIndex = -1;
    int32_t hdrDecodeIndex = -1;
};
static_assert(sizeof(ShaderTextureValue) == 36, "texture values are nine words in a sheet");

// Stores the binding fields; a dimension other than the declared one (unless that is "any") is
// reported as an error under the property's name and stored all the same.
void SetShaderTextureBinding(ShaderTextureValue& value, TextureID id, int dimension, int32_t descriptor,
                             int32_t multisampled, const char* propertyName);
// "any", "2D", "3D", "CUBE", "2DArray", "CubeArray"; "any" for other values.
const char* GetTextureDimensionName(int dimension);

struct BuiltinShaderValues;

// The value a shader's declared texture property starts with: no texture, the declared
// dimension, not multisampled, and as default the texture named by defaultName (a built-in
// texture such as "white"; -1 for an empty name).
void InitDeclaredTextureValue(ShaderTextureValue& value, int declaredDimension, const char* defaultName);

// Registers a built-in texture in the device's texture record (index 0 to 25, the built-in
// texture table's order: "white", "black", ...): its ID and dimension (0 and 0 for none). The
// owner of the built-in textures calls it for each when they are made; the values are marked
// changed. An index outside the table is refused (logged).
bool SetBuiltinTextureRecord(BuiltinShaderValues& values, int index, TextureID id, int dimension);
