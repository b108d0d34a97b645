#include "Modules/Audio/Public/SampleFades.h"
#include <cmath>

namespace
{
struct SampleFadeTableBuilder
{
    float values[kSampleFadeFrames + 1];
    SampleFadeTableBuilder()
    {
        for (uint32_t i = 0; i < kSampleFadeFrames; ++i)
            values[i] = 0.5f - 0.5f * std::cos(float(i) * 0.049087387f);
        values[kSampleFadeFrames] = 1.0f;
    }
};

// The gain at a fractional table index, interpolated between neighbours and held at the ends.
float SampleFadeGainAt(const float* table, float index)
{
    if (!(index > 0.0f))
        return table[0];
    if (index >= float(kSampleFadeFrames))
        return table[kSampleFadeFrames];
    const uint32_t whole = uint32_t(index);
    const float fraction = index - float(whole);
    return table[whole] + (table[whole + 1] - table[whole]) * fraction;
}

// Walks `frames` frames with the table index starting at start x 63 and moving by
// (end - start) / frames x 64 per frame, calling apply(frame, gain).
template <class Apply>
void WalkSampleFadeGains(size_t frames, float start, float end, Apply&& apply)
{
    if (frames == 0)
        return;
    const float* table = GetSampleFadeTable();
    float index = start * float(kSampleFadeFrames - 1);
    const float step = (end - start) / float(frames) * float(kSampleFadeFrames);
    for (size_t frame = 0; frame < frames; ++frame)
    {
        apply(frame, SampleFadeGainAt(table, index));
        index += step;
    }
}
} // namespace

const float* GetSampleFadeTable()
{
    static const SampleFadeTableBuilder s_Table;
    return s_Table.values;
}

void FadeOutTail(SampleFadeState& state, const float* source, size_t sourceSamples, float* destination)
{
    state.fadedOut = true;
    const size_t channels = state.channels;
    if (channels == 0)
        return;
    const size_t sourceFrames = sourceSamples / channels;
    const size_t frames = sourceFrames < kSampleFadeFrames ? sourceFrames : kSampleFadeFrames;
    const float* tail = source + (sourceFrames - frames) * channels;
    WalkSampleFadeGains(frames, 1.0f, 0.0f, [&](size_t frame, float gain) {
        for (size_t c = 0; c < channels; ++c)
            destination[frame * channels + c] = tail[frame * channels + c] * gain;
    });
}

void FadeInHead(SampleFadeState& state, float* buffer, size_t samples)
{
    state.fadedOut = false;
    const size_t channels = state.channels;
    if (channels == 0)
        return;
    const size_t length = samples < state.GetFadeLength() ? samples : state.GetFadeLength();
    // The mirrored table: the fade-out's gains read from the other end.
    WalkSampleFadeGains(length / channels, 1.0f, 0.0f, [&](size_t frame, float gain) {
        for (size_t c = 0; c < channels; ++c)
            buffer[frame * channels + c] *= 1.0f - gain;
    });
}

void CrossFadeSamples(float* destination, const float* first, const float* second, size_t samples,
                      uint16_t channels, float from, float to)
{
    if (channels == 0)
        return;
    WalkSampleFadeGains(samples / channels, from, to, [&](size_t frame, float gain) {
        for (size_t c = 0; c < channels; ++c)
        {
            const size_t i = frame * channels + c;
            destination[i] = gain * first[i] + (1.0f - gain) * second[i];
        }
    });
}
