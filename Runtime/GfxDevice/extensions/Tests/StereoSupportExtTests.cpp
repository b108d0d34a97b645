// The stereo extension over the null device, with a back end that records every call and keeps
// its own copy of the two stereo constant buffers as the uploads leave them.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/extensions/SinglePassStereoImpl.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Keeps two logs: calls for the order of viewport, scissor, eye and draw operations, and uploads
// for partial buffer writes. Keeping them apart lets a test compare a whole draw sequence without
// listing each matrix upload.
class StereoExtRecordingImpl : public ISinglePassStereoImpl
{
public:
    // Records x alone, so tests give rectangles a distinct x to tell them apart.
    void ApplyEyeViewport(const Rectf& rect) override { calls.push_back("viewport " + std::to_string(int(rect.x))); }
    void EnableEyeScissor() override { calls.push_back("scissor on"); }
    void ApplyEyeScissor(const Rectf& rect) override { calls.push_back("scissor " + std::to_string(int(rect.x))); }
    void SelectStereoEye(int eye, bool indexOnly) override
    {
        calls.push_back("eye " + std::to_string(eye) + (indexOnly ? " index" : ""));
    }
    // Creation goes into neither log, so both are still empty after Initialize unless something
    // else was called.
    void CreateStereoConstantBuffer(int index, int nameID, uint32_t size, const void* data) override
    {
        names[index] = nameID;
        memcpy(buffers[index], data, size);
    }
    void UploadStereoConstantBuffer(int index, const void* data) override
    {
        calls.push_back("upload all " + std::to_string(index));
        memcpy(buffers[index], data, kStereoGlobalsSize);
    }
    void UploadStereoMatrix(int index, uint32_t offset, const Matrix4x4f& matrix) override
    {
        // Written as buffer@offset: the right eye's view in buffer 1 reads "1@192".
        uploads.push_back(std::to_string(index) + "@" + std::to_string(offset));
        memcpy(buffers[index] + offset, matrix.m_Data, 64);
    }
    void UploadStereoVector(int index, uint32_t offset, const Vector4f& vector) override
    {
        uploads.push_back(std::to_string(index) + "@" + std::to_string(offset));
        const float values[4] = {vector.x, vector.y, vector.z, vector.w};
        memcpy(buffers[index] + offset, values, 16);
    }
    void DrawStereo(const StereoDrawArgs&, bool instanced) override
    {
        calls.push_back(std::string("draw") + (instanced ? " instanced" : ""));
        // A snapshot taken at the draw, because AfterDraw puts the zeroed matrices back and the
        // final buffer no longer shows what the draw saw.
        memcpy(bufferOneAtDraw, buffers[1], kStereoGlobalsSize);
    }

    std::string Calls() const
    {
        std::string text;
        for (const std::string& call : calls)
            text += (text.empty() ? "" : "; ") + call;
        return text;
    }
    float Float(int buffer, uint32_t offset) const
    {
        float value;
        memcpy(&value, buffers[buffer] + offset, sizeof(value));
        return value;
    }

    std::vector<std::string> calls;
    std::vector<std::string> uploads;
    // -1 stands for a buffer that was not created.
    int names[2] = {-1, -1};
    uint8_t buffers[2][kStereoGlobalsSize] = {};
    uint8_t bufferOneAtDraw[kStereoGlobalsSize] = {};
};

class StereoSupportExtTest : public ::testing::Test
{
protected:
    // Replaces the do-nothing implementation before each test, with the device as owner so that
    // mode and mask are read from it.
    void SetUp() override { Stereo().Initialize(&m_Impl, &m_Device); }
    StereoSupportExt& Stereo() { return m_Device.GetStereoSupport(); }

    // The translation is the fourth column. Matrices are stored by column, so x, y and z sit at
    // bytes 48, 52 and 56, the offsets the tests add to a matrix's start.
    static Matrix4x4f Translated(float x, float y, float z)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 3) = x;
        m.Get(1, 3) = y;
        m.Get(2, 3) = z;
        return m;
    }
    static float ImageFloat(const uint8_t* image, uint32_t offset)
    {
        float value;
        memcpy(&value, image + offset, sizeof(value));
        return value;
    }
    static bool AllZero(const uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    }

    NullGfxDevice m_Device;
    StereoExtRecordingImpl m_Impl;
};

