// The device's transforms: the projection in device convention, the inverted projection, the
// view and world matrices, and snapshots of the shared render state.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A perspective projection with distinct elements, so that each row's treatment shows.
Matrix4x4f SampleProjection()
{
    // The elements run from 1 to 16, so none is zero and no two are equal; a negated, swapped or
    // blended row cannot look like an untouched one.
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    return m;
}

// Overrides the two depth capabilities for one scope. They are global, so without the destructor a
// test's choice would leak into the tests after it, including when an ASSERT leaves the test
// early.
class CapsScope
{
public:
    // The member initializers run before the body, so the old values are saved before they are
    // overwritten.
    CapsScope(bool openGLDepthRange, bool reverseZ)
        : m_OpenGL(GetGraphicsCaps().usesOpenGLDepthRange), m_Reverse(GetGraphicsCaps().reversedDepth)
    {
        GetGraphicsCaps().usesOpenGLDepthRange = openGLDepthRange;
        GetGraphicsCaps().reversedDepth = reverseZ;
    }
    ~CapsScope()
    {
        GetGraphicsCaps().usesOpenGLDepthRange = m_OpenGL;
        GetGraphicsCaps().reversedDepth = m_Reverse;
    }

private:
    bool m_OpenGL;
    bool m_Reverse;
};

// Runs one matrix through the combinations of depth range, reversed depth and y inversion. Only
// rows 1 and 2 may change.
TEST(GfxDeviceTransforms, DeviceProjectionConventions)
{
    const Matrix4x4f p = SampleProjection();
    struct Case
    {
        const char* what;
        bool openGLDepthRange;
        bool reverseZ;
        bool invertY;
        float row1[4];
        float row2[4];
    };
    // Row r, column c is element r + 4c; p's row 1 is 2, 6, 10, 14, row 2 is 3, 7, 11, 15 and
    // row 3 is 4, 8, 12, 16.
    const Case cases[] = {
        {"OpenGL range", true, false, false, {2, 6, 10, 14}, {3, 7, 11, 15}},
        {"OpenGL range ignores invertY", true, false, true, {2, 6, 10, 14}, {3, 7, 11, 15}},
        {"OpenGL range, reversed-Z", true, true, false, {2, 6, 10, 14}, {-3, -7, -11, -15}},
        {"0..1 depth", false, false, false, {2, 6, 10, 14}, {3.5f, 7.5f, 11.5f, 15.5f}},
        {"0..1 depth, y inverted", false, false, true, {-2, -6, -10, -14}, {3.5f, 7.5f, 11.5f, 15.5f}},
        {"0..1 depth, reversed-Z", false, true, false, {2, 6, 10, 14}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        // The scope is declared ahead of the device and ends with the iteration, so the device
        // lives entirely under this case's capabilities and the next case starts from the original
        // ones.
        CapsScope caps(c.openGLDepthRange, c.reverseZ);
        MinimalGfxDevice device;
        // The conversion works in place, so it gets a copy and p stays available for comparison.
        Matrix4x4f m = p;
        device.CalculateDeviceProjectionMatrix(m, c.openGLDepthRange, c.invertY);
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_FLOAT_EQ(c.row1[column], m.Get(1, column)) << c.what << ", row 1 column " << column;
            // For 0..1 depth the new row 2 is the average of rows 2 and 3: (3 + 4) / 2 = 3.5 in
            // column 0. Reversed depth negates row 2 first, giving (-3 + 4) / 2 = 0.5, and in the
            // OpenGL range the negation is the whole change.
            EXPECT_FLOAT_EQ(c.row2[column], m.Get(2, column)) << c.what << ", row 2 column " << column;
            // Rows 0 and 3 are compared exactly, since no arithmetic may touch them.
            EXPECT_EQ(p.Get(0, column), m.Get(0, column)) << c.what;
            EXPECT_EQ(p.Get(3, column), m.Get(3, column)) << c.what;
        }
    }
}

TEST(GfxDeviceTransforms, SettingTheProjectionKeepsTheCallersMatrix)
{
    // 0..1 depth makes the device's matrix differ from the caller's, so the two getters below
    // cannot pass by returning the same matrix.
    CapsScope caps(false, false);
    MinimalGfxDevice device;
    // Flags already raised on the new device would break the exact comparison below, which expects
    // the projection flag and no other.
    device.ClearMatrixChangeFlags();
    const Matrix4x4f p = SampleProjection();
    device.SetProjectionMatrix(p);
    EXPECT_EQ(0, memcmp(p.GetPtr(), device.GetProjectionMatrix().GetPtr(), sizeof(float) * 16));
    // Row 2, column 0 was 3 and row 3 holds 4 there, so the converted element is 3.5 while the
    // caller's matrix keeps its 3.
    EXPECT_FLOAT_EQ(3.5f, device.GetDeviceProjectionMatrix().Get(2, 0));
    EXPECT_EQ(uint32_t(kGfxMatrixProjectionChanged), device.GetMatrixChangeFlags());
    EXPECT_TRUE(device.GetBuiltinShaderValues().dirty);
}

