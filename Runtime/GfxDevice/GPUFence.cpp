/*
 * Circulates GPU fence records between free pools and pending queues. CreateFence pops a record,
 * or makes one when the pool is empty, and queues it with one reference; Poll drops that reference
 * once the fence has passed, and whichever release comes last pushes the record back. Pools and
 * queues only link records, while m_Records lists them all for shutdown. CreateFence and Poll
 * share the queue index, pending count and spare nodes without a lock, so both must stay on one
 * thread.
 */
#include "Runtime/GfxDevice/GPUFence.h"
#include <type_traits>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

static_assert(std::is_standard_layout_v<GPUFence>, "a popped pool node is the record it links");

namespace
{
GPUFenceManager* s_Manager = nullptr;

// Valid only while m_Link is the first member of a standard-layout GPUFence, since both then have
// the same address.
GPUFence* FromLink(AtomicNode* node)
{
    return reinterpret_cast<GPUFence*>(node);
}
} // namespace

void GPUFence::Release(GfxDevice& device)
{
    const int32_t remaining = __atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_ACQ_REL);
    FAIL_IF(remaining < 0, "GPU fence released more often than it was referenced");
    if (remaining != 0)
        return;
    // Whatever other threads wrote to the record before their last release is seen here.
    AtomicMemoryBarrier();
    GPUFenceManager* manager = __atomic_load_n(&m_Manager, __ATOMIC_ACQUIRE);
    if (manager == nullptr)
    {
        // Outlived its manager (and the device that held its handle).
        TEVRA_DELETE(this, kMemGfxDevice);
        return;
    }
    // The handle is given back and cleared before the push, because a pooled record can be popped
    // for a new fence at once.
    device.ReleaseGPUFence(GetHandle());
    SetHandle(0);
    manager->ReturnToPool(this);
}

GPUFenceManager::GPUFenceManager()
{
    for (int queue = 0; queue < 2; ++queue)
        m_Queues[queue] = CreateAtomicQueue(kMemGfxDevice);
    for (int pool = 0; pool < kPoolCount; ++pool)
    {
        m_Pools[pool] = CreateAtomicStack();
        for (int i = 0; i < kPrefilledRecords; ++i)
            m_Pools[pool]->Push(&NewRecord()->m_Link);
    }
}

GPUFenceManager::~GPUFenceManager()
{
    // The pending queues' references go without a device call: the device has gone first.
    for (AtomicQueue* queue : m_Queues)
        while (AtomicNode* node = queue->Dequeue())
        {
            // A plain decrement, since Release would need a device. Records that drop to 0 here
            // are not pooled but deleted in the loop over m_Records below.
            __atomic_sub_fetch(&static_cast<GPUFence*>(node->data[0])->m_RefCount, 1, __ATOMIC_ACQ_REL);
            m_SpareNodes.push_back(node);
        }
    DestroyAtomicQueue(m_Queues[0]);
    DestroyAtomicQueue(m_Queues[1]);
    for (AtomicNode* node : m_SpareNodes)
        TEVRA_FREE(kMemGfxDevice, node);
    for (AtomicStack* pool : m_Pools)
        DestroyAtomicStack(pool);

    std::lock_guard<std::mutex> lock(m_RecordsMutex);
    size_t detached = 0;
    for (GPUFence* fence : m_Records)
    {
        if (fence->GetRefCount() > 0)
        {
            __atomic_store_n(&fence->m_Manager, nullptr, __ATOMIC_RELEASE);
            ++detached;
        }
        else
            TEVRA_DELETE(fence, kMemGfxDevice);
    }
    if (detached != 0)
        TEVRA_LOG_WARNING("%zu GPU fences are still referenced as the GPU fence manager shuts down", detached);
}

void GPUFenceManager::Initialize()
{
    if (s_Manager == nullptr)
        s_Manager = TEVRA_NEW(GPUFenceManager, kMemGfxDevice)();
}

void GPUFenceManager::Cleanup()
{
    if (s_Manager != nullptr)
        TEVRA_DELETE(s_Manager, kMemGfxDevice);
    s_Manager = nullptr;
}

GPUFenceManager* GPUFenceManager::Get()
{
    return s_Manager;
}

