// The stereo extension of every device (StereoSupportExt.h) and the device operations over it.
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include <cstring>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/extensions/SinglePassStereoImpl.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

// Built on the first call, so an extension constructed during static initialisation still gets a
// live object.
DefaultGfxDeviceImpl& DefaultGfxDeviceImpl::Get()
{
    static DefaultGfxDeviceImpl s_StereoDefaultImpl;
    return s_StereoDefaultImpl;
}

namespace
{
constexpr int kStereoExtMonoBuffer = 0;
constexpr int kStereoExtEyesBuffer = 1;

// Image 1 carries both eyes; eye 2 writes the monoscopic image 0 at the left slot.
int StereoExtBufferOfEye(int eye)
{
    return eye == kStereoEyeBoth ? kStereoExtMonoBuffer : kStereoExtEyesBuffer;
}

// In the images eye 2 and the left eye are kept apart by the buffer, but in eyeMatrices both use
// slot 0, so whichever was set last is the one stored there.
int StereoExtSlotOfEye(int eye)
{
    return eye == kStereoEyeRight ? 1 : 0;
}

// Eye 2 passes although the per-eye arrays have two elements, so a caller must turn the eye into a
// slot before indexing them.
bool StereoExtValidEye(int eye)
{
    return eye >= kStereoEyeLeft && eye <= kStereoEyeBoth;
}

Matrix4x4f StereoExtZeroMatrix()
{
    Matrix4x4f zero;
    memset(zero.m_Data, 0, sizeof(zero.m_Data));
    return zero;
}
} // namespace

// impl starts at the do-nothing object, so the methods call through it without a null check even
// before Initialize.
StereoSupportExt::StereoSupportExt() : savedImages(kMemDynamicArray), impl(&DefaultGfxDeviceImpl::Get())
{
    // The images start as zeros while the per-eye matrices start as identity. A view-projection
    // published before its projection was set is therefore zero, though the per-eye copy already
    // holds a usable product.
    memset(images, 0, sizeof(images));
    for (int eye = 0; eye < kStereoEyeCount; ++eye)
    {
        viewports[eye] = Rectf(0, 0, 0, 0);
        scissorRects[eye] = Rectf(0, 0, 0, 0);
        StereoEyeMatrices& m = eyeMatrices[eye];
        for (Matrix4x4f* matrix : {&m.deviceProjection, &m.view, &m.viewProjection, &m.kind16, &m.kind17, &m.kind4,
                                   &m.kind5, &m.projection})
            matrix->SetIdentity();
    }
}

// Without a device the extension behaves as monoscopic.
int StereoSupportExt::Mode() const
{
    return device != nullptr ? device->GetSinglePassStereo() : kSinglePassStereoNone;
}

// Bit 0 targets the left eye and bit 1 the right, so 3 means both.
uint32_t StereoSupportExt::TargetMask() const
{
    return device != nullptr ? device->GetStereoActiveEyes() : 3u;
}

bool StereoSupportExt::ScissorEnabled() const
{
    return device != nullptr && device->IsScissorEnabled();
}

// Updates the CPU image and the back end's buffer together. Later products are computed from the
// image through ReadMatrix, so a write that skipped it would be lost to them. offset + 64 must
// stay within kStereoGlobalsSize.
void StereoSupportExt::WriteMatrix(int buffer, uint32_t offset, const Matrix4x4f& matrix)
{
    memcpy(images[buffer].bytes + offset, matrix.m_Data, sizeof(matrix.m_Data));
    impl->UploadStereoMatrix(buffer, offset, matrix);
}

void StereoSupportExt::WriteVector(int buffer, uint32_t offset, const Vector4f& vector)
{
    // Copied by component, so the bytes land in x, y, z, w order whatever the layout of Vector4f.
    const float values[4] = {vector.x, vector.y, vector.z, vector.w};
    memcpy(images[buffer].bytes + offset, values, sizeof(values));
    impl->UploadStereoVector(buffer, offset, vector);
}

