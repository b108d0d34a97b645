// PNG and JPEG decoding: the layouts the decoders write, flipping, the colour types and depths
// PNG files come in, truncated and corrupt files, and the error picture that stands in for data
// that cannot be decoded. Fixtures are written in memory by the libraries' own encoders.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "Runtime/Graphics/ImageCodecs/ImageDecoding.h"
#include "Runtime/Graphics/ImageCodecs/JpegDecoder.h"
#include "Runtime/Graphics/ImageCodecs/PngDecoder.h"
#include "Runtime/Testing/AllocationPeakProbe.h"
#include "Runtime/Testing/ImageEncoding.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CRC32.h"

namespace image_decoder_tests
{
typedef std::vector<uint8_t> Bytes;

// The 2 x 2 RGB picture: top row (10, 20, 30) (40, 50, 60), bottom row (70, 80, 90) (100, 110, 120).
PngImageDescription TwoByTwoRgb()
{
    PngImageDescription png;
    png.width = 2;
    png.height = 2;
    png.colorType = kPngColorRGB;
    png.rows = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    return png;
}

// Decodes the whole file with decoder D into tightly packed rows of bpp bytes; the pixels are
// empty when the decoder failed.
template <class D>
Bytes DecodeWith(const Bytes& file, TextureFormat format, uint32_t bpp, bool flip = true, uint32_t* width = nullptr,
                 uint32_t* height = nullptr)
{
    D decoder;
    decoder.SetMemorySource(file.data(), file.size());
    Bytes pixels(size_t(decoder.GetWidth()) * decoder.GetHeight() * bpp, 0xCD);
    decoder.Decode(pixels.data(), size_t(decoder.GetWidth()) * bpp, flip, format);
    if (width != nullptr)
        *width = decoder.GetWidth();
    if (height != nullptr)
        *height = decoder.GetHeight();
    return decoder.HasFailed() ? Bytes() : pixels;
}

// The question mark: red columns of each memory row, row 0 the bottom.
Bytes ExpectedErrorPicture()
{
    const std::vector<std::vector<int>> red = {{3, 4}, {3, 4},       {},           {3, 4},
                                               {4, 5}, {1, 2, 5, 6}, {1, 2, 5, 6}, {2, 3, 4, 5}};
    Bytes pixels(8 * 8 * 3, 255);
    for (int y = 0; y < 8; ++y)
        for (int x : red[y])
        {
            pixels[(y * 8 + x) * 3 + 1] = 0;
            pixels[(y * 8 + x) * 3 + 2] = 0;
        }
    return pixels;
}

Bytes RandomBytes(size_t count, uint32_t seed, uint8_t first)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    bytes[0] = first;
    return bytes;
}

// Offset of the first chunk of the given type in a PNG file (its length field); npos if none.
size_t FindChunk(const Bytes& file, const char* type)
{
    for (size_t at = 8; at + 8 <= file.size();)
    {
        const uint32_t length =
            uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
        if (std::memcmp(&file[at + 4], type, 4) == 0)
            return at;
        at += 12 + size_t(length);
    }
    return std::string::npos;
}

// Offset just past the start-of-scan header of a JPEG file.
size_t EndOfScanHeader(const Bytes& file)
{
    for (size_t at = 2; at + 4 <= file.size(); ++at)
        if (file[at] == 0xFF && file[at + 1] == 0xDA)
            return at + 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    return std::string::npos;
}

// An application segment (APP15) of the given payload size put straight after the SOI marker.
Bytes WithApplicationSegment(const Bytes& jpeg, size_t payload)
{
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.push_back(0xFF);
    out.push_back(0xEF);
    out.push_back(uint8_t((payload + 2) >> 8));
    out.push_back(uint8_t(payload + 2));
    for (size_t i = 0; i < payload; ++i)
        out.push_back(uint8_t(i * 7));
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST(ImageDecoding, TwoByTwoRgbPngLoadsAsOpaqueArgbWithItsTopRowInMemoryRowOne)
{
    const Bytes file = EncodePng(TwoByTwoRgb());
    DecodedImage image;
    ASSERT_EQ(kImageDecoded, DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(2u, image.width);
    EXPECT_EQ(2u, image.height);
    EXPECT_EQ(kTexFormatARGB32, image.format);
    const Bytes expected = {255, 70, 80, 90, 255, 100, 110, 120, 255, 10, 20, 30, 255, 40, 50, 60};
    EXPECT_EQ(expected, image.pixels);
}

// Every layout the PNG decoder writes, with and without the flip.
TEST(PngDecoder, WritesEachLayoutFlippedOrNot)
{
    const struct
    {
        TextureFormat format;
        bool flip;
        Bytes expected; // memory rows from row 0
    } cases[] = {
        {kTexFormatRGBA32, false, {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}},
        {kTexFormatRGBA32, true, {70, 80, 90, 255, 100, 110, 120, 255, 10, 20, 30, 255, 40, 50, 60, 255}},
        {kTexFormatARGB32, false, {255, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120}},
        {kTexFormatBGRA32, false, {30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255, 120, 110, 100, 255}},
        {kTexFormatBGRA32, true, {90, 80, 70, 255, 120, 110, 100, 255, 30, 20, 10, 255, 60, 50, 40, 255}},
    };
    const Bytes file = EncodePng(TwoByTwoRgb());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.flip ? " flipped" : ""));
        EXPECT_EQ(c.expected, DecodeWith<PngDecoder>(file, c.format, 4, c.flip));
    }
}

