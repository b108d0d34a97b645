/*
 * Registers input devices, polls those that ask for it on a thread of its own, and collects their
 * events for a consumer that drains them with TakeEvents. Events from the main thread go into a
 * growing buffer without a lock, those from other threads into a fixed one behind a mutex. The
 * device lists have a separate read/write lock. The free functions at the end forward to one
 * shared instance.
 */
#include "Runtime/Input/NativeInputRuntime.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
// Rounds up to a multiple of four: 21 becomes 24, and 24 stays 24.
size_t AlignTo4(size_t value)
{
    return (value + 3) & ~static_cast<size_t>(3);
}
} // namespace

NativeInputRuntime::NativeInputRuntime() : m_MainBuffer(kInitialBufferSize)
{
    // StoreEvent never lets this buffer exceed the reserved size, so its resize calls need no new
    // allocation.
    m_CrossThreadBuffer.reserve(kCrossThreadBufferSize);
    m_PollingThread.SetName("InputPolling");
}

NativeInputRuntime::~NativeInputRuntime()
{
    // The polling thread uses this object's lock and lists, so it must have ended before they are
    // destroyed.
    InputSystemShutdown();
}

// Ids are the running registration count, so the first device gets 1 and 0 is free to mean
// failure. A device without callbacks is listed but gets no poll entry, so it is neither polled
// nor sent commands.
uint32_t NativeInputRuntime::RegisterInputDevice(const std::string& description, InputDeviceCallbacks* callbacks)
{
    bool startPolling = false;
    uint32_t id = 0;
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        // The count keeps rising on refused calls too, so every later registration fails.
        const uint32_t before = m_RegistrationCount;
        // Stopping at the largest value keeps the count from wrapping to 0, which would hand out
        // old ids again.
        if (m_RegistrationCount < UINT32_MAX)
            ++m_RegistrationCount;
        if (before >= kMaxDeviceRegistrations)
        {
            ConsolePrintf("Couldn't register input device (%s); exceeded maximum number of device registrations "
                          "(65535)\n",
                          description.c_str());
            return 0;
        }
        id = m_RegistrationCount;
        m_Devices.push_back({id, description, callbacks});
        if (callbacks)
        {
            // The answer is asked for once and stored; a device that changes its mind later is not
            // noticed.
            const bool wants = callbacks->WantsPolling();
            m_Polling.push_back({id, callbacks, wants});
            startPolling = wants;
        }
    }
    // Started after the write lock is released, since the new thread takes the same lock for
    // reading.
    if (startPolling)
        StartPollingThread();
    return id;
}

uint32_t NativeInputRuntime::RegisterInputDeviceFromDescriptor(const InputDeviceDescriptor& descriptor,
                                                               InputDeviceCallbacks* callbacks)
{
    return RegisterInputDevice(descriptor.ToJson(), callbacks);
}

void NativeInputRuntime::RemoveInputDevice(uint32_t deviceId, double time)
{
    // Must come before the write lock, because QueueDeviceEvent takes m_Lock itself. The write
    // lock then waits for a polling pass in progress, so the device is not polled any more once
    // this returns.
    QueueDeviceEvent(kInputEventDeviceRemoved, deviceId, time);
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    for (auto it = m_Polling.begin(); it != m_Polling.end(); ++it)
    {
        if (it->id == deviceId)
        {
            m_Polling.erase(it);
            break;
        }
    }
}

void NativeInputRuntime::QueueDeviceEvent(uint32_t type, uint32_t deviceId, double time)
{
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        // Refused registrations also raise the count, so the count alone would let through ids
        // that were never given out. The upper limit also makes the cast to 16 bits below
        // lossless.
        if (deviceId == 0 || deviceId > m_RegistrationCount || deviceId > kMaxDeviceRegistrations)
            return;
    }
    InputEventHeader event{};
    event.type = type;
    event.sizeInBytes = sizeof(InputEventHeader);
    event.deviceId = static_cast<uint16_t>(deviceId);
    // A negative time stands for "now".
    event.time = time < 0.0 ? GetInputEventTime() : time;
    QueueInputEvent(&event);
}

void NativeInputRuntime::QueueIntEvent(uint32_t type, uint32_t deviceId, uint32_t value, double time)
{
    TextInputEvent event{};
    event.header.type = type;
    event.header.sizeInBytes = sizeof(TextInputEvent);
    event.header.deviceId = static_cast<uint16_t>(deviceId);
    event.header.time = time < 0.0 ? GetInputEventTime() : time;
    event.character = value;
    QueueInputEvent(&event.header);
}

// Events up to the size limit are stored whole. Of the larger ones only state events are accepted,
// because their content can be cut into deltas; other types are refused.
bool NativeInputRuntime::QueueInputEvent(const InputEventHeader* event)
{
    if (!event)
        return false;
    const size_t size = event->sizeInBytes;
    if (size > kMaxInputEventSize)
    {
        if (event->type != kInputEventState)
            return false;
        return QueueStateAsDeltas(event, size);
    }
    // Nothing shorter than the header is an event.
    if (size < sizeof(InputEventHeader))
        return false;
    return StoreEvent(event, size);
}

