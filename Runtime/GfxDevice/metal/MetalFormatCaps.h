#pragma once
// What the Metal device can do with each engine format (the usage words of GraphicsCaps) and
// which Metal depth formats it renders depth into.
//
//   MetalFormatCapsQueries queries = ...; // from the MTLDevice
//   InitMetalFormatCaps(caps, queries);
#include <cstdint>
#include "Platform/Metal/MTLPixelFormat.h"

struct GraphicsCaps;

// The device's answers the usage words depend on.
struct MetalFormatCapsQueries
{
    // supportsTextureSampleCount: for 2, 4 and 8.
    bool sampleCount2 = false;
    bool sampleCount4 = false;
    bool sampleCount8 = false;
    // supportsFeatureSet: iOS GPU family 2 version 1 (ASTC).
    bool gpuFamily2v1 = false;
    // major * 10000 + minor * 100 + patch
    int osVersion = 0;
};

// Writes every format's usage word of caps.formatUsage (151 words, cleared first); reads
// caps.hasWideColorFormats and the read-back rule of the capability record.
void InitMetalFormatCaps(GraphicsCaps& caps, const MetalFormatCapsQueries& queries);

// The Metal format of a depth buffer: mode 1 depth only, 2 depth and stencil; Invalid for any
// other mode. The 16- and 24-bit depth formats are used only when caps report them renderable,
// which Metal never does, so the answers are Depth32Float and Depth32Float_Stencil8.
MTLPixelFormat GetMetalDepthFormat(int depthMode, const GraphicsCaps& caps);