// The colour types, depths and chunks a PNG may have all come out as 8-bit ARGB. Each case is one
// row of two pixels.
TEST(PngDecoder, ColourTypesAndDepthsComeOutAsEightBitArgb)
{
    PngImageDescription greyFour;
    greyFour.width = 2;
    greyFour.height = 1;
    greyFour.colorType = kPngColorGrey;
    greyFour.bitDepth = 4;
    greyFour.rows = {0x3C}; // 3 and 12 of 15

    PngImageDescription greyOne = greyFour;
    greyOne.bitDepth = 1;
    greyOne.rows = {0x40}; // 0, then 1

    PngImageDescription palette;
    palette.width = 2;
    palette.height = 1;
    palette.colorType = kPngColorPalette;
    palette.palette = {200, 100, 50, 5, 6, 7};
    palette.paletteAlpha = {128}; // entry 1 keeps full opacity
    palette.rows = {1, 0};

    PngImageDescription paletteTwoBit = palette;
    paletteTwoBit.bitDepth = 2;
    paletteTwoBit.rows = {0x40}; // 1, then 0

    PngImageDescription sixteen;
    sixteen.width = 2;
    sixteen.height = 1;
    sixteen.colorType = kPngColorRGB;
    sixteen.bitDepth = 16;
    sixteen.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x7F};

    PngImageDescription greyAlpha;
    greyAlpha.width = 2;
    greyAlpha.height = 1;
    greyAlpha.colorType = kPngColorGreyAlpha;
    greyAlpha.rows = {40, 200, 90, 0};

    PngImageDescription rgba;
    rgba.width = 2;
    rgba.height = 1;
    rgba.colorType = kPngColorRGBA;
    rgba.rows = {1, 2, 3, 4, 5, 6, 7, 8};

    const struct
    {
        const char* name;
        PngImageDescription png;
        Bytes argb;
    } cases[] = {
        {"4-bit grey", greyFour, {255, 0x33, 0x33, 0x33, 255, 0xCC, 0xCC, 0xCC}},
        {"1-bit grey", greyOne, {255, 0, 0, 0, 255, 255, 255, 255}},
        {"palette with transparency", palette, {255, 5, 6, 7, 128, 200, 100, 50}},
        {"2-bit palette with transparency", paletteTwoBit, {255, 5, 6, 7, 128, 200, 100, 50}},
        {"16-bit RGB", sixteen, {255, 0x12, 0x56, 0x9A, 255, 0xFF, 0x00, 0x80}},
        {"grey with alpha", greyAlpha, {200, 40, 40, 40, 0, 90, 90, 90}},
        {"RGBA", rgba, {4, 1, 2, 3, 8, 5, 6, 7}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodePng(c.png);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(c.argb, DecodeWith<PngDecoder>(file, kTexFormatARGB32, 4));
    }
}

// Adam7 interlacing is undone: the pixels equal those of the same picture without it.
TEST(PngDecoder, InterlacedFileDecodesLikeThePlainOne)
{
    PngImageDescription png;
    png.width = 13;
    png.height = 11;
    png.colorType = kPngColorRGBA;
    png.rows = MakeTestPattern(13, 11, 4);
    const Bytes plain = DecodeWith<PngDecoder>(EncodePng(png), kTexFormatRGBA32, 4);
    png.interlaced = true;
    const Bytes interlaced = DecodeWith<PngDecoder>(EncodePng(png), kTexFormatRGBA32, 4);
    ASSERT_EQ(13u * 11u * 4u, plain.size());
    EXPECT_EQ(plain, interlaced);
    // The top row of the file is memory row 10.
    EXPECT_TRUE(std::equal(png.rows.begin(), png.rows.begin() + 13 * 4, plain.begin() + 10 * 13 * 4));
}

