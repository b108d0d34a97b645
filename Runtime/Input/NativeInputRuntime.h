#pragma once
// The native side of the event-based input system: device IDs and the device list, the event
// buffers, and the thread that polls devices which ask for it.
//
// Platform back ends register devices (a JSON description and optional callbacks) and queue
// binary events (InputEvents.h). Events queued on the main thread go into a flat byte buffer;
// events from other threads go into a bounded cross-thread buffer. The consumer takes both with
// TakeEvents once a frame; until it does, neither buffer grows past its limit and events beyond
// it are dropped.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Input/InputDeviceCallbacks.h"
#include "Runtime/Input/InputDeviceDescriptor.h"
#include "Runtime/Input/InputEvents.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/Thread.h"

class NativeInputRuntime
{
public:
    static constexpr uint32_t kMaxDeviceRegistrations = 65535;
    static constexpr size_t kInitialBufferSize = 8192;
    static constexpr size_t kBufferGrowth = 1024;
    // Bounds of what waits for the consumer.
    static constexpr size_t kMaxMainThreadBufferSize = 1024 * 1024;
    static constexpr size_t kCrossThreadBufferSize = 8192;

    NativeInputRuntime();
    ~NativeInputRuntime();
    NativeInputRuntime(const NativeInputRuntime&) = delete;
    NativeInputRuntime& operator=(const NativeInputRuntime&) = delete;

    // The new device's ID (1..65535), or 0 once the registrations are used up. The runtime does
    // not own the callbacks; they must outlive the device's registration.
    uint32_t RegisterInputDevice(const std::string& description, InputDeviceCallbacks* callbacks);
    uint32_t RegisterInputDeviceFromDescriptor(const InputDeviceDescriptor& descriptor,
                                               InputDeviceCallbacks* callbacks);
    // Queues a DREM event and stops polling the device; its ID is never handed out again.
    void RemoveInputDevice(uint32_t deviceId, double time);

    // A negative time means now.
    void QueueDeviceEvent(uint32_t type, uint32_t deviceId, double time);
    void QueueIntEvent(uint32_t type, uint32_t deviceId, uint32_t value, double time);
    // The event's size comes from its header and must be readable at `event`. True when it was
    // stored (a large state event is stored as several deltas).
    bool QueueInputEvent(const InputEventHeader* event);

    // Moves every waiting event, main-thread ones first, into `out` (each 4-byte aligned) and
    // empties both buffers. Returns the number of events moved. Main thread.
    size_t TakeEvents(std::vector<uint8_t>& out);

    struct Device
    {
        uint32_t id;
        std::string description;
        InputDeviceCallbacks* callbacks;
    };
    std::vector<Device> GetDevices() const;
    // Sends a command to a registered device's callbacks: -1 when it has none.
    int64_t SendDeviceCommand(uint32_t deviceId, uint32_t command, void* buffer, uint32_t bufferSize);

    size_t GetMainThreadEventCount() const { return m_MainEventCount; }
    size_t GetMainThreadBytesUsed() const { return m_MainUsed; }
    size_t GetMainThreadBufferSize() const { return m_MainBuffer.size(); }
    size_t GetCrossThreadEventCount() const;
    bool IsPollingThreadRunning() const { return m_PollingStarted.load(); }

    // Prints the start-up line; a back end calls it when it starts.
    void InputSystemInitialized();
    // Stops the polling thread.
    void InputSystemShutdown();

private:
    struct PollEntry
    {
        uint32_t id;
        InputDeviceCallbacks* callbacks;
        bool wantsPolling;
    };

    bool StoreEvent(const InputEventHeader* event, size_t size);
    bool QueueStateAsDeltas(const InputEventHeader* event, size_t size);
    void StartPollingThread();
    static void* PollingThreadMain(void* userData);

    mutable ReadWriteLock m_Lock;
    uint32_t m_RegistrationCount = 0;
    std::vector<Device> m_Devices;
    std::vector<PollEntry> m_Polling;

    std::atomic<uint64_t> m_NextEventId{1};
    std::atomic<bool> m_Shutdown{false};

    std::vector<uint8_t> m_MainBuffer;
    size_t m_MainUsed = 0;
    size_t m_MainEventCount = 0;
    bool m_ReportedFullBuffer = false;

    mutable std::mutex m_CrossThreadMutex;
    std::vector<uint8_t> m_CrossThreadBuffer;
    size_t m_CrossThreadEventCount = 0;

    Thread m_PollingThread;
    std::atomic<bool> m_PollingStarted{false};
};

// The engine's runtime, created on first use.
NativeInputRuntime& GetNativeInputRuntime();

uint32_t RegisterInputDevice(const std::string& description, InputDeviceCallbacks* callbacks);
uint32_t RegisterInputDeviceFromDescriptor(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks);
void RemoveInputDevice(uint32_t deviceId, double time);
void QueueDeviceEvent(uint32_t type, uint32_t deviceId, double time);
void QueueIntEvent(uint32_t type, uint32_t deviceId, uint32_t value, double time);
bool QueueInputEvent(const InputEventHeader* event);
// The event clock: seconds since start-up.
double GetInputEventTime();
void InputSystemInitialized();
void InputSystemShutdown();
