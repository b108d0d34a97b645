#pragma once
#include <cstdint>
// Test support: a 1 x 1 white texture object for materials whose albedo should not show.
class Texture;

// Uploaded to the current device; DestroyWhiteTextureGLES frees it.
Texture* MakeWhiteTextureGLES();
void DestroyWhiteTextureGLES(Texture* texture);
// The texture's device ID (0 for none), for tests whose sources cannot see the texture classes.
uint32_t TextureIDOfGLES(const Texture* texture);