// A gAMA chunk of 1/2.2 is corrected towards a screen gamma of 2.0: out = 255 (in / 255)^1.1.
TEST(PngDecoder, FileGammaIsCorrectedTowardsScreenGammaTwo)
{
    PngImageDescription png;
    png.width = 4;
    png.height = 1;
    png.colorType = kPngColorRGB;
    png.rows = {0, 64, 128, 192, 255, 32, 100, 150, 200, 16, 240, 8};
    const Bytes plain = DecodeWith<PngDecoder>(EncodePng(png), kTexFormatRGBA32, 4);
    png.gamma = 1.0 / 2.2;
    const Bytes corrected = DecodeWith<PngDecoder>(EncodePng(png), kTexFormatRGBA32, 4);
    ASSERT_EQ(16u, corrected.size());
    EXPECT_NE(plain, corrected);
    for (size_t i = 0; i < png.rows.size(); ++i)
    {
        const double expected = 255.0 * std::pow(png.rows[i] / 255.0, 1.0 / (2.0 / 2.2));
        EXPECT_NEAR(expected, corrected[i / 3 * 4 + i % 3], 1.0) << "sample " << i;
        EXPECT_EQ(png.rows[i], plain[i / 3 * 4 + i % 3]);
    }
}

// Formats outside a decoder's layouts are refused: the decoder fails, its size becomes 0 x 0 and
// nothing is written; so are rows too short for the width.
TEST(ImageDecoders, RefuseOtherLayoutsWithoutWriting)
{
    const Bytes png = EncodePng(TwoByTwoRgb());
    const Bytes pattern = MakeTestPattern(8, 8, 3);
    const Bytes jpeg = EncodeJpeg(pattern.data(), 8, 8, 3, 90);
    const struct
    {
        const char* name;
        bool isPng;
        TextureFormat format;
        size_t rowBytes;
    } cases[] = {
        {"PNG as RGB24", true, kTexFormatRGB24, 64},      {"PNG as BGR24", true, kTexFormatBGR24, 64},
        {"PNG as Alpha8", true, kTexFormatAlpha8, 64},    {"PNG as RGBAHalf", true, kTexFormatRGBAHalf, 64},
        {"PNG in short rows", true, kTexFormatRGBA32, 7}, {"JPEG as ARGB4444", false, kTexFormatARGB4444, 64},
        {"JPEG as DXT1", false, kTexFormatDXT1, 64},      {"JPEG in short rows", false, kTexFormatRGB24, 23},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        PngDecoder pngDecoder;
        JpegDecoder jpegDecoder;
        ImageDecoder& decoder = c.isPng ? static_cast<ImageDecoder&>(pngDecoder) : jpegDecoder;
        const Bytes& file = c.isPng ? png : jpeg;
        decoder.SetMemorySource(file.data(), file.size());
        ASSERT_FALSE(decoder.HasFailed());
        Bytes destination(1024, 0xAB);
        decoder.Decode(destination.data(), c.rowBytes, true, c.format);
        EXPECT_TRUE(decoder.HasFailed());
        EXPECT_EQ(0u, decoder.GetWidth());
        EXPECT_EQ(0u, decoder.GetHeight());
        EXPECT_EQ(Bytes(1024, 0xAB), destination);
        EXPECT_TRUE(capture.Contains(c.isPng ? "PNG decoder cannot write" : "JPEG decoder cannot write"))
            << capture.Text();
        // Once failed, decoding does nothing.
        capture.Clear();
        decoder.Decode(destination.data(), 64, true, kTexFormatRGBA32);
        EXPECT_EQ(Bytes(1024, 0xAB), destination);
        EXPECT_EQ("", capture.Text());
    }
}

