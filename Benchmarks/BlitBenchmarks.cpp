// The blit library on 1024 x 1024 images against plain per-pixel loops doing the same work:
// conversions with and without vector routines, bilinear halving and doubling, half-float
// halving, flipping and clearing. Each pair reports bytes per second of destination pixels.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "External/VindraskSDK/BlitOperations/BlitChannelRules.h"
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/Half.h"

namespace
{
constexpr int kSide = 1024;

struct Picture
{
    std::vector<uint8_t> bytes;
    ImageReference view;

    Picture(int width, int height, TextureFormat format)
    {
        const int bytesPerPixel = static_cast<int>(GetBytesPerPixelForTextureFormat(format));
        bytes.resize(static_cast<size_t>(width) * height * bytesPerPixel);
        uint32_t state = 0x9E3779B9u ^ format;
        for (uint8_t& b : bytes)
        {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
        if (format == kTexFormatRGBAFloat)
            for (size_t i = 0; i < bytes.size() / 4; ++i)
            {
                const float v = static_cast<float>(i % 1024) / 1000.0f - 0.01f;
                std::memcpy(&bytes[4 * i], &v, 4);
            }
        if (format == kTexFormatRGBAHalf)
            for (size_t i = 0; i < bytes.size() / 2; ++i)
            {
                const uint16_t h = FloatToHalf(static_cast<float>(i % 1024) / 1024.0f);
                std::memcpy(&bytes[2 * i], &h, 2);
            }
        view = ImageReference(width, height, width * bytesPerPixel, format, bytes.data());
    }
};

void Report(benchmark::State& state, const Picture& destination)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(destination.bytes.size()));
}

void RunBlit(benchmark::State& state, TextureFormat from, TextureFormat to, int sw, int dw, int mode)
{
    Picture src(sw, sw, from), dst(dw, dw, to);
    for (auto _ : state)
    {
        BlitPixels(src.view, dst.view, mode);
        benchmark::ClobberMemory();
    }
    Report(state, dst);
}

template <typename Loop>
void RunLoop(benchmark::State& state, TextureFormat from, TextureFormat to, int sw, int dw, Loop loop)
{
    Picture src(sw, sw, from), dst(dw, dw, to);
    for (auto _ : state)
    {
        loop(src.bytes.data(), dst.bytes.data());
        benchmark::ClobberMemory();
    }
    Report(state, dst);
}

constexpr size_t kPixels = static_cast<size_t>(kSide) * kSide;

// --- Conversions ---
void BM_Blit_RGB24ToARGB32(benchmark::State& s) { RunBlit(s, kTexFormatRGB24, kTexFormatARGB32, kSide, kSide, 0); }
void BM_Loop_RGB24ToARGB32(benchmark::State& s)
{
    RunLoop(s, kTexFormatRGB24, kTexFormatARGB32, kSide, kSide, [](const uint8_t* in, uint8_t* out) {
        for (size_t i = 0; i < kPixels; ++i, in += 3, out += 4)
        {
            out[0] = 255;
            out[1] = in[0];
            out[2] = in[1];
            out[3] = in[2];
        }
    });
}

void BM_Blit_BGRA32ToRGBA32(benchmark::State& s) { RunBlit(s, kTexFormatBGRA32, kTexFormatRGBA32, kSide, kSide, 0); }
void BM_Loop_BGRA32ToRGBA32(benchmark::State& s)
{
    RunLoop(s, kTexFormatBGRA32, kTexFormatRGBA32, kSide, kSide, [](const uint8_t* in, uint8_t* out) {
        for (size_t i = 0; i < kPixels; ++i, in += 4, out += 4)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    });
}

void BM_Blit_RGBAFloatToARGB32(benchmark::State& s) { RunBlit(s, kTexFormatRGBAFloat, kTexFormatARGB32, kSide, kSide, 0); }
void BM_Loop_RGBAFloatToARGB32(benchmark::State& s)
{
    RunLoop(s, kTexFormatRGBAFloat, kTexFormatARGB32, kSide, kSide, [](const uint8_t* in, uint8_t* out) {
        for (size_t i = 0; i < kPixels; ++i, in += 16, out += 4)
        {
            float c[4];
            std::memcpy(c, in, 16);
            out[0] = BlitFloatToByte(c[3]);
            out[1] = BlitFloatToByte(c[0]);
            out[2] = BlitFloatToByte(c[1]);
            out[3] = BlitFloatToByte(c[2]);
        }
    });
}

