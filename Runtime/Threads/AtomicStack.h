#pragma once
// Lock-free stack (LIFO) of AtomicNodes, safe for any number of pushing and popping threads.
//
// The head is a 16-byte word {top node, change counter}: every change bumps the counter, so a
// thread that read the head before other threads popped and re-pushed the same top node cannot
// reinstall a stale successor (the ABA problem of a plain pointer compare-and-swap).
#include <cstdint>
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicOps.h"

class alignas(64) AtomicStack
{
public:
    AtomicStack();
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node);
    // Pushes a chain already linked from first to last in one step.
    void PushAll(AtomicNode* first, AtomicNode* last);
    // Installs a whole chain ending in a null link, without walking it, when the stack is
    // empty; false, pushing nothing, when it is not.
    bool PushAllIfEmpty(AtomicNode* first);
    // The top node, or null when the stack is empty.
    AtomicNode* Pop();
    // Takes the whole chain, newest first.
    AtomicNode* PopAll();
    bool IsEmpty() const;

private:
    AtomicWord2 m_Top; // lo: top node, hi: change counter
    [[maybe_unused]] char m_Padding[64 - sizeof(AtomicWord2)];
};
static_assert(sizeof(AtomicStack) == 64, "the stack head owns a cache line");

// A stack in its own 64-byte line, labelled "Thread".
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
