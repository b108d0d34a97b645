#pragma once
// The interface through which the stereo extension drives a back end: the eye's viewport and
// scissor, which eye's constants the next draws read, the two stereo constant buffers, and the
// body of a draw, which the extension calls once, once per targeted eye, or once with instanced
// eyes, as the single-pass mode asks. DefaultGfxDeviceImpl does nothing for any of them; one
// shared instance serves every device without an implementation of its own.
//
//   class MyDevice : public GfxThreadableDevice, public ISinglePassStereoImpl { ... };
//   m_Stereo.Initialize(this, this);
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class GfxBuffer;
class VertexDeclaration;
struct DrawBuffersRange;

// The arguments of a buffer draw as the stereo dispatch hands them to the back end.
struct StereoDrawArgs
{
    GfxBuffer* indexBuffer = nullptr;
    int indexStride = 0;
    GfxBuffer* const* vertexBuffers = nullptr;
    const uint32_t* strides = nullptr;
    int streamCount = 0;
    const DrawBuffersRange* ranges = nullptr;
    int rangeCount = 0;
    VertexDeclaration* declaration = nullptr;
};

class ISinglePassStereoImpl
{
public:
    virtual void ApplyEyeViewport(const Rectf& rect) = 0;
    // Idempotent.
    virtual void EnableEyeScissor() = 0;
    virtual void ApplyEyeScissor(const Rectf& rect) = 0;
    // eye 0 or 1 (2 reads as 0): the eye index always, the eye's stereo globals unless indexOnly.
    virtual void SelectStereoEye(int eye, bool indexOnly) = 0;
    // Buffer 0 or 1, named by a property id, size bytes long, with its first contents.
    virtual void CreateStereoConstantBuffer(int bufferIndex, int nameID, uint32_t size, const void* data) = 0;
    // The whole buffer (1088 bytes).
    virtual void UploadStereoConstantBuffer(int bufferIndex, const void* data) = 0;
    virtual void UploadStereoMatrix(int bufferIndex, uint32_t offset, const Matrix4x4f& matrix) = 0;
    virtual void UploadStereoVector(int bufferIndex, uint32_t offset, const Vector4f& vector) = 0;
    // With instancedStereo set each instance is drawn for both eyes.
    virtual void DrawStereo(const StereoDrawArgs& args, bool instancedStereo) = 0;

    // Set by a back end whose shaders take the eye from the instance index; none here does.
    uint8_t eyeIndicesFlag = 0;

protected:
    ~ISinglePassStereoImpl() = default;
};

class DefaultGfxDeviceImpl : public ISinglePassStereoImpl
{
public:
    void ApplyEyeViewport(const Rectf&) override {}
    void EnableEyeScissor() override {}
    void ApplyEyeScissor(const Rectf&) override {}
    void SelectStereoEye(int, bool) override {}
    void CreateStereoConstantBuffer(int, int, uint32_t, const void*) override {}
    void UploadStereoConstantBuffer(int, const void*) override {}
    void UploadStereoMatrix(int, uint32_t, const Matrix4x4f&) override {}
    void UploadStereoVector(int, uint32_t, const Vector4f&) override {}
    void DrawStereo(const StereoDrawArgs&, bool) override {}

    static DefaultGfxDeviceImpl& Get();
};
