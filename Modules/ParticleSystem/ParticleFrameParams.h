#pragma once
// What the particle vertex generators read of one frame and one renderer: the view, the system's
// placement, the size limits, the texture sheet and the option word. Filled on the main thread by
// the geometry job's schedule, read on the job workers.
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

enum ParticleFrameFlags : uint32_t
{
    kParticleFrameTilesXMask = 0x3FFu,        // bits 0-9
    kParticleFrameTilesYShift = 10,           // bits 10-18
    kParticleFrameTilesYMask = 0x1FFu,
    kParticleFrameUVMaskShift = 19,           // bits 19-24
    kParticleFrameUVMask = 0x3Fu,
    kParticleFrameSheetFrames = 1u << 25,
    kParticleFrameFlip = 1u << 26,
    kParticleFrameLinearColors = 1u << 27,
    kParticleFrameShadowView = 1u << 28,
    kParticleFrameLocalWholeMatrix = 1u << 29,
    kParticleFrameOrthographic = 1u << 30,
    kParticleFrameAlignToDirection = 1u << 31,
};

struct ParticleFrameParams
{
    Matrix4x4f viewMatrix;      // world to camera
    Matrix4x4f cameraMatrix;    // camera to world: right, up, third axis, position
    Matrix4x4f particleToWorld; // identity for world-space systems
    Quaternionf cameraRotation;
    Quaternionf systemRotation;
    Vector4f viewDepthPlane; // camera-space depth of a particle-space point
    Vector3f cameraVelocity;
    Vector3f axisA;
    Vector3f axisB;
    Vector3f systemScale;
    float minSlope, maxSlope;       // perspective size limits
    float minConstant, maxConstant; // orthographic size limits
    float nearClip;
    float frameCount;
    float normalBend;
    uint32_t flags;

    uint32_t TilesX() const { return flags & kParticleFrameTilesXMask; }
    uint32_t TilesY() const { return (flags >> kParticleFrameTilesYShift) & kParticleFrameTilesYMask; }
    uint32_t UVMask() const { return (flags >> kParticleFrameUVMaskShift) & kParticleFrameUVMask; }
};

// The largest frame position index of a sheet of frameCount frames: a frame value that rounds to
// the whole sheet shows its last frame, never one past it.
inline int32_t ClampSheetFrame(float f, float frameCount)
{
    int32_t i = f > 0.0f ? int32_t(f) : 0;
    const int32_t last = frameCount >= 1.0f ? int32_t(frameCount) - 1 : 0;
    return i > last ? last : i;
}
