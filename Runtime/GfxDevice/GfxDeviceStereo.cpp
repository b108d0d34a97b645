// The stereo state of every device (StereoSupportExt.h) and the device operations over it.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/SinglePassStereoImpl.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

StereoSupportExt::StereoSupportExt() : stack(kMemGfxDevice)
{
    for (int eye = 0; eye < kStereoEyeCount; ++eye)
    {
        // Identity matrices make the stereo state usable before a camera has set anything.
        for (Matrix4x4f& m : matrices.eyes[eye])
            m.SetIdentity();
        viewports[eye] = Rectf(0, 0, 0, 0);
        // Scale 1 and offset 0 leave the viewport unchanged.
        viewportScaleOffsets[eye] = Vector4f(1, 1, 0, 0);
        scissorRects[eye] = Rectf(0, 0, 0, 0);
    }
}

namespace
{
bool ValidEye(int eye)
{
    return eye >= 0 && eye < kStereoEyeCount;
}
} // namespace

void GfxDevice::DefaultSetStereoMatrix(int eye, int matrixType, const Matrix4x4f& matrix)
{
    FAIL_IF(!ValidEye(eye), "Invalid param to SetStereoMatrix()");
    FAIL_IF(matrixType < 0 || matrixType >= kStereoMatrixCount, "Trying to set an unsupported stereo matrix.");
    m_Stereo.matrices.eyes[eye][matrixType] = matrix;
}

void GfxDevice::DefaultGetStereoMatrix(int eye, int matrixType, Matrix4x4f& out) const
{
    // Written before the checks, so a bad eye or matrix type hands back identity instead of
    // leaving the output unset.
    out.SetIdentity();
    FAIL_IF(!ValidEye(eye), "Invalid param to GetStereoMatrix()");
    FAIL_IF(matrixType < 0 || matrixType >= kStereoMatrixCount, "Trying to get an unsupported stereo matrix.");
    out = m_Stereo.matrices.eyes[eye][matrixType];
}

void GfxDevice::DefaultUpdateStereoViewProjection(int eye)
{
    FAIL_IF(!ValidEye(eye), "Invalid param to UpdateStereoViewProjection()");
    Matrix4x4f* m = m_Stereo.matrices.eyes[eye];
    // The eye's projection is kept as set; view-projection uses its device form, as the mono
    // view-projection does.
    Matrix4x4f projection = m[kStereoMatrixProjection];
    // Adjusts the local copy for the depth range and the projection flip.
    CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().usesOpenGLDepthRange, m_Frame.invertProjection);
    // Uses the view stored at this moment, so the eye's view and projection have to be set before
    // this call and the call repeated after either changes.
    m[kStereoMatrixViewProjection] = projection * m[kStereoMatrixView];
}

void GfxDevice::DefaultSetStereoViewport(int eye, const Rectf& rect)
{
    FAIL_IF(!ValidEye(eye), "Invalid param to SetStereoViewport()");
    m_Stereo.viewports[eye] = rect;
}

void GfxDevice::DefaultSetStereoScissor(const Rectf rects[kStereoEyeCount])
{
    for (int eye = 0; eye < kStereoEyeCount; ++eye)
        m_Stereo.scissorRects[eye] = rects[eye];
}

void GfxDevice::DefaultPushStereoMatrices()
{
    // Saves the matrices of both eyes together; viewports, scissors and the current eye are not
    // part of the stack.
    m_Stereo.stack.push_back(m_Stereo.matrices);
}

void GfxDevice::DefaultPopStereoMatrices()
{
    FAIL_IF(m_Stereo.stack.empty(), "PopStereoMatrices without a matching PushStereoMatrices");
    m_Stereo.matrices = m_Stereo.stack.back();
    m_Stereo.stack.pop_back();
}

void StereoSupportExt::Initialize(ISinglePassStereoImpl* stereoImpl, GfxDevice* owner)
{
    impl = stereoImpl;
    device = owner;
    currentEye = kStereoEyeBoth;
}

void StereoSupportExt::SetSinglePassStereo(int newMode)
{
    FAIL_IF(newMode < kSinglePassStereoNone || newMode > kSinglePassStereoMultiview,
            "Invalid single-pass stereo mode %d", newMode);
    mode = newMode;
    // A new mode starts with no single eye selected, whatever the last draw left.
    currentEye = kStereoEyeBoth;
}

