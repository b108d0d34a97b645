#pragma once
#include <cstdint>
// Test support: a 1 x 1 white texture object for materials whose albedo should not show.
class Texture;

// Uploaded to the current device; DestroyWhiteTextureGLES frees it.
Texture* MakeWhiteTextureGLES();
void DestroyWhiteTextureGLES(Texture* texture);
// A 4 x 4 lightmap whose texels run from dark blue (left) to warm orange (right), brighter to the
// top; DestroyWhiteTextureGLES frees it.
Texture* MakeGradientLightmapGLES();
// An 8 x 8 cube texture of one colour per face (+x red, -x cyan, +y sky blue, -y brown, +z green,
// -z yellow); DestroyWhiteTextureGLES frees it.
Texture* MakeFaceColouredCubeGLES();
// A 16 x 16 white glow fading to black at its rim, for flare elements; DestroyWhiteTextureGLES
// frees it.
Texture* MakeFlareGlowGLES();
// 16 x 16: a 4-texel orange frame with a light inner line around a 2-texel teal and navy
// checker, for nine-slice drawing; DestroyWhiteTextureGLES frees it.
Texture* MakeGUIFrameTextureGLES();
// The texture's device ID (0 for none), for tests whose sources cannot see the texture classes.
uint32_t TextureIDOfGLES(const Texture* texture);
// Its object instance ID (0 for none).
int32_t InstanceIDOfGLES(const Texture* texture);
