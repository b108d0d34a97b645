#pragma once
// The stereo extension every graphics device embeds: each eye's matrices, viewport and scissor
// rectangle, the CPU images of the two stereo constant buffers shaders read ("TevraStereoGlobals"
// for the monoscopic block, "TevraStereoGlobals_LeftRight" for the two eyes), the single-pass
// stereo mode switch, the eye being drawn, and the wrapping of each draw so that one draw reaches
// the eye or eyes the target mask asks for. The back end's part goes through
// ISinglePassStereoImpl; until a back end installs one, the shared do-nothing implementation
// takes every call.
//
//   device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, rightView);
//   // image 1 now holds the view at 192, its inverse at 320 and view-projection at 448
#include <cstdint>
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
    // Monoscopic, or both eyes at once: the left slot of the monoscopic block.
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

// Matrix kinds of SetStereoMatrix and GetStereoMatrix. View-projection is derived, never set;
// 4, 5, 16 and 17 are stored and published unchanged (5 also publishes its translation).
enum StereoMatrixType : int
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
    kStereoMatrixViewProjection = 3,
    kStereoMatrixEyeView = 4,
    kStereoMatrixEyeCameraToWorld = 5,
    kStereoMatrixNonJitteredProjection = 16,
    kStereoMatrixInverseNonJitteredProjection = 17,
};

// Byte offsets in a stereo globals image; the right eye's value follows the left one's by one
// matrix (64 bytes) or one vector (16 bytes).
enum StereoGlobalsOffset : uint32_t
{
    kStereoGlobalsProjection = 0,
    kStereoGlobalsView = 128,
    kStereoGlobalsInverseView = 256,
    kStereoGlobalsViewProjection = 384,
    kStereoGlobalsKind16 = 512,
    kStereoGlobalsKind17 = 640,
    kStereoGlobalsKind4 = 768,
    kStereoGlobalsKind5 = 896,
    kStereoGlobalsWorldSpaceCameraPos = 1024,
    kStereoGlobalsScaleOffset = 1056,
    kStereoGlobalsSize = 1088,
};

// One CPU copy of a stereo constant buffer.
struct StereoGlobalsImage
{
    alignas(16) uint8_t bytes[kStereoGlobalsSize];
};

// The matrices kept per eye slot (eye 2 uses the left slot).
struct StereoEyeMatrices
{
    Matrix4x4f deviceProjection;
    Matrix4x4f view;
    Matrix4x4f viewProjection;
    Matrix4x4f kind16;
    Matrix4x4f kind17;
    Matrix4x4f kind4;
    Matrix4x4f kind5;
    // The projection in the form it was set.
    Matrix4x4f projection;
};

class StereoSupportExt
{
public:
    StereoSupportExt();

    // Once per back end after its device is made; a null implementation keeps the do-nothing one.
    void Initialize(ISinglePassStereoImpl* implementation, GfxDevice* owner);
    // Through the device's setter, before the device stores the new mode.
    void SetSinglePassStereo(int mode);

    // eye 0, 1, or 2 for the monoscopic block. perEyeOnly keeps the call to the per-eye store
    // (the threaded client's CPU mirror).
    void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix, bool perEyeOnly = false);
    void GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const;
    void UpdateStereoViewProjection(int eye, bool cpuOnly = false);
    void SetStereoViewport(int eye, const Rectf& rect, bool storeOnly = false);
    const Rectf& GetStereoViewport(int eye) const;
    void SetStereoScissorRects(const Rectf& left, const Rectf& right);
    // Saves and restores image 1 around code that draws an eye with matrices of its own; a pop
    // with nothing saved is refused with an error.
    void PushStereoGlobals();
    void PopStereoGlobals();

    void SetMirrorToEyes(bool mirror) { mirrorToEyes = mirror ? 1 : 0; }
    bool GetMirrorToEyes() const { return mirrorToEyes != 0; }
    int GetCurrentEye() const { return currentEye; }

    // Hooks of the device: its monoscopic matrices reach buffer 0 at the left slots.
    void PublishMonoscopicView(const Matrix4x4f& view, const Matrix4x4f& inverseView);
    void PublishMonoscopicProjection(const Matrix4x4f& deviceProjection);
    void PublishMonoscopicViewProjection(const Matrix4x4f& viewProjection);
    void OnInvertProjectionChanged(const Matrix4x4f& deviceProjection, const Matrix4x4f& viewProjection);

    // Around every draw of a device: BeforeDraw, then DispatchDraw in place of the draw, then
    // AfterDraw.
    void BeforeDraw();
    void DispatchDraw(const StereoDrawArgs& args);
    void AfterDraw();

    // Makes the eye current: its viewport, its scissor when scissoring, its eye index.
    void SwitchToEye(int eye);

    const uint8_t* GetImage(int index) const { return images[index].bytes; }
    const StereoEyeMatrices& GetEyeMatrices(int eyeSlot) const { return eyeMatrices[eyeSlot]; }
    ISinglePassStereoImpl* GetImplementation() const { return impl; }

    StereoGlobalsImage images[2];
    dynamic_array<StereoGlobalsImage> savedImages;
    Rectf viewports[kStereoEyeCount];
    Rectf scissorRects[kStereoEyeCount];
    StereoEyeMatrices eyeMatrices[kStereoEyeCount];
    int32_t currentEye = kStereoEyeBoth;
    ISinglePassStereoImpl* impl;
    GfxDevice* device = nullptr;
    uint8_t mirrorToEyes = 0;
    uint8_t instancedStereo = 1;

private:
    int Mode() const;
    uint32_t TargetMask() const;
    bool ScissorEnabled() const;
    void WriteMatrix(int buffer, uint32_t offset, const Matrix4x4f& matrix);
    void WriteVector(int buffer, uint32_t offset, const Vector4f& vector);
    Matrix4x4f ReadMatrix(int buffer, uint32_t offset) const;
    void UploadOtherEye(int otherEye, bool zero);
};
