/*
 * Keeps nodes in a doubly linked list and runs their callbacks in sorted order, forwards at
 * start-up and backwards at shutdown. A spin lock guards the links, while each walk works from a
 * sorted snapshot taken by CollectSorted and calls back with the lock released, so a callback may
 * register or unregister nodes. A node added during a walk waits for the next one. Nodes in a
 * snapshot must stay alive until that walk ends.
 */
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include <algorithm>
#include <sched.h>

namespace
{
// Constant-initialised, so static initialisers of any unit may register nodes; never destroyed
// before the nodes that unlink themselves at exit.
constinit StaticCallbackList s_GlobalList;

// The address breaks ties because std::sort keeps no order among equals; with it, shutdown sorts
// the same nodes into the same sequence as start-up and can reverse it exactly.
bool NodeRunsBefore(const StaticCallbackNode* a, const StaticCallbackNode* b)
{
    if (a->order != b->order)
        return a->order < b->order;
    return a < b;
}
} // namespace

StaticCallbackList& GetStaticCallbackList()
{
    return s_GlobalList;
}

// Registration normally happens on the main thread, but run-time nodes (thread-local keys) may
// be linked from other threads; linking is a few stores, so a spin lock is enough.
void StaticCallbackList::Lock()
{
    while (m_Lock.exchange(true, std::memory_order_acquire))
        sched_yield();
}

void StaticCallbackList::Unlock()
{
    m_Lock.store(false, std::memory_order_release);
}

void StaticCallbackList::UnlinkUnlocked(StaticCallbackNode* node)
{
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        m_Head = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
    node->list = nullptr;
}

void StaticCallbackList::Register(StaticCallbackNode* node, StaticCallbackFunc initFunc, StaticCallbackFunc cleanupFunc,
                                  int32_t callbackOrder, void* data)
{
    if (node == nullptr)
        return;
    // Done before Lock because the node may already be in this list: Unregister takes the same
    // lock, and a thread that already holds it would spin for ever.
    StaticCallbackNode::Unregister(node);
    Lock();
    node->order = callbackOrder;
    node->userData = data;
    node->init = initFunc;
    node->cleanup = cleanupFunc;
    // A node registered again counts as not started: the next RunStartup runs its init, and
    // RunShutdown skips it until then.
    node->initialised = false;
    node->previous = nullptr;
    node->next = m_Head;
    node->list = this;
    if (m_Head != nullptr)
        m_Head->previous = node;
    m_Head = node;
    Unlock();
}

void StaticCallbackList::Unregister(StaticCallbackNode* node)
{
    if (node == nullptr)
        return;
    Lock();
    // Checked under the lock, so a node already unlinked or owned by another list stays untouched.
    if (node->list == this)
        UnlinkUnlocked(node);
    Unlock();
}

StaticCallbackNode** StaticCallbackList::CollectSorted(MemLabelId label, size_t& count)
{
    count = 0;
    StaticCallbackNode** nodes = nullptr;
    Lock();
    // Counting and filling share one hold of the lock, so the list can't outgrow the array between
    // them.
    for (StaticCallbackNode* n = m_Head; n != nullptr; n = n->next)
        ++count;
    if (count > 0)
    {
        nodes = static_cast<StaticCallbackNode**>(TEVRA_MALLOC_NULL(label, count * sizeof(StaticCallbackNode*)));
        if (nodes != nullptr)
        {
            size_t i = 0;
            for (StaticCallbackNode* n = m_Head; n != nullptr; n = n->next)
                nodes[i++] = n;
        }
    }
    Unlock();
    if (count == 0)
        return nullptr;
    if (nodes == nullptr)
    {
        TEVRA_LOG_ERROR("Could not allocate the list of %zu static callbacks", count);
        // With count back at 0 the walks do nothing, and the nodes keep their flags.
        count = 0;
        return nullptr;
    }
    std::sort(nodes, nodes + count, NodeRunsBefore);
    return nodes;
}

void StaticCallbackList::RunStartup()
{
    size_t count = 0;
    StaticCallbackNode** nodes = CollectSorted(kMemTempAlloc, count);
    for (size_t i = 0; i < count; ++i)
    {
        StaticCallbackNode* node = nodes[i];
        if (node->initialised)
            continue;
        if (node->init != nullptr)
            node->init(node->userData);
        // Set even without an init, since RunShutdown runs cleanup only for marked nodes;
        // cleanup-only nodes depend on it.
        node->initialised = true;
    }
    if (nodes != nullptr)
        TEVRA_FREE(kMemTempAlloc, nodes);
}

void StaticCallbackList::RunShutdown()
{
    size_t count = 0;
    StaticCallbackNode** nodes = CollectSorted(kMemManager, count);
    // The test comes before the decrement, so three nodes of orders -1, 0 and 1 are visited as 1,
    // 0, -1, and a count of 0 ends at once.
    for (size_t i = count; i-- > 0;)
    {
        StaticCallbackNode* node = nodes[i];
        if (!node->initialised)
            continue;
        if (node->cleanup != nullptr)
            node->cleanup(node->userData);
        node->initialised = false;
    }
    if (nodes != nullptr)
        TEVRA_FREE(kMemManager, nodes);
}

StaticCallbackNode::StaticCallbackNode(StaticCallbackFunc initFunc, StaticCallbackFunc cleanupFunc,
                                       int32_t callbackOrder, void* data)
{
    s_GlobalList.Register(this, initFunc, cleanupFunc, callbackOrder, data);
}

StaticCallbackNode::~StaticCallbackNode()
{
    Unregister(this);
}

void StaticCallbackNode::Register(StaticCallbackNode* node, StaticCallbackFunc initFunc, StaticCallbackFunc cleanupFunc,
                                  int32_t callbackOrder, void* data)
{
    s_GlobalList.Register(node, initFunc, cleanupFunc, callbackOrder, data);
}

void StaticCallbackNode::Unregister(StaticCallbackNode* node)
{
    if (node == nullptr)
        return;
    // The list pointer is read before the lock; a node is registered and unregistered by its
    // owner, never concurrently with itself.
    StaticCallbackList* owner = node->list;
    if (owner != nullptr)
        owner->Unregister(node);
}

bool StaticCallbackNode::IsRegistered() const
{
    return list != nullptr;
}

void RunStartupCallbacks()
{
    s_GlobalList.RunStartup();
}

void RunShutdownCallbacks()
{
    s_GlobalList.RunShutdown();
}
