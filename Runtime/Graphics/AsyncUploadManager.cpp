/*
 * Streams file data to the graphics device in stages. A queued command waits for a free read slot
 * and a block in a shared ring buffer, is read from file, passes through its load callback and any
 * job that callback returns, and then sits in the ready queue until a time-sliced update runs its
 * upload callback. Completion frees the block, raises the record's version so that old handles
 * stop matching, and recycles the record. One thread at a time runs the scheduler, while read
 * completions, jobs and updates meet through atomic queues, two mutexes and a semaphore that wakes
 * waiters.
 */
#include "Runtime/Graphics/AsyncUploadManager.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Threads/ConcurrentFreeList.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const MemLabelId kUploadLabel{kMemGfxDeviceId};
constexpr int32_t kSlotFree = 3;
// Added to a command's size when checking the ring: a 1048576-byte command needs 1048584 bytes, so
// a ring of 1 MB is too small for it.
constexpr uint32_t kRingHeaderSize = 8;
constexpr int kInitialRecords = 32;
constexpr int kWaitSliceMs = 2;

AsyncUploadCommand* NodeCommand(AtomicNode* node)
{
    return static_cast<AsyncUploadCommand*>(node->data[0]);
}

JobFence RunLoadCallback(AsyncUploadCommand& command, int success)
{
    if (command.callbacks.loadCallback == nullptr)
        return JobFence();
    const AsyncUploadCallbackData data = {command.callbacks.userData, command.buffer, command.readSize,
                                          command.extraBuffer, command.extraSize};
    return command.callbacks.loadCallback(success, data);
}
} // namespace

// Ties one file read to its command. The completion callback receives only the read, and gets from
// its user data back to the slot, the manager and the command.
struct AsyncUploadManager::ReadSlot
{
    AsyncReadCommand read; // its user data is this slot
    AsyncUploadManager* manager = nullptr;
    AsyncUploadCommand* command = nullptr;
};

