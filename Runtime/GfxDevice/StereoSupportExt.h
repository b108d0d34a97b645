#pragma once
// The stereo state every device carries: each eye's matrices, viewport, viewport scale and
// offset and scissor rectangle, and a stack of the matrices for code that renders an eye with
// matrices of its own and then puts the camera's back.
//
//   device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, leftView);
//   device.UpdateStereoViewProjection(kStereoEyeLeft);
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

enum StereoEye : int
{
    kStereoEyeLeft = 0,
    kStereoEyeRight = 1,
    kStereoEyeCount = 2,
};

// The matrices of an eye: the projection and the view as set, and view-projection, which
// UpdateStereoViewProjection derives from them (device projection times view).
enum StereoMatrixType : int
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
    kStereoMatrixViewProjection = 2,
    kStereoMatrixCount = 3,
};

struct StereoMatrices
{
    Matrix4x4f eyes[kStereoEyeCount][kStereoMatrixCount];
};

struct StereoSupportExt
{
    StereoSupportExt();

    StereoMatrices matrices;
    Rectf viewports[kStereoEyeCount];
    // x, y scale and x, y offset of each eye's part of the target (whole target: 1, 1, 0, 0).
    Vector4f viewportScaleOffsets[kStereoEyeCount];
    Rectf scissorRects[kStereoEyeCount];
    dynamic_array<StereoMatrices> stack;
};
