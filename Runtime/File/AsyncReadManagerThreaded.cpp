/*
 * Queues read commands from any thread and carries them out on one worker, with a second path that
 * reads on the caller's thread. Request puts a command in the shared queue and signals the worker,
 * which sorts it into its own lists, reads it through its file cache and completes it. Separate
 * mutexes guard the queue and each cache, so queueing does not wait for a read. Stopping is final:
 * the flag is set under the queue mutex, the worker is joined, and what remains is failed. The
 * functions at the end forward to one process-wide manager held in an atomic pointer.
 */
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include <atomic>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/HandlerReleaseListeners.h"

namespace
{
typedef unsigned long long ull;

std::atomic<AsyncReadManagerThreaded*> s_AsyncReadManager{nullptr};

// Hands the result to the callback, or publishes it in the status.
void Complete(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    if (command.callback != nullptr)
        command.callback(command, status);
    else
        command.SetStatus(status);
}

// Reads one range in full; a short read is logged with the file and the range.
bool ReadRange(File& file, const core::string& path, void* buffer, uint64_t offset, uint64_t size)
{
    // An empty range succeeds before the buffer is looked at, so a null buffer with size 0 still
    // counts as done.
    if (size == 0)
        return true;
    FAIL_IF_V(buffer == nullptr, false, "Asynchronous read of %llu bytes from file %s has no destination",
              static_cast<ull>(size), path.c_str());
    const size_t got = file.Read(offset, buffer, static_cast<size_t>(size));
    // Anything but the full count fails. If 64 bytes are asked for at offset 64 of a 100-byte file
    // and 36 arrive, the result is false, though the buffer may already hold those 36.
    FAIL_IF_V(got != size, false, "Could not read %llu bytes at offset %llu from file %s: %llu bytes were read",
              static_cast<ull>(size), static_cast<ull>(offset), path.c_str(), static_cast<ull>(got));
    return true;
}
} // namespace

AsyncReadManagerThreaded::AsyncReadManagerThreaded(MemLabelId label)
    : m_Label(label), m_Queue(label), m_Stopping(false), m_Started(false), m_WorkerCache(label), m_SyncCache(label)
{
    m_Queue.reserve(16, true);
    m_WakeUp.Create();
    AddHandlerReleasedListener(&AsyncReadManagerThreaded::OnHandlerReleased, this);
}

AsyncReadManagerThreaded::~AsyncReadManagerThreaded()
{
    // The listener goes first, so that no handler release calls into a manager that is being taken
    // apart. The function and the pointer must be the same pair the constructor registered.
    RemoveHandlerReleasedListener(&AsyncReadManagerThreaded::OnHandlerReleased, this);
    // The worker has to be joined before the caches are closed, since it reads through files that
    // they own.
    Stop();
    {
        Mutex::AutoLock lock(m_SyncCacheMutex);
        m_SyncCache.CloseAll();
    }
    // This lock ends with the destructor's body, before the members, its mutex among them, are
    // destroyed.
    Mutex::AutoLock lock(m_WorkerCacheMutex);
    m_WorkerCache.CloseAll();
}

bool AsyncReadManagerThreaded::Start()
{
    FAIL_IF_V(m_Started, false, "The asynchronous read thread is already running");
    {
        // Nothing sets m_Stopping back to false, so a stopped manager stays stopped.
        Mutex::AutoLock lock(m_QueueMutex);
        FAIL_IF_V(m_Stopping, false, "The asynchronous read manager has been stopped and cannot start again");
    }
    m_Thread.SetName("Loading.AsyncRead");
    m_Started = m_Thread.Run(&AsyncReadManagerThreaded::WorkerEntry, this, 0, -1);
    // Without a worker nothing would ever complete what is queued: the manager stops instead,
    // so that queued and later requests fail rather than wait for good.
    if (!m_Started)
        Stop();
    return m_Started;
}

void AsyncReadManagerThreaded::Stop()
{
    {
        // Request tests this flag and queues under the same mutex. A command is therefore either
        // in the queue before the flag is set or refused; none can slip in afterwards and be left
        // waiting.
        Mutex::AutoLock lock(m_QueueMutex);
        m_Stopping = true;
    }
    if (m_Started)
    {
        // The worker looks at the quit flag after each wake-up and full drain of the queue.
        m_Thread.SignalQuit();
        // The quit flag must be set before this signal. The other way round, the worker could use
        // up the wake-up, see no flag and wait again without limit, and the join below would never
        // return.
        m_WakeUp.Signal();
        m_Thread.WaitForExit(false);
        // Makes a second Stop skip the join.
        m_Started = false;
    }
    FailQueued();
}

