#pragma once
// Test support: a 1 x 1 white texture object for materials whose albedo should not show.
class Texture;

// Uploaded to the current device; DestroyWhiteTextureGLES frees it.
Texture* MakeWhiteTextureGLES();
void DestroyWhiteTextureGLES(Texture* texture);
