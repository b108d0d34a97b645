#pragma once
// Reads byte ranges of files on one worker thread, "Loading.AsyncRead", so that callers (the
// serialized-file reader, streamed audio, texture uploads) need not block on the disk.
//
// Commands complete in the order they were queued, except that priority commands overtake every
// normal command still waiting (never the one being read). Each command completes exactly once
// with done or failed, through its callback or its status; that includes commands still waiting
// when the manager shuts down (failed) and commands queued after it began to (failed at once).
//
// The files read stay open between requests in two caches of ten: one for the worker and one for
// synchronous reads made on the callers' threads, so a synchronous read never waits for the
// worker's current read. A file system handler that is unmounted, or whose virtual file system
// is destroyed, has its cached files closed first (see HandlerReleaseListeners.h): the caches
// never hold a file through a handler that may be gone.
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class AsyncReadManagerThreaded
{
public:
    explicit AsyncReadManagerThreaded(MemLabelId label);
    // Stops the worker (see Stop) and closes every cached file.
    ~AsyncReadManagerThreaded();
    AsyncReadManagerThreaded(const AsyncReadManagerThreaded&) = delete;
    AsyncReadManagerThreaded& operator=(const AsyncReadManagerThreaded&) = delete;

    // Starts the worker thread "Loading.AsyncRead". False (logged) when it cannot start; the
    // manager is then stopped (see Stop), so no request waits for a worker that never comes.
    bool Start();
    // Refuses new requests (they fail at once), lets a running worker read everything queued so
    // far and joins it, then fails whatever is still queued (all of it when the worker never
    // ran). Safe to call more than once.
    void Stop();
    bool IsStarted() const { return m_Started; }

    // Queues the command (status in progress) and wakes the worker; returns at once.
    void Request(AsyncReadCommand& command);
    // Reads the command's single range on the calling thread (its ranges are not used) and
    // completes it before returning; the callback runs on the calling thread.
    void RequestSync(AsyncReadCommand& command);
    // Closes the path's file in both caches so that nothing keeps it open.
    void CloseCachedFile(const core::string& path);
    // Closes the files of both caches that go through the handler (waits for the worker's
    // current read).
    void CloseCachedFilesOf(const FileSystemHandler* handler);

private:
    static void OnHandlerReleased(FileSystemHandler* handler, void* manager);
    static void* WorkerEntry(void* manager);
    void WorkerLoop();
    // Reads the command's ranges with the worker's cache; the result status.
    AsyncReadCommand::Status ReadWithWorkerCache(AsyncReadCommand& command);
    // Fails the commands queued but never taken.
    void FailQueued();

    MemLabelId m_Label;
    dynamic_array<AsyncReadCommand*> m_Queue;
    Mutex m_QueueMutex;
    bool m_Stopping; // guarded by m_QueueMutex
    Thread m_Thread;
    bool m_Started;
    PlatformSemaphore m_WakeUp;
    OpenFileCache m_WorkerCache;
    Mutex m_WorkerCacheMutex;
    OpenFileCache m_SyncCache;
    Mutex m_SyncCacheMutex;
};

// Creates the process's manager (label "File") and starts its worker; called once by the engine
// start-up after the persistent manager exists. Nothing when one exists already.
void CreateAsyncReadManager();
// Stops and destroys the process's manager (commands still queued complete as failed).
void DestroyAsyncReadManager();
// Null when no manager exists.
AsyncReadManagerThreaded* GetAsyncReadManager();

// The process's manager's Request, RequestSync and CloseCachedFile. Without a manager a request
// completes as failed at once (logged). Requests must not race with DestroyAsyncReadManager.
void AsyncReadRequest(AsyncReadCommand& command);
void AsyncReadRequestSync(AsyncReadCommand& command);
void AsyncReadCloseCachedFile(const core::string& path);