void BM_Blit_RGB565ToRGBA32(benchmark::State& s) { RunBlit(s, kTexFormatRGB565, kTexFormatRGBA32, kSide, kSide, 0); }
void BM_Loop_RGB565ToRGBA32(benchmark::State& s)
{
    RunLoop(s, kTexFormatRGB565, kTexFormatRGBA32, kSide, kSide, [](const uint8_t* in, uint8_t* out) {
        for (size_t i = 0; i < kPixels; ++i, in += 2, out += 4)
        {
            uint16_t v;
            std::memcpy(&v, in, 2);
            out[0] = static_cast<uint8_t>(BlitWiden5To8(v >> 11));
            out[1] = static_cast<uint8_t>(BlitWiden6To8((v >> 5) & 63));
            out[2] = static_cast<uint8_t>(BlitWiden5To8(v & 31));
            out[3] = 255;
        }
    });
}

// --- Scaling ---
// The bilinear formula per 8-bit channel, over the same source mapping.
void LoopBilinearRGBA32(const uint8_t* in, uint8_t* out, int sw, int dw)
{
    const bool down = dw < sw;
    const int32_t step = down ? static_cast<int32_t>((sw << 16) / dw) : static_cast<int32_t>(((sw << 16) - 0x10000) / (dw - 1));
    const uint32_t start = down ? (static_cast<uint32_t>(step) >> 1) - 0x8000u : 0u;
    for (int y = 0; y < dw; ++y)
    {
        const uint32_t yi = start + static_cast<uint32_t>(y) * static_cast<uint32_t>(step);
        const int sy = static_cast<int>(yi >> 16), sy1 = std::min(sy + 1, sw - 1);
        const uint32_t fy = (yi & 0xFFFF) >> 8;
        const uint8_t* r0 = in + static_cast<size_t>(sy) * sw * 4;
        const uint8_t* r1 = in + static_cast<size_t>(sy1) * sw * 4;
        uint8_t* o = out + static_cast<size_t>(y) * dw * 4;
        for (int x = 0; x < dw; ++x, o += 4)
        {
            const uint32_t xi = start + static_cast<uint32_t>(x) * static_cast<uint32_t>(step);
            const int j = static_cast<int>(xi >> 16), j1 = std::min(j + 1, sw - 1);
            const uint32_t fx = (xi >> 8) & 255;
            for (int c = 0; c < 4; ++c)
            {
                const uint32_t h0 = (r0[j * 4 + c] * (256 - fx) + r0[j1 * 4 + c] * fx) >> 8;
                const uint32_t h1 = (r1[j * 4 + c] * (256 - fx) + r1[j1 * 4 + c] * fx) >> 8;
                o[c] = static_cast<uint8_t>((h0 * (256 - fy) + h1 * fy) >> 8);
            }
        }
    }
}

void BM_Blit_HalveRGBA32(benchmark::State& s) { RunBlit(s, kTexFormatRGBA32, kTexFormatRGBA32, kSide, kSide / 2, 2); }
void BM_Loop_HalveRGBA32(benchmark::State& s)
{
    RunLoop(s, kTexFormatRGBA32, kTexFormatRGBA32, kSide, kSide / 2,
            [](const uint8_t* in, uint8_t* out) { LoopBilinearRGBA32(in, out, kSide, kSide / 2); });
}
void BM_Blit_DoubleRGBA32(benchmark::State& s) { RunBlit(s, kTexFormatRGBA32, kTexFormatRGBA32, kSide, kSide * 2, 2); }
void BM_Loop_DoubleRGBA32(benchmark::State& s)
{
    RunLoop(s, kTexFormatRGBA32, kTexFormatRGBA32, kSide, kSide * 2,
            [](const uint8_t* in, uint8_t* out) { LoopBilinearRGBA32(in, out, kSide, kSide * 2); });
}