GPUFence* GPUFenceManager::NewRecord()
{
    GPUFence* fence = TEVRA_NEW_ALIGNED(GPUFence, kMemGfxDevice, 16)();
    fence->m_Manager = this;
    std::lock_guard<std::mutex> lock(m_RecordsMutex);
    m_Records.push_back(fence);
    return fence;
}

AtomicNode* GPUFenceManager::TakeQueueNode()
{
    if (m_SpareNodes.empty())
    {
        // The memory comes raw from the allocator, so the link is set before the node is first
        // used.
        AtomicNode* node = static_cast<AtomicNode*>(TEVRA_MALLOC(kMemGfxDevice, sizeof(AtomicNode)));
        node->Link(nullptr);
        return node;
    }
    AtomicNode* node = m_SpareNodes.back();
    m_SpareNodes.pop_back();
    return node;
}

GPUFence* GPUFenceManager::CreateFence(int poolIndex)
{
    FAIL_IF_V(poolIndex < 0 || poolIndex >= kPoolCount, nullptr, "GPU fence pool index %d is not 0 or 1", poolIndex);
    AtomicNode* link = m_Pools[poolIndex]->Pop();
    GPUFence* fence = link != nullptr ? FromLink(link) : NewRecord();
    // A record keeps the pool of its first request for life and returns there. One made because
    // the pool was empty joins it too, so a pool grows to its peak demand and does not shrink
    // before shutdown.
    if (fence->m_PoolIndex == GPUFence::kUnassignedPool)
        fence->m_PoolIndex = poolIndex;
    // Raises the count from 0 to 1 for the pending queue; the caller gets no reference of its own
    // and must add one to keep the fence past the poll that retires it.
    fence->AddRef();
    AtomicNode* node = TakeQueueNode();
    node->data[0] = fence;
    m_Queues[m_CurrentQueue]->Enqueue(node);
    ++m_PendingCount;
    return fence;
}

void GPUFenceManager::Poll(GfxDevice& device)
{
    AtomicQueue* current = m_Queues[m_CurrentQueue];
    AtomicQueue* other = m_Queues[1 - m_CurrentQueue];
    // Unpassed fences go to the other queue, so each is tested once per poll and the loop ends.
    // With A, B and C pending and only B passed, A and C move over in that order; after the swap,
    // new fences line up behind them.
    while (AtomicNode* node = current->Dequeue())
    {
        GPUFence* fence = static_cast<GPUFence*>(node->data[0]);
        if (device.HasGPUFencePassed(fence->GetHandle()))
        {
            // Bumped before the release, which may pool the record. The version is not reset on
            // reuse: a record that passes first goes from 1 to 2, and a holder that remembered 1
            // still reads it as passed during the next use.
            __atomic_add_fetch(&fence->m_Version, 1, __ATOMIC_ACQ_REL);
            m_SpareNodes.push_back(node);
            --m_PendingCount;
            fence->Release(device);
        }
        else
        {
            node->data[0] = fence;
            other->Enqueue(node);
        }
    }
    m_CurrentQueue = 1 - m_CurrentQueue;
}

size_t GPUFenceManager::GetFreeCount(int poolIndex) const
{
    FAIL_IF_V(poolIndex < 0 || poolIndex >= kPoolCount, 0, "GPU fence pool index %d is not 0 or 1", poolIndex);
    // Counting means walking the stack: take it whole and put it back (tests, main thread).
    AtomicNode* first = m_Pools[poolIndex]->PopAll();
    size_t count = 0;
    AtomicNode* last = nullptr;
    // The walk also finds the last node, which PushAll needs to put the whole chain back.
    for (AtomicNode* node = first; node != nullptr; node = node->Next())
    {
        last = node;
        ++count;
    }
    if (first != nullptr)
        m_Pools[poolIndex]->PushAll(first, last);
    return count;
}

void GPUFenceManager::ReturnToPool(GPUFence* fence)
{
    // A record whose first request failed before it took a pool goes to pool 0.
    const int pool = fence->m_PoolIndex == GPUFence::kUnassignedPool ? 0 : fence->m_PoolIndex;
    m_Pools[pool]->Push(&fence->m_Link);
}
