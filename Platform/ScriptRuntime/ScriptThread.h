#pragma once
// Threads of the runtime. A thread touches script objects only while attached: the collector
// then scans its stack and stops it while it collects. The main thread is attached by
// StartCollector; every other thread attaches and detaches through ThreadAttachGuard.
//
//   std::thread worker([] {
//       osk::ThreadAttachGuard attach;
//       osk::Object* object = osk::AllocateObject(klass);
//   });
#include <cstdint>

namespace osk
{
struct Domain;

struct Thread
{
    uint64_t id = 0; // the system thread id
    bool isMain = false;
    Domain* domain = nullptr;
};

// The calling thread's runtime thread; null when it is not attached.
Thread* CurrentThread();
// Attaches the calling thread (to the root domain when it exists); an attached thread gets its
// record back.
Thread* AttachCurrentThread(Domain* domain = nullptr);
// Detaches the calling thread; the main thread stays attached.
void DetachCurrentThread();
uint32_t GetAttachedThreadCount();
// A full memory barrier, as script code asks for one between its stores.
void MemoryBarrier();

class ThreadAttachGuard
{
public:
    explicit ThreadAttachGuard(Domain* domain = nullptr);
    ~ThreadAttachGuard();
    ThreadAttachGuard(const ThreadAttachGuard&) = delete;
    ThreadAttachGuard& operator=(const ThreadAttachGuard&) = delete;

private:
    bool m_Attached;
};

// Records the calling thread as the main thread (StartCollector does this).
void RegisterMainThread();

// The calling thread's execution context as the class library keeps it: the thread's current
// synchronization context and the execution context that flows with its work, each a strong
// handle (kNoHandle: none). Any thread has one, attached or not; the handles are freed when the
// thread ends.
struct ExecutionContext
{
    uint32_t synchronizationContext = 0;
    uint32_t executionContext = 0;
};
ExecutionContext& CurrentExecutionContext();
} // namespace osk
