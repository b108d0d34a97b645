#pragma once
// GPU work on cube render textures with mip chains, as reflection probes keep them: blending two
// cubes into a third, and building the blurred mip chain (time-sliced by face mask and mip range,
// ping-ponging between the cube and a scratch cube of its size).
//
//   BlendCubemaps(a, b, destination, 0.25f);
//   int done = ConvolveCubemap(cube, scratch, 1, 63, 1, -1, true);   // 1: the chain is complete
//
// Main thread only.
class Material;
class RenderTexture;
class Texture;

enum CubemapFilteringMaterialKind
{
    kCubemapBlendMaterial = 0,
    kCubemapBlurMaterial = 1,
    kCubemapCopyMaterial = 2,
};
// The material of the kind, made on first use from its shader; null when the shader is missing.
Material* GetCubemapFilteringMaterial(int kind);

// False when the blend shader ("Hidden/CubeBlend") is missing.
bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* destination, float t);
// 1 when the convolution of the selected faces is complete, 0 otherwise, -1 for a missing
// texture or shader ("Hidden/CubeBlur", "Hidden/CubeCopy"). lastMip -1 sets no upper limit.
int ConvolveCubemap(RenderTexture* target, RenderTexture* scratch, int flags, int faceMask, int firstMip, int lastMip,
                    bool finalize);