void AsyncReadManagerThreaded::FailQueued()
{
    dynamic_array<AsyncReadCommand*> left(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // The commands are taken out under the lock but completed after it is released, so a
        // callback that makes a new request can take the queue mutex.
        left.swap(m_Queue);
    }
    WARN_IF(!left.empty(), "%zu asynchronous reads were still queued when the read manager stopped; they fail",
            left.size());
    for (AsyncReadCommand* command : left)
        Complete(*command, AsyncReadCommand::kStatusFailed);
}

void AsyncReadManagerThreaded::Request(AsyncReadCommand& command)
{
    bool queued = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (!m_Stopping)
        {
            // The status is set before the worker can see the command. Set after queueing, it
            // could overwrite a result already published, and the owner would wait for good.
            command.SetStatus(AsyncReadCommand::kStatusInProgress);
            m_Queue.push_back(&command);
            queued = true;
        }
    }
    if (queued)
    {
        // Only the local flag is used from here on: once queued, the command may already be
        // completed and freed by its owner.
        m_WakeUp.Signal();
        return;
    }
    TEVRA_LOG_ERROR("Asynchronous read of file %s requested after the read manager stopped", command.path.c_str());
    Complete(command, AsyncReadCommand::kStatusFailed);
}

void AsyncReadManagerThreaded::RequestSync(AsyncReadCommand& command)
{
    // Held through the read because the cache owns the file: a concurrent CloseCachedFile could
    // otherwise close it midway. Synchronous reads on several threads thus take turns.
    Mutex::AutoLock lock(m_SyncCacheMutex);
    File* file = m_SyncCache.OpenFile(command.path);
    const bool read = file != nullptr && ReadRange(*file, command.path, command.buffer, command.offset, command.size);
    Complete(command, read ? AsyncReadCommand::kStatusDone : AsyncReadCommand::kStatusFailed);
}

void AsyncReadManagerThreaded::CloseCachedFile(const core::string& path)
{
    {
        // The two cache locks are taken one after the other, never together, so they need no fixed
        // order between them.
        Mutex::AutoLock lock(m_WorkerCacheMutex);
        m_WorkerCache.CloseFile(path);
    }
    Mutex::AutoLock lock(m_SyncCacheMutex);
    m_SyncCache.CloseFile(path);
}

void AsyncReadManagerThreaded::CloseCachedFilesOf(const FileSystemHandler* handler)
{
    {
        Mutex::AutoLock lock(m_WorkerCacheMutex);
        m_WorkerCache.CloseFilesOf(handler);
    }
    Mutex::AutoLock lock(m_SyncCacheMutex);
    m_SyncCache.CloseFilesOf(handler);
}

void AsyncReadManagerThreaded::OnHandlerReleased(FileSystemHandler* handler, void* manager)
{
    static_cast<AsyncReadManagerThreaded*>(manager)->CloseCachedFilesOf(handler);
}

void* AsyncReadManagerThreaded::WorkerEntry(void* manager)
{
    static_cast<AsyncReadManagerThreaded*>(manager)->WorkerLoop();
    return nullptr;
}

AsyncReadCommand::Status AsyncReadManagerThreaded::ReadWithWorkerCache(AsyncReadCommand& command)
{
    // Covers all ranges of the command, so the file cannot be closed between two of them.
    Mutex::AutoLock lock(m_WorkerCacheMutex);
    File* file = m_WorkerCache.OpenFile(command.path);
    if (file == nullptr)
        return AsyncReadCommand::kStatusFailed;
    if (command.rangeCount == 0)
    {
        const bool read = ReadRange(*file, command.path, command.buffer, command.offset, command.size);
        return read ? AsyncReadCommand::kStatusDone : AsyncReadCommand::kStatusFailed;
    }
    FAIL_IF_V(command.ranges == nullptr, AsyncReadCommand::kStatusFailed,
              "Asynchronous read of file %s names %u ranges but gives none", command.path.c_str(), command.rangeCount);
    // The first short range fails the command; the ranges after it are not read.
    for (uint32_t i = 0; i < command.rangeCount; ++i)
    {
        const AsyncReadCommand::Range& range = command.ranges[i];
        if (!ReadRange(*file, command.path, range.buffer, range.offset, range.size))
            return AsyncReadCommand::kStatusFailed;
    }
    return AsyncReadCommand::kStatusDone;
}

