#pragma once
// The update managers: they hold the behaviours that want a per-frame call and make that call
// once per pass, in script execution order (ascending), and within one order in the order the
// behaviours joined. BehaviourManager makes the Update pass, FixedBehaviourManager the
// FixedUpdate pass (once per fixed step), LateBehaviourManager the LateUpdate pass; a fourth,
// UpdateManager, makes Update calls when it is updated.
//
//   GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);   // joins at the next pass
//   m_UpdateNode.RemoveFromList();                                      // leaves at once
//   GetBehaviourManager().Update();
//
// A pass stays correct when the called behaviours enable, disable, destroy or create other
// behaviours: a behaviour removed before its turn is not called, one added during the pass is
// first called in the next pass, and the order of the others is kept.
//
// The four managers exist between Behaviour's initialise and clean-up callbacks. Main thread
// only; nothing is locked.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/IntrusiveList.h"

class Behaviour;

typedef ListNode<Behaviour> BehaviourListNode;
typedef List<Behaviour> BehaviourList;

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // One pass.
    virtual void Update() = 0;

    // Puts the node at the end of the pending list of its execution order (leaving any list it
    // is in); it takes part from the next pass on.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Leaving a manager is unlinking the node.
    static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
    // Moves the pending nodes of every execution order to the end of its main list.
    void IntegrateLists();

    // Behaviours in the main and pending lists (walks the lists).
    size_t CountBehaviours() const;
    // The execution orders in use, ascending.
    size_t GetExecutionOrderCount() const { return m_Lists.size(); }

protected:
    typedef void (Behaviour::*UpdateMethod)();
    // The common pass: integrate, then per execution order call every node of the main list.
    void CommonUpdate(UpdateMethod method);

private:
    struct Lists
    {
        BehaviourList main;
        BehaviourList pending;
    };
    struct Entry
    {
        int executionOrder;
        Lists* lists;
    };
    Lists& GetOrCreateLists(int executionOrder);

    dynamic_array<Entry> m_Lists; // sorted by execution order
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    // Calls Update.
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    // Calls FixedUpdate.
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    // Calls LateUpdate.
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    // Calls Update.
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
bool AreBehaviourManagersCreated();

// Behaviour's initialise and clean-up callbacks: create the four managers in the order
// BehaviourManager, FixedBehaviourManager, LateBehaviourManager, UpdateManager, and destroy
// them in the same order.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
