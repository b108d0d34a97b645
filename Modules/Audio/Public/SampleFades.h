#pragma once
// Raised-cosine fades over 64 frames of interleaved float samples: the gain table, a fade state
// that remembers whether the output last ended faded out, and a cross-fade between two signals.
// Used wherever a stream of frames starts, stops or is spliced, so that no break clicks.
//
//   SampleFadeState fade{2, true};
//   FadeInHead(fade, block, samples);            // the first 64 frames rise from silence
//   FadeOutTail(fade, block, samples, tailStart); // the last 64 frames fall to silence
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kSampleFadeFrames = 64;

// The 65-entry table: 0.5 - 0.5 cos(i pi / 64) for i < 64, and 1 at 64. Built on first use.
const float* GetSampleFadeTable();

struct SampleFadeState
{
    uint16_t channels = 0;
    bool fadedOut = false;

    // Samples a full fade spans: 64 frames.
    size_t GetFadeLength() const { return size_t(channels) * kSampleFadeFrames; }
};

// Writes the last min(64, source frames) frames of the source to the destination, scaled by a
// gain falling from 1 to 0; sets the faded-out flag. Source and destination may be the same
// memory (destination = the tail of the source).
void FadeOutTail(SampleFadeState& state, const float* source, size_t sourceSamples, float* destination);
// Scales the first min(samples, the fade length) samples in place by a gain rising from 0 to 1;
// clears the faded-out flag.
void FadeInHead(SampleFadeState& state, float* buffer, size_t samples);
// destination = g x first + (1 - g) x second, the gain g read at table positions moving from
// `from` to `to` (1: all first, 0: all second), the same gain for every channel of a frame.
void CrossFadeSamples(float* destination, const float* first, const float* second, size_t samples,
                      uint16_t channels, float from, float to);
