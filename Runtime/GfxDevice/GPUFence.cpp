#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
GPUFencePool* s_Pool = nullptr;
}

void GPUFence::Release(GfxDevice& device)
{
    const int32_t remaining = __atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_ACQ_REL);
    FAIL_IF(remaining < 0, "GPU fence released more often than it was referenced");
    if (remaining != 0)
        return;
    device.ReleaseGPUFence(GetValue());
    SetValue(0);
    if (m_Pool != nullptr)
        m_Pool->Recycle(this);
}

GPUFencePool::~GPUFencePool()
{
    for (GPUFence* fence : m_All)
        TEVRA_DELETE(fence, kMemGfxDevice);
}

GPUFence* GPUFencePool::Acquire()
{
    GPUFence* fence = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Free.empty())
        {
            fence = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            fence = TEVRA_NEW(GPUFence, kMemGfxDevice)();
            fence->m_Pool = this;
            m_All.push_back(fence);
        }
        fence->m_InUse = true;
    }
    fence->SetValue(0);
    __atomic_store_n(&fence->m_RefCount, 1, __ATOMIC_RELEASE);
    return fence;
}

void GPUFencePool::ReleaseWhenPassed(GPUFence* fence)
{
    FAIL_IF(fence == nullptr || fence->m_Pool != this, "A GPU fence not handed out by this pool");
    std::lock_guard<std::mutex> lock(m_Mutex);
    FAIL_IF(!fence->m_InUse, "A GPU fence handed back after it returned to its pool");
    m_Pending.push_back(fence);
}

void GPUFencePool::Poll(GfxDevice& device)
{
    std::vector<GPUFence*> passed;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (size_t i = 0; i < m_Pending.size();)
        {
            if (device.HasGPUFencePassed(m_Pending[i]->GetValue()))
            {
                passed.push_back(m_Pending[i]);
                m_Pending[i] = m_Pending.back();
                m_Pending.pop_back();
            }
            else
                ++i;
        }
    }
    // Released outside the lock: the last release recycles the record into this pool.
    for (GPUFence* fence : passed)
        fence->Release(device);
}

size_t GPUFencePool::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.size();
}

size_t GPUFencePool::GetFreeCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Free.size();
}

void GPUFencePool::Recycle(GPUFence* fence)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    fence->m_InUse = false;
    m_Free.push_back(fence);
}

GPUFencePool* GetGPUFencePool()
{
    return s_Pool;
}

void CreateGPUFencePool()
{
    if (s_Pool == nullptr)
        s_Pool = TEVRA_NEW(GPUFencePool, kMemGfxDevice)();
}

void ReleaseGPUFencePool()
{
    if (s_Pool != nullptr)
        TEVRA_DELETE(s_Pool, kMemGfxDevice);
    s_Pool = nullptr;
}
