#pragma once
// The audio host block: what effect units and plug-ins read of the running output. The DSP clock
// is advanced by the master unit on the kit's mixer thread while the main thread reads it, so
// every value is an atomic.
#include <atomic>
#include <cstdint>

enum AudioHostFlags : uint32_t
{
    kAudioHostUpdated = 1u << 0,      // set by every audio update
    kAudioHostPlayerPaused = 1u << 1, // while the player is paused
};

extern std::atomic<uint64_t> s_DSPClock;
extern std::atomic<uint32_t> s_AudioHostFlags;
extern std::atomic<int> s_OutputSampleRate;
extern std::atomic<int> s_DSPBufferSize;
