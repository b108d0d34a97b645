// Converting vertex channels between formats: 100,000 vertices of Float x 3 positions to
// Float16 x 4 and of Float x 4 colours to UNorm8 x 4, through ConvertVertexChannels against a
// plain loop that does the same conversions on the same layouts.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Half.h"

namespace
{
constexpr uint32_t kVertexCount = 100000;
constexpr ShaderChannelMask kMask = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor);

// The source (positions Float x 3, colours Float x 4: 28 bytes a vertex) and the destination
// (positions Float16 x 4, colours UNorm8 x 4: 12 bytes a vertex) in one stream each.
struct Layouts
{
    VertexData source;
    VertexData destination;
    Layouts()
    {
        ChannelFormat formats[kShaderChannelCount];
        std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
        formats[kShaderChannelColor] = ChannelFormat{kVertexFormatFloat, 4};
        source.Resize(kVertexCount, kMask, 0, VertexChannelOrder::Default(), formats);
        formats[kShaderChannelVertex] = ChannelFormat{kVertexFormatFloat16, 4};
        formats[kShaderChannelColor] = ChannelFormat{kVertexFormatUNorm8, 4};
        destination.Resize(kVertexCount, kMask, 0, VertexChannelOrder::Default(), formats);
        std::mt19937 rng(55);
        std::uniform_real_distribution<float> d(-100.0f, 100.0f);
        std::uniform_real_distribution<float> c(0.0f, 1.0f);
        StrideIterator<float> p = source.MakeBegin<float>(kShaderChannelVertex);
        StrideIterator<float> colors = source.MakeBegin<float>(kShaderChannelColor);
        for (uint32_t v = 0; v < kVertexCount; ++v)
        {
            float* position = &p[v];
            float* color = &colors[v];
            for (int k = 0; k < 3; ++k)
                position[k] = d(rng);
            for (int k = 0; k < 4; ++k)
                color[k] = c(rng);
        }
    }
};

Layouts& GetLayouts()
{
    static Layouts layouts;
    return layouts;
}

void BM_ConvertVertexChannels(benchmark::State& state)
{
    Layouts& l = GetLayouts();
    for (auto _ : state)
    {
        ConvertVertexChannels(kVertexCount, kMask, l.source.GetStreams(), l.source.GetChannels().channels,
                              l.source.GetDataPtr(), l.destination.GetStreams(), l.destination.GetChannels().channels,
                              l.destination.GetDataPtr());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_ConvertVertexChannels);

// The same work written out for these two layouts: a half per position component and w 1, a
// rounded byte per colour component.
void BM_PlainConversionLoop(benchmark::State& state)
{
    Layouts& l = GetLayouts();
    const uint32_t inStride = l.source.GetStream(0).stride;
    const uint32_t outStride = l.destination.GetStream(0).stride;
    const uint32_t inColor = l.source.GetChannel(kShaderChannelColor).offset;
    const uint32_t outColor = l.destination.GetChannel(kShaderChannelColor).offset;
    const uint16_t one = FloatToHalf(1.0f);
    for (auto _ : state)
    {
        const uint8_t* in = l.source.GetDataPtr();
        uint8_t* out = l.destination.GetDataPtr();
        for (uint32_t v = 0; v < kVertexCount; ++v, in += inStride, out += outStride)
        {
            float position[3];
            std::memcpy(position, in, sizeof(position));
            const uint16_t halves[4] = {FloatToHalf(position[0]), FloatToHalf(position[1]), FloatToHalf(position[2]), one};
            std::memcpy(out, halves, sizeof(halves));
            float color[4];
            std::memcpy(color, in + inColor, sizeof(color));
            uint8_t bytes[4];
            for (int k = 0; k < 4; ++k)
                bytes[k] = static_cast<uint8_t>(std::min(std::max(color[k], 0.0f), 1.0f) * 255.0f + 0.5f);
            std::memcpy(out + outColor, bytes, sizeof(bytes));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_PlainConversionLoop);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