Matrix4x4f StereoSupportExt::ReadMatrix(int buffer, uint32_t offset) const
{
    Matrix4x4f matrix;
    memcpy(matrix.m_Data, images[buffer].bytes + offset, sizeof(matrix.m_Data));
    return matrix;
}

// The order matters: the implementation is installed first so the buffers are created on it, and
// the scale and offset vectors are written before creation because the images are passed as the
// first contents.
void StereoSupportExt::Initialize(ISinglePassStereoImpl* implementation, GfxDevice* owner)
{
    if (implementation != nullptr)
        impl = implementation;
    device = owner;

    // Indexed by buffer, then eye; x and y are the scale, z and w the offset. The right eye in
    // image 1 goes to byte 1056 + 16 = 1072 and gets half the width, starting at half.
    const Vector4f scaleOffsets[2][2] = {{Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)},
                                         {Vector4f(0.5f, 1, 0, 0), Vector4f(0.5f, 1, 0.5f, 0)}};
    for (int buffer = 0; buffer < 2; ++buffer)
        for (int eye = 0; eye < kStereoEyeCount; ++eye)
        {
            const Vector4f& v = scaleOffsets[buffer][eye];
            const float values[4] = {v.x, v.y, v.z, v.w};
            memcpy(images[buffer].bytes + kStereoGlobalsScaleOffset + 16 * eye, values, sizeof(values));
        }

    const int globals = FastPropertyName::FromName("TevraStereoGlobals").index;
    const int leftRight = FastPropertyName::FromName("TevraStereoGlobals_LeftRight").index;
    impl->CreateStereoConstantBuffer(kStereoExtMonoBuffer, globals, kStereoGlobalsSize, images[0].bytes);
    impl->CreateStereoConstantBuffer(kStereoExtEyesBuffer, leftRight, kStereoGlobalsSize, images[1].bytes);
    if (device == nullptr)
        return;
    // Both eyes name the same block because it holds a slot for each of them; the eye index below
    // has a separate name per eye.
    device->BindStereoConstantBuffers(leftRight, leftRight, globals, kStereoGlobalsSize);
    const int eyeIndex = FastPropertyName::FromName("TevraStereoEyeIndex").index;
    const int left = FastPropertyName::FromName("TevraEyeIndex_Left").index;
    const int right = FastPropertyName::FromName("TevraEyeIndex_Right").index;
    device->BindStereoConstantBuffers(left, right, eyeIndex, 16);
    // Straight into the device's state: its setters are the back ends' overrides, which may not
    // be ready while the back end is still being made.
    device->m_Frame.singlePassStereo = kSinglePassStereoNone;
    device->m_Frame.stereoActiveEyes = 3;
    device->m_Frame.stateDirty = true;
    currentEye = kStereoEyeBoth;
}

// Sets the eye that the next draw starts from: left in the stereo modes, 2 in monoscopic. Only
// side-by-side moves the viewport, on entry and on leaving.
void StereoSupportExt::SetSinglePassStereo(int mode)
{
    if (mode == kSinglePassStereoSideBySide)
    {
        impl->ApplyEyeViewport(viewports[kStereoEyeLeft]);
        currentEye = kStereoEyeLeft;
    }
    else if (mode == kSinglePassStereoInstancing || mode == kSinglePassStereoMultiview)
        currentEye = kStereoEyeLeft;
    else
    {
        // Mode() still answers with the mode being left, because the device stores the new one
        // after this call. That is how leaving side-by-side is noticed and the device's full
        // viewport put back.
        if (Mode() == kSinglePassStereoSideBySide && device != nullptr)
            impl->ApplyEyeViewport(device->GetViewport());
        currentEye = kStereoEyeBoth;
    }
}