TEST(GfxDeviceTransforms, InvertingTheProjectionFlipsOnceAndBackExactly)
{
    MinimalGfxDevice device;
    device.SetProjectionMatrix(SampleProjection());
    // This has to be a copy, because the getter's matrix changes with the calls that follow.
    const Matrix4x4f before = device.GetDeviceProjectionMatrix();
    device.SetInvertProjectionMatrix(true);
    // The repeated call is deliberate: if each call negated the row, the second would undo the
    // first. Only a change of the setting may flip it.
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& inverted = device.GetDeviceProjectionMatrix();
    for (int i = 0; i < 16; ++i)
    {
        // Row 1 occupies elements 1, 5, 9 and 13. The flip is expected in columns 1 to 3 only;
        // element 1, in column 0, keeps its sign.
        const bool flipped = i == 5 || i == 9 || i == 13;
        EXPECT_EQ(flipped ? -before[i] : before[i], inverted[i]) << "element " << i;
    }
    EXPECT_EQ(-1.0f, device.GetBuiltinShaderValues().projectionFlip);
    device.SetInvertProjectionMatrix(false);
    // Negation loses no bits, so flipping back must reproduce the first matrix byte for byte.
    EXPECT_EQ(0, memcmp(before.GetPtr(), device.GetDeviceProjectionMatrix().GetPtr(), sizeof(float) * 16));
    EXPECT_EQ(1.0f, device.GetBuiltinShaderValues().projectionFlip);
}

TEST(GfxDeviceTransforms, ViewMatrixResetsTheWorldAndKeepsItsInverse)
{
    CapsScope caps(true, false); // the identity projection stays the identity on the device
    MinimalGfxDevice device;
    device.SetProjectionMatrix(Matrix4x4f::identity);
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetPosition(Vector3f(5, 0, 0));
    // The world is moved before the view is set, so that the reset to identity has something to
    // undo.
    device.SetWorldMatrix(world);
    Matrix4x4f view = Matrix4x4f::identity;
    view.SetPosition(Vector3f(1, 2, 3));
    // Cleared after the setup calls, so that the exact comparison below sees what SetViewMatrix
    // alone raises. The world flag is not among it, although the world is reset.
    device.ClearMatrixChangeFlags();
    device.SetViewMatrix(view);

    EXPECT_EQ(uint32_t(kGfxMatrixViewChanged), device.GetMatrixChangeFlags());
    EXPECT_EQ(Vector3f(0, 0, 0), device.GetWorldMatrix().GetPosition()) << "world back to identity";
    const BuiltinShaderValues& builtins = device.GetBuiltinShaderValues();
    // The view is a pure translation by (1, 2, 3), so its inverse translates by the negated
    // vector.
    EXPECT_EQ(Vector3f(-1, -2, -3), builtins.matrices[kBuiltinMatrixInverseView].GetPosition());
    // With an identity projection on the device, view-projection equals the view.
    EXPECT_EQ(Vector3f(1, 2, 3), builtins.matrices[kBuiltinMatrixViewProjection].GetPosition());

    // The reset discarded the world set earlier, so it is set again. Its x of 5 and the view's 1
    // add up to the 6 expected next.
    device.SetWorldMatrix(world);
    EXPECT_EQ(Vector3f(6, 2, 3), device.GetWorldViewMatrix().GetPosition()) << "view x world, recomputed";

    Matrix4x4f singular = Matrix4x4f::identity;
    // A zero on the diagonal of an identity makes the determinant zero, so no inverse exists. The
    // stored inverse must then be all zeros and not the one left from the previous view.
    singular.Get(0, 0) = 0.0f;
    device.SetViewMatrix(singular);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, device.GetBuiltinShaderValues().matrices[kBuiltinMatrixInverseView][i]) << i;
}

// Both calls pass the identity matrix, so the winding can only come from the type flags and not
// from the matrix's determinant.
TEST(GfxDeviceTransforms, WorldTransformTypeSetsTheWindingFromOddNegativeScale)
{
    MinimalGfxDevice device;
    device.SetWorldMatrixAndType(Matrix4x4f::identity, kOddNegativeScaleTransform | kUniformScaleTransform);
    device.SetWorldMatrixAndType(Matrix4x4f::identity, kNonUniformScaleTransform);
    const std::vector<std::string> expected = {"SetBackfaceMode(true)", "SetBackfaceMode(false)"};
    // The device logs its calls in order. Comparing the whole list also rules out additional
    // calls, not just wrong arguments.
    EXPECT_EQ(expected, device.calls);
}

