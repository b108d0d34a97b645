// Decoding a 1024 x 1024 PNG (RGB and RGBA) and JPEG held in memory: through the engine's
// decoders (the decoder alone, and the whole decode into pixels a texture copies), beside
// libpng's simplified reader and libjpeg-turbo's scanline reader on the same bytes, each writing
// the same layout into a buffer kept across iterations. Reported in pixels per second.
#include <benchmark/benchmark.h>
#include <png.h>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <random>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Graphics/ImageCodecs/ImageDecoding.h"
#include "Runtime/Graphics/ImageCodecs/JpegDecoder.h"
#include "Runtime/Graphics/ImageCodecs/PngDecoder.h"
#include "Runtime/Testing/ImageEncoding.h"

namespace
{
// Side of the square test picture in pixels. The pixel buffers, row strides and item counts below
// are derived from it, so a change here carries through.
constexpr uint32_t kSide = 1024;

// Smooth ramps with seeded noise, so that neither codec sees a trivially compressible picture.
std::vector<uint8_t> Picture(int channels)
{
    std::vector<uint8_t> rows = MakeTestPattern(kSide, kSide, channels);
    std::mt19937 random(1024);
    // The noise adds 0 to 15 and the sum is clamped, so 250 + 15 = 265 is stored as 255 instead of
    // wrapping to 9. The generator's seed is fixed, which makes the picture identical in each run.
    for (uint8_t& value : rows)
        value = uint8_t(std::min<uint32_t>(255u, uint32_t(value + (random() & 15))));
    return rows;
}

// Encodes the picture on the first request for a channel count and returns the stored bytes
// afterwards. The array is indexed by the channel count itself, so the registered arguments 3 and
// 4 use slots 3 and 4, and an empty slot means not encoded yet.
const std::vector<uint8_t>& PngFile(int channels)
{
    static std::vector<uint8_t> files[5];
    if (files[channels].empty())
    {
        PngImageDescription png;
        png.width = kSide;
        png.height = kSide;
        png.colorType = channels == 4 ? kPngColorRGBA : kPngColorRGB;
        png.rows = Picture(channels);
        files[channels] = EncodePng(png);
    }
    return files[channels];
}

const std::vector<uint8_t>& JpegFile()
{
    static std::vector<uint8_t> file;
    if (file.empty())
    {
        const std::vector<uint8_t> rows = Picture(3);
        file = EncodeJpeg(rows.data(), kSide, kSide, 3, 90);
    }
    return file;
}

// Call it after the timing loop, when iterations() holds the final count. One iteration counts as
// 1024 * 1024 = 1048576 items, and the leading int64_t keeps the whole product in 64 bits.
void Report(benchmark::State& state, const std::vector<uint8_t>& file)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.counters["file_bytes"] = double(file.size());
}

template <class D>
void DecoderAlone(benchmark::State& state, const std::vector<uint8_t>& file, TextureFormat format, uint32_t bpp)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * bpp);
    for (auto _ : state)
    {
        // A new decoder for each pass, so its construction and destruction are part of the
        // measured time, while the pixel buffer is allocated once outside the loop. The row stride
        // is 4096 bytes at 4 bytes per pixel and 3072 at 3.
        D decoder;
        decoder.SetMemorySource(file.data(), file.size());
        decoder.Decode(pixels.data(), size_t(kSide) * bpp, true, format);
        if (decoder.HasFailed())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, file);
}

void ThroughDecodeImage(benchmark::State& state, const std::vector<uint8_t>& file)
{
    DecodedImage image;
    for (auto _ : state)
    {
        if (DecodeImage(file.data(), file.size(), image) != kImageDecoded)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.pixels.data());
    }
    Report(state, file);
}

void PngEngineDecoder(benchmark::State& state)
{
    DecoderAlone<PngDecoder>(state, PngFile(int(state.range(0))), kTexFormatARGB32, 4);
}

void PngEngineDecodeImage(benchmark::State& state)
{
    ThroughDecodeImage(state, PngFile(int(state.range(0))));
}

// libpng's simplified reader, to the same 8-bit ARGB layout.
void PngLibraryPlain(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile(int(state.range(0)));
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (auto _ : state)
    {
        png_image image{};
        // libpng checks the version before it reads the header, so it has to be set first.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            state.SkipWithError("header failed");
        // Reading the header stores the file's own format here. Overwriting it before the finish
        // call is what requests 4-byte ARGB, also for the 3-channel file, whose alpha becomes
        // opaque.
        image.format = PNG_FORMAT_ARGB;
        // A row stride of 0 means tightly packed rows, which matches the size of the buffer.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            state.SkipWithError("decode failed");
        png_image_free(&image);
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, file);
}

void JpegEngineDecoder(benchmark::State& state)
{
    DecoderAlone<JpegDecoder>(state, JpegFile(), kTexFormatRGB24, 3);
}

void JpegEngineDecodeImage(benchmark::State& state)
{
    ThroughDecodeImage(state, JpegFile());
}

// manager has to stay the first member: libjpeg hands back only a pointer to it, and
// PlainJpegErrorExit casts that pointer to the enclosing struct to reach jump.
struct PlainJpegErrors
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, so control jumps back to the setjmp in
// PlainJpegDecode.
void PlainJpegErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<PlainJpegErrors*>(info->err)->jump, 1);
}

// libjpeg-turbo's memory source and scanline reader, to RGB.
bool PlainJpegDecode(jpeg_decompress_struct& info, PlainJpegErrors& errors, const std::vector<uint8_t>& file,
                     uint8_t* pixels)
{
    // A libjpeg error in the calls below resumes here with a nonzero value and becomes a false
    // return. The calls stay inside this function because a longjmp is valid only while the frame
    // that called setjmp is active.
    if (setjmp(errors.jump))
        return false;
    jpeg_mem_src(&info, file.data(), (unsigned long)file.size());
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output colour space, so the override belongs after it and
    // before decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height)
    {
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and moves the
        // target: row 2 of a 1024-pixel-wide image starts at byte 2 * 1024 * 3 = 6144.
        JSAMPROW row = pixels + size_t(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

void JpegLibraryPlain(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile();
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info{};
        PlainJpegErrors errors{};
        // The error manager is installed before the decompressor is created, because creation can
        // already report errors. error_exit is replaced since the default handler ends the
        // process.
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = &PlainJpegErrorExit;
        jpeg_create_decompress(&info);
        if (!PlainJpegDecode(info, errors, file, pixels.data()))
            state.SkipWithError("decode failed");
        // Runs after success and failure alike, which is why PlainJpegDecode does no cleanup of
        // its own when it returns false.
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, file);
}
} // namespace

BENCHMARK(PngEngineDecoder)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(PngEngineDecodeImage)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(PngLibraryPlain)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEngineDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEngineDecodeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLibraryPlain)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