// Truncated and corrupt PNG files: a library error fails the decoder with a logged message, size
// 0 x 0, and the load becomes the error picture. Cases that fail during the row reads also check
// that the row array is freed on that path (the leak check runs at exit).
TEST(PngDecoder, TruncatedAndCorruptFilesFailWithAMessage)
{
    PngImageDescription description;
    description.width = 32;
    description.height = 32;
    description.colorType = kPngColorRGB;
    description.rows = MakeTestPattern(32, 32, 3);
    const Bytes good = EncodePng(description);
    const size_t ihdr = FindChunk(good, "IHDR");
    const size_t idat = FindChunk(good, "IDAT");
    const size_t iend = FindChunk(good, "IEND");
    ASSERT_NE(std::string::npos, idat);
    ASSERT_NE(std::string::npos, iend);

    auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + size); };
    auto flip = [&](size_t at, uint8_t mask)
    {
        Bytes bytes = good;
        bytes[at] ^= mask;
        return bytes;
    };
    auto hugeLength = [&]()
    {
        Bytes bytes = good;
        bytes[idat] = 0x7F;
        return bytes;
    };
    const struct
    {
        const char* name;
        Bytes file;
        bool headerFails;
    } cases[] = {
        {"signature only", cut(8), true},
        {"cut inside the header chunk", cut(ihdr + 12), true},
        {"header's CRC wrong", flip(ihdr + 8 + 13, 0x01), true},
        {"signature wrong", flip(1, 0x20), true},
        {"cut at the start of the image data", cut(idat + 8), true},
        {"cut inside the image data", cut(idat + 40), false},
        {"image data's length huge", hugeLength(), false},
        {"compressed stream corrupt", flip(idat + 8, 0xFF), false},
        {"no end chunk", cut(iend), false},
        {"random bytes after 0x89", RandomBytes(300, 95, 0x89), true},
        {"random bytes after the signature",
         [&]
         {
             Bytes bytes = RandomBytes(300, 96, 0x89);
             std::copy(good.begin(), good.begin() + 8, bytes.begin());
             return bytes;
         }(),
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        PngDecoder decoder;
        decoder.SetMemorySource(c.file.data(), c.file.size());
        EXPECT_EQ(c.headerFails, decoder.HasFailed());
        if (!c.headerFails)
        {
            EXPECT_EQ(32u, decoder.GetWidth());
            Bytes pixels(32 * 32 * 4);
            decoder.Decode(pixels.data(), 32 * 4, true, kTexFormatARGB32);
            EXPECT_TRUE(decoder.HasFailed());
        }
        EXPECT_EQ(0u, decoder.GetWidth());
        EXPECT_EQ(0u, decoder.GetHeight());
        EXPECT_TRUE(capture.Contains("Could not decode PNG data")) << capture.Text();

        DecodedImage image;
        EXPECT_EQ(kImageDecodedErrorPicture, DecodeImage(c.file.data(), c.file.size(), image));
        EXPECT_EQ(ExpectedErrorPicture(), image.pixels);
    }
}

// CRC errors in the image data and in ancillary chunks read after the header are used quietly.
TEST(PngDecoder, CrcErrorsAfterTheHeaderAreIgnored)
{
    PngImageDescription description = TwoByTwoRgb();
    Bytes file = EncodePng(description);
    const size_t idat = FindChunk(file, "IDAT");
    const uint32_t length = uint32_t(file[idat + 3]) | uint32_t(file[idat + 2]) << 8;
    file[idat + 8 + length] ^= 0x55; // the chunk's CRC
    LogCapture capture;
    EXPECT_EQ((Bytes{255, 70, 80, 90, 255, 100, 110, 120, 255, 10, 20, 30, 255, 40, 50, 60}),
              DecodeWith<PngDecoder>(file, kTexFormatARGB32, 4));
}

