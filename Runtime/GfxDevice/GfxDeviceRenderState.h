#pragma once
// The render state every device shares: the built-in shader values (matrices, vectors, texture
// entries), and the frame and target state. A snapshot of both moves the state from one device to
// another (SaveRenderState, RestoreRenderState, CopyRenderStateFrom).
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"

// Indices of the built-in matrices that the device itself keeps current.
enum BuiltinMatrix : int
{
    kBuiltinMatrixProjection = 0, // the projection in device convention
    kBuiltinMatrixView = 1,
    kBuiltinMatrixInverseView = 2,
    kBuiltinMatrixViewProjection = 3,
    kBuiltinMatrixCount = 21,
};

// The values shaders read without a material: set by the device, copied whole by snapshots.
struct BuiltinShaderValues
{
    // The whole built-in tables: every vector, matrix and texture name has its slot here.
    static constexpr int kVectorCount = 121;
    static constexpr int kTextureCount = 26;
    static constexpr int kScaleVectorCount = 8;

    // Set whenever a built-in value changes.
    bool dirty = false;
    // +1, or -1 while the projection is inverted.
    float projectionFlip = 1.0f;
    // Scale vectors: their first component starts at 1.
    float vectors[kVectorCount][4] = {};
    Matrix4x4f matrices[kBuiltinMatrixCount];
    // Three words per entry (24 bytes): texture ID, dimension, and a word whose high half is -1
    // (no sampler yet). The built-in textures are registered here with SetBuiltinTextureRecord.
    uint64_t textures[kTextureCount][3] = {};

    // The starting values.
    void Reset();
};

// What frame, target and rasterisation state a device is in.
struct GfxFrameTargetState
{
    bool insideFrame = false;
    int32_t mipLevel = -1;
    int32_t cubeFace = 0;
    int32_t depthSlice = 0;
    // 0 none, 1 double-wide, 2 instancing, 3 multiview.
    int32_t singlePassStereo = 0;
    // Bit 0 left eye, bit 1 right eye.
    uint32_t stereoActiveEyes = 3;
    bool invertProjection = false;
    bool userBackfaceMode = false;
    // -1: no forced cull mode.
    int32_t forceCullMode = -1;
    float depthBias = 0.0f;
    float slopeDepthBias = 0.0f;
    // Set by every state change and by BeginFrame; back ends clear it once they applied the state.
    bool stateDirty = true;
};

struct GfxDeviceRenderStateSnapshot
{
    BuiltinShaderValues builtins;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    bool worldViewDirty = false;
    GfxFrameTargetState frame;
};
