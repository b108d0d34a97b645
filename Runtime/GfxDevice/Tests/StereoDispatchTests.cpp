/*
 * Checks how one stereo draw becomes work for each eye in the different modes, and how the stereo
 * globals are laid out. A recording device plays two parts, graphics device and stereo interface,
 * so what the dispatch asks for ends up in its own log. Viewports, scissors, mode and active eyes
 * are set first, then DispatchDraw runs and the joined log is compared with the expected text.
 * Other tests cover a refused mode and the matrices and vectors derived from an eye's view.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/SinglePassStereoImpl.h"
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A device whose stereo interface writes down what the dispatch asks of it.
class StereoDispatchDevice : public MinimalGfxDevice, public ISinglePassStereoImpl
{
public:
    // The same object is passed twice, once as the device and once as the stereo interface.
    StereoDispatchDevice() { m_Stereo.Initialize(this, this); }
    StereoSupportExt& Stereo() { return m_Stereo; }
    bool IsScissorEnabled() const override { return scissor; }

    using GfxDevice::SetStereoViewport;
    // This override would hide the base's overloads of the same name; the using-declaration keeps
    // the form with an eye argument callable. Logging x alone is enough to tell the eyes apart.
    void SetStereoViewport(const Rectf& rect) override { log.push_back("viewport " + std::to_string(int(rect.x))); }
    void EnableStereoScissor() override { log.push_back("scissor on"); }
    void SetStereoScissorRect(const Rectf& rect) override { log.push_back("scissor " + std::to_string(int(rect.x))); }
    void SetStereoConstants(int eye, uint32_t flags) override
    {
        log.push_back("constants " + std::to_string(eye) + " " + std::to_string(flags));
    }
    void DrawBuffersStereoImpl(const StereoDrawArgs& args) override
    {
        // The entry is written before OnBeforeDrawCall, which leads to SetStereoConstants, so
        // "draw" comes before "constants" in the expected texts.
        log.push_back("draw shift " + std::to_string(args.instanceShift) + " eye " + std::to_string(m_Stereo.currentEye));
        m_Stereo.OnBeforeDrawCall();
    }

    bool scissor = false;
    std::vector<std::string> log;
};

std::string StereoDispatchJoin(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

TEST(StereoDispatch, EachModeDrawsAsItShould)
{
    struct Case
    {
        int mode;
        uint32_t activeEyes;
        bool scissor;
        const char* expected;
    };
    // Eye 2 stands for both eyes, and the first three modes draw once with it; instancing differs
    // only in its shift of 1. Side by side draws once for each bit in the eye mask: 3 gives left
    // then right, 2 gives only the right eye, and 0 draws nothing. The scissor calls appear only
    // when the device has its scissor enabled.
    const Case cases[] = {
        {kSinglePassStereoNone, 3, false, "draw shift 0 eye 2; constants 2 0"},
        {kSinglePassStereoMultiview, 3, false, "draw shift 0 eye 2; constants 2 0"},
        {kSinglePassStereoInstancing, 3, false, "draw shift 1 eye 2; constants 2 0"},
        {kSinglePassStereoSideBySide, 3, false,
         "viewport 0; draw shift 0 eye 0; constants 0 0; viewport 100; draw shift 0 eye 1; constants 1 0"},
        {kSinglePassStereoSideBySide, 2, true, "viewport 100; scissor on; scissor 110; draw shift 0 eye 1; constants 1 0"},
        {kSinglePassStereoSideBySide, 0, false, ""},
    };
    for (const Case& c : cases)
    {
        StereoDispatchDevice device;
        // Only the right eye's viewport is set; the left one is expected to log x = 0.
        device.SetStereoViewport(kStereoEyeRight, Rectf(100, 0, 100, 100));
        const Rectf scissors[2] = {Rectf(10, 0, 50, 50), Rectf(110, 0, 50, 50)};
        device.SetStereoScissor(scissors);
        device.SetSinglePassStereo(c.mode);
        device.SetStereoActiveEyes(c.activeEyes);
        device.scissor = c.scissor;
        device.Stereo().DispatchDraw(StereoDrawArgs());
        EXPECT_EQ(StereoDispatchJoin(device.log), c.expected) << "mode " << c.mode << " eyes " << c.activeEyes;
        EXPECT_EQ(device.Stereo().currentEye, kStereoEyeBoth) << "the dispatch leaves both eyes current";
    }
}

TEST(StereoDispatch, AnUnknownModeIsRefused)
{
    StereoDispatchDevice device;
    // A valid mode is set first, so the checks can tell that the refused call kept it, both in the
    // device and in its stereo part.
    device.SetSinglePassStereo(kSinglePassStereoInstancing);
    LogCapture log;
    device.SetSinglePassStereo(7);
    EXPECT_TRUE(log.Contains("Invalid single-pass stereo mode 7"));
    EXPECT_EQ(device.GetSinglePassStereo(), kSinglePassStereoInstancing);
    EXPECT_EQ(device.Stereo().mode, kSinglePassStereoInstancing);
}

TEST(StereoDispatch, GlobalsCarryEachEyesMatricesInPairs)
{
    StereoDispatchDevice device;
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 3) = -4.0f; // the right eye sits at x = 4
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, view);
    StereoGlobalsBlock block;
    // With no rotation in the view, its inverse simply negates the translation: -4 becomes 4,
    // which is also the eye's position. The left eye was never set and must keep an offset of 0.
    device.Stereo().FillStereoGlobals(block);
    EXPECT_EQ(block.matrices[1][kStereoEyeRight].Get(0, 3), -4.0f);
    EXPECT_EQ(block.matrices[1][kStereoEyeLeft].Get(0, 3), 0.0f);
    EXPECT_EQ(block.matrices[4][kStereoEyeRight].Get(0, 3), 4.0f) << "the inverse view";
    EXPECT_EQ(block.vectors[0][kStereoEyeRight].x, 4.0f) << "the eye's position";
    EXPECT_EQ(block.vectors[1][kStereoEyeLeft].x, 1.0f) << "whole-target scale";
    // The constant buffer's layout: matrix pair k at 128 k, eye 1 64 bytes later; vectors at 1024.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&block);
    // Pair 1 starts at 128 and its second eye lies 64 bytes on, giving 192. For the vectors, pair
    // 1 starts 32 bytes after 1024, giving 1056.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&block.matrices[1][1]) - base, 192);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&block.vectors[1][0]) - base, 1056);
}
} // namespace
