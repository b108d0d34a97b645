/*
 * Keeps a process-wide table of callbacks and runs them when a handler is released. One mutex
 * guards adding, removing and notifying, and it stays held while the callbacks run; that is what
 * makes a removal wait for a notification in progress. A slot is free exactly when its function is
 * null.
 */
#include "Runtime/VirtualFileSystem/HandlerReleaseListeners.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
struct Listener
{
    HandlerReleasedListener function;
    void* userData;
};

// A fixed table: registration must work before the memory manager is up and after it is gone.
struct ListenerTable
{
    Mutex mutex;
    Listener listeners[kMaxHandlerReleasedListeners] = {};
};

ListenerTable& Table()
{
    // Built on first use, so callers need not care about initialisation order between source
    // files.
    static ListenerTable table;
    return table;
}
} // namespace

bool AddHandlerReleasedListener(HandlerReleasedListener listener, void* userData)
{
    FAIL_IF_V(listener == nullptr, false, "A file system handler release listener needs a function");
    ListenerTable& table = Table();
    Mutex::AutoLock lock(table.mutex);
    // The pair is not checked for duplicates: added twice, it takes two slots and is called twice.
    for (Listener& slot : table.listeners)
    {
        if (slot.function == nullptr)
        {
            slot.function = listener;
            slot.userData = userData;
            return true;
        }
    }
    TEVRA_LOG_ERROR("More than %d file system handler release listeners; this one is not registered",
                    static_cast<int>(kMaxHandlerReleasedListeners));
    return false;
}

void RemoveHandlerReleasedListener(HandlerReleasedListener listener, void* userData)
{
    ListenerTable& table = Table();
    Mutex::AutoLock lock(table.mutex);
    for (Listener& slot : table.listeners)
    {
        if (slot.function == listener && slot.userData == userData)
        {
            slot.function = nullptr;
            slot.userData = nullptr;
            // Frees one slot per call, so a pair added twice needs two removals.
            return;
        }
    }
}

void NotifyHandlerReleased(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return;
    ListenerTable& table = Table();
    Mutex::AutoLock lock(table.mutex);
    for (const Listener& slot : table.listeners)
    {
        if (slot.function != nullptr)
            slot.function(handler, slot.userData);
    }
}