// Works in two passes: the first switch fills the per-eye store, the second publishes to the image
// and the back end. An unsupported kind falls to the default of both and logs two errors, or one
// when perEyeOnly ends the call early.
void StereoSupportExt::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix, bool perEyeOnly)
{
    FAIL_IF(!StereoExtValidEye(eye), "Invalid param to SetStereoMatrix()");
    StereoEyeMatrices& m = eyeMatrices[StereoExtSlotOfEye(eye)];
    switch (kind)
    {
        case kStereoMatrixProjection:
        {
            m.projection = matrix;
            // The device converts this copy in place for its depth range and y direction, while
            // projection keeps what the caller passed. The view-projection is not refreshed here;
            // setting the view afterwards or calling UpdateStereoViewProjection does that.
            m.deviceProjection = matrix;
            if (device != nullptr)
                device->CalculateDeviceProjectionMatrix(m.deviceProjection, GetGraphicsCaps().usesOpenGLDepthRange,
                                                        device->GetInvertProjectionMatrix());
            break;
        }
        case kStereoMatrixView:
            m.view = matrix;
            // Per-eye product only, because the image does not hold the new view yet. The second
            // switch publishes the other product once it does.
            UpdateStereoViewProjection(eye, true);
            break;
        case kStereoMatrixEyeView: m.kind4 = matrix; break;
        case kStereoMatrixEyeCameraToWorld: m.kind5 = matrix; break;
        case kStereoMatrixNonJitteredProjection: m.kind16 = matrix; break;
        case kStereoMatrixInverseNonJitteredProjection: m.kind17 = matrix; break;
        default: TEVRA_LOG_ERROR("Trying to set an unsupported stereo matrix."); break;
    }
    if (perEyeOnly)
        return;

    const int buffer = StereoExtBufferOfEye(eye);
    // The right eye's values sit one matrix further on: the kind 5 matrix goes to 896 + 64 = 960,
    // for example.
    const uint32_t matrixStep = 64u * uint32_t(StereoExtSlotOfEye(eye));
    switch (kind)
    {
        case kStereoMatrixProjection: WriteMatrix(buffer, kStereoGlobalsProjection + matrixStep, m.deviceProjection); break;
        case kStereoMatrixView:
        {
            // Has to come before UpdateStereoViewProjection, which reads the view back from the
            // image.
            WriteMatrix(buffer, kStereoGlobalsView + matrixStep, matrix);
            Matrix4x4f inverse;
            // A view that cannot be inverted publishes a zero inverse instead of whatever the
            // failed call left in the variable.
            if (!InvertAffineMatrix(matrix, inverse))
                inverse = StereoExtZeroMatrix();
            WriteMatrix(buffer, kStereoGlobalsInverseView + matrixStep, inverse);
            UpdateStereoViewProjection(eye, false);
            break;
        }
        case kStereoMatrixEyeView: WriteMatrix(buffer, kStereoGlobalsKind4 + matrixStep, matrix); break;
        case kStereoMatrixNonJitteredProjection: WriteMatrix(buffer, kStereoGlobalsKind16 + matrixStep, matrix); break;
        case kStereoMatrixInverseNonJitteredProjection:
            WriteMatrix(buffer, kStereoGlobalsKind17 + matrixStep, matrix);
            break;
        case kStereoMatrixEyeCameraToWorld:
            WriteMatrix(buffer, kStereoGlobalsKind5 + matrixStep, matrix);
            // The fourth column is the translation, published as a point with w = 1. Vectors step
            // by 16 bytes, so the right eye's goes to 1024 + 16 = 1040.
            WriteVector(buffer, kStereoGlobalsWorldSpaceCameraPos + 16u * uint32_t(StereoExtSlotOfEye(eye)),
                        Vector4f(matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3), 1.0f));
            break;
        default: TEVRA_LOG_ERROR("Invalid param to SetStereoMatrix()"); break;
    }
}

// The projection comes back as it was set, but the view-projection is built from the device form.
// An invalid eye or kind logs an error and leaves out untouched.
void StereoSupportExt::GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const
{
    FAIL_IF(!StereoExtValidEye(eye), "Trying to get an unsupported stereo matrix.");
    const StereoEyeMatrices& m = eyeMatrices[StereoExtSlotOfEye(eye)];
    switch (kind)
    {
        case kStereoMatrixProjection: out = m.projection; break;
        case kStereoMatrixView: out = m.view; break;
        case kStereoMatrixViewProjection: out = m.viewProjection; break;
        case kStereoMatrixEyeView: out = m.kind4; break;
        case kStereoMatrixEyeCameraToWorld: out = m.kind5; break;
        case kStereoMatrixNonJitteredProjection: out = m.kind16; break;
        case kStereoMatrixInverseNonJitteredProjection: out = m.kind17; break;
        default: TEVRA_LOG_ERROR("Trying to get an unsupported stereo matrix."); break;
    }
}

