#pragma once
// A lock-free queue of fixed-size records between threads of the DSP graph module: any number of
// threads push, one thread at a time pops, in the order pushed. Records are copied in and out;
// the queue keeps its spare queue nodes and record blocks on lock-free free lists, so that after
// the first few pushes nothing is allocated.
//
//   DSPQueue<DSPGraphCommand> commands;
//   commands.Push(command);             // main thread
//   DSPGraphCommand next;
//   while (commands.Pop(next)) ...      // mixing side
#include <cstddef>
#include <type_traits>

class AtomicQueue;
class ConcurrentFreeList;

class DSPMessageQueue
{
public:
    explicit DSPMessageQueue(size_t recordSize);
    // Records still queued are dropped.
    ~DSPMessageQueue();
    DSPMessageQueue(const DSPMessageQueue&) = delete;
    DSPMessageQueue& operator=(const DSPMessageQueue&) = delete;

    void PushBytes(const void* record);
    // Copies the oldest record out; false when the queue is empty.
    bool PopBytes(void* record);
    // A hint from any thread but the consumer.
    bool IsEmpty() const;

private:
    AtomicQueue* m_Queue;
    ConcurrentFreeList* m_Nodes;   // spare queue nodes
    ConcurrentFreeList* m_Records; // spare record blocks
    size_t m_RecordSize;
};

template <typename T>
class DSPQueue : public DSPMessageQueue
{
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

public:
    DSPQueue() : DSPMessageQueue(sizeof(T)) {}
    void Push(const T& record) { PushBytes(&record); }
    bool Pop(T& record) { return PopBytes(&record); }
};
