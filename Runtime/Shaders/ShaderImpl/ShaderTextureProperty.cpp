/*
 * Fills the texture values of property sheets and the device's table of built-in textures. A
 * declared value starts from the shader's dimension and default name; later bindings replace only
 * the binding fields and leave the declared dimension, default and companion indices alone.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

const char* GetTextureDimensionName(int dimension)
{
    // Indexed by dimension: 0 and 1 both read "any", 4 reads "CUBE", and 7 or -1 falls back to
    // "any".
    static const char* const kNames[] = {"any", "any", "2D", "3D", "CUBE", "2DArray", "CubeArray"};
    if (dimension < 0 || dimension >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return "any";
    return kNames[dimension];
}

void SetShaderTextureBinding(ShaderTextureValue& value, TextureID id, int dimension, int32_t descriptor,
                             int32_t multisampled, const char* propertyName)
{
    value.textureID = id;
    value.dimension = dimension;
    // Unbinding with ID 0 and dimension 0 is not a mismatch; binding dimension 4 where 2 is
    // declared logs CUBE against 2D.
    if ((id != 0 || dimension != 0) && value.declaredDimension != 1 && value.declaredDimension != dimension)
    {
        TEVRA_LOG_ERROR("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                        GetTextureDimensionName(dimension), GetTextureDimensionName(value.declaredDimension),
                        propertyName);
    }
    value.descriptor = descriptor;
    value.multisampled = multisampled == 1 ? 1 : 0;
}

void InitDeclaredTextureValue(ShaderTextureValue& value, int declaredDimension, const char* defaultName)
{
    // The full reset also puts the companion indices back to -1, so they have to be assigned
    // afterwards.
    value = ShaderTextureValue();
    value.dimension = declaredDimension;
    value.declaredDimension = declaredDimension;
    value.defaultTexture = defaultName != nullptr && defaultName[0] != '\0'
                               ? FastPropertyName::FromName(defaultName).index
                               : FastPropertyName::kNotInitialized;
}

bool SetBuiltinTextureRecord(BuiltinShaderValues& values, int index, TextureID id, int dimension)
{
    FAIL_IF_V(index < 0 || index >= BuiltinShaderValues::kTextureCount, false,
              "Built-in texture index %d is outside the table", index);
    values.dirty = true;
    values.textures[index][0] = id;
    values.textures[index][1] = static_cast<uint32_t>(dimension);
    return true;
}
