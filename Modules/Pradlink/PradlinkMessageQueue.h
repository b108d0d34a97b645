#pragma once
// An unbounded queue for exactly one producer thread and one consumer thread. Nodes the
// consumer has passed are reused by the producer before new ones are allocated; an allocation
// that fails makes the push fail and leaves the queue as it was.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"

template <class T>
class PradlinkMessageQueue
{
public:
    explicit PradlinkMessageQueue(MemLabelId label = kMemNetwork) : m_Label(label)
    {
        Node* sentinel = NewNode();
        // Without a sentinel the queue cannot work: every push then fails.
        m_Head.store(sentinel, std::memory_order_relaxed);
        m_Tail = sentinel;
        m_FirstCached = sentinel;
        m_CacheBoundary = sentinel;
    }
    ~PradlinkMessageQueue()
    {
        for (Node* node = m_FirstCached; node != nullptr;)
        {
            Node* next = node->next.load(std::memory_order_relaxed);
            TEVRA_FREE(m_Label, node);
            node = next;
        }
    }
    PradlinkMessageQueue(const PradlinkMessageQueue&) = delete;
    PradlinkMessageQueue& operator=(const PradlinkMessageQueue&) = delete;

    bool Push(const T& value)
    {
        if (m_Tail == nullptr)
            return false;
        Node* node = TakeNode();
        if (node == nullptr)
            return false;
        node->next.store(nullptr, std::memory_order_relaxed);
        node->value = value;
        m_Count.fetch_add(1, std::memory_order_relaxed);
        m_Tail->next.store(node, std::memory_order_release);
        m_Tail = node;
        return true;
    }

    bool Pop(T& value)
    {
        Node* sentinel = m_Head.load(std::memory_order_relaxed);
        if (sentinel == nullptr)
            return false;
        Node* next = sentinel->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return false;
        value = next->value;
        // The old sentinel becomes reusable by the producer.
        m_Head.store(next, std::memory_order_release);
        m_Count.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }

    size_t GetCount() const { return m_Count.load(std::memory_order_relaxed); }
    size_t GetAllocatedNodeCount() const { return m_Allocated; }
    // Tests make allocations fail through this.
    void SetAllocationFails(bool fails) { m_AllocationFails = fails; }

private:
    struct Node
    {
        std::atomic<Node*> next;
        T value;
    };

    Node* NewNode()
    {
        if (m_AllocationFails)
            return nullptr;
        void* memory = TEVRA_MALLOC_NULL(m_Label, sizeof(Node));
        if (memory == nullptr)
            return nullptr;
        ++m_Allocated;
        Node* node = new (memory) Node();
        node->next.store(nullptr, std::memory_order_relaxed);
        return node;
    }

    Node* TakeNode()
    {
        if (m_FirstCached == m_CacheBoundary)
        {
            m_CacheBoundary = m_Head.load(std::memory_order_acquire);
            if (m_FirstCached == m_CacheBoundary)
                return NewNode();
        }
        Node* node = m_FirstCached;
        m_FirstCached = node->next.load(std::memory_order_relaxed);
        return node;
    }

    MemLabelId m_Label;
    // Producer side.
    alignas(64) Node* m_Tail = nullptr;
    Node* m_CacheBoundary = nullptr;
    Node* m_FirstCached = nullptr;
    std::atomic<size_t> m_Count{0};
    size_t m_Allocated = 0;
    bool m_AllocationFails = false;
    // Consumer side, on a cache line of its own.
    alignas(64) std::atomic<Node*> m_Head{nullptr};
};