// Sets state of many kinds on one device, copies it to a second and compares the two, then uses
// the same snapshot to undo later changes on the first.
TEST(GfxDeviceTransforms, SnapshotRoundTripBetweenDevices)
{
    MinimalGfxDevice source;
    source.SetProjectionMatrix(SampleProjection());
    Matrix4x4f view = Matrix4x4f::identity;
    view.SetPosition(Vector3f(4, 5, 6));
    source.SetViewMatrix(view);
    source.SetInvertProjectionMatrix(true);
    source.SetDepthBias(0.25f, 2.0f);
    source.SetStereoActiveEyes(1);
    source.SetSinglePassStereo(3);
    source.SetInsideFrame(true);

    MinimalGfxDevice target;
    target.CopyRenderStateFrom(source);
    // Snapshot a has a second use: it is restored into the source at the end, so it must be taken
    // before the source is changed again.
    GfxDeviceRenderStateSnapshot a, b;
    source.SaveRenderState(a);
    target.SaveRenderState(b);
    EXPECT_EQ(0, memcmp(a.builtins.matrices, b.builtins.matrices, sizeof(a.builtins.matrices)));
    EXPECT_EQ(0, memcmp(a.builtins.textures, b.builtins.textures, sizeof(a.builtins.textures)));
    EXPECT_EQ(-1.0f, b.builtins.projectionFlip);
    // 64 bytes are the 16 floats of one matrix.
    EXPECT_EQ(0, memcmp(source.GetProjectionMatrix().GetPtr(), target.GetProjectionMatrix().GetPtr(), 64));
    EXPECT_TRUE(target.GetInvertProjectionMatrix());
    EXPECT_TRUE(target.IsInsideFrame());
    EXPECT_EQ(1u, target.GetStereoActiveEyes());
    EXPECT_EQ(3, target.GetSinglePassStereo());
    // GetDepthBias writes through both arguments; the two variables are reused after the restore
    // below.
    float bias = 0, slope = 0;
    target.GetDepthBias(bias, slope);
    EXPECT_EQ(0.25f, bias);
    EXPECT_EQ(2.0f, slope);
    EXPECT_EQ(view.GetPosition(), target.GetViewMatrix().GetPosition());

    // Restoring an earlier snapshot undoes later changes.
    source.SetDepthBias(9.0f, 9.0f);
    // Turning the inversion off also changes the device projection, so the restore has to bring
    // back matrices as well as the flag.
    source.SetInvertProjectionMatrix(false);
    source.RestoreRenderState(a);
    source.GetDepthBias(bias, slope);
    EXPECT_EQ(0.25f, bias);
    EXPECT_TRUE(source.GetInvertProjectionMatrix());
    EXPECT_EQ(0, memcmp(a.builtins.matrices, source.GetBuiltinShaderValues().matrices, sizeof(a.builtins.matrices)));
}
} // namespace

namespace
{
// Element 0 gives s back, so a single read tells which matrix is stored. Element 14, row 2 of
// column 3, adds a depth translation that the projection conversion and the product must carry
// along.
Matrix4x4f Scaled(float s)
{
    Matrix4x4f m;
    m.SetIdentity();
    m[0] = s;
    m[5] = s;
    m[14] = -s;
    return m;
}

TEST(GfxDeviceStereo, MatricesPerEyeAndTheirViewProjection)
{
    MinimalGfxDevice device;
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixProjection, Scaled(2));
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Scaled(3));
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, Scaled(5));
    // The view-projection is derived from the eye's two matrices on request, so this call has to
    // follow both setters.
    device.UpdateStereoViewProjection(kStereoEyeLeft);
    Matrix4x4f deviceProjection = Scaled(2);
    // The expectation goes through the same conversion under the current capabilities, so the test
    // holds for either depth convention.
    device.CalculateDeviceProjectionMatrix(deviceProjection, GetGraphicsCaps().usesOpenGLDepthRange, false);
    const Matrix4x4f expected = deviceProjection * Scaled(3);
    Matrix4x4f out;
    device.GetStereoMatrix(kStereoEyeLeft, kStereoMatrixViewProjection, out);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], out[i]) << i;
    device.GetStereoMatrix(kStereoEyeRight, kStereoMatrixView, out);
    EXPECT_FLOAT_EQ(5.0f, out[0]) << "eyes keep their own";
    device.GetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, out);
    EXPECT_FLOAT_EQ(1.0f, out[0]) << "identity until set";
}