TEST_F(StereoSupportExtTest, StartCreatesBothBuffersWithTheEyeScaleAndOffsetAndPairsThem)
{
    EXPECT_EQ(m_Impl.names[0], FastPropertyName::FromName("TevraStereoGlobals").index);
    // Offset + 16 is the right eye's vector; a further 8 bytes reach its third component, the x
    // offset.
    EXPECT_EQ(m_Impl.names[1], FastPropertyName::FromName("TevraStereoGlobals_LeftRight").index);
    // Image 0: (1, 1, 0, 0) for both eyes; image 1: the two halves of a double-wide target.
    EXPECT_EQ(m_Impl.Float(0, kStereoGlobalsScaleOffset + 16), 1.0f);
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsScaleOffset), 0.5f);
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsScaleOffset + 16), 0.5f);
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsScaleOffset + 16 + 8), 0.5f) << "the right half's x offset";
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsScaleOffset + 8), 0.0f);
    // One pairing is for the globals block and one for the eye index.
    EXPECT_EQ(m_Device.CountCalls("BindStereoConstantBuffers"), 2u);
    EXPECT_EQ(m_Device.GetStereoActiveEyes(), 3u);
    EXPECT_EQ(m_Device.GetSinglePassStereo(), kSinglePassStereoNone);
    EXPECT_EQ(Stereo().GetCurrentEye(), kStereoEyeBoth);
}

TEST_F(StereoSupportExtTest, UnsupportedKindsAreLoggedAndChangeNothing)
{
    struct Case
    {
        int kind;
        bool set;
        std::vector<const char*> messages;
    };
    // A refused set logs twice because SetStereoMatrix has two switches, one for the per-eye store
    // and one for publishing. A refused read has one.
    const Case cases[] = {
        {kStereoMatrixViewProjection, true, {"Trying to set an unsupported stereo matrix.", "Invalid param to SetStereoMatrix()"}},
        {2, true, {"Trying to set an unsupported stereo matrix.", "Invalid param to SetStereoMatrix()"}},
        {2, false, {"Trying to get an unsupported stereo matrix."}},
    };
    for (const Case& c : cases)
    {
        uint8_t before[kStereoGlobalsSize];
        memcpy(before, Stereo().GetImage(1), sizeof(before));
        LogCapture capture;
        // The nines mark the output, so a read that wrote anything to this element would show.
        Matrix4x4f out = Translated(9, 9, 9);
        if (c.set)
            Stereo().SetStereoMatrix(kStereoEyeLeft, c.kind, Translated(1, 2, 3));
        else
            Stereo().GetStereoMatrix(kStereoEyeLeft, c.kind, out);
        for (const char* message : c.messages)
            EXPECT_TRUE(capture.Contains(message)) << c.kind << ": " << capture.Text();
        EXPECT_EQ(memcmp(before, Stereo().GetImage(1), sizeof(before)), 0) << c.kind;
        EXPECT_EQ(out.Get(0, 3), 9.0f) << "a refused read leaves the output";
        EXPECT_TRUE(m_Impl.uploads.empty()) << c.kind;
    }
}

TEST_F(StereoSupportExtTest, TheRightEyesViewUpdatesItsInverseAndViewProjectionInBufferOneOnly)
{
    // The projection goes first because image 1 starts as zeros and the published product would
    // otherwise be zero. Its own upload is then cleared from the log.
    Stereo().SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, Translated(0, 0, 0));
    m_Impl.uploads.clear();
    uint8_t monoBefore[kStereoGlobalsSize];
    memcpy(monoBefore, Stereo().GetImage(0), sizeof(monoBefore));

    Stereo().SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, Translated(-4, 0, 0));
    // View at 128 + 64, inverse at 256 + 64 and view-projection at 384 + 64, in the order they
    // must be written: the product reads the view back from the image.
    const std::vector<std::string> expected = {"1@192", "1@320", "1@448"};
    EXPECT_EQ(m_Impl.uploads, expected);
    EXPECT_EQ(memcmp(monoBefore, Stereo().GetImage(0), sizeof(monoBefore)), 0);
    // Byte 256 + 64 + 48 = 368 holds the inverse's x translation; undoing a move by -4 gives 4.
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsInverseView + 64 + 48), 4.0f) << "the inverse's translation";
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsViewProjection + 64 + 48), -4.0f);
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsView + 48), 0.0f) << "the left eye keeps its own";
    // The per-eye copy is computed separately from the published product, so it is checked as
    // well.
    Matrix4x4f out;
    Stereo().GetStereoMatrix(kStereoEyeRight, kStereoMatrixViewProjection, out);
    EXPECT_EQ(out.Get(0, 3), -4.0f);
}

