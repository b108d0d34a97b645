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

class GfxDevice;
class ISinglePassStereoImpl;
struct StereoDrawArgs;

enum StereoEye : int
{
    kStereoEyeLeft = 0,
    kStereoEyeRight = 1,
    kStereoEyeCount = 2,
    // Both eyes at once: mono rendering and instanced eyes.
    kStereoEyeBoth = 2,
};

// Single-pass stereo modes.
enum SinglePassStereoMode : int
{
    kSinglePassStereoNone = 0,
    kSinglePassStereoSideBySide = 1,
    kSinglePassStereoInstancing = 2,
    kSinglePassStereoMultiview = 3,
};

// The per-eye block of the stereo globals constant buffer (1088 bytes): eight matrices and two
// vectors per eye, eye 0 first in each pair. Matrices: projection (device form), view,
// view-projection, their three inverses, the projection as set and its inverse. Vectors: the
// eye's world-space position and its viewport scale and offset.
struct StereoGlobalsBlock
{
    Matrix4x4f matrices[8][kStereoEyeCount];
    Vector4f vectors[2][kStereoEyeCount];
};
static_assert(sizeof(StereoGlobalsBlock) == 1088, "the stereo globals buffer is 1088 bytes");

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

    // Single-pass stereo: the back end's interface, its device, the mode and the eye being drawn.
    ISinglePassStereoImpl* impl = nullptr;
    GfxDevice* device = nullptr;
    int mode = kSinglePassStereoNone;
    int currentEye = kStereoEyeBoth;

    void Initialize(ISinglePassStereoImpl* stereoImpl, GfxDevice* owner);
    void SetSinglePassStereo(int newMode);
    // Before every draw: the back end's stereo constants for the eye being drawn.
    void OnBeforeDrawCall();
    // After every draw: nothing to undo outside a stereo dispatch.
    void OnAfterDrawCall();
    // Makes an eye current: its viewport, and its scissor when scissoring is on.
    void SwitchEye(int eye);
    // The buffer draw for the mode: once (none, multiview), once per active eye (side by side),
    // or once with instanced eyes (instancing).
    void DispatchDraw(const StereoDrawArgs& args);
    void FillStereoGlobals(StereoGlobalsBlock& out) const;
};