// Computes two products from two sources. The per-eye one uses eyeMatrices; the published one uses
// the image, where the left eye and eye 2 have separate values and where a pop may have restored
// older matrices.
void StereoSupportExt::UpdateStereoViewProjection(int eye, bool cpuOnly)
{
    FAIL_IF(!StereoExtValidEye(eye), "Invalid eye %d for the stereo view-projection", eye);
    const int slot = StereoExtSlotOfEye(eye);
    StereoEyeMatrices& m = eyeMatrices[slot];
    m.viewProjection = m.deviceProjection * m.view;
    if (cpuOnly)
        return;
    const int buffer = StereoExtBufferOfEye(eye);
    const uint32_t step = 64u * uint32_t(slot);
    const Matrix4x4f projection = ReadMatrix(buffer, kStereoGlobalsProjection + step);
    const Matrix4x4f view = ReadMatrix(buffer, kStereoGlobalsView + step);
    WriteMatrix(buffer, kStereoGlobalsViewProjection + step, projection * view);
}

// Eye 2 is refused because viewports has two elements. The rectangle is applied at once only for
// the eye being drawn in side-by-side mode; otherwise it waits in the store until a mode change, a
// draw or SwitchToEye uses it.
void StereoSupportExt::SetStereoViewport(int eye, const Rectf& rect, bool storeOnly)
{
    FAIL_IF(eye != kStereoEyeLeft && eye != kStereoEyeRight, "Invalid eye %d for a stereo viewport", eye);
    viewports[eye] = rect;
    if (!storeOnly && Mode() == kSinglePassStereoSideBySide && eye == currentEye)
        impl->ApplyEyeViewport(rect);
}

const Rectf& StereoSupportExt::GetStereoViewport(int eye) const
{
    // Any eye but the right one, eye 2 included, reads the left viewport.
    return viewports[eye == kStereoEyeRight ? 1 : 0];
}

void StereoSupportExt::SetStereoScissorRects(const Rectf& left, const Rectf& right)
{
    impl->EnableEyeScissor();
    scissorRects[kStereoEyeLeft] = left;
    scissorRects[kStereoEyeRight] = right;
    // In monoscopic mode currentEye is 2, which would index past the array, so the rectangles are
    // just stored.
    if (currentEye == kStereoEyeLeft || currentEye == kStereoEyeRight)
        impl->ApplyEyeScissor(scissorRects[currentEye]);
}

// Copies the whole of image 1 onto a stack, so pushes can nest. The monoscopic image and
// eyeMatrices are not saved.
void StereoSupportExt::PushStereoGlobals()
{
    savedImages.push_back(images[kStereoExtEyesBuffer]);
}

void StereoSupportExt::PopStereoGlobals()
{
    FAIL_IF(savedImages.empty(), "PopStereoGlobals without a matching PushStereoGlobals");
    // Copied before pop_back, since back() refers to the element being removed. The buffer is then
    // uploaded whole, because any part of it may have changed since the push.
    images[kStereoExtEyesBuffer] = savedImages.back();
    savedImages.pop_back();
    impl->UploadStereoConstantBuffer(kStereoExtEyesBuffer, images[kStereoExtEyesBuffer].bytes);
}

// These offsets carry no eye step, so the values land in the left slots of image 0, the same place
// eye 2 writes. eyeMatrices is not touched.
void StereoSupportExt::PublishMonoscopicView(const Matrix4x4f& view, const Matrix4x4f& inverseView)
{
    WriteMatrix(kStereoExtMonoBuffer, kStereoGlobalsView, view);
    WriteMatrix(kStereoExtMonoBuffer, kStereoGlobalsInverseView, inverseView);
}