// Each pass moves the shared queue into the two private lists, takes one command and reads it with
// the queue unlocked. The inner loop ends only when both lists are empty, and only then is the
// quit flag tested, which is why a stop still reads what was queued.
void AsyncReadManagerThreaded::WorkerLoop()
{
    // Only this thread touches the two lists; commands are taken from their fronts.
    dynamic_array<AsyncReadCommand*> normal(m_Label);
    dynamic_array<AsyncReadCommand*> priority(m_Label);
    normal.reserve(16, true);
    priority.reserve(16, true);
    // Taking a command advances an index instead of shifting the list. With two commands the index
    // goes 1, then 2; at 2 it equals the size, and the list is emptied and the index reset.
    size_t normalFront = 0;
    size_t priorityFront = 0;

    do
    {
        // A wake-up that finds nothing queued is harmless: the inner loop breaks at once.
        m_WakeUp.WaitForSignal(-1);
        for (;;)
        {
            {
                // The queue is collected again before every command, so a late priority command
                // need not wait for the normal ones. With A, B and C waiting and priority P queued
                // while A is read, the order is A, P, B, C.
                Mutex::AutoLock lock(m_QueueMutex);
                for (AsyncReadCommand* queued : m_Queue)
                    (queued->priority != 0 ? priority : normal).push_back(queued);
                m_Queue.clear();
            }

            AsyncReadCommand* command;
            if (priorityFront < priority.size())
                command = priority[priorityFront++];
            else if (normalFront < normal.size())
                command = normal[normalFront++];
            else
                break;
            if (priorityFront == priority.size())
            {
                priority.clear();
                priorityFront = 0;
            }
            if (normalFront == normal.size())
            {
                normal.clear();
                normalFront = 0;
            }

            // Cancellation is looked at once, just before the read; a later Cancel does not stop
            // it.
            const AsyncReadCommand::Status status =
                command->IsCancelled() ? AsyncReadCommand::kStatusFailed : ReadWithWorkerCache(*command);
            // The command may be freed by its owner from here on: it is not touched again.
            Complete(*command, status);
            GetMemoryManager().ThreadTempAllocMaintenance();
        }
    } while (!m_Thread.IsQuitSignaled());
}

// --- The process's manager --------------------------------------------------------------------

void CreateAsyncReadManager()
{
    if (s_AsyncReadManager.load(std::memory_order_acquire) != nullptr)
        return;
    AsyncReadManagerThreaded* manager = TEVRA_NEW(AsyncReadManagerThreaded, kMemFile)(kMemFile);
    AsyncReadManagerThreaded* expected = nullptr;
    // If two threads get here together, one pointer is stored and the loser deletes its own
    // manager, whose worker was never started.
    if (!s_AsyncReadManager.compare_exchange_strong(expected, manager, std::memory_order_acq_rel))
    {
        TEVRA_DELETE(manager, kMemFile);
        return;
    }
    // The manager is already visible to other threads here. A request made before the worker runs
    // stays in the queue until it starts, or fails if it cannot.
    manager->Start();
}

void DestroyAsyncReadManager()
{
    // The pointer is cleared before the manager is destroyed, so later lookups find null while the
    // worker is still finishing.
    AsyncReadManagerThreaded* manager = s_AsyncReadManager.exchange(nullptr, std::memory_order_acq_rel);
    TEVRA_DELETE(manager, kMemFile);
}

AsyncReadManagerThreaded* GetAsyncReadManager()
{
    return s_AsyncReadManager.load(std::memory_order_acquire);
}

void AsyncReadRequest(AsyncReadCommand& command)
{
    AsyncReadManagerThreaded* manager = GetAsyncReadManager();
    if (manager != nullptr)
        return manager->Request(command);
    TEVRA_LOG_ERROR("Asynchronous read of file %s requested without a read manager", command.path.c_str());
    Complete(command, AsyncReadCommand::kStatusFailed);
}

void AsyncReadRequestSync(AsyncReadCommand& command)
{
    AsyncReadManagerThreaded* manager = GetAsyncReadManager();
    if (manager != nullptr)
        return manager->RequestSync(command);
    TEVRA_LOG_ERROR("Synchronous read of file %s requested without a read manager", command.path.c_str());
    Complete(command, AsyncReadCommand::kStatusFailed);
}

void AsyncReadCloseCachedFile(const core::string& path)
{
    // Without a manager there are no caches, hence nothing to close.
    if (AsyncReadManagerThreaded* manager = GetAsyncReadManager())
        manager->CloseCachedFile(path);
}
