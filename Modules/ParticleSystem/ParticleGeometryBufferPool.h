#pragma once
// GPU buffers the particle geometry jobs write into straight from the job workers, kept from
// frame to frame: with the threaded device client in front of a device that can draw from a
// buffer while it stays mapped, each culling pass takes a vertex and an index buffer from here
// instead of the device's dynamic buffer, and the main thread schedules the jobs without a round
// trip through the render thread. A buffer handed out in one frame is not handed out again until
// two frames later, when the draws that read it are done. Too small or too few buffers make a
// request miss (the caller falls back to the dynamic buffer) and grow the pool at the next frame.
//
//   GeometryChunk chunk = ParticleGeometryBufferPool::Acquire(device, kDynamicVBOVertices, bytes);
//   if (chunk.buffer != nullptr) ... jobs write through chunk.mapped ...
#include <cstdint>
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

class GfxDevice;

namespace ParticleGeometryBufferPool
{
// Buffer sizes a new pool starts with, one buffer of each kind.
constexpr uint32_t kInitialVertexBytes = 32768;
constexpr uint32_t kInitialIndexBytes = 8192;

// A mapped buffer of at least size bytes of the kind (kDynamicVBOVertices or kDynamicVBOIndices)
// for this frame, or an empty chunk when the pool does not apply to the device or has nothing
// suitable. Main thread.
GeometryChunk Acquire(GfxDevice& device, int kind, uint64_t size);
// Whether the pool serves the device at all: the threaded client over a device that draws from
// mapped buffers.
bool AppliesTo(GfxDevice& device);
// Makes both pools with their first buffers and registers the frame callback (first use).
void Create(GfxDevice& device);
// The device's per-frame callback: phase 0 (the engine's thread) does nothing; phase 1 (the
// device's side, after the frame's draws) releases retired buffers, grows the pools, maps the
// buffers that come free for the next frame and flips the frame parity.
void OnFrame(GfxDevice* device, int phase);
// Releases every buffer (the device going away, or a test's end).
void Shutdown();

// What tests look at: the wanted size and count of a kind, its buffer count and first size.
struct Stats
{
    uint32_t wantedSize = 0;
    uint32_t wantedCount = 0;
    uint32_t bufferCount = 0;
    uint64_t firstBufferSize = 0;
    uint32_t parity = 0;
};
Stats GetStats(int kind);
// The size a request of size bytes asks the pool to grow to: 1.5^ceil(ln(size) / ln(1.5)), in
// single precision, truncated.
uint32_t WantedSizeFor(uint64_t size);
} // namespace ParticleGeometryBufferPool
