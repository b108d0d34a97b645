// Choosing render texture formats: the sRGB wish from the read-write mode and the colour space,
// the device defaults, and the first depth-stencil format the device renders.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/RenderTextureFormatUtility.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The query installed in SetUp is a lambda without captures, so it reads this variable instead of
// a fixture member.
int s_ColorSpace = 0;

// The shared capabilities record and colour space, restored after each test.
class RenderTextureFormatUtility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The capabilities are saved as a copy, since the tests write to the shared record through
        // the reference this call returns.
        m_SavedCaps = GetGraphicsCaps();
        m_SavedQuery = GetActiveColorSpaceQuery();
        SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        SetActiveColorSpaceQuery(m_SavedQuery);
    }

private:
    GraphicsCaps m_SavedCaps;
    ActiveColorSpaceQuery m_SavedQuery = nullptr;
};

RenderTextureFormat RT(int value)
{
    return static_cast<RenderTextureFormat>(value);
}
} // namespace

TEST_F(RenderTextureFormatUtility, ReadWriteModeAndColourSpaceDecideSRGB)
{
    // The defaults are fixed here so that the results do not depend on the device running the
    // test.
    GetGraphicsCaps().defaultFormats[kDefaultFormatLDR] = kFormatRGBA8_SRGB;
    GetGraphicsCaps().defaultFormats[kDefaultFormatHDR] = kFormatRGBA16_SFloat;
    struct Case
    {
        int format, readWrite, colorSpace;
        uint32_t expected;
    };
    // Format 20 shows the rule. An explicit mode wins over the colour space: sRGB gives 57 in
    // space 0 and linear gives 59 in space 1. The default mode follows the space, with 57 for 1
    // and 59 for 0. Formats 29 and -1 give 0.
    const Case cases[] = {
        {20, kRTReadWriteSRGB, 0, 57},    {20, kRTReadWriteLinear, 1, 59},  {20, kRTReadWriteDefault, 1, 57},
        {20, kRTReadWriteDefault, 0, 59}, {0, kRTReadWriteSRGB, 0, 4},      {1, kRTReadWriteSRGB, 1, 142},
        {26, kRTReadWriteSRGB, 0, 85},    {28, kRTReadWriteDefault, 1, 21}, {7, kRTReadWriteLinear, 0, 4},
        {9, kRTReadWriteDefault, 1, 48},  {29, kRTReadWriteSRGB, 1, 0},     {-1, kRTReadWriteSRGB, 1, 0},
    };
    for (const Case& c : cases)
    {
        s_ColorSpace = c.colorSpace;
        EXPECT_EQ(static_cast<uint32_t>(GetGraphicsFormatForRenderTextureFormat(RT(c.format), c.readWrite)), c.expected)
            << c.format << " mode " << c.readWrite << " space " << c.colorSpace;
    }
}

TEST_F(RenderTextureFormatUtility, DepthStencilFormatIsTheFirstTheDeviceRenders)
{
    // kUsageRender is a bit position, and formatUsage holds a mask of such bits.
    const uint32_t kRender = 1u << kUsageRender;
    struct Case
    {
        int depthKind;
        bool d16, d24s8, d32s8;
        uint32_t expected;
    };
    // Kind 1 tries D16, then D24S8, then D32S8, giving 90, 92 or 94. Kind 2 passes over D16 even
    // where it can be rendered, so a device with D16 alone gives 0.
    const Case cases[] = {
        {0, true, true, true, 0},    {1, true, true, true, 90},   {1, false, true, true, 92},
        {1, false, false, true, 94}, {2, true, true, true, 92},   {2, true, false, true, 94},
        {2, true, false, false, 0},  {1, false, false, false, 0}, {3, true, false, false, 90},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // Each row writes all three masks, so nothing carries over from the row before.
        caps.formatUsage[kFormatD16_UNorm] = c.d16 ? kRender : 0;
        caps.formatUsage[kFormatD24_UNorm_S8_UInt] = c.d24s8 ? kRender : 0;
        caps.formatUsage[kFormatD32_SFloat_S8_UInt] = c.d32s8 ? kRender : 0;
        EXPECT_EQ(static_cast<uint32_t>(GetSupportedDepthStencilFormat(c.depthKind)), c.expected) << c.depthKind;
    }
}
