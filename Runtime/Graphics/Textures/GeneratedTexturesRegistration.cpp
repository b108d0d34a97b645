/*
 * Copies the generated textures into the device's built-in values and the shader system's
 * per-dimension defaults, reading them through the getters, so it needs generation to have run. A
 * null property texture is recorded as ID 0 with dimension 0.
 */
#include "Runtime/Graphics/Textures/GeneratedTexturesRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
// Dimensions 0 (none) to 6 (cube array), the range the default texture getters know.
constexpr int kDimensionCount = 7;
} // namespace

void RegisterGeneratedTexturesWithShaders()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        for (int index = 0; index < kGeneratedTexturePropertyCount; ++index)
        {
            const Texture* texture = GetBuiltinTexturePropertyTexture(index);
            SetBuiltinTextureRecord(device.GetBuiltinParamValues(), index,
                                    texture != nullptr ? texture->GetTextureID() : 0,
                                    texture != nullptr ? texture->GetDimension() : 0);
        }
    }
    for (int dimension = 0; dimension < kDimensionCount; ++dimension)
        SetDefaultTextureForDimension(dimension, GetDefaultTextureIDForDimension(dimension));
}

void UnregisterGeneratedTexturesFromShaders()
{
    // Only the defaults go back to 0; the device's built-in records are left as they are.
    for (int dimension = 0; dimension < kDimensionCount; ++dimension)
        SetDefaultTextureForDimension(dimension, 0);
}