// Data that cannot be decoded becomes the 8 x 8 RGB24 question mark, and the load still succeeds.
TEST(ImageDecoding, UndecodableDataBecomesTheErrorPicture)
{
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    const Bytes randomPng = RandomBytes(1000, 7, 0x89);
    const Bytes randomJpeg = RandomBytes(1000, 8, 0xFF);
    PngImageDescription huge;
    huge.width = 20000;
    huge.height = 1;
    huge.colorType = kPngColorGrey;
    huge.rows = Bytes(20000, 9);
    const Bytes tooWide = EncodePng(huge);
    const struct
    {
        const char* name;
        const uint8_t* data;
        size_t size;
        const char* logged;
    } cases[] = {
        {"no data", nullptr, 100, "there is no data"},
        {"no bytes", gif.data(), 0, "there is no data"},
        {"another first byte", gif.data(), gif.size(), "starting with byte 0x47 is neither PNG nor JPEG"},
        {"random bytes after 0x89", randomPng.data(), randomPng.size(), "Could not decode PNG data"},
        {"random bytes after 0xFF", randomJpeg.data(), randomJpeg.size(), "Could not decode JPEG data"},
        {"wider than a texture", tooWide.data(), tooWide.size(), "20000 x 1: a side is larger than 16384"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        DecodedImage image;
        image.pixels.assign(5, 1);
        EXPECT_EQ(kImageDecodedErrorPicture, DecodeImage(c.data, c.size, image));
        EXPECT_EQ(8u, image.width);
        EXPECT_EQ(8u, image.height);
        EXPECT_EQ(kTexFormatRGB24, image.format);
        EXPECT_EQ(ExpectedErrorPicture(), image.pixels);
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
    }
}

// A storage that refuses (a texture that cannot be created) refuses the load, error picture too.
TEST(ImageDecoding, StorageRefusingEverythingRefusesTheLoad)
{
    struct Refusing : ImageDecodeStorage
    {
        std::vector<std::string> asked;
        uint8_t* PrepareImage(uint32_t width, uint32_t height, TextureFormat format, bool errorPicture,
                              size_t&) override
        {
            asked.push_back(std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(format) +
                            (errorPicture ? " error picture" : ""));
            return nullptr;
        }
    };
    const Bytes file = EncodePng(TwoByTwoRgb());
    Refusing storage;
    EXPECT_EQ(kImageDecodeRefused, DecodeImage(file.data(), file.size(), storage));
    EXPECT_EQ((std::vector<std::string>{"2x2 5", "8x8 3 error picture"}), storage.asked);
}

// JPEG: each layout holds the same pixels in its own channel order, close to the encoded ones.
TEST(JpegDecoder, WritesEachLayoutCloseToTheSource)
{
    const uint32_t width = 24, height = 16;
    const Bytes source = MakeTestPattern(width, height, 3);
    const Bytes file = EncodeJpeg(source.data(), width, height, 3, 100);
    uint32_t decodedWidth = 0, decodedHeight = 0;
    const Bytes rgb = DecodeWith<JpegDecoder>(file, kTexFormatRGB24, 3, true, &decodedWidth, &decodedHeight);
    ASSERT_EQ(width * height * 3, rgb.size());
    EXPECT_EQ(width, decodedWidth);
    EXPECT_EQ(height, decodedHeight);
    // Flipped: the file's top row is memory row height - 1.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t i = 0; i < width * 3; ++i)
            ASSERT_NEAR(source[y * width * 3 + i], rgb[(height - 1 - y) * width * 3 + i], 4) << "row " << y;
    // Loaded as pixels for a texture: RGB24 of the image's size, bottom-up.
    DecodedImage image;
    ASSERT_EQ(kImageDecoded, DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(kTexFormatRGB24, image.format);
    EXPECT_EQ(width, image.width);
    EXPECT_EQ(height, image.height);
    EXPECT_EQ(rgb, image.pixels);

    const struct
    {
        TextureFormat format;
        uint32_t bpp;
        bool flip;
        int order[4]; // source channel of each byte: 0 R, 1 G, 2 B, 3 opaque alpha
    } cases[] = {
        {kTexFormatRGB24, 3, false, {0, 1, 2}},     {kTexFormatBGR24, 3, true, {2, 1, 0}},
        {kTexFormatRGBA32, 4, true, {0, 1, 2, 3}},  {kTexFormatARGB32, 4, true, {3, 0, 1, 2}},
        {kTexFormatBGRA32, 4, false, {2, 1, 0, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.flip ? " flipped" : ""));
        const Bytes pixels = DecodeWith<JpegDecoder>(file, c.format, c.bpp, c.flip);
        ASSERT_EQ(size_t(width) * height * c.bpp, pixels.size());
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t b = 0; b < c.bpp; ++b)
                {
                    const uint32_t row = c.flip ? y : height - 1 - y; // row of the flipped RGB decode
                    const uint8_t expected = c.order[b] == 3 ? 255 : rgb[(row * width + x) * 3 + c.order[b]];
                    ASSERT_EQ(expected, pixels[(y * width + x) * c.bpp + b]) << x << ", " << y << " byte " << b;
                }
    }
}

TEST(JpegDecoder, GreyscaleAndProgressiveFilesDecodeAsRgb)
{
    const Bytes grey = MakeTestPattern(16, 8, 1);
    const Bytes greyFile = EncodeJpeg(grey.data(), 16, 8, 1, 100);
    const Bytes rgb = DecodeWith<JpegDecoder>(greyFile, kTexFormatRGB24, 3, false);
    ASSERT_EQ(16u * 8u * 3u, rgb.size());
    for (size_t i = 0; i < grey.size(); ++i)
    {
        EXPECT_NEAR(grey[i], rgb[i * 3], 2);
        EXPECT_EQ(rgb[i * 3], rgb[i * 3 + 1]);
        EXPECT_EQ(rgb[i * 3], rgb[i * 3 + 2]);
    }

    const Bytes colour = MakeTestPattern(40, 30, 3);
    const Bytes baseline = EncodeJpeg(colour.data(), 40, 30, 3, 95);
    const Bytes progressive = EncodeJpeg(colour.data(), 40, 30, 3, 95, true);
    const Bytes a = DecodeWith<JpegDecoder>(baseline, kTexFormatRGB24, 3);
    const Bytes b = DecodeWith<JpegDecoder>(progressive, kTexFormatRGB24, 3);
    ASSERT_EQ(40u * 30u * 3u, b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 3) << i;
}

// The source reads 65536 bytes at a time: markers skipped across refills and a file that ends one
// byte short of a full buffer (the appended end marker then fills the buffer's last byte and one
// more) decode as the plain file does.
TEST(JpegDecoder, InputAcrossBufferRefillsDecodesAsThePlainFile)
{
    const Bytes pattern = MakeTestPattern(32, 32, 3);
    const Bytes plain = EncodeJpeg(pattern.data(), 32, 32, 3, 90);
    const Bytes expected = DecodeWith<JpegDecoder>(plain, kTexFormatRGB24, 3);
    ASSERT_FALSE(expected.empty());
    const size_t oneShort = JpegDecoder::kInputBufferSize - 1 - plain.size() - 4;
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a segment skipped over a refill", WithApplicationSegment(plain, 65000)},
        {"segments longer than a buffer in all", WithApplicationSegment(WithApplicationSegment(plain, 65533), 65533)},
        {"one byte short of a buffer", WithApplicationSegment(plain, oneShort)},
        {"exactly one buffer", WithApplicationSegment(plain, oneShort + 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expected, DecodeWith<JpegDecoder>(c.file, kTexFormatRGB24, 3));
    }
    EXPECT_EQ(JpegDecoder::kInputBufferSize - 1, cases[2].file.size());
}

// A JPEG cut after its header or inside its image data does not stall, and is no picture: a cut
// that leaves too few bytes for the image is refused from the header, one inside the image data
// when the library reaches the end marker the source appended. A file missing only its own end
// marker still holds its whole picture.
TEST(JpegDecoder, CutFilesFailUnlessOnlyTheEndMarkerIsMissing)
{
    const Bytes pattern = MakeTestPattern(64, 48, 3);
    const Bytes baseline = EncodeJpeg(pattern.data(), 64, 48, 3, 90);
    const Bytes progressive = EncodeJpeg(pattern.data(), 64, 48, 3, 90, true);
    const Bytes whole = DecodeWith<JpegDecoder>(baseline, kTexFormatRGB24, 3);
    ASSERT_EQ(64u * 48u * 3u, whole.size());
    const size_t scan = EndOfScanHeader(baseline);
    ASSERT_NE(std::string::npos, scan);
    const struct
    {
        const char* name;
        Bytes file;
        bool headerFails;
        const char* logged; // null: the whole picture
    } cases[] = {
        {"cut after the header", Bytes(baseline.begin(), baseline.begin() + scan), true, "only 0 follow its header"},
        {"cut inside the scan", Bytes(baseline.begin(), baseline.begin() + scan + 200), false,
         "the data ends inside its image data"},
        {"cut 40 bytes before its end", Bytes(baseline.begin(), baseline.end() - 40), false,
         "the data ends inside its image data"},
        {"progressive cut after its first scan header",
         Bytes(progressive.begin(), progressive.begin() + EndOfScanHeader(progressive)), true, "need at least"},
        {"progressive cut inside its first scan",
         Bytes(progressive.begin(), progressive.begin() + EndOfScanHeader(progressive) + 30), false,
         "the data ends inside its image data"},
        {"cut before the end marker", Bytes(baseline.begin(), baseline.end() - 2), false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        JpegDecoder decoder;
        decoder.SetMemorySource(c.file.data(), c.file.size());
        EXPECT_EQ(c.headerFails, decoder.HasFailed()) << capture.Text();
        if (!c.headerFails)
        {
            EXPECT_EQ(64u, decoder.GetWidth());
            EXPECT_EQ(48u, decoder.GetHeight());
        }
        const Bytes pixels = DecodeWith<JpegDecoder>(c.file, kTexFormatRGB24, 3);
        DecodedImage image;
        const ImageDecodeResult result = DecodeImage(c.file.data(), c.file.size(), image);
        if (c.logged == nullptr)
        {
            EXPECT_EQ(whole, pixels);
            EXPECT_EQ(kImageDecoded, result);
            EXPECT_EQ(64u, image.width);
            continue;
        }
        EXPECT_TRUE(pixels.empty());
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        EXPECT_EQ(kImageDecodedErrorPicture, result);
        EXPECT_EQ(ExpectedErrorPicture(), image.pixels);
    }
}

// Headers claiming 16384 x 16384 over a few hundred bytes are refused from the header, before
// anyone sizes a picture by them: PNG image data inflates at most 1032-fold, and each 8 x 8 block
// of a Huffman-coded JPEG takes at least one bit (two in a sequential file).
TEST(ImageDecoders, SizesTheDataCannotFillAreRefusedFromTheHeader)
{
    auto put16 = [](Bytes& bytes, size_t at, uint32_t value)
    {
        bytes[at] = uint8_t(value >> 8);
        bytes[at + 1] = uint8_t(value);
    };
    // A small RGBA PNG whose header chunk says 16384 x 16384, its CRC made good again.
    PngImageDescription small;
    small.width = 8;
    small.height = 8;
    small.colorType = kPngColorRGBA;
    small.rows = MakeTestPattern(8, 8, 4);
    Bytes png = EncodePng(small);
    const size_t ihdr = FindChunk(png, "IHDR");
    ASSERT_EQ(8u, ihdr);
    for (size_t at : {ihdr + 8, ihdr + 12})
    {
        put16(png, at, 0);
        put16(png, at + 2, 16384);
    }
    const uint32_t crc = Crc32::Finalize(Crc32::Update(Crc32::Init(), &png[ihdr + 4], 4 + 13));
    for (int i = 0; i < 4; ++i)
        png[ihdr + 8 + 13 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    const Bytes pngHeaderOnly(png.begin(), png.begin() + 47);

    // Small JPEGs whose frame header says 16384 x 16384.
    auto hugeJpeg = [&](bool progressive)
    {
        const Bytes pattern = MakeTestPattern(16, 16, 3);
        Bytes jpeg = EncodeJpeg(pattern.data(), 16, 16, 3, 90, progressive);
        for (size_t at = 2; at + 9 <= jpeg.size(); ++at)
            if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2))
            {
                put16(jpeg, at + 5, 16384);
                put16(jpeg, at + 7, 16384);
                break;
            }
        return jpeg;
    };
    const struct
    {
        const char* name;
        Bytes file;
        bool png;
        const char* logged;
    } cases[] = {
        {"PNG header and 6 bytes of image data", pngHeaderOnly, true, "cannot come from the 6 bytes"},
        {"PNG over the image data of 8 x 8", png, true, "16384 x 16384 pixels cannot come from"},
        {"baseline JPEG", hugeJpeg(false), false, "16384 x 16384 pixels need at least 3145728 bytes"},
        {"progressive JPEG", hugeJpeg(true), false, "16384 x 16384 pixels need at least 1572864 bytes"},
    };
    ASSERT_EQ(47u, cases[0].file.size());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        bool headerFailed = false;
        DecodedImage image;
        ImageDecodeResult result = kImageDecoded;
        const size_t grown = PeakAllocationGrowth(
            [&]
            {
                const Bytes pixels = c.png ? DecodeWith<PngDecoder>(c.file, kTexFormatARGB32, 4)
                                           : DecodeWith<JpegDecoder>(c.file, kTexFormatRGB24, 3);
                headerFailed = pixels.empty();
                result = DecodeImage(c.file.data(), c.file.size(), image);
            });
        EXPECT_LT(grown, size_t(100) << 20);
        EXPECT_TRUE(headerFailed);
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        EXPECT_EQ(kImageDecodedErrorPicture, result);
        EXPECT_EQ(ExpectedErrorPicture(), image.pixels);
    }
}