void StereoSupportExt::PublishMonoscopicProjection(const Matrix4x4f& deviceProjection)
{
    WriteMatrix(kStereoExtMonoBuffer, kStereoGlobalsProjection, deviceProjection);
}

void StereoSupportExt::PublishMonoscopicViewProjection(const Matrix4x4f& viewProjection)
{
    WriteMatrix(kStereoExtMonoBuffer, kStereoGlobalsViewProjection, viewProjection);
}

// Negates what image 1 already holds instead of rebuilding it from the set projection, so it must
// run once per real change: a second call would flip the eyes back.
void StereoSupportExt::OnInvertProjectionChanged(const Matrix4x4f& deviceProjection, const Matrix4x4f& viewProjection)
{
    WriteMatrix(kStereoExtMonoBuffer, kStereoGlobalsProjection, deviceProjection);
    WriteMatrix(kStereoExtMonoBuffer, kStereoGlobalsViewProjection, viewProjection);
    if (Mode() == kSinglePassStereoNone)
        return;
    for (int eye = 0; eye < kStereoEyeCount; ++eye)
    {
        const uint32_t step = 64u * uint32_t(eye);
        // Elements are stored by column, so 5, 9 and 13 belong to the second row.
        Matrix4x4f projection = ReadMatrix(kStereoExtEyesBuffer, kStereoGlobalsProjection + step);
        // The second row, columns 1 to 3: y comes out flipped.
        projection[5] = -projection[5];
        projection[9] = -projection[9];
        projection[13] = -projection[13];
        const Matrix4x4f eyeViewProjection = projection * ReadMatrix(kStereoExtEyesBuffer, kStereoGlobalsView + step);
        StereoEyeMatrices& m = eyeMatrices[eye];
        m.deviceProjection = projection;
        m.viewProjection = m.deviceProjection * m.view;
        WriteMatrix(kStereoExtEyesBuffer, kStereoGlobalsProjection + step, projection);
        WriteMatrix(kStereoExtEyesBuffer, kStereoGlobalsViewProjection + step, eyeViewProjection);
    }
}

// Uploads past the image on purpose: the image keeps the real matrices while the buffer holds
// zeros, and a call with zero false sends them again. For the right eye the offsets are 64 and
// 448.
void StereoSupportExt::UploadOtherEye(int otherEye, bool zero)
{
    const uint32_t step = 64u * uint32_t(otherEye);
    const Matrix4x4f none = StereoExtZeroMatrix();
    const uint32_t offsets[2] = {kStereoGlobalsProjection + step, kStereoGlobalsViewProjection + step};
    for (uint32_t offset : offsets)
        impl->UploadStereoMatrix(kStereoExtEyesBuffer, offset, zero ? none : ReadMatrix(kStereoExtEyesBuffer, offset));
}

// Prepares one draw, and AfterDraw undoes the temporary part. With instancing or multiview and a
// single targeted eye, the other eye's projection and view-projection become zero, which collapses
// its geometry to a point.
void StereoSupportExt::BeforeDraw()
{
    const int mode = Mode();
    const uint32_t mask = TargetMask();
    if ((mode == kSinglePassStereoInstancing || mode == kSinglePassStereoMultiview) && mask != 3u)
    {
        // Only a left-eye draw drops instancing; for the right eye alone it stays on and the left
        // eye's matrices are the zeroed ones.
        instancedStereo = mask == 1u ? 0 : 1;
        // The eye that is not targeted draws nothing.
        UploadOtherEye(mask == 1u ? kStereoEyeRight : kStereoEyeLeft, true);
        if (mask == 2u)
        {
            impl->ApplyEyeViewport(viewports[kStereoEyeRight]);
            if (ScissorEnabled())
                impl->ApplyEyeScissor(scissorRects[kStereoEyeRight]);
        }
    }
    // On Metal the eye's viewport is applied again before each side-by-side draw; other renderers
    // keep the one last applied by the mode change, SetStereoViewport or SwitchToEye.
    if (mode == kSinglePassStereoSideBySide && device != nullptr && device->GetRenderer() == kGfxRendererMetal &&
        (currentEye == kStereoEyeLeft || currentEye == kStereoEyeRight))
        impl->ApplyEyeViewport(viewports[currentEye]);
    impl->SelectStereoEye(currentEye, false);
}

