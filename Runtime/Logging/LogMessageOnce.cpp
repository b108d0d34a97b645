/*
 * Keeps a process-wide, mutex-guarded set of the messages already logged and passes an entry to
 * DispatchLogEntry only when its key was newly inserted. Clearing the set lets every message
 * through once more.
 */
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include <cstddef>
#include <set>

namespace
{
// Standard-container allocator for the set's nodes, under the "Utility" label.
template <typename T>
struct UtilityAllocator
{
    typedef T value_type;
    UtilityAllocator() = default;
    template <typename U>
    UtilityAllocator(const UtilityAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        return static_cast<T*>(TEVRA_MALLOC_ALIGNED(kMemUtility, count * sizeof(T), alignof(T)));
    }
    void deallocate(T* pointer, size_t) noexcept { TEVRA_FREE(kMemUtility, pointer); }
    template <typename U>
    bool operator==(const UtilityAllocator<U>&) const noexcept
    {
        // The allocator holds no state, so memory from one instance can be freed through another.
        return true;
    }
};

struct LoggedMessage
{
    core::string message;
    int32_t mode;
    int32_t instanceID;

    // Strict ordering over all three fields, since the set treats keys as duplicates when neither
    // is less. The integers go first, so strings are compared only when both match.
    bool operator<(const LoggedMessage& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (mode != other.mode)
            return mode < other.mode;
        return message < other.message;
    }
};

struct LoggedMessages
{
    Mutex lock; // any thread may log
    std::set<LoggedMessage, std::less<LoggedMessage>, UtilityAllocator<LoggedMessage>> seen;
};

RuntimeStatic<LoggedMessages, true> s_LoggedMessages(kMemUtility, 16, "Log System", "LogMessages",
                                                     kStaticCallbackOrderDefault);
} // namespace

void LogMessageOnce(const char* message, int32_t mode, int32_t instanceID)
{
    // Null and "" therefore share one key.
    if (message == nullptr)
        message = "";
    if (LoggedMessages* messages = s_LoggedMessages.GetIfCreated())
    {
        // The lock ends with this block, before the dispatch, so a listener may call
        // LogMessageOnce again. As the key is already in the set by then, the same message raised
        // from that listener is not repeated.
        Mutex::AutoLock lock(messages->lock);
        LoggedMessage key{core::string(message, kMemUtility), mode, instanceID};
        if (!messages->seen.insert(std::move(key)).second)
            return;
    }

    LogEntryData entry;
    entry.message = message;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.line = 0;
    entry.column = -1;
    entry.forward = true;
    DispatchLogEntry(entry);
}

void ClearLogMessageOnce()
{
    if (LoggedMessages* messages = s_LoggedMessages.GetIfCreated())
    {
        Mutex::AutoLock lock(messages->lock);
        messages->seen.clear();
    }
}
