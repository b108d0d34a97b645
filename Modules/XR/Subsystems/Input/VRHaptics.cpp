/*
 * Plays haptics on known devices, either through the provider's own impulse function or by filling
 * a channel's byte buffer. SetDevice must come first: the other calls look the device up by number
 * and do nothing when it is unknown. Impulse and Buffer both overwrite a channel from its start
 * and mark the device as playing, which Stop later reads to decide whether the channels need
 * rewinding.
 */
#include "Modules/XR/Subsystems/Input/VRHaptics.h"
#include <algorithm>
#include <cmath>
#include <cstring>

void VRHaptics::SetDevice(uint32_t deviceNumber, const VRHapticCapabilities& capabilities)
{
    VRHapticDevice& device = m_Devices[deviceNumber];
    device.capabilities = capabilities;
    device.hasCapabilities = true;
    device.channels.clear();
    // Reporting 20 channels yields 16 here while the stored capabilities still say 20, so bounds
    // checks go by channels.size().
    device.channels.resize_initialized(static_cast<size_t>(std::min(capabilities.numChannels, kMaxChannels)));
    device.playing = false;
}

VRHapticDevice* VRHaptics::FindDevice(uint32_t deviceNumber)
{
    auto found = m_Devices.find(deviceNumber);
    return found != m_Devices.end() ? &found->second : nullptr;
}

bool VRHaptics::Impulse(uint32_t deviceNumber, uint32_t channel, float amplitude, float duration)
{
    // Written as negated comparisons so that NaN, for which every ordered comparison is false, is
    // refused as well.
    if (!(amplitude >= 0.0f) || !(duration >= 0.0f))
        return false;
    VRHapticDevice* device = FindDevice(deviceNumber);
    if (device == nullptr || channel >= device->channels.size())
        return false;
    if (m_Provider.impulse != nullptr)
        return m_Provider.impulse(m_Provider.userData, deviceNumber, channel, amplitude, duration);
    if (!m_Provider.supportsBuffers)
        return false;
    if (m_Provider.capabilities != nullptr)
    {
        VRHapticCapabilities fetched;
        if (m_Provider.capabilities(m_Provider.userData, deviceNumber, &fetched))
        {
            // Fetched capabilities don't resize the channels, so the count is put back to the
            // number that exist.
            const size_t channels = device->channels.size();
            device->capabilities = fetched;
            device->capabilities.numChannels = static_cast<uint32_t>(channels);
        }
    }
    // An impulse becomes a buffer of constant strength, as long as the channel can hold.
    const double samples = std::floor(static_cast<double>(device->capabilities.bufferFrequencyHz) * duration);
    // At 320 Hz, 0.5 s gives 160 bytes and 20 s gives 6400, cut to 4096. The minimum is taken
    // before the cast because a large product would not fit in uint32_t.
    const uint32_t count = static_cast<uint32_t>(std::min(samples, static_cast<double>(kMaxBufferSize)));
    // Truncates: 0.5 becomes 127, and 1.0 or more becomes 255.
    const uint8_t strength = static_cast<uint8_t>(std::min(amplitude * 255.0f, 255.0f));
    VRHapticChannel& target = device->channels[channel];
    // The buffer grows but is not shrunk, so written, not the buffer's size, tells how many bytes
    // belong to the current effect.
    if (target.buffer.size() < count)
        target.buffer.resize_initialized(static_cast<size_t>(count), static_cast<uint8_t>(0));
    memset(target.buffer.data(), strength, count);
    target.written = count;
    target.position = 0;
    device->playing = true;
    return true;
}

bool VRHaptics::Buffer(uint32_t deviceNumber, uint32_t channel, const uint8_t* bytes, uint32_t count)
{
    if (bytes == nullptr || count == 0 || count > kMaxBufferSize)
        return false;
    VRHapticDevice* device = FindDevice(deviceNumber);
    if (device == nullptr || channel >= device->channels.size())
        return false;
    VRHapticChannel& target = device->channels[channel];
    if (target.buffer.size() < count)
        target.buffer.resize_initialized(static_cast<size_t>(count), static_cast<uint8_t>(0));
    memcpy(target.buffer.data(), bytes, count);
    target.written = count;
    target.position = 0;
    device->playing = true;
    return true;
}

void VRHaptics::Stop(uint32_t deviceNumber)
{
    VRHapticDevice* device = FindDevice(deviceNumber);
    if (device == nullptr)
        return;
    // This condition guards the rewinding only; the provider is told to stop even when nothing was
    // marked as playing.
    if (device->capabilities.supportsBuffer != 0 && device->playing)
    {
        for (VRHapticChannel& channel : device->channels)
        {
            channel.written = 0;
            channel.position = 0;
        }
    }
    device->playing = false;
    if (m_Provider.stop != nullptr)
        m_Provider.stop(m_Provider.userData, deviceNumber);
}
