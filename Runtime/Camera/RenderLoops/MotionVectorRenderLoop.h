#pragma once
// The motion-vector pass of a camera whose depth texture mode has the depth (1) and motion-vector
// (4) bits: a screen-sized two-channel texture of per-pixel motion, first from the camera's own
// movement over the whole screen (the previous and the current view-projection), then the opaque
// objects whose own movement adds to it, published as "_CameraMotionVectorsTexture". The object
// draws are sorted and drawn in chunks by the device's asynchronous execution. Main thread.
#include <cstdint>
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Containers/DynamicArray.h"

// A half-open range of sorted draws one chunk renders.
struct MotionVectorChunk
{
    uint32_t first;
    uint32_t end;
};
// Chunks of N / workers + 1 draws (at least 128), at most one per worker; always one.
void ComputeMotionVectorChunks(uint32_t drawCount, int workers, dynamic_array<MotionVectorChunk>& chunks);

// Whether an opaque object gets its own motion: never in mode 0 (camera motion only); when the
// renderer supplies last-frame positions, moved in this update frame, or its shader has a
// "MOTIONVECTORS" pass; otherwise only in mode 2 (forced no motion).
bool ShouldDrawObjectMotion(int mode, bool lastPositionData, bool movedThisFrame, bool shaderHasMotionPass);

// The built-in pass that draws the camera's motion: 2 when the texture has a depth buffer of its
// own (the back buffer or a multisampled target), else 1.
int MotionVectorCameraPass(bool ownDepth);

void RenderMotionVectorPass(RenderLoopContext& context);
