#pragma once
// The interface through which the single-pass stereo support drives a back end: the eye's
// viewport and scissor, the stereo constants before each draw, and the body of a buffer draw,
// which the support calls once, once per active eye, or once with instanced eyes, as the stereo
// mode asks. Every entry does nothing by default; a back end with single-pass stereo overrides
// the ones it has.
//
//   class MyDevice : public GfxThreadableDevice, public ISinglePassStereoImpl { ... };
//   m_Stereo.Initialize(this, this);
#include <cstdint>
#include "Runtime/Math/Rect.h"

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
    // Instances drawn per requested instance, as a shift: 1 when both eyes draw from one call.
    int instanceShift = 0;
};

// Flags of SetStereoConstants.
enum StereoConstantsFlags : uint32_t
{
    // Only the eye index changes: the per-eye matrices stay as bound.
    kStereoConstantsEyeIndexOnly = 1,
};

class ISinglePassStereoImpl
{
public:
    virtual void SetStereoViewport(const Rectf& /*rect*/) {}
    virtual void EnableStereoScissor() {}
    virtual void SetStereoScissorRect(const Rectf& /*rect*/) {}
    // eye 0 left, 1 right, 2 both (mono rendering and instanced eyes).
    virtual void SetStereoConstants(int /*eye*/, uint32_t /*flags*/) {}
    // Entries no back end here uses; kept so the interface's order matches the devices'.
    virtual void StereoUnusedEntry4() {}
    virtual void StereoUnusedEntry5() {}
    virtual void StereoUnusedEntry6() {}
    virtual void StereoUnusedEntry7() {}
    virtual void DrawBuffersStereoImpl(const StereoDrawArgs& /*args*/) {}

protected:
    ~ISinglePassStereoImpl() = default;
};
