#pragma once
// What a texture reports when it is bound, and whether a transfer stores texture pixels.
//
//   ShaderTextureBindingSnapshot binding;
//   FillTextureBindingInfo(binding, texture, false);
#include <cstdint>

class Texture;
struct ShaderTextureBindingSnapshot;

// Without a texture only the ID (0) is written. With one: its ID (its own device ID when
// ownID is set, else what it binds as), dimension, descriptor, multisample flag, texel size,
// width and height (GPU sizes with ownID, else data sizes) and HDR decode vector.
void FillTextureBindingInfo(ShaderTextureBindingSnapshot& binding, const Texture* texture, bool ownID);

// Whether a transfer running under these options stores the pixel bytes of textures.
bool TransferWantsTexturePixels(uint32_t transferOptions);

template <class TransferFunction>
    requires requires(const TransferFunction& transfer) { transfer.GetFlags(); }
bool TransferWantsTexturePixels(const TransferFunction& transfer)
{
    return TransferWantsTexturePixels(transfer.GetFlags());
}
