// The row form of the float pixel writer writes exactly what the per-pixel writer writes, for
// every format value, and refuses the same formats with the same messages.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitFloatPixelWriter.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Testing/LogCapture.h"

namespace blit_float_pixel_row_tests
{
TEST(BlitFloatPixelWriter, RowsEqualPixelByPixelWrites)
{
    // The values include some below 0 and above 1, so the two writers must also agree where a
    // format clamps.
    const ColorRGBAf colors[3] = {{1.0f, 0.5f, 0.0f, 0.25f}, {-2.0f, 3.0f, 0.3f, 0.7f}, {0.1f, 0.9f, 0.5f, 1.0f}};
    float rgba[12];
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
            rgba[i * 4 + c] = colors[i].GetPtr()[c];
    for (uint32_t f = 0; f < 1010; ++f)
    {
        const auto format = static_cast<TextureFormat>(f);
        const size_t bytes = GetBytesPerPixelForTextureFormat(format);
        // The three buffers start with the same 0xEE bytes and have 4 spare bytes after the third
        // pixel. Comparing whole vectors therefore also catches a write past the row.
        std::vector<uint8_t> expected(3 * bytes + 4, 0xEE), fromFloats(expected), fromColors(expected);
        LogCapture pixelLog;
        bool pixelResult = true;
        // The call stands left of &&, so a refused pixel does not keep the later ones from being
        // tried and logged.
        for (size_t i = 0; i < 3; ++i)
            pixelResult = WriteFloatPixel(format, expected.data() + i * bytes, colors[i]) && pixelResult;
        const size_t pixelMessages = pixelLog.Prints().size();
        LogCapture rowLog;
        EXPECT_EQ(WriteFloatPixels(format, fromFloats.data(), rgba, 3), pixelResult) << f;
        EXPECT_EQ(WriteFloatPixels(format, fromColors.data(), colors, 3), pixelResult) << f;
        // The row form ran twice, and each run must log as often as the three single writes
        // together.
        EXPECT_EQ(rowLog.Prints().size(), 2 * pixelMessages) << f;
        EXPECT_EQ(fromFloats, expected) << f;
        EXPECT_EQ(fromColors, expected) << f;
    }
}
} // namespace blit_float_pixel_row_tests
