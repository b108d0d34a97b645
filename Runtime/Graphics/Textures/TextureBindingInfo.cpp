/*
 * Flattens what a texture reports about itself into the plain fields of a binding snapshot, and
 * reads one transfer flag to tell whether pixel bytes are stored.
 */
#include "Runtime/Graphics/Textures/TextureBindingInfo.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureDecodeValues.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

void FillTextureBindingInfo(ShaderTextureBindingSnapshot& binding, const Texture* texture, bool ownID)
{
    if (texture == nullptr)
    {
        // Readers must test for ID 0 before using the other fields, which still hold whatever the
        // snapshot held before.
        binding.textureID = 0;
        return;
    }
    // The qualified call bypasses any override of GetTextureID in a derived class; the plain call
    // lets the override answer.
    binding.textureID = ownID ? texture->Texture::GetTextureID() : texture->GetTextureID();
    binding.dimension = texture->GetDimension();
    binding.descriptor = texture->GetBindingDescriptor();
    binding.multisampled = texture->IsBoundMultisampled() ? 1 : 0;
    binding.texelSize[0] = texture->GetTexelSizeX();
    binding.texelSize[1] = texture->GetTexelSizeY();
    binding.texelSize[2] = static_cast<float>(ownID ? texture->GetGPUWidth() : texture->GetDataWidth());
    binding.texelSize[3] = static_cast<float>(ownID ? texture->GetGPUHeight() : texture->GetDataHeight());
    const Vector4f decode =
        GetTextureHDRDecodeValues(texture->GetLightmapFormat(), texture->GetActiveTextureColorSpace());
    binding.hdrDecode[0] = decode.x;
    binding.hdrDecode[1] = decode.y;
    binding.hdrDecode[2] = decode.z;
    binding.hdrDecode[3] = decode.w;
}

bool TransferWantsTexturePixels(uint32_t transferOptions)
{
    // The flag is a negative one: options of 0 store the pixels, and a set bit leaves them out.
    return (transferOptions & kTransferWithoutTexturePixels) == 0;
}
