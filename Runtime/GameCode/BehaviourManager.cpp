/*
 * Runs the per-frame passes over behaviours grouped by execution order. A node that joins waits in
 * the pending list of its order until CommonUpdate moves it to the main list, and the pass then
 * calls one Behaviour method on each node in turn. The manager classes differ only in the method
 * they hand to CommonUpdate. Their instances sit behind file-level pointers that the getters
 * dereference, so the getters may be used only between CreateBehaviourManagers and
 * DestroyBehaviourManagers.
 */
#include "Runtime/GameCode/BehaviourManager.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

BaseBehaviourManager::BaseBehaviourManager() : m_Lists(kMemManager) {}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // The nodes belong to their behaviours; the lists unlink whatever they still hold, so that a
    // behaviour destroyed after its manager does not reach into freed list heads.
    for (Entry& entry : m_Lists)
        TEVRA_DELETE(entry.lists, kMemManager);
    m_Lists.clear_dealloc();
}

BaseBehaviourManager::Lists& BaseBehaviourManager::GetOrCreateLists(int executionOrder)
{
    Entry* position = std::lower_bound(m_Lists.begin(), m_Lists.end(), executionOrder,
                                       [](const Entry& entry, int order) { return entry.executionOrder < order; });
    if (position != m_Lists.end() && position->executionOrder == executionOrder)
        return *position->lists;
    // Allocated apart from the entry, so that inserting another order moves only a pointer; linked
    // nodes and the reference held by a running pass stay valid.
    Lists* lists = TEVRA_NEW(Lists, kMemManager)();
    m_Lists.insert(position, Entry{executionOrder, lists});
    return *lists;
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    Lists& lists = GetOrCreateLists(executionOrder);
    node.RemoveFromList();
    lists.pending.push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (Entry& entry : m_Lists)
        entry.lists->main.append(entry.lists->pending);
}

size_t BaseBehaviourManager::CountBehaviours() const
{
    size_t count = 0;
    for (const Entry& entry : m_Lists)
        count += entry.lists->main.size_slow() + entry.lists->pending.size_slow();
    return count;
}

void BaseBehaviourManager::CommonUpdate(UpdateMethod method)
{
    // What script calls allocate to move data across during the pass lives until the pass ends.
    ManagedTempMemScope marshalling(true);
    // Runs once, ahead of all orders: a behaviour that joins order 50 while order 0 is being
    // called still waits for the next pass.
    IntegrateLists();

    // Entries are visited by execution order, not by position: a behaviour called here may add
    // a new execution order and so move the entries.
    size_t index = 0;
    while (index < m_Lists.size())
    {
        const int executionOrder = m_Lists[index].executionOrder;
        Lists& lists = *m_Lists[index].lists;

        BehaviourList iteration;
        iteration.append(lists.main);
        while (!iteration.empty())
        {
            BehaviourListNode& node = iteration.front();
            // The node goes back to the main list before its call, because the call may unlink or
            // destroy it; it is not touched afterwards. Behaviours still waiting sit in the local
            // list, so unlinking one of them simply shortens the loop.
            lists.main.push_back(node);
            Behaviour* behaviour = node.GetData();
            (behaviour->*method)();
        }

        // With orders 0 and 50, a call in order 0 that adds order -5 shifts 0 to index 1.
        // Searching for the first order above 0 gives index 2, whereas index + 1 would run order 0
        // again.
        Entry* next = std::upper_bound(m_Lists.begin(), m_Lists.end(), executionOrder,
                                       [](int order, const Entry& entry) { return order < entry.executionOrder; });
        index = static_cast<size_t>(next - m_Lists.begin());
    }
}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

BehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *s_UpdateManager;
}

bool AreBehaviourManagersCreated()
{
    // The managers are created and destroyed together, so one pointer answers for them all.
    return s_BehaviourManager != nullptr;
}

void CreateBehaviourManagers()
{
    FAIL_IF(s_BehaviourManager != nullptr, "The behaviour managers already exist");
    s_BehaviourManager = TEVRA_NEW(BehaviourManager, kMemManager)();
    s_FixedBehaviourManager = TEVRA_NEW(FixedBehaviourManager, kMemManager)();
    s_LateBehaviourManager = TEVRA_NEW(LateBehaviourManager, kMemManager)();
    s_UpdateManager = TEVRA_NEW(UpdateManager, kMemManager)();
}

void DestroyBehaviourManagers()
{
    TEVRA_DELETE(s_BehaviourManager, kMemManager);
    s_BehaviourManager = nullptr;
    TEVRA_DELETE(s_FixedBehaviourManager, kMemManager);
    s_FixedBehaviourManager = nullptr;
    TEVRA_DELETE(s_LateBehaviourManager, kMemManager);
    s_LateBehaviourManager = nullptr;
    TEVRA_DELETE(s_UpdateManager, kMemManager);
    s_UpdateManager = nullptr;
}
