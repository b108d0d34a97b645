/*
 * Reads a golden PNG, decodes it to RGBA and compares it byte by byte with the caller's pixels.
 * The checks run from cheap to costly: an actual picture, a readable file, a decodable PNG, equal
 * sizes, then the pixels. Each failure after the first check also writes the actual picture, and
 * its message says where. Only a pixel mismatch passes the golden pixels on, because a difference
 * needs two pictures of one size.
 */
#include "Runtime/Testing/GoldenImage.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/ImageCodecs/PngDecoder.h"
#include "Runtime/Graphics/ImageCodecs/PngEncoder.h"

namespace
{
// Appends the file to out. An empty file succeeds with no bytes; after a read error out may hold
// the part read so far.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t block[65536];
    size_t count = 0;
    while ((count = fread(block, 1, sizeof(block), file)) > 0)
        out.insert(out.end(), block, block + count);
    // fread answers 0 both at the end of the file and on an error, and only ferror tells them
    // apart.
    const bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}

// Builds the path without its ending from the running test's name, or from "GoldenImage" outside a
// test.
std::string OutputBase()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : std::string("GoldenImage");
    std::string base = GoldenImageOutputFolder() + "/" + name;
    // Parameterised tests carry slashes in their names.
    for (size_t i = GoldenImageOutputFolder().size() + 1; i < base.size(); ++i)
    {
        if (base[i] == '/')
            base[i] = '_';
    }
    return base;
}

// Writes the actual picture (and the difference when there is a golden one of the same size);
// answers where they went, for the failure message.
std::string WriteFailurePictures(const uint8_t* rgba, uint32_t width, uint32_t height, const std::vector<uint8_t>* golden)
{
    const std::string base = OutputBase();
    std::string written;
    if (WritePngFileRGBA32((base + ".actual.png").c_str(), rgba, width, height, size_t(width) * 4))
        written += " " + base + ".actual.png";
    // The golden pixels are read at the same offsets as the actual ones, so both must have the
    // same width and height.
    if (golden != nullptr)
    {
        std::vector<uint8_t> difference(size_t(width) * height * 4);
        for (size_t i = 0; i < difference.size(); i += 4)
        {
            for (size_t c = 0; c < 3; ++c)
                difference[i + c] = uint8_t(abs(int(rgba[i + c]) - int((*golden)[i + c])));
            // Alpha differences show in the blue channel when the colours agree.
            const uint8_t alpha = uint8_t(abs(int(rgba[i + 3]) - int((*golden)[i + 3])));
            // The larger of the two wins: a blue difference of 3 with an alpha difference of 40
            // shows as 40.
            if (alpha > difference[i + 2])
                difference[i + 2] = alpha;
            // Opaque, since the alpha difference itself would make matching areas transparent.
            difference[i + 3] = 255;
        }
        if (WritePngFileRGBA32((base + ".diff.png").c_str(), difference.data(), width, height, size_t(width) * 4))
            written += " " + base + ".diff.png";
    }
    return written.empty() ? std::string(" (the pictures could not be written)") : " written:" + written;
}
} // namespace

std::string GoldenImageOutputFolder()
{
    const char* folder = getenv("TEVRA_TEST_OUTPUT_DIR");
    std::string result = folder != nullptr && folder[0] != '\0' ? folder : ".";
    // Strips all trailing slashes but keeps a lone "/", which names the root: "out//" becomes
    // "out".
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

::testing::AssertionResult MatchesGoldenImage(const std::string& goldenPath, const uint8_t* rgba, uint32_t width,
                                              uint32_t height, int tolerance)
{
    if (rgba == nullptr || width == 0 || height == 0)
        return ::testing::AssertionFailure() << "no actual picture to compare with " << goldenPath;
    std::vector<uint8_t> file;
    if (!ReadFileBytes(goldenPath, file))
        return ::testing::AssertionFailure() << "golden image " << goldenPath << " cannot be read;"
                                             << WriteFailurePictures(rgba, width, height, nullptr);
    PngDecoder decoder;
    decoder.SetMemorySource(file.data(), file.size());
    std::vector<uint8_t> golden(size_t(decoder.GetWidth()) * decoder.GetHeight() * 4);
    // Decoding is skipped when the source has already failed; the check after it catches both that
    // and a failure while decoding.
    if (!decoder.HasFailed())
        decoder.Decode(golden.data(), size_t(decoder.GetWidth()) * 4, false, kTexFormatRGBA32);
    if (decoder.HasFailed())
        return ::testing::AssertionFailure() << "golden image " << goldenPath << " is not a readable PNG;"
                                             << WriteFailurePictures(rgba, width, height, nullptr);
    // The loop below indexes the actual pixels by the golden picture's length, so unequal sizes
    // must stop here.
    if (decoder.GetWidth() != width || decoder.GetHeight() != height)
        return ::testing::AssertionFailure() << "the picture is " << width << " x " << height << ", golden image "
                                             << goldenPath << " is " << decoder.GetWidth() << " x "
                                             << decoder.GetHeight() << ";"
                                             << WriteFailurePictures(rgba, width, height, nullptr);
    size_t differing = 0;
    int largest = 0;
    size_t firstPixel = 0;
    for (size_t i = 0; i < golden.size(); ++i)
    {
        const int difference = abs(int(rgba[i]) - int(golden[i]));
        // The tolerance itself still passes: with 2, a difference of 2 is accepted and 3 is
        // counted.
        if (difference > tolerance)
        {
            // Four bytes make a pixel. At width 64, byte 1030 belongs to pixel 257, reported as
            // (1, 4) since 257 = 4 * 64 + 1.
            if (differing == 0)
                firstPixel = i / 4;
            ++differing;
        }
        if (difference > largest)
            largest = difference;
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " channel values differ from " << goldenPath
                                         << " by more than " << tolerance << " (largest " << largest
                                         << "), the first at pixel (" << firstPixel % width << ", "
                                         << firstPixel / width << ") from the top;"
                                         << WriteFailurePictures(rgba, width, height, &golden);
}
