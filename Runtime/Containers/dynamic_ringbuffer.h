#pragma once
// An unbounded single-producer single-consumer queue made of a chain of ring blocks. When the
// write block is full the producer chains a new block of twice its capacity (up to the maximum
// total) instead of overwriting; the consumer frees each block as soon as it has left it.
//
//   dynamic_ringbuffer<int32_t> queue(kMemSerialization);
//   queue.push_back(42);                          // producer thread
//   if (const int32_t* next = queue.front())      // consumer thread
//   {
//       Use(*next);
//       queue.pop_front();
//   }
//
// A reservation (write_ptr) gives the address and the number of contiguous free slots of the
// write block; the elements become visible to the consumer when the producer publishes them
// (write_commit). A peek (read_ptr) gives the contiguous readable elements of the read block;
// read_commit consumes them. Positions count every element written or read in a block; an
// element lives at position modulo the block's capacity. Blocks keep their read and write
// positions on separate 64-byte lines.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"

template <class T>
class dynamic_ringbuffer
{
public:
    static constexpr uint64_t kNoLimit = ~uint64_t(0);
    static constexpr size_t kDefaultBlockCapacity = 1024;

    explicit dynamic_ringbuffer(MemLabelId label, size_t initialCapacity = kDefaultBlockCapacity,
                                uint64_t maxCapacity = kNoLimit)
        : m_MaxCapacity(maxCapacity), m_Label(label)
    {
        const size_t capacity = std::max<size_t>(1, initialCapacity);
        Block* block = NewBlock(capacity);
        m_ReadBlock.store(block, std::memory_order_relaxed);
        m_WriteBlock.store(block, std::memory_order_relaxed);
        m_TotalCapacity.store(capacity, std::memory_order_relaxed);
    }

    ~dynamic_ringbuffer()
    {
        Block* block = m_ReadBlock.load(std::memory_order_acquire);
        while (block != nullptr)
        {
            Block* next = block->next.load(std::memory_order_acquire);
            DeleteBlock(block);
            block = next;
        }
    }

    dynamic_ringbuffer(const dynamic_ringbuffer&) = delete;
    dynamic_ringbuffer& operator=(const dynamic_ringbuffer&) = delete;

    // --- Producer ---
    // Reserves up to *count contiguous slots; *count receives how many were reserved (0 only when
    // the maximum capacity is reached). Null when none.
    T* write_ptr(size_t* count)
    {
        const size_t wanted = *count;
        Block* block = m_WriteBlock.load(std::memory_order_relaxed);
        size_t taken = std::min(wanted, block->FreeContiguous());
        if (wanted > 0 && taken == 0)
        {
            const uint64_t total = m_TotalCapacity.load(std::memory_order_relaxed);
            if (total < m_MaxCapacity)
            {
                const uint64_t doubled = 2 * static_cast<uint64_t>(block->capacity);
                const uint64_t capacity = std::min<uint64_t>(doubled, m_MaxCapacity);
                Block* grown = NewBlock(static_cast<size_t>(capacity));
                block->next.store(grown, std::memory_order_release);
                m_WriteBlock.store(grown, std::memory_order_release);
                m_TotalCapacity.fetch_add(capacity, std::memory_order_relaxed);
                block = grown;
                taken = std::min(wanted, block->FreeContiguous());
            }
        }
        *count = taken;
        if (taken == 0)
            return nullptr;
        const uint64_t write = block->writePosition.load(std::memory_order_relaxed);
        return &block->storage[block->Slot(write)];
    }
    // Publishes n elements written at the last reservation.
    void write_commit(size_t n)
    {
        // The producer alone moves the write position: a plain release store adds n.
        std::atomic<uint64_t>& write = m_WriteBlock.load(std::memory_order_relaxed)->writePosition;
        write.store(write.load(std::memory_order_relaxed) + n, std::memory_order_release);
    }
    // False when the maximum capacity is reached.
    bool push_back(const T& value)
    {
        size_t count = 1;
        T* slot = write_ptr(&count);
        if (slot == nullptr)
            return false;
        *slot = value;
        write_commit(1);
        return true;
    }