// The bounds leave real files alone: flat pictures, as dense as their encoders make them, decode.
TEST(ImageDecoders, FlatPicturesAsDenseAsTheirEncodersMakeThemDecode)
{
    constexpr uint32_t kSide = 2048;
    PngImageDescription flat;
    flat.width = kSide;
    flat.height = kSide;
    flat.colorType = kPngColorRGBA;
    flat.rows = Bytes(size_t(kSide) * kSide * 4, 0x40);
    const Bytes png = EncodePng(flat);
    ASSERT_FALSE(png.empty());
    const Bytes rgb(size_t(kSide) * kSide * 3, 0x80);
    for (bool progressive : {false, true})
    {
        SCOPED_TRACE(progressive ? "progressive JPEG" : "baseline JPEG");
        const Bytes jpeg = EncodeJpeg(rgb.data(), kSide, kSide, 3, 75, progressive);
        ASSERT_LT(jpeg.size(), size_t(kSide / 8) * (kSide / 8) * 3) << "under a byte a block";
        LogCapture capture;
        const Bytes pixels = DecodeWith<JpegDecoder>(jpeg, kTexFormatRGB24, 3);
        ASSERT_EQ(rgb.size(), pixels.size()) << capture.Text();
        EXPECT_EQ("", capture.Text());
    }
    LogCapture capture;
    EXPECT_LT(png.size() * 200, flat.rows.size()) << "denser than 200 to 1";
    const Bytes pixels = DecodeWith<PngDecoder>(png, kTexFormatRGBA32, 4);
    EXPECT_EQ(flat.rows, pixels) << capture.Text();
}