// eye must be 0 or 1, as it indexes the rectangles directly. Selecting just the index is enough
// within a draw, because BeforeDraw has already selected the globals.
void StereoSupportExt::SwitchToEye(int eye)
{
    currentEye = eye;
    impl->ApplyEyeViewport(viewports[eye]);
    if (ScissorEnabled())
        impl->ApplyEyeScissor(scissorRects[eye]);
    impl->SelectStereoEye(eye, true);
}

void StereoSupportExt::DispatchDraw(const StereoDrawArgs& args)
{
    const int mode = Mode();
    if (mode > kSinglePassStereoMultiview)
        return;
    if (mode == kSinglePassStereoSideBySide)
    {
        // No device callback here answers the draw-once query, so each targeted eye draws.
        const uint32_t mask = TargetMask();
        // Eye 2 has no bit in the mask and no partner eye, so the draw starts from the left.
        if (currentEye != kStereoEyeLeft && currentEye != kStereoEyeRight)
            currentEye = kStereoEyeLeft;
        if ((mask & (1u << currentEye)) != 0)
            impl->DrawStereo(args, false);
        // The draw ends on this eye and the next one starts there, which saves a switch. With mask
        // 3, the first draw goes 0 then 1 and the second 1 then 0; with mask 2, later draws start
        // on the right eye and need no switch.
        const int other = 1 - currentEye;
        if ((mask & (1u << other)) != 0)
        {
            SwitchToEye(other);
            impl->DrawStereo(args, false);
        }
        return;
    }
    // Monoscopic and multiview draws are issued once with the flag off; instancing sets it unless
    // BeforeDraw cleared instancedStereo.
    impl->DrawStereo(args, mode == kSinglePassStereoInstancing && instancedStereo != 0);
}

// Repeats BeforeDraw's test, so the mode and the mask must not change between the two, or the
// zeroed matrices would stay in the buffer.
void StereoSupportExt::AfterDraw()
{
    const int mode = Mode();
    const uint32_t mask = TargetMask();
    if ((mode != kSinglePassStereoInstancing && mode != kSinglePassStereoMultiview) || mask == 3u)
        return;
    instancedStereo = 1;
    UploadOtherEye(mask == 1u ? kStereoEyeRight : kStereoEyeLeft, false);
    if (mask == 2u)
    {
        // The left viewport and scissor are the resting state between instanced and multiview
        // draws; BeforeDraw moved them for the right eye alone.
        impl->ApplyEyeViewport(viewports[kStereoEyeLeft]);
        if (ScissorEnabled())
            impl->ApplyEyeScissor(scissorRects[kStereoEyeLeft]);
    }
}

// ---- the device's operations ----------------------------------------------------------------

void GfxDevice::DefaultSetStereoMatrix(int eye, int matrixType, const Matrix4x4f& matrix)
{
    m_Stereo.SetStereoMatrix(eye, matrixType, matrix, false);
}

void GfxDevice::DefaultGetStereoMatrix(int eye, int matrixType, Matrix4x4f& out) const
{
    m_Stereo.GetStereoMatrix(eye, matrixType, out);
}

void GfxDevice::DefaultUpdateStereoViewProjection(int eye)
{
    m_Stereo.UpdateStereoViewProjection(eye, false);
}

void GfxDevice::DefaultSetStereoViewport(int eye, const Rectf& rect)
{
    m_Stereo.SetStereoViewport(eye, rect, false);
}

// The array parameter is just a pointer, so the caller must supply two rectangles, left first.
void GfxDevice::DefaultSetStereoScissor(const Rectf rects[kStereoEyeCount])
{
    m_Stereo.SetStereoScissorRects(rects[0], rects[1]);
}

void GfxDevice::DefaultPushStereoGlobals()
{
    m_Stereo.PushStereoGlobals();
}

void GfxDevice::DefaultPopStereoGlobals()
{
    m_Stereo.PopStereoGlobals();
}
