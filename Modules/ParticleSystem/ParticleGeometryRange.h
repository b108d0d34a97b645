#pragma once
// Where the geometry jobs of one culling pass write: one range of the kind (kDynamicVBOVertices or
// kDynamicVBOIndices) for all of a job set, from the particle geometry buffer pool where it
// applies and has a buffer to spare, else a job buffer of the device's dynamic buffer. The
// description has no buffer when neither can serve the size (logged).
//
//   DynamicVBOBufferDesc vertices = AcquireParticleGeometryRange(device, kDynamicVBOVertices, bytes);
#include <cstdint>
#include "Runtime/Graphics/Mesh/SharedGeometryBuffers.h"

class GfxDevice;

DynamicVBOBufferDesc AcquireParticleGeometryRange(GfxDevice& device, int kind, uint64_t bytes);