    // --- Consumer ---
    // The contiguous published elements of the read block, up to *count (0: none). Moves to the
    // next block, freeing the one it leaves, when the read block is drained and the producer
    // has moved on.
    T* read_ptr(size_t* count)
    {
        const size_t wanted = *count;
        Block* block = m_ReadBlock.load(std::memory_order_relaxed);
        size_t available = std::min(wanted, block->AvailableContiguous());
        if (wanted > 0 && available == 0)
        {
            Block* next = block->next.load(std::memory_order_acquire);
            if (next != nullptr)
            {
                // The producer may have published in this block before it chained the next.
                available = std::min(wanted, block->AvailableContiguous());
                if (available == 0)
                {
                    m_ReadBlock.store(next, std::memory_order_release);
                    m_TotalCapacity.fetch_sub(block->capacity, std::memory_order_relaxed);
                    DeleteBlock(block);
                    block = next;
                    available = std::min(wanted, block->AvailableContiguous());
                }
            }
        }
        *count = available;
        if (available == 0)
            return nullptr;
        const uint64_t read = block->readPosition.load(std::memory_order_relaxed);
        return &block->storage[block->Slot(read)];
    }
    // Consumes n elements of the last peek.
    void read_commit(size_t n)
    {
        // The consumer alone moves the read position: a plain release store adds n.
        std::atomic<uint64_t>& read = m_ReadBlock.load(std::memory_order_relaxed)->readPosition;
        read.store(read.load(std::memory_order_relaxed) + n, std::memory_order_release);
    }
    // The next element, or null when none is published.
    T* front()
    {
        size_t count = 1;
        return read_ptr(&count);
    }
    void pop_front() { read_commit(1); }

    // Consumer side: true when nothing is published.
    bool empty() { return front() == nullptr; }
    uint64_t capacity() const { return m_TotalCapacity.load(std::memory_order_relaxed); }
    uint64_t max_capacity() const { return m_MaxCapacity; }
    MemLabelId get_memory_label() const { return m_Label; }

private:
    struct alignas(64) Block
    {
        Block(size_t blockCapacity, MemLabelId label)
            : storage(blockCapacity, T(), label),
              capacity(blockCapacity),
              mask((blockCapacity & (blockCapacity - 1)) == 0 ? blockCapacity - 1 : 0)
        {
        }

        // The slot of a position: a mask for the usual power-of-two capacities, else the remainder.
        size_t Slot(uint64_t position) const
        {
            return static_cast<size_t>(mask != 0 ? position & mask : position % capacity);
        }

        size_t FreeContiguous() const
        {
            const uint64_t write = writePosition.load(std::memory_order_relaxed);
            const uint64_t read = readPosition.load(std::memory_order_acquire);
            const uint64_t toEnd = capacity - Slot(write);
            const uint64_t free = capacity - (write - read);
            return static_cast<size_t>(std::min(toEnd, free));
        }
        size_t AvailableContiguous() const
        {
            const uint64_t read = readPosition.load(std::memory_order_relaxed);
            const uint64_t write = writePosition.load(std::memory_order_acquire);
            const uint64_t toEnd = capacity - Slot(read);
            return static_cast<size_t>(std::min(toEnd, write - read));
        }

        alignas(64) std::atomic<uint64_t> readPosition{0};
        alignas(64) std::atomic<uint64_t> writePosition{0};
        alignas(64) dynamic_array<T> storage;
        size_t capacity;
        uint64_t mask; // capacity - 1 when the capacity is a power of two, else 0
        std::atomic<Block*> next{nullptr};
    };

    Block* NewBlock(size_t capacity) { return TEVRA_NEW_ALIGNED(Block, m_Label, 64)(capacity, m_Label); }
    void DeleteBlock(Block* block) { TEVRA_DELETE(block, m_Label); }

    uint64_t m_MaxCapacity;
    MemLabelId m_Label;
    std::atomic<Block*> m_ReadBlock{nullptr};
    std::atomic<Block*> m_WriteBlock{nullptr};
    std::atomic<uint64_t> m_TotalCapacity{0};
};
