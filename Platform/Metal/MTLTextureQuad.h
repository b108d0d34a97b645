#pragma once
// The one kind of draw the recording layer runs on the CPU: a textured quad, the shape of a final
// blit. Its vertex function takes a float4 attribute 0 holding the clip-space position (x, y)
// and the texture coordinate (u, v); its fragment function returns fragment texture 0 sampled
// with linear filtering and clamp to edge. A library declares such a pair with the directive
//   // mtl-texture-quad: <vertex function> <fragment function>
// and triangle draws of a pipeline made of both are filled on the worker into colour attachment
// 0 (within the viewport), for 8-bit four-channel formats (RGBA8 and BGRA8, sRGB or not: the
// copy keeps the encoded values). Blending is not run; other formats are only recorded.
#include <cstdint>
#include <vector>
#include "Platform/Metal/MTLRenderCommandTypes.h"

class MTLTexture;

struct MTLTextureQuadDraw
{
    MTLTexture* destination = nullptr;
    uint64_t level = 0;
    uint64_t slice = 0;
    MTLViewport viewport = {};
    MTLTexture* source = nullptr;
    // (x, y, u, v) per vertex.
    std::vector<float> vertices;
    // Three per triangle, each below vertices.size() / 4.
    std::vector<uint32_t> indices;
};

// True when the layer can fill between the two textures' formats.
bool MTLTextureQuadFormatsRun(const MTLTexture* source, const MTLTexture* destination);
void MTLRunTextureQuad(const MTLTextureQuadDraw& draw);
