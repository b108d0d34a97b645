#pragma once
// What a registered device may answer: commands from script code and, when it asks for it, a
// poll on the input polling thread (60 times a second).
#include <cstdint>

class InputDeviceCallbacks
{
public:
    virtual ~InputDeviceCallbacks() = default;
    // -1 for an unsupported command or a wrong buffer size; a non-negative value on success.
    virtual int64_t DeviceCommand(uint32_t command, void* buffer, uint32_t bufferSize) = 0;
    virtual void Poll() {}
    virtual bool WantsPolling() const { return false; }
};
