// Software decoding of ASTC 4x4 and 8x8 images of 1024 x 1024 into RGBA32, beside libastcenc's
// own astcenc_decompress_image into 8-bit RGBA on the same blocks (one thread each). The blocks
// are a picture of gradients and noise compressed once by libastcenc. Pixels per second are
// reported per decoded pixel.
//
// Mip chains: CreateMipMap of a full 1024 x 1024 RGBA32 chain beside a plain loop that box-filters
// each level from the one before (the same work: a power-of-two bilinear halving is a 2 x 2 box).
// Items are the pixels of the levels written.
#include <benchmark/benchmark.h>
#include <astcenc.h>
#include <cstdint>
#include <map>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

namespace
{
// A power of two, so each mip halving is exact down to 1 x 1, and a multiple of both block sides,
// so no block hangs over the edge.
const int kSide = 1024;

// Compresses the picture on the first call for a block side and returns the kept blocks
// afterwards. The reference stays valid when another side is added, because std::map does not move
// its elements.
const std::vector<uint8_t>& Blocks(int blockSide)
{
    static std::map<int, std::vector<uint8_t>> cache;
    std::vector<uint8_t>& blocks = cache[blockSide];
    // An empty vector marks a side that has not been compressed yet.
    if (!blocks.empty())
        return blocks;
    std::vector<uint8_t> picture(static_cast<size_t>(kSide) * kSide * 4);
    uint32_t state = 0x2468ACE1u;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // Starting from a fixed state, with unsigned wraparound, this gives the same noise in
            // every run.
            state = state * 1664525u + 1013904223u;
            uint8_t* p = &picture[(static_cast<size_t>(y) * kSide + x) * 4];
            p[0] = static_cast<uint8_t>(x / 4);
            p[1] = static_cast<uint8_t>(y / 4);
            // The gradient reaches 2046 / 8 = 255 and the top four state bits add up to 15, so the
            // sum can pass 255 and wraps in the cast: 270 becomes 14.
            p[2] = static_cast<uint8_t>((x + y) / 8 + (state >> 28));
            // x ^ y is at most 1023, so alpha stays between 128 and 255.
            p[3] = static_cast<uint8_t>(255 - (x ^ y) / 8);
        }
    astcenc_config config;
    astcenc_config_init(ASTCENC_PRF_LDR, blockSide, blockSide, 1, ASTCENC_PRE_FASTEST, 0, &config);
    astcenc_context* context = nullptr;
    astcenc_context_alloc(&config, 1, &context);
    void* slices[1] = {picture.data()};
    astcenc_image image = {kSide, kSide, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const size_t blocksPerSide = (kSide + blockSide - 1) / blockSide;
    // An ASTC block takes 16 bytes whatever its side: 256 x 256 blocks make 1 MiB at 4 x 4, 128 x
    // 128 make 256 KiB at 8 x 8.
    blocks.resize(blocksPerSide * blocksPerSide * 16);
    astcenc_compress_image(context, &image, &swizzle, blocks.data(), blocks.size(), 0);
    astcenc_context_free(context);
    return blocks;
}

TextureFormat FormatOf(int blockSide)
{
    // Every side other than 4 becomes 8 x 8, so a further block size needs a case here besides its
    // Arg.
    return blockSide == 4 ? kTexFormatASTC_4x4 : kTexFormatASTC_8x8;
}

void BM_DecompressNativeTextureFormat(benchmark::State& state)
{
    const int blockSide = static_cast<int>(state.range(0));
    // Fetched ahead of the timed loop, so the one-time compression is not measured.
    const std::vector<uint8_t>& blocks = Blocks(blockSide);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(FormatOf(blockSide), kTexFormatRGBA32, kSide, kSide, blocks.data(), kSide, kSide,
                                      pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_astcenc_decompress_image(benchmark::State& state)
{
    const int blockSide = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& blocks = Blocks(blockSide);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    astcenc_config config;
    astcenc_config_init(ASTCENC_PRF_LDR, blockSide, blockSide, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY,
                        &config);
    astcenc_context* context = nullptr;
    // The context is made once, outside the loop, so only decoding is timed.
    astcenc_context_alloc(&config, 1, &context);
    void* slices[1] = {pixels.data()};
    astcenc_image image = {kSide, kSide, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    astcenc_context_free(context);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
// Sizes the buffer for the whole chain but fills only the top level; the lower levels stay zero
// until a benchmark writes them.
std::vector<uint8_t> MipChainWithTopLevel()
{
    std::vector<uint8_t> chain(static_cast<size_t>(ComputeTextureMipChainSize(kSide, kSide, kTexFormatRGBA32)));
    uint32_t state = 0x13579BDFu;
    for (size_t i = 0; i < static_cast<size_t>(kSide) * kSide * 4; ++i)
    {
        state = state * 1664525u + 1013904223u;
        chain[i] = static_cast<uint8_t>((i / 4) % 251 + (state >> 29));
    }
    return chain;
}

// Adds 512 x 512, 256 x 256 and so on down to 1 x 1, which is 349525 pixels. The top level is left
// out because it is only read.
int64_t MipPixelsBelowTop()
{
    int64_t pixels = 0;
    for (int side = kSide / 2; side >= 1; side /= 2)
        pixels += int64_t(side) * side;
    return pixels;
}

void BM_CreateMipMap(benchmark::State& state)
{
    std::vector<uint8_t> chain = MipChainWithTopLevel();
    const int levels = CalculateMipMapCount(kSide, kSide, 1);
    for (auto _ : state)
    {
        CreateMipMap(chain.data(), kSide, kSide, 1, levels, kTexFormatRGBA32);
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetItemsProcessed(state.iterations() * MipPixelsBelowTop());
}

void BM_BoxFilterMipChain(benchmark::State& state)
{
    std::vector<uint8_t> chain = MipChainWithTopLevel();
    for (auto _ : state)
    {
        uint8_t* level = chain.data();
        // Ends after side 2 has produced the 1 x 1 level. The top level is never written, so each
        // iteration repeats the same work.
        for (int side = kSide; side > 1; side /= 2)
        {
            const int next = side / 2;
            const size_t rowBytes = size_t(side) * 4;
            // Levels lie back to back, so the next one starts right after this level's rows.
            uint8_t* out = level + rowBytes * side;
            for (int y = 0; y < next; ++y)
            {
                const uint8_t* top = level + size_t(2 * y) * rowBytes;
                const uint8_t* bottom = top + rowBytes;
                uint8_t* row = out + size_t(y) * next * 4;
                for (int x = 0; x < next * 4; ++x)
                {
                    // x counts bytes, not pixels. For x = 5 (pixel 1, channel 1) i is 9, channel 1
                    // of source pixel 2, and i + 4 is the same channel of its right neighbour.
                    const int i = (x / 4) * 8 + x % 4;
                    // Adding 2 rounds to nearest: a sum of 3 gives 1 instead of 0. The largest
                    // sum, 1020, gives 255, so the cast loses nothing.
                    row[x] = uint8_t((top[i] + top[i + 4] + bottom[i] + bottom[i + 4] + 2) >> 2);
                }
            }
            level = out;
        }
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetItemsProcessed(state.iterations() * MipPixelsBelowTop());
}
} // namespace

BENCHMARK(BM_CreateMipMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxFilterMipChain)->Unit(benchmark::kMillisecond);
// The Arg is the block side in pixels, which the function reads through state.range(0).
BENCHMARK(BM_DecompressNativeTextureFormat)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_astcenc_decompress_image)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
