/*
 * Keeps the process-wide volume in one atomic float, read and written without a lock; relaxed
 * order is enough because no other data is published with it.
 */
#include "Modules/Audio/AudioListenerVolume.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include "Runtime/Logging/LogAssert.h"

namespace
{
std::atomic<float> s_ListenerVolume{1.0f};
} // namespace

float GetAudioListenerVolume()
{
    return s_ListenerVolume.load(std::memory_order_relaxed);
}

void SetAudioListenerVolume(float volume)
{
    // Tested before the clamp, which would let NaN through.
    if (std::isnan(volume))
    {
        TEVRA_LOG_ERROR("AudioListener.volume: the volume is not a number; the listener volume is unchanged.");
        return;
    }
    s_ListenerVolume.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}