// Cuts the state into pieces of at most kMaxDeltaPayload bytes, each sent as a delta with its own
// offset. A state of two and a half payloads gives three deltas, the last half full. The pieces
// keep the device, time and format of the original, but each gets its own event id.
bool NativeInputRuntime::QueueStateAsDeltas(const InputEventHeader* event, size_t size)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(event);
    uint32_t format;
    std::memcpy(&format, bytes + sizeof(InputEventHeader), sizeof(format));
    const uint8_t* state = bytes + kStateEventHeaderSize;
    const size_t stateSize = size - kStateEventHeaderSize;

    uint8_t delta[kMaxInputEventSize];
    bool stored = true;
    for (size_t offset = 0; offset < stateSize; offset += kMaxDeltaPayload)
    {
        const size_t part = std::min(kMaxDeltaPayload, stateSize - offset);
        InputEventHeader header{};
        header.type = kInputEventDelta;
        header.sizeInBytes = static_cast<uint16_t>(kDeltaEventHeaderSize + part);
        header.deviceId = event->deviceId;
        header.time = event->time;
        const uint32_t offset32 = static_cast<uint32_t>(offset);
        std::memcpy(delta, &header, sizeof(header));
        std::memcpy(delta + sizeof(header), &format, sizeof(format));
        // A delta has the layout of a state event with the offset added: header, format, offset,
        // then data. The offset therefore sits where a state event's data would begin.
        std::memcpy(delta + kStateEventHeaderSize, &offset32, sizeof(offset32));
        std::memcpy(delta + kDeltaEventHeaderSize, state + offset, part);
        // StoreEvent stands first in the condition so that it runs for later pieces even after one
        // was refused. False means at least one piece is lost, though others may be stored.
        stored = StoreEvent(reinterpret_cast<const InputEventHeader*>(delta), header.sizeInBytes) && stored;
    }
    return stored;
}

bool NativeInputRuntime::StoreEvent(const InputEventHeader* event, size_t size)
{
    // Both buffers draw from one atomic counter, so ids are shared across threads. The id is taken
    // before the space check, so a dropped event leaves a gap in the sequence.
    const uint32_t eventId = static_cast<uint32_t>(m_NextEventId.fetch_add(1));
    if (Thread::IsMainThread())
    {
        // Events start on multiples of four. The padding is not part of an event's size, so a
        // reader has to round up in the same way to find the next one.
        const size_t offset = AlignTo4(m_MainUsed);
        if (offset + size > kMaxMainThreadBufferSize)
        {
            if (!m_ReportedFullBuffer)
                TEVRA_LOG_WARNING("Input events are not being consumed; dropping events past %zu bytes",
                                  kMaxMainThreadBufferSize);
            // Limits the warning to one until TakeEvents drains the buffer and clears the flag.
            m_ReportedFullBuffer = true;
            return false;
        }
        if (offset + size > m_MainBuffer.size())
        {
            // Grow in steps of 1024 bytes, as many as the event needs.
            const size_t needed = offset + size - m_MainBuffer.size();
            // Rounds up to whole steps: 1500 missing bytes give (1500 + 1023) / 1024 = 2 steps, or
            // 2048 bytes. Capping the result at the maximum still leaves room, since the check
            // above has already refused anything beyond it.
            const size_t steps = (needed + kBufferGrowth - 1) / kBufferGrowth;
            m_MainBuffer.resize(std::min(kMaxMainThreadBufferSize, m_MainBuffer.size() + steps * kBufferGrowth));
        }
        std::memcpy(m_MainBuffer.data() + offset, event, size);
        // The id goes into the stored copy; the caller's event stays unchanged.
        std::memcpy(m_MainBuffer.data() + offset + offsetof(InputEventHeader, eventId), &eventId, sizeof(eventId));
        m_MainUsed = offset + size;
        ++m_MainEventCount;
        return true;
    }

    std::lock_guard<std::mutex> lock(m_CrossThreadMutex);
    const size_t offset = AlignTo4(m_CrossThreadBuffer.size());
    // This buffer does not grow: an event that no longer fits is dropped, and only the return
    // value tells.
    if (offset + size > kCrossThreadBufferSize)
        return false;
    m_CrossThreadBuffer.resize(offset + size);
    std::memcpy(m_CrossThreadBuffer.data() + offset, event, size);
    std::memcpy(m_CrossThreadBuffer.data() + offset + offsetof(InputEventHeader, eventId), &eventId, sizeof(eventId));
    ++m_CrossThreadEventCount;
    return true;
}

