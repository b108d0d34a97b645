/*
 * Owns the render nodes of a frame, the pages their arrays lie in and the references they hold.
 * Clear undoes this in order: node callbacks and releases first, then the pages, then the
 * registered clean-up slots. It does not wait for jobs, so SyncReadFences must have run before
 * Clear or the destructor.
 */
#include "Runtime/Camera/RenderNodeQueue.h"
#include <cstring>
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"

RenderNodeQueue::RenderNodeQueue(MemLabelId label)
    : m_Nodes(label),
      m_PageAllocator("RenderNodeQueue", label),
      m_FilledNodeCount(0),
      m_ProjectorNodeCount(0),
      m_ReadFences(kMemDynamicArray)
{
    // A null function marks a free slot, which is also why AddCleanupSlot needs a function that is
    // not null.
    std::memset(m_CleanupSlots, 0, sizeof(m_CleanupSlots));
}

RenderNodeQueue::~RenderNodeQueue()
{
    Clear(false);
    m_ReadFences.clear_dealloc();
}

void RenderNodeQueue::Clear(bool keepMemory)
{
    const uint32_t count = GetNodeCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        RenderNode& node = m_Nodes[i];
        if (node.cleanupCallback != nullptr)
            node.cleanupCallback(*this, i);
        // The property entries are read here, so this loop has to finish before ReleaseAll frees
        // the pages they lie in.
        if (node.customProperties.IsArray())
        {
            RenderNodePropertyEntry* entries = node.customProperties.entries;
            for (int32_t m = 0; entries != nullptr && m < node.materialCount; ++m)
            {
                if (entries[m].sheet != nullptr)
                    entries[m].sheet->Release();
            }
        }
        else if (node.customProperties.sheet != nullptr)
        {
            node.customProperties.sheet->Release();
        }
        for (int32_t m = 0; node.materials != nullptr && m < node.materialCount; ++m)
        {
            if (node.materials[m].sharedMaterialData != nullptr)
                node.materials[m].sharedMaterialData->Release();
        }
    }
    if (keepMemory)
        m_Nodes.resize_uninitialized(0);
    else
        m_Nodes.clear_dealloc();
    m_PageAllocator.ReleaseAll();
    m_FilledNodeCount = 0;
    m_ProjectorNodeCount = 0;
    for (auto& typeSlots : m_CleanupSlots)
    {
        for (CleanupSlot& slot : typeSlots)
        {
            if (slot.function != nullptr)
            {
                // The slot is emptied before the call, so a function that registers itself again
                // finds it free. Nodes and pages are already gone by now.
                CleanupFunc* function = slot.function;
                void* userData = slot.userData;
                slot.function = nullptr;
                slot.userData = nullptr;
                function(userData);
            }
        }
    }
}

void RenderNodeQueue::AddReadFence(const JobFence& fence)
{
    m_ReadFences.push_back(fence);
}

void RenderNodeQueue::SyncReadFences()
{
    if (m_ReadFences.empty())
        return;
    SyncFences(m_ReadFences.data(), static_cast<unsigned int>(m_ReadFences.size()));
    m_ReadFences.clear_dealloc();
}

bool RenderNodeQueue::AddCleanupSlot(uint32_t typeId, CleanupFunc* function, void* userData)
{
    if (typeId >= kTypeCount)
        return false;
    for (CleanupSlot& slot : m_CleanupSlots[typeId])
    {
        if (slot.function == nullptr)
        {
            slot.function = function;
            slot.userData = userData;
            return true;
        }
    }
    // All seven slots are taken: the function will not be called, so userData stays with the
    // caller.
    return false;
}