TEST_F(StereoSupportExtTest, TheCameraToWorldKindPublishesItsTranslation)
{
    struct Case
    {
        int eye;
        int buffer;
        uint32_t offset;
    };
    // The right eye's vector is 16 bytes after the left one's. Eye 2 uses the left offset, but in
    // buffer 0.
    const Case cases[] = {{kStereoEyeLeft, 1, 1024}, {kStereoEyeRight, 1, 1040}, {kStereoEyeBoth, 0, 1024}};
    for (const Case& c : cases)
    {
        Stereo().SetStereoMatrix(c.eye, kStereoMatrixEyeCameraToWorld, Translated(1, 2, 3));
        const uint8_t* image = Stereo().GetImage(c.buffer);
        EXPECT_EQ(ImageFloat(image, c.offset), 1.0f) << c.eye;
        EXPECT_EQ(ImageFloat(image, c.offset + 4), 2.0f) << c.eye;
        EXPECT_EQ(ImageFloat(image, c.offset + 8), 3.0f) << c.eye;
        // w is 1, because the translation is published as a point.
        EXPECT_EQ(ImageFloat(image, c.offset + 12), 1.0f) << c.eye;
        EXPECT_EQ(m_Impl.Float(c.buffer, c.offset + 8), 3.0f) << c.eye << ": uploaded";
    }
}

TEST_F(StereoSupportExtTest, SideBySideDrawsEachTargetedEye)
{
    struct Case
    {
        uint32_t mask;
        const char* expected;
    };
    // BeforeDraw selects eye 0 whatever the mask is. With mask 2 the left draw is skipped and the
    // switch to eye 1 follows directly; with mask 1 no switch happens.
    const Case cases[] = {
        {3, "eye 0; draw; viewport 100; eye 1 index; draw"},
        {2, "eye 0; viewport 100; eye 1 index; draw"},
        {1, "eye 0; draw"},
    };
    for (const Case& c : cases)
    {
        // A fresh device per case, since a draw leaves the eye it ended on current and the next
        // case would otherwise start from there.
        NullGfxDevice device;
        StereoExtRecordingImpl impl;
        StereoSupportExt& stereo = device.GetStereoSupport();
        stereo.Initialize(&impl, &device);
        device.SetStereoViewport(kStereoEyeRight, Rectf(100, 0, 100, 100));
        device.SetSinglePassStereo(kSinglePassStereoSideBySide);
        device.SetStereoActiveEyes(c.mask);
        // Drops the left viewport that entering side-by-side applied, leaving just the calls of
        // the draw.
        impl.calls.clear();
        stereo.BeforeDraw();
        stereo.DispatchDraw(StereoDrawArgs());
        stereo.AfterDraw();
        EXPECT_EQ(impl.Calls(), c.expected) << "mask " << c.mask;
    }
}

TEST_F(StereoSupportExtTest, InstancingForTheLeftEyeZeroesTheRightEyeDuringTheDrawOnly)
{
    // Both matrices are non-zero, so zeros seen at the draw can only come from the temporary
    // upload.
    Stereo().SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, Translated(0, 0, 5));
    Stereo().SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, Translated(1, 0, 0));
    m_Device.SetSinglePassStereo(kSinglePassStereoInstancing);
    m_Device.SetStereoActiveEyes(1);
    Stereo().BeforeDraw();
    Stereo().DispatchDraw(StereoDrawArgs());
    EXPECT_EQ(m_Impl.calls.back(), "draw") << "one eye: not instanced";
    // The right eye's projection is at byte 64 and its view-projection at 448; its view at 192
    // must keep its value.
    EXPECT_TRUE(AllZero(m_Impl.bufferOneAtDraw + kStereoGlobalsProjection + 64, 64));
    EXPECT_TRUE(AllZero(m_Impl.bufferOneAtDraw + kStereoGlobalsViewProjection + 64, 64));
    EXPECT_FALSE(AllZero(m_Impl.bufferOneAtDraw + kStereoGlobalsView + 64, 64)) << "only the two are zeroed";
    Stereo().AfterDraw();
    // The image was never zeroed, so equality with it shows that AfterDraw sent the real matrices
    // again.
    EXPECT_EQ(memcmp(m_Impl.buffers[1] + 64, Stereo().GetImage(1) + 64, 64), 0) << "projection restored";
    EXPECT_EQ(memcmp(m_Impl.buffers[1] + 448, Stereo().GetImage(1) + 448, 64), 0) << "view-projection restored";
    // Byte 64 + 56 = 120 is the projection's z translation. A non-zero value rules out that the
    // comparisons above matched two blocks of zeros.
    EXPECT_NE(m_Impl.Float(1, kStereoGlobalsProjection + 64 + 56), 0.0f);

    // With both eyes targeted nothing is zeroed or restored, and instancedStereo is back at 1
    // after the previous draw.
    m_Device.SetStereoActiveEyes(3);
    m_Impl.calls.clear();
    Stereo().BeforeDraw();
    Stereo().DispatchDraw(StereoDrawArgs());
    EXPECT_EQ(m_Impl.Calls(), "eye 0; draw instanced") << "both eyes from one instanced draw";
}