// Each case has one bad argument, the eye or the type. The setter words the two differently, while
// the getter has one message for both.
TEST(GfxDeviceStereo, EyesAndTypesOutOfRangeAreReportedAndChangeNothing)
{
    MinimalGfxDevice device;
    struct Case
    {
        int eye;
        int type;
        const char* setMessage;
        const char* getMessage;
    };
    const Case cases[] = {
        {3, kStereoMatrixView, "Invalid param to SetStereoMatrix()", "Trying to get an unsupported stereo matrix."},
        {-1, kStereoMatrixView, "Invalid param to SetStereoMatrix()", "Trying to get an unsupported stereo matrix."},
        {0, 2, "Trying to set an unsupported stereo matrix.", "Trying to get an unsupported stereo matrix."},
        {1, -1, "Trying to set an unsupported stereo matrix.", "Trying to get an unsupported stereo matrix."},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        device.SetStereoMatrix(c.eye, c.type, Scaled(7));
        // 9 is neither the refused 7 nor the identity's 1, so any write to the output would show.
        Matrix4x4f out = Scaled(9);
        device.GetStereoMatrix(c.eye, c.type, out);
        EXPECT_TRUE(capture.Contains(c.setMessage)) << capture.Text();
        EXPECT_TRUE(capture.Contains(c.getMessage)) << capture.Text();
        EXPECT_FLOAT_EQ(9.0f, out[0]) << "a refused read leaves the output as it was";
    }
    // After all the refused calls each eye must still hold identity matrices; a 7 here would mean
    // that a bad index had reached a real entry.
    for (int eye = 0; eye < kStereoEyeCount; ++eye)
    {
        const StereoEyeMatrices& m = device.GetStereoSupport().GetEyeMatrices(eye);
        EXPECT_FLOAT_EQ(1.0f, m.view[0]) << eye;
        EXPECT_FLOAT_EQ(1.0f, m.projection[0]) << eye;
    }
}

TEST(GfxDeviceStereo, APopPutsBackThePushedGlobalsAndAnEmptyStackIsReported)
{
    MinimalGfxDevice device;
    // Reads the first float of the right eye's view matrix from the raw image. The left eye's
    // matrix of 16 floats comes first, hence the 64 bytes added to the offset. memcpy makes no
    // assumption about alignment.
    auto rightView = [&device]()
    {
        float first;
        memcpy(&first, device.GetStereoSupport().GetImage(1) + kStereoGlobalsView + 64, sizeof(first));
        return first;
    };
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, Scaled(2));
    device.PushStereoGlobals();
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, Scaled(4));
    device.PushStereoGlobals();
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, Scaled(6));
    // The pushes saved 2 and then 4, while 6 was never pushed. The first pop therefore drops 6 and
    // gives 4, and the second gives 2.
    device.PopStereoGlobals();
    EXPECT_FLOAT_EQ(4.0f, rightView());
    device.PopStereoGlobals();
    EXPECT_FLOAT_EQ(2.0f, rightView());
    LogCapture capture;
    // One pop more than there were pushes: it must log and leave the image alone.
    device.PopStereoGlobals();
    EXPECT_TRUE(capture.Contains("PopStereoGlobals without a matching PushStereoGlobals")) << capture.Text();
    EXPECT_FLOAT_EQ(2.0f, rightView()) << "unchanged";
}

TEST(GfxDeviceStereo, InSinglePassStereoTheProjectionIsBothEyesProjection)
{
    MinimalGfxDevice device;
    device.SetProjectionMatrix(Scaled(3));
    EXPECT_FLOAT_EQ(1.0f, device.GetStereoSupport().GetEyeMatrices(1).projection[0])
        << "without stereo the eyes keep theirs";
    // The mode has to be on before the projection is set, as it decides whether
    // SetProjectionMatrix also writes the eyes. That is why the same projection is set a second
    // time.
    device.SetSinglePassStereo(2);
    device.SetProjectionMatrix(Scaled(3));
    for (int eye = 0; eye < kStereoEyeCount; ++eye)
        EXPECT_FLOAT_EQ(3.0f, device.GetStereoSupport().GetEyeMatrices(eye).projection[0]) << eye;
    const Rectf rects[2] = {Rectf(0, 0, 10, 20), Rectf(10, 0, 10, 20)};
    // The scissor call takes both eyes' rectangles at once, indexed by eye, while the viewport
    // call sets one eye. The two right-eye rectangles differ, so storing one in place of the other
    // would fail.
    device.SetStereoScissor(rects);
    device.SetStereoViewport(kStereoEyeRight, Rectf(5, 6, 7, 8));
    EXPECT_EQ(rects[1], device.GetStereoSupport().scissorRects[1]);
    EXPECT_EQ(Rectf(5, 6, 7, 8), device.GetStereoSupport().viewports[1]);
}
} // namespace