void StereoSupportExt::OnBeforeDrawCall()
{
    // The eye passed on is the one SwitchEye chose, or both outside a per-eye draw.
    if (impl != nullptr)
        impl->SetStereoConstants(currentEye, 0);
}

void StereoSupportExt::OnAfterDrawCall() {}

void StereoSupportExt::SwitchEye(int eye)
{
    FAIL_IF(!ValidEye(eye), "Invalid eye %d for a stereo draw", eye);
    // Recorded even without an implementation; only the viewport and scissor calls below need one.
    currentEye = eye;
    if (impl == nullptr)
        return;
    impl->SetStereoViewport(viewports[eye]);
    // The eye's scissor is applied only while the device has scissoring on, so a stored rectangle
    // has no effect otherwise.
    if (device != nullptr && device->IsScissorEnabled())
    {
        impl->EnableStereoScissor();
        impl->SetStereoScissorRect(scissorRects[eye]);
    }
}

void StereoSupportExt::DispatchDraw(const StereoDrawArgs& args)
{
    if (impl == nullptr)
        return;
    if (mode == kSinglePassStereoSideBySide)
    {
        // One bit per eye, with 3 meaning both, which is also the choice without a device. A mask
        // of 2 skips eye 0 (2 & 1 is 0) and draws eye 1 alone.
        const uint32_t activeEyes = device != nullptr ? device->GetStereoActiveEyes() : 3u;
        for (int eye = 0; eye < kStereoEyeCount; ++eye)
        {
            if ((activeEyes & (1u << eye)) == 0)
                continue;
            // Comes before the draw, since each eye's draw depends on the viewport set here.
            SwitchEye(eye);
            impl->DrawBuffersStereoImpl(args);
        }
        // Later draw calls would otherwise pass the last eye to SetStereoConstants.
        currentEye = kStereoEyeBoth;
        return;
    }
    // The arguments are const, so the shift is set on a copy. It is 1 for instancing and 0 for the
    // remaining modes, and one draw is issued instead of one per eye.
    StereoDrawArgs drawn = args;
    drawn.instanceShift = mode == kSinglePassStereoInstancing ? 1 : 0;
    impl->DrawBuffersStereoImpl(drawn);
}

void StereoSupportExt::FillStereoGlobals(StereoGlobalsBlock& out) const
{
    const bool openGLDepth = GetGraphicsCaps().usesOpenGLDepthRange;
    const bool invert = device != nullptr && device->GetInvertProjectionMatrix();
    for (int eye = 0; eye < kStereoEyeCount; ++eye)
    {
        const Matrix4x4f* m = matrices.eyes[eye];
        Matrix4x4f projection = m[kStereoMatrixProjection];
        // Without a device the projection goes out as it was set.
        if (device != nullptr)
            device->CalculateDeviceProjectionMatrix(projection, openGLDepth, invert);
        // The view-projection is the stored one, not a product made here, so it is as current as
        // the last update or set of that matrix.
        const Matrix4x4f* forward[4] = {&projection, &m[kStereoMatrixView], &m[kStereoMatrixViewProjection],
                                        &m[kStereoMatrixProjection]};
        // The first three matrices go to slots 0 to 2 with their inverses three further on, at 3
        // to 5. The unadjusted projection goes to 6 and its inverse to 7, which is why the last
        // index is treated apart.
        const int slots[4] = {0, 1, 2, 6};
        for (int i = 0; i < 4; ++i)
        {
            out.matrices[slots[i]][eye] = *forward[i];
            Matrix4x4f inverse;
            // A singular matrix gets identity as its inverse, so the block holds no undefined
            // values.
            if (!forward[i]->Invert_Full(inverse))
                inverse.SetIdentity();
            out.matrices[i == 3 ? 7 : slots[i] + 3][eye] = inverse;
        }
        // Slot 4 is the inverse view, whose translation is the eye's position in world space; with
        // a singular view the position is the origin.
        const Vector3f position = out.matrices[4][eye].GetPosition();
        out.vectors[0][eye] = Vector4f(position.x, position.y, position.z, 1.0f);
        out.vectors[1][eye] = viewportScaleOffsets[eye];
    }
}
