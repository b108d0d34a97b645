#pragma once
// The vertex layout a dynamic batch writes: every channel in stream 0 in channel order
// (position, normal, tangent, colour, texture coordinates). Channels the meshes have keep their
// format and dimension; channels the shader needs but the meshes lack take default formats
// (normal three floats, tangent four floats, colour four 8-bit normalised bytes, texture
// coordinates two floats).
#include <cstdint>
#include "Runtime/GfxDevice/VertexDeclaration.h"

// Fills out with the output layout for the requested channels (position always): those in
// available take their format from firstMesh, those in missing take default formats. Returns
// the output stride.
uint32_t BuildDynamicBatchLayout(VertexChannelsInfo& out, const VertexChannelsInfo& firstMesh, uint32_t available,
                                 uint32_t missing, uint32_t requested);