TEST_F(StereoSupportExtTest, SideBySideAppliesTheLeftViewportAndLeavingItTheFullOne)
{
    // The x values 7 and 3 tell the full viewport from the left eye's in the log.
    m_Device.SetViewport(Rectf(7, 0, 640, 480));
    m_Device.SetStereoViewport(kStereoEyeLeft, Rectf(3, 0, 320, 480));
    m_Impl.calls.clear();
    m_Device.SetSinglePassStereo(kSinglePassStereoSideBySide);
    EXPECT_EQ(m_Impl.Calls(), "viewport 3");
    EXPECT_EQ(Stereo().GetCurrentEye(), kStereoEyeLeft);
    m_Device.SetSinglePassStereo(kSinglePassStereoNone);
    // The 7 comes from the device's own viewport, applied because the mode being left was
    // side-by-side.
    EXPECT_EQ(m_Impl.Calls(), "viewport 3; viewport 7");
    EXPECT_EQ(Stereo().GetCurrentEye(), kStereoEyeBoth);
    m_Device.SetSinglePassStereo(kSinglePassStereoInstancing);
    m_Device.SetSinglePassStereo(kSinglePassStereoNone);
    EXPECT_EQ(m_Impl.Calls(), "viewport 3; viewport 7") << "only double-wide moves the viewport";
}

TEST_F(StereoSupportExtTest, APopWithNothingSavedIsRefused)
{
    // The view moves from 2 to 6 between push and pop, so reading 2 afterwards shows the saved
    // block came back. The matrix uploads go to the other log, which leaves the whole-buffer
    // upload as the one entry in calls.
    Stereo().SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translated(2, 0, 0));
    Stereo().PushStereoGlobals();
    Stereo().SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translated(6, 0, 0));
    Stereo().PopStereoGlobals();
    EXPECT_EQ(m_Impl.Calls(), "upload all 1");
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsView + 48), 2.0f) << "the saved block is back in the buffer";

    LogCapture capture;
    // The stack is empty by now, so this pop must return before it touches the image or the back
    // end.
    Stereo().PopStereoGlobals();
    EXPECT_TRUE(capture.Contains("PopStereoGlobals without a matching PushStereoGlobals")) << capture.Text();
    EXPECT_EQ(m_Impl.Calls(), "upload all 1") << "nothing uploaded";
    EXPECT_EQ(ImageFloat(Stereo().GetImage(1), kStereoGlobalsView + 48), 2.0f);
}

TEST_F(StereoSupportExtTest, TheDevicesOwnMatricesReachTheMonoscopicBuffer)
{
    m_Device.SetViewMatrix(Translated(0, 0, -3));
    // Byte 56 in a matrix is the z translation; a view that moves by -3 has an inverse that moves
    // by 3.
    EXPECT_EQ(m_Impl.Float(0, kStereoGlobalsView + 56), -3.0f);
    EXPECT_EQ(m_Impl.Float(0, kStereoGlobalsInverseView + 56), 3.0f);
    m_Device.SetProjectionMatrix(Translated(0, 0, 0));
    m_Device.UpdateViewProjectionMatrix();
    // Compared with the device's own value and not a literal, as the device may convert the
    // projection. Float 14 is the same element as byte 56.
    EXPECT_EQ(m_Impl.Float(0, kStereoGlobalsViewProjection + 56), m_Device.GetBuiltinShaderValues().matrices[kBuiltinMatrixViewProjection][14]);
    EXPECT_EQ(m_Impl.Float(1, kStereoGlobalsView + 56), 0.0f) << "the eyes' buffer is the eyes' own";
}
} // namespace
