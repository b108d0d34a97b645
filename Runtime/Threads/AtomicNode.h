#pragma once
// The node that the lock-free stacks and queues link: a link word and three data words. Nodes
// are recycled through stacks rather than freed while other threads may still read them.
#include <cstdint>
#include "Runtime/Threads/AtomicOps.h"

struct AtomicNode
{
    AtomicNode* volatile _next;
    void* data[3];

    // The link is read and written atomically: a thread that lost a race may still read the
    // link of a node that another thread has already taken.
    AtomicNode* Next() const { return AtomicLoadRelaxed(&_next); }
    void Link(AtomicNode* next) { AtomicStoreRelaxed(&_next, next); }
};
static_assert(sizeof(AtomicNode) == 32, "an AtomicNode is four words");