AsyncUploadManager::AsyncUploadManager()
    : m_ScheduleQueue(CreateAtomicQueue(kUploadLabel)),
      m_ReadyQueue(CreateAtomicQueue(kUploadLabel)),
      m_DeferredQueue(CreateAtomicQueue(kUploadLabel)),
      m_SlotMutex(TEVRA_NEW(Mutex, kUploadLabel)()),
      m_Slots(nullptr),
      m_Semaphore(TEVRA_NEW(CappedSemaphore, kUploadLabel)(1)),
      m_RingMutex(TEVRA_NEW(Mutex, kUploadLabel)()),
      m_CommandList(
          TEVRA_NEW(ConcurrentFreeList, kUploadLabel)(sizeof(AsyncUploadCommand), kInitialRecords, kUploadLabel)),
      m_NodeList(TEVRA_NEW(ConcurrentFreeList, kUploadLabel)(sizeof(AtomicNode), kInitialRecords, kUploadLabel))
{
    void* slots = TEVRA_MALLOC_ALIGNED(kUploadLabel, sizeof(ReadSlot) * kReadSlotCount, alignof(ReadSlot));
    m_Slots = static_cast<ReadSlot*>(slots);
    for (int i = 0; i < kReadSlotCount; ++i)
    {
        new (&m_Slots[i]) ReadSlot();
        m_Slots[i].read.status = kSlotFree;
        m_Slots[i].manager = this;
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // A read still in flight would complete into freed slots: cancel the waiting ones and let
    // every completion run (a cancelled read fails its command at once) before anything goes.
    {
        Mutex::AutoLock lock(*m_SlotMutex);
        for (int i = 0; i < kReadSlotCount; ++i)
            if (m_Slots[i].read.status != kSlotFree)
                m_Slots[i].read.Cancel();
    }
    // OnReadComplete lowers this count as its last step, so zero means every completion has left
    // the manager.
    while (m_ReadsInFlight.load(std::memory_order_acquire) != 0)
        Thread::Sleep(0.0005);
    SyncFence(m_RingReleaseFence);

    // Commands never uploaded are abandoned: their records go back so that the list frees them.
    if (m_CurrentNode != nullptr)
    {
        m_CommandList->Deallocate(NodeCommand(static_cast<AtomicNode*>(m_CurrentNode)));
        m_NodeList->Deallocate(m_CurrentNode);
    }
    for (AtomicQueue* queue : {m_ScheduleQueue, m_ReadyQueue, m_DeferredQueue})
    {
        while (AtomicNode* node = queue->Dequeue())
        {
            m_CommandList->Deallocate(NodeCommand(node));
            m_NodeList->Deallocate(node);
        }
        DestroyAtomicQueue(queue);
    }
    for (int i = 0; i < kReadSlotCount; ++i)
        m_Slots[i].~ReadSlot();
    TEVRA_FREE(kUploadLabel, m_Slots);
    TEVRA_DELETE(m_Ring, kUploadLabel);
    TEVRA_DELETE(m_CommandList, kUploadLabel);
    TEVRA_DELETE(m_NodeList, kUploadLabel);
    TEVRA_DELETE(m_Semaphore, kUploadLabel);
    TEVRA_DELETE(m_SlotMutex, kUploadLabel);
    TEVRA_DELETE(m_RingMutex, kUploadLabel);
}

void* AsyncUploadManager::TakeNode(AsyncUploadCommand* command, AtomicQueue* target)
{
    AtomicNode* node = static_cast<AtomicNode*>(m_NodeList->Allocate());
    node->Link(nullptr);
    node->data[0] = command;
    node->data[1] = target;
    node->data[2] = this;
    return node;
}

void AsyncUploadManager::GiveNode(void* node)
{
    m_NodeList->Deallocate(node);
}

AsyncUploadHandle AsyncUploadManager::QueueUploadCommand(const char* path, uint32_t offset, uint32_t readSize,
                                                         uint32_t extraSize, const AsyncUploadCallbacks& callbacks)
{
    void* record = m_CommandList->Allocate();
    // A new record is zero-filled (version 0); a reused one keeps the version it ended with.
    AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(record);
    command->buffer = nullptr;
    command->extraBuffer = nullptr;
    command->callbacks = callbacks;
    // Only the pointer is stored and IssueRead uses it later, so the characters must stay valid
    // after this call returns.
    command->path = path;
    command->offset = offset;
    command->readSize = readSize;
    command->extraSize = extraSize;
    // One ring block holds both parts: 1000 bytes to read and 24 extra make 1024, with the extra
    // part starting at byte 1000.
    command->totalSize = readSize + extraSize;
    uint32_t version = command->version.load(std::memory_order_relaxed);
    // The first use runs as version 1 and completion raises it to 2, so a handle to the first use
    // stops matching before the record is reused.
    if (version == 0)
    {
        version = 1;
        command->version.store(version, std::memory_order_release);
    }
    AsyncUploadHandle handle;
    handle.command = command;
    handle.version = version;

    m_ScheduleQueue->Enqueue(static_cast<AtomicNode*>(TakeNode(command, m_ScheduleQueue)));
    m_PendingCount.fetch_add(1, std::memory_order_acq_rel);
    ScheduleCommands();
    return handle;
}

void AsyncUploadManager::ScheduleCommands()
{
    // Only the caller that raises the count from 0 runs passes; others leave their increment
    // behind and return, also when a load callback queues a command during a pass. If two more
    // calls arrive during the first pass, the count is 3 and the owner runs three passes, so no
    // call is lost. This also keeps m_CurrentNode in the hands of one thread.
    if (m_SchedulerRequests.fetch_add(1, std::memory_order_acq_rel) + 1 != 1)
        return;
    do
        SchedulingPass();
    while (m_SchedulerRequests.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0);
}

void AsyncUploadManager::SchedulingPass()
{
    // With a size of -1 no command starts; TimeSlicedUpdate stores the configured size before it
    // schedules.
    if (m_BufferSizeMB.load(std::memory_order_acquire) != -1)
    {
        for (;;)
        {
            // A command that could not start stays here between passes, since queuing it again
            // would put it behind later ones.
            if (m_CurrentNode == nullptr)
            {
                AtomicNode* node = m_ScheduleQueue->Dequeue();
                if (node == nullptr)
                    break;
                m_CurrentNode = node;
            }
            AsyncUploadCommand& command = *NodeCommand(static_cast<AtomicNode*>(m_CurrentNode));
            if (command.readSize == 0)
                BeginLoadStage(command);
            else if (!IssueRead(command))
                break; // retried first next time: commands start strictly in queue order
            // Only the node is touched from here: the command may already have completed on
            // another thread and its record been reused.
            GiveNode(m_CurrentNode);
            m_CurrentNode = nullptr;
        }
    }
    ReleaseIdleRing();
}

void AsyncUploadManager::ReleaseIdleRing()
{
    QueueAllocator* idle = nullptr;
    {
        Mutex::AutoLock lock(*m_RingMutex);
        if (m_Ring == nullptr || !m_Ring->IsEmpty())
            return;
        // An empty ring is kept only when persistence is on and its size is the configured one:
        // with 4 MB set, 4194304 bytes stay, while a ring enlarged for one big command goes.
        const int64_t configured = int64_t(m_BufferSizeMB.load(std::memory_order_acquire)) * 1048576;
        if (m_PersistentBuffer.load(std::memory_order_acquire) && m_Ring->GetCapacity() == configured)
            return;
        idle = m_Ring;
        m_Ring = nullptr;
    }
    // Freeing a large block may stall: a job does it.
    SyncFence(m_RingReleaseFence);
    ScheduleJob(m_RingReleaseFence, &AsyncUploadManager::DestroyRingJob, idle);
}

void AsyncUploadManager::DestroyRingJob(void* ring)
{
    TEVRA_DELETE(static_cast<QueueAllocator*>(ring), kUploadLabel);
}

// Returns false when the command must be retried, with no slot or block claimed, and true when it
// is dealt with, which includes failing it because it can never fit.
bool AsyncUploadManager::IssueRead(AsyncUploadCommand& command)
{
    ReadSlot* slot = nullptr;
    {
        Mutex::AutoLock lock(*m_SlotMutex);
        // The slot found is not marked yet. It stays free because only the single scheduler claims
        // slots, while completions only give them back.
        for (int i = 0; i < kReadSlotCount && slot == nullptr; ++i)
            if (m_Slots[i].read.status == kSlotFree)
                slot = &m_Slots[i];
    }
    if (slot == nullptr)
        return false;

    void* block = nullptr;
    bool neverFits = false;
    {
        Mutex::AutoLock lock(*m_RingMutex);
        const uint64_t needed = uint64_t(command.totalSize) + kRingHeaderSize;
        // A ring still holding blocks cannot be replaced, so a command too big for it waits until
        // the ring is empty and then gets one of at least the size needed. The 64-bit sum keeps
        // the added header from overflowing.
        if (m_Ring == nullptr || (m_Ring->IsEmpty() && uint64_t(m_Ring->GetCapacity()) < needed))
        {
            TEVRA_DELETE(m_Ring, kUploadLabel);
            const uint64_t configured = uint64_t(m_BufferSizeMB.load(std::memory_order_acquire)) * 1048576;
            m_Ring = TEVRA_NEW(QueueAllocator, kUploadLabel)(needed > configured ? needed : configured, kUploadLabel);
        }
        block = m_Ring->Allocate(command.totalSize);
        // An empty ring made for this command that still cannot hold it never will: waiting for
        // it would hold every command behind it, and every waiter, for ever.
        neverFits = block == nullptr && m_Ring->IsEmpty();
    }
    if (neverFits)
    {
        TEVRA_LOG_ERROR("AsyncUploadManager: %u bytes for '%s' do not fit an upload buffer; the upload fails",
                        command.totalSize, command.path != nullptr ? command.path : "");
        FailCommand(command);
        return true;
    }
    if (block == nullptr)
        return false; // the slot stays free

    command.buffer = block;
    command.extraBuffer = command.extraSize != 0 ? static_cast<char*>(block) + command.readSize : nullptr;

    m_ReadsInFlight.fetch_add(1, std::memory_order_acq_rel);
    {
        Mutex::AutoLock lock(*m_SlotMutex);
        AsyncReadCommand& read = slot->read;
        read.size = command.readSize;
        read.offset = command.offset;
        read.path = command.path;
        read.buffer = block;
        read.ranges = nullptr;
        read.rangeCount = 0;
        read.cancelled = 0;
        read.userData = slot;
        slot->command = &command;
        read.callback = [](AsyncReadCommand& done, AsyncReadCommand::Status status)
        { AsyncUploadManager::OnReadComplete(done, status); };
        read.status = AsyncReadCommand::kStatusInProgress;
    }
    // Issued outside the lock, because OnReadComplete locks the same mutex.
    AsyncReadRequest(slot->read);
    return true;
}

void AsyncUploadManager::OnReadComplete(AsyncReadCommand& read, int status)
{
    ReadSlot& slot = *static_cast<ReadSlot*>(read.userData);
    AsyncUploadManager& manager = *slot.manager;
    AsyncUploadCommand& command = *slot.command;
    {
        Mutex::AutoLock lock(*manager.m_SlotMutex);
        read.status = status;
    }
    // Makes the slot available again under the lock. It starts no scheduling pass; a command
    // waiting for a slot is retried by the next queued command or time slice.
    auto releaseSlot = [&]
    {
        Mutex::AutoLock lock(*manager.m_SlotMutex);
        read.size = 0;
        read.offset = 0;
        read.buffer = nullptr;
        read.ranges = nullptr;
        read.rangeCount = 0;
        read.userData = nullptr;
        read.callback = nullptr;
        slot.command = nullptr;
        read.status = kSlotFree;
    };
    if (status == AsyncReadCommand::kStatusDone)
    {
        manager.BeginLoadStage(command);
        releaseSlot();
    }
    else
    {
        // A failed read completes its command here: the slot and the pending count are given back
        // first, so whoever sees the command done also sees the manager without it.
        releaseSlot();
        manager.FailCommand(command);
    }
    manager.m_ReadsInFlight.fetch_sub(1, std::memory_order_acq_rel);
}

void AsyncUploadManager::BeginLoadStage(AsyncUploadCommand& command)
{
    JobFence fence = RunLoadCallback(command, 1);
    AtomicNode* node = static_cast<AtomicNode*>(TakeNode(&command, m_ReadyQueue));
    // The command must not become ready while the job behind the load callback's fence still runs.
    // The node is queued directly when there is no such job, when it is already done, or when no
    // job queue exists to schedule on.
    if (!fence.HasGroup() || IsFenceDone(fence) || !IsJobQueueCreated())
        EnqueueReadyJob(node);
    else
    {
        JobFence done;
        ScheduleJobDepends(done, &AsyncUploadManager::EnqueueReadyJob, node, fence);
    }
    // The pending count covers a command from queuing to the end of its load callback, not to its
    // upload.
    m_PendingCount.fetch_sub(1, std::memory_order_acq_rel);
}

void AsyncUploadManager::EnqueueReadyJob(void* userData)
{
    AtomicNode* node = static_cast<AtomicNode*>(userData);
    AtomicQueue* target = static_cast<AtomicQueue*>(node->data[1]);
    AsyncUploadManager* manager = static_cast<AsyncUploadManager*>(node->data[2]);
    // Target and manager were read out first: once queued, the node may be consumed and recycled
    // by another thread. The signal follows the enqueue so that a woken waiter finds the node.
    target->Enqueue(node);
    manager->m_Semaphore->Signal(1);
}

// The load callback runs with 0 while any ring block is still held; its fence is ignored and the
// upload callback is not called. The signal comes last so that a waiter woken by it sees the
// raised version.
void AsyncUploadManager::FailCommand(AsyncUploadCommand& command)
{
    RunLoadCallback(command, 0);
    m_PendingCount.fetch_sub(1, std::memory_order_acq_rel);
    CompleteCommand(command);
    m_Semaphore->Signal(1);
}

void AsyncUploadManager::CompleteCommand(AsyncUploadCommand& command)
{
    if (command.buffer != nullptr)
    {
        // This is still the ring the block came from, because ReleaseIdleRing and IssueRead
        // replace a ring only when it is empty.
        Mutex::AutoLock lock(*m_RingMutex);
        m_Ring->Free(command.buffer);
    }
    command.buffer = nullptr;
    command.extraBuffer = nullptr;
    // Raised before the record goes back, since another thread may take it at once.
    command.version.fetch_add(1, std::memory_order_acq_rel);
    m_CommandList->Deallocate(&command);
}

void AsyncUploadManager::TimeSlicedUpdate(GfxDevice& device, int timeSliceMs, const AsyncUploadSettings& settings)
{
    m_BufferSizeMB.store(settings.bufferSizeMB, std::memory_order_release);
    m_PersistentBuffer.store(settings.persistentBuffer, std::memory_order_release);

    const double sliceSeconds = timeSliceMs / 1000.0;
    const uint64_t start = GetHighPrecisionTicks();
    // Time is checked only between commands, so one slow callback can overrun the slice. With 2 ms
    // the limit is 0.002 s; with 0 no upload runs, but the steps after the loop still do.
    while (TicksToNanoseconds(GetHighPrecisionTicks() - start) * 1e-9 < sliceSeconds)
    {
        AtomicNode* node = m_ReadyQueue->Dequeue();
        if (node == nullptr)
            break;
        AsyncUploadCommand& command = *NodeCommand(node);
        const AsyncUploadCallbackData data = {command.callbacks.userData, command.buffer, command.readSize,
                                              command.extraBuffer, command.extraSize};
        const int result = command.callbacks.uploadCallback != nullptr ? command.callbacks.uploadCallback(device, data)
                                                                       : kAsyncUploadDone;
        if (result == kAsyncUploadCallAgain)
        {
            m_ReadyQueue->Enqueue(node);
            m_Semaphore->Signal(1);
        }
        else if (result == kAsyncUploadCallNextSlice)
        {
            // Kept apart until the loop ends; in the ready queue it could be taken again in this
            // slice.
            m_DeferredQueue->Enqueue(node);
            m_Semaphore->Signal(1);
        }
        else
        {
            CompleteCommand(command);
            GiveNode(node);
        }
    }
    while (AtomicNode* node = m_DeferredQueue->Dequeue())
        m_ReadyQueue->Enqueue(node);
    // Finished uploads have freed ring space, so commands held back may start now.
    ScheduleCommands();
}

void AsyncUploadManager::WaitForCommand(GfxDevice& device, const AsyncUploadHandle& handle,
                                        const AsyncUploadSettings& settings)
{
    // The waiting thread does the uploads itself. It sleeps only when nothing is ready, and
    // because a signal may belong to another command, each wake-up leads to a fresh check.
    while (!IsDone(handle))
    {
        TimeSlicedUpdate(device, kWaitSliceMs, settings);
        if (IsDone(handle) || !m_ReadyQueue->IsEmpty())
            continue;
        if (m_HasWaitThread.load(std::memory_order_acquire) && Thread::EqualsCurrentThreadID(m_WaitThread))
            m_WaitCallbacks.Invoke();
        m_Semaphore->WaitForSignal();
    }
}

void AsyncUploadManager::Wake()
{
    m_Semaphore->Signal(1);
}

void AsyncUploadManager::RegisterWaitCallback(WaitCallback callback, void* userData)
{
    // One thread id serves all callbacks, so the latest registration decides where they run. It is
    // written before the flag's release store, so a reader that sees the flag also sees the id.
    m_WaitThread = Thread::CurrentThreadID();
    m_HasWaitThread.store(true, std::memory_order_release);
    m_WaitCallbacks.Register(callback, userData);
}

void AsyncUploadManager::UnregisterWaitCallback(WaitCallback callback, void* userData)
{
    m_WaitCallbacks.Unregister(callback, userData);
}

int AsyncUploadManager::GetRingCapacity() const
{
    Mutex::AutoLock lock(*m_RingMutex);
    return m_Ring != nullptr ? m_Ring->GetCapacity() : 0;
}

int AsyncUploadManager::CountBusyReadSlots()
{
    Mutex::AutoLock lock(*m_SlotMutex);
    int busy = 0;
    for (int i = 0; i < kReadSlotCount; ++i)
        busy += m_Slots[i].read.status != kSlotFree ? 1 : 0;
    return busy;
}

// --- The engine's one manager ---

namespace
{
AsyncUploadManager* s_Manager = nullptr;

void ApplyQualitySettingsToDevice()
{
    if (!IsGfxDevice())
        return;
    AsyncUploadSettings settings;
    int timeSliceMs = 2;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        const QualitySettings::QualitySetting& level = quality->GetCurrent();
        timeSliceMs = level.asyncUploadTimeSlice;
        settings.bufferSizeMB = level.asyncUploadBufferSize;
        settings.persistentBuffer = level.asyncUploadPersistentBuffer;
    }
    GetGfxDevice().AsyncUploadTimeSlicedUpdate(timeSliceMs, settings);
}

void CreateAsyncUploadManager(void*)
{
    s_Manager = TEVRA_NEW(AsyncUploadManager, MemLabelId{kMemManagerId})();
    SetAsyncUploadManagerHooks({&ApplyQualitySettingsToDevice, async_upload_detail::g_Hooks.getHandle});
}

void DestroyAsyncUploadManager(void*)
{
    // The settings hook is removed before the manager is deleted; the other hook is passed back
    // unchanged.
    SetAsyncUploadManagerHooks({nullptr, async_upload_detail::g_Hooks.getHandle});
    TEVRA_DELETE(s_Manager, MemLabelId{kMemManagerId});
    s_Manager = nullptr;
}

StaticCallbackNode s_ManagerNode(&CreateAsyncUploadManager, &DestroyAsyncUploadManager);
} // namespace

AsyncUploadManager& GetAsyncUploadManager()
{
    return *s_Manager;
}

AsyncUploadManager* GetAsyncUploadManagerPtr()
{
    return s_Manager;
}

// Leaves the caller's values as they are when no quality settings exist.
void GetAsyncUploadSettingsOfQualityLevel(AsyncUploadSettings& settings)
{
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        settings.bufferSizeMB = quality->GetCurrent().asyncUploadBufferSize;
        settings.persistentBuffer = quality->GetCurrent().asyncUploadPersistentBuffer;
    }
}