void BM_Blit_HalveRGBAHalf(benchmark::State& s) { RunBlit(s, kTexFormatRGBAHalf, kTexFormatRGBAHalf, kSide, kSide / 2, 2); }
void BM_Loop_HalveRGBAHalf(benchmark::State& s)
{
    // Halving samples exactly between pixel pairs: a 2 x 2 box in float, narrowed back to half.
    RunLoop(s, kTexFormatRGBAHalf, kTexFormatRGBAHalf, kSide, kSide / 2, [](const uint8_t* in, uint8_t* out) {
        const int dw = kSide / 2;
        const uint16_t* src = reinterpret_cast<const uint16_t*>(in);
        uint16_t* dst = reinterpret_cast<uint16_t*>(out);
        for (int y = 0; y < dw; ++y)
            for (int x = 0; x < dw; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const size_t i0 = (static_cast<size_t>(2 * y) * kSide + 2 * x) * 4 + c;
                    const size_t i1 = i0 + static_cast<size_t>(kSide) * 4;
                    const float h0 = 0.5f * HalfToFloat(src[i0]) + 0.5f * HalfToFloat(src[i0 + 4]);
                    const float h1 = 0.5f * HalfToFloat(src[i1]) + 0.5f * HalfToFloat(src[i1 + 4]);
                    dst[(static_cast<size_t>(y) * dw + x) * 4 + c] = FloatToHalf(0.5f * h0 + 0.5f * h1);
                }
    });
}

// --- Flip and clear ---
void BM_Blit_FlipRGBA32(benchmark::State& s)
{
    Picture image(kSide, kSide, kTexFormatRGBA32);
    for (auto _ : s)
    {
        FlipPixelsY(image.view);
        benchmark::ClobberMemory();
    }
    Report(s, image);
}
void BM_Loop_FlipRGBA32(benchmark::State& s)
{
    Picture image(kSide, kSide, kTexFormatRGBA32);
    for (auto _ : s)
    {
        uint8_t* data = image.bytes.data();
        for (int y = 0; y < kSide / 2; ++y)
        {
            uint8_t* p = data + static_cast<size_t>(y) * kSide * 4;
            uint8_t* q = data + static_cast<size_t>(kSide - 1 - y) * kSide * 4;
            for (int x = 0; x < kSide; ++x)
            {
                uint32_t a, b;
                std::memcpy(&a, p + 4 * x, 4);
                std::memcpy(&b, q + 4 * x, 4);
                std::memcpy(p + 4 * x, &b, 4);
                std::memcpy(q + 4 * x, &a, 4);
            }
        }
        benchmark::ClobberMemory();
    }
    Report(s, image);
}

void BM_Blit_ClearRGBA32(benchmark::State& s)
{
    Picture image(kSide, kSide, kTexFormatRGBA32);
    for (auto _ : s)
    {
        ClearPixels(image.view, ColorRGBA32(0x12, 0x34, 0x56, 0x78), kClearColor);
        benchmark::ClobberMemory();
    }
    Report(s, image);
}
void BM_Loop_ClearRGBA32(benchmark::State& s)
{
    Picture image(kSide, kSide, kTexFormatRGBA32);
    for (auto _ : s)
    {
        uint8_t* p = image.bytes.data();
        for (size_t i = 0; i < kPixels; ++i, p += 4)
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            v = 0x563412u | (v & 0xFF000000u);
            std::memcpy(p, &v, 4);
        }
        benchmark::ClobberMemory();
    }
    Report(s, image);
}
} // namespace

BENCHMARK(BM_Blit_RGB24ToARGB32);
BENCHMARK(BM_Loop_RGB24ToARGB32);
BENCHMARK(BM_Blit_BGRA32ToRGBA32);
BENCHMARK(BM_Loop_BGRA32ToRGBA32);
BENCHMARK(BM_Blit_RGBAFloatToARGB32);
BENCHMARK(BM_Loop_RGBAFloatToARGB32);
BENCHMARK(BM_Blit_RGB565ToRGBA32);
BENCHMARK(BM_Loop_RGB565ToRGBA32);
BENCHMARK(BM_Blit_HalveRGBA32);
BENCHMARK(BM_Loop_HalveRGBA32);
BENCHMARK(BM_Blit_DoubleRGBA32);
BENCHMARK(BM_Loop_DoubleRGBA32);
BENCHMARK(BM_Blit_HalveRGBAHalf);
BENCHMARK(BM_Loop_HalveRGBAHalf);
BENCHMARK(BM_Blit_FlipRGBA32);
BENCHMARK(BM_Loop_FlipRGBA32);
BENCHMARK(BM_Blit_ClearRGBA32);
BENCHMARK(BM_Loop_ClearRGBA32);

// The library allocates its row buffers through the memory manager: bring it up as the player does.
int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