// Has to run on the main thread, because the main buffer is read and reset without a lock. The
// result holds the main thread's events first and then the others, so it is not ordered by time or
// id.
size_t NativeInputRuntime::TakeEvents(std::vector<uint8_t>& out)
{
    out.clear();
    out.insert(out.end(), m_MainBuffer.begin(), m_MainBuffer.begin() + static_cast<ptrdiff_t>(m_MainUsed));
    size_t count = m_MainEventCount;
    m_MainUsed = 0;
    m_MainEventCount = 0;
    m_ReportedFullBuffer = false;
    // The buffer goes back to its start size once drained.
    m_MainBuffer.assign(kInitialBufferSize, 0);
    // Assigning alone would keep the memory that a burst of events had claimed.
    m_MainBuffer.shrink_to_fit();

    std::lock_guard<std::mutex> lock(m_CrossThreadMutex);
    if (!m_CrossThreadBuffer.empty())
    {
        // Offsets in the second buffer are aligned from its own start, so it must begin on a
        // multiple of four here too: 30 bytes of main events are padded to 32.
        out.resize(AlignTo4(out.size()));
        out.insert(out.end(), m_CrossThreadBuffer.begin(), m_CrossThreadBuffer.end());
        count += m_CrossThreadEventCount;
        m_CrossThreadBuffer.clear();
        m_CrossThreadEventCount = 0;
    }
    return count;
}

std::vector<NativeInputRuntime::Device> NativeInputRuntime::GetDevices() const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return m_Devices;
}

// Looks in the poll list, which holds each registered device with callbacks until its removal,
// including those that want no polling. Any other id gives -1.
int64_t NativeInputRuntime::SendDeviceCommand(uint32_t deviceId, uint32_t command, void* buffer, uint32_t bufferSize)
{
    InputDeviceCallbacks* callbacks = nullptr;
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        for (const PollEntry& entry : m_Polling)
            if (entry.id == deviceId)
                callbacks = entry.callbacks;
    }
    return callbacks ? callbacks->DeviceCommand(command, buffer, bufferSize) : -1;
}

size_t NativeInputRuntime::GetCrossThreadEventCount() const
{
    std::lock_guard<std::mutex> lock(m_CrossThreadMutex);
    return m_CrossThreadEventCount;
}

// Does not start the polling thread; that happens when a device that wants polling registers.
void NativeInputRuntime::InputSystemInitialized()
{
    m_Shutdown = false;
    ConsolePrintf("New input system (experimental) initialized\n");
}

void NativeInputRuntime::InputSystemShutdown()
{
    m_Shutdown = true;
    if (m_PollingThread.IsRunning())
        m_PollingThread.WaitForExit(true);
}

void NativeInputRuntime::StartPollingThread()
{
    bool expected = false;
    // The exchange lets just one of several simultaneous callers start the thread. If starting
    // fails, the flag is cleared so that a later registration can try again.
    if (!m_PollingStarted.compare_exchange_strong(expected, true))
        return;
    if (!m_PollingThread.Run(&NativeInputRuntime::PollingThreadMain, this))
        m_PollingStarted = false;
}

void* NativeInputRuntime::PollingThreadMain(void* userData)
{
    NativeInputRuntime& runtime = *static_cast<NativeInputRuntime*>(userData);
    const double kInterval = 1.0 / 60.0;
    while (!runtime.m_PollingThread.IsQuitSignaled())
    {
        const double start = GetTimeSinceStartup();
        {
            // Held for the whole pass, so no device is added or removed while the callbacks run.
            ReadWriteLock::AutoReadLock lock(runtime.m_Lock);
            for (const PollEntry& entry : runtime.m_Polling)
                if (entry.wantsPolling)
                    entry.callbacks->Poll();
        }
        // The time spent polling is taken off the interval: a pass of 4 ms is followed by a sleep
        // of about 12.7 ms. A pass longer than the interval is followed by the next one at once.
        const double rest = kInterval - (GetTimeSinceStartup() - start);
        if (rest > 0.0)
            Thread::Sleep(rest);
    }
    // Allows a later registration to start the thread again.
    runtime.m_PollingStarted = false;
    return nullptr;
}

NativeInputRuntime& GetNativeInputRuntime()
{
    // Created on first use and destroyed at program exit, where the destructor ends the polling
    // thread.
    static NativeInputRuntime runtime;
    return runtime;
}

uint32_t RegisterInputDevice(const std::string& description, InputDeviceCallbacks* callbacks)
{
    return GetNativeInputRuntime().RegisterInputDevice(description, callbacks);
}

uint32_t RegisterInputDeviceFromDescriptor(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks)
{
    return GetNativeInputRuntime().RegisterInputDeviceFromDescriptor(descriptor, callbacks);
}

void RemoveInputDevice(uint32_t deviceId, double time)
{
    GetNativeInputRuntime().RemoveInputDevice(deviceId, time);
}

void QueueDeviceEvent(uint32_t type, uint32_t deviceId, double time)
{
    GetNativeInputRuntime().QueueDeviceEvent(type, deviceId, time);
}

void QueueIntEvent(uint32_t type, uint32_t deviceId, uint32_t value, double time)
{
    GetNativeInputRuntime().QueueIntEvent(type, deviceId, value, time);
}

bool QueueInputEvent(const InputEventHeader* event)
{
    return GetNativeInputRuntime().QueueInputEvent(event);
}

// The same clock stamps events queued with a negative time, so callers that pass their own times
// should take them from here.
double GetInputEventTime()
{
    return GetTimeSinceStartup();
}

void InputSystemInitialized()
{
    GetNativeInputRuntime().InputSystemInitialized();
}

void InputSystemShutdown()
{
    GetNativeInputRuntime().InputSystemShutdown();
}
