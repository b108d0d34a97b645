#include "Runtime/Threads/AtomicStack.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// After a lost race a popping thread waits a little, longer each time, before it tries again:
// with many threads on one head this keeps the head's cache line from bouncing on every
// attempt. A plain loop rather than processor pause hints, which some hypervisors turn into
// costly exits when they come in long runs.
class Backoff
{
public:
    void Pause()
    {
        for (int i = 0; i < m_Spins; ++i)
            __asm__ __volatile__("" ::: "memory");
        if (m_Spins < 1024)
            m_Spins *= 2;
    }

private:
    int m_Spins = 16;
};
} // namespace

static inline AtomicNode* TopNode(const AtomicWord2& word)
{
    return reinterpret_cast<AtomicNode*>(word.lo);
}

// A snapshot of the head for a compare-and-swap loop to start from. The pair may be torn (each
// half is read whole); the compare-and-swap that follows validates it and hands back the real
// value when it was.
static inline AtomicWord2 ReadHead(volatile AtomicWord2* head)
{
    AtomicWord2 word;
    word.hi = AtomicLoadRelaxed(&head->hi);
    // Acquire: the top node's link was published by the compare-and-swap that pushed it.
    word.lo = AtomicLoad(&head->lo);
    return word;
}

AtomicStack::AtomicStack()
{
    m_Top.lo = 0;
    m_Top.hi = 0;
}

void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicWord2 current = ReadHead(&m_Top);
    for (;;)
    {
        last->Link(TopNode(current));
        AtomicWord2 desired{reinterpret_cast<uint64_t>(first), current.hi + 1};
        if (AtomicCompareExchange128(&m_Top, &current, desired))
            return;
    }
}

bool AtomicStack::PushAllIfEmpty(AtomicNode* first)
{
    AtomicWord2 current = ReadHead(&m_Top);
    for (;;)
    {
        if (current.lo != 0)
            return false;
        AtomicWord2 desired{reinterpret_cast<uint64_t>(first), current.hi + 1};
        if (AtomicCompareExchange128(&m_Top, &current, desired))
            return true;
    }
}

AtomicNode* AtomicStack::Pop()
{
    AtomicWord2 current = ReadHead(&m_Top);
    Backoff backoff;
    for (;;)
    {
        AtomicNode* top = TopNode(current);
        // Each half is read whole, so a null top was really there at that instant.
        if (top == nullptr)
            return nullptr;
        // The node may be taken and relinked by another thread meanwhile; then the counter has
        // moved and the exchange below fails.
        AtomicWord2 desired{reinterpret_cast<uint64_t>(top->Next()), current.hi + 1};
        if (AtomicCompareExchange128(&m_Top, &current, desired))
            return top;
        backoff.Pause();
        current = ReadHead(&m_Top);
    }
}

AtomicNode* AtomicStack::PopAll()
{
    AtomicWord2 current = ReadHead(&m_Top);
    for (;;)
    {
        if (current.lo == 0)
            return nullptr;
        AtomicWord2 desired{0, current.hi + 1};
        if (AtomicCompareExchange128(&m_Top, &current, desired))
            return TopNode(current);
    }
}

bool AtomicStack::IsEmpty() const
{
    return AtomicLoadRelaxed(&m_Top.lo) == 0;
}

AtomicStack* CreateAtomicStack()
{
    void* memory = TEVRA_MALLOC_ALIGNED(kMemThread, sizeof(AtomicStack), 64);
    return new (memory) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    TEVRA_DELETE(stack, kMemThread);
}