// Corrupt JPEG data: the library's message is logged, the decoder fails with size 0 x 0, and the
// load becomes the error picture. Nothing leaks (the leak check runs at exit).
TEST(JpegDecoder, CorruptFilesFailWithTheLibrarysMessage)
{
    const Bytes pattern = MakeTestPattern(16, 16, 3);
    const Bytes good = EncodeJpeg(pattern.data(), 16, 16, 3, 90);
    auto find = [&](uint8_t marker)
    {
        for (size_t at = 2; at + 1 < good.size(); ++at)
            if (good[at] == 0xFF && good[at + 1] == marker)
                return at;
        return size_t(0);
    };
    const size_t sof = find(0xC0);
    const size_t dht = find(0xC4);
    ASSERT_NE(0u, sof);
    ASSERT_NE(0u, dht);
    auto with = [&](size_t at, uint8_t value)
    {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const struct
    {
        const char* name;
        Bytes file;
        bool headerFails;
        const char* logged;
    } cases[] = {
        {"start marker only", Bytes{0xFF, 0xD8}, true, "no image"},
        {"not a start marker", Bytes{0xFF, 0x00, 0x12, 0x34}, true, "Not a JPEG file"},
        {"cut before the frame", Bytes(good.begin(), good.begin() + sof), true, "no image"},
        {"height 0",
         [&]
         {
             Bytes bytes = with(sof + 5, 0);
             bytes[sof + 6] = 0;
             return bytes;
         }(),
         true, "Could not decode JPEG data"},
        {"precision 12", with(sof + 4, 12), true, "Could not decode JPEG data"},
        {"no components", with(sof + 9, 0), true, "Could not decode JPEG data"},
        {"Huffman table class wrong", with(dht + 4, 0x77), true, "Could not decode JPEG data"},
        {"random after the start marker",
         [&]
         {
             Bytes bytes = RandomBytes(500, 11, 0xFF);
             bytes[1] = 0xD8;
             return bytes;
         }(),
         true, "Could not decode JPEG data"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        JpegDecoder decoder;
        decoder.SetMemorySource(c.file.data(), c.file.size());
        EXPECT_EQ(c.headerFails, decoder.HasFailed());
        Bytes pixels(16 * 16 * 3, 0xAB);
        decoder.Decode(pixels.data(), 16 * 3, true, kTexFormatRGB24);
        EXPECT_TRUE(decoder.HasFailed());
        EXPECT_EQ(0u, decoder.GetWidth());
        EXPECT_EQ(0u, decoder.GetHeight());
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();

        DecodedImage image;
        EXPECT_EQ(kImageDecodedErrorPicture, DecodeImage(c.file.data(), c.file.size(), image));
        EXPECT_EQ(ExpectedErrorPicture(), image.pixels);
    }
}

// A decoder without a reader has no header; one destroyed after its header and before decoding
// releases its library state (the leak check runs at exit); a JPEG decoder decodes once.
TEST(ImageDecoders, LifecycleEdges)
{
    const Bytes png = EncodePng(TwoByTwoRgb());
    const Bytes pattern = MakeTestPattern(8, 8, 3);
    const Bytes jpeg = EncodeJpeg(pattern.data(), 8, 8, 3, 90);
    {
        LogCapture capture;
        PngDecoder decoder;
        Bytes pixels(16);
        decoder.Decode(pixels.data(), 8, true, kTexFormatARGB32);
        EXPECT_TRUE(decoder.HasFailed());
        EXPECT_TRUE(capture.Contains("no header has been read"));
    }
    {
        PngDecoder pngDecoder;
        pngDecoder.SetMemorySource(png.data(), png.size());
        JpegDecoder jpegDecoder;
        jpegDecoder.SetMemorySource(jpeg.data(), jpeg.size());
        EXPECT_FALSE(pngDecoder.HasFailed());
        EXPECT_FALSE(jpegDecoder.HasFailed());
    }
    {
        LogCapture capture;
        JpegDecoder decoder;
        decoder.SetMemorySource(jpeg.data(), jpeg.size());
        Bytes pixels(8 * 8 * 3);
        decoder.Decode(pixels.data(), 24, true, kTexFormatRGB24);
        EXPECT_FALSE(decoder.HasFailed());
        decoder.Decode(pixels.data(), 24, true, kTexFormatRGB24);
        EXPECT_TRUE(decoder.HasFailed());
        EXPECT_TRUE(capture.Contains("no header has been read"));
    }
}

TEST(ImageDecoder, MemorySourceCopiesWhatIsLeft)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ImageDecoder::MemorySource source{bytes, 5};
    uint8_t out[8] = {};
    EXPECT_EQ(3u, ImageDecoder::ReadFromMemory(&source, out, 3));
    EXPECT_EQ(2u, ImageDecoder::ReadFromMemory(&source, out + 3, 8));
    EXPECT_EQ(0u, ImageDecoder::ReadFromMemory(&source, out, 8));
    EXPECT_EQ(0, std::memcmp(bytes, out, 5));
    EXPECT_EQ(0u, source.bytesLeft);
}
} // namespace image_decoder_tests
