#pragma once
// The haptics of the devices of a VR device shim, per device number: capabilities, channel
// buffers and the provider's functions. VRInputSubsystem's haptic commands work on it.
#include <cstdint>
#include <unordered_map>
#include "Runtime/Containers/DynamicArray.h"

struct VRHapticCapabilities
{
    uint32_t numChannels = 0;
    uint8_t supportsImpulse = 0;
    uint8_t supportsBuffer = 0;
    uint8_t padding[2] = {};
    uint32_t bufferFrequencyHz = 0;
    uint32_t bufferMaxSize = 0;
    uint32_t bufferOptimalSize = 0;
};
static_assert(sizeof(VRHapticCapabilities) == 20, "the capabilities travel as 20 bytes");

// What the shim offers; any function may be null.
struct VRHapticProvider
{
    bool (*impulse)(void* userData, uint32_t deviceNumber, uint32_t channel, float amplitude, float duration) = nullptr;
    bool (*capabilities)(void* userData, uint32_t deviceNumber, VRHapticCapabilities* out) = nullptr;
    void (*stop)(void* userData, uint32_t deviceNumber) = nullptr;
    void* userData = nullptr;
    bool supportsBuffers = false;
};

struct VRHapticChannel
{
    dynamic_array<uint8_t> buffer;
    uint32_t written = 0;
    uint32_t position = 0;
};

struct VRHapticDevice
{
    VRHapticCapabilities capabilities;
    bool hasCapabilities = false;
    dynamic_array<VRHapticChannel> channels;
    bool playing = false;
};

class VRHaptics
{
public:
    // The most bytes a channel holds, and the most channels a device has.
    static constexpr uint32_t kMaxBufferSize = 4096;
    static constexpr uint32_t kMaxChannels = 16;

    void SetProvider(const VRHapticProvider& provider) { m_Provider = provider; }
    // Adds (or replaces) a device with its capabilities; its channels start empty.
    void SetDevice(uint32_t deviceNumber, const VRHapticCapabilities& capabilities);
    VRHapticDevice* FindDevice(uint32_t deviceNumber);

    bool Impulse(uint32_t deviceNumber, uint32_t channel, float amplitude, float duration);
    bool Buffer(uint32_t deviceNumber, uint32_t channel, const uint8_t* bytes, uint32_t count);
    // Known devices only.
    void Stop(uint32_t deviceNumber);

private:
    VRHapticProvider m_Provider;
    std::unordered_map<uint32_t, VRHapticDevice> m_Devices;
};
