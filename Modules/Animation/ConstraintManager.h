#pragma once
// The manager of every enabled constraint: once per frame ("PreLateUpdate/ConstraintManagerUpdate",
// after the scripts' Update and before rendering) it gathers the constraints that can be
// evaluated, orders them so that a constraint runs after every constraint moving one of its
// sources (or a source's ancestor) and a constraint on an object runs before those on its
// descendants, splits them into groups of equal rank and, group by group, builds the job
// records, runs the evaluation job as parallel-for blocks on the job workers, waits, and writes
// the results into the transform hierarchies with change notification. A group reads what the
// groups before it wrote in the same frame.
//
//   GetConstraintManager()->AddConstraint(constraint);   // enabled on an active game object
//   ConstraintManager::UpdateSystem();                   // the player-loop step
//   ConstraintManager::RemoveConstraint(constraint);     // disabled, deactivated or destroyed
//
// Main thread only; the job reads hierarchies and writes its own output slots.
#include "Modules/Animation/ConstraintBase.h"
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Jobs/JobTypes.h"

class ConstraintManager
{
public:
    ConstraintManager();
    ~ConstraintManager();
    ConstraintManager(const ConstraintManager&) = delete;
    ConstraintManager& operator=(const ConstraintManager&) = delete;

    // Joins at the next update (pending until then); leaving any list it is in first.
    void AddConstraint(ConstraintBase& constraint) { m_Pending.push_back(constraint.GetManagerNode()); }
    // Leaves at once.
    static void RemoveConstraint(ConstraintBase& constraint) { constraint.GetManagerNode().RemoveFromList(); }
    size_t CountConstraints() const;

    void Update();
    // The player-loop hook: Update on the global manager, nothing without one.
    static void UpdateSystem();

    // Whether the constraint would be evaluated this frame: active and with at least one source.
    static bool IsEvaluable(const ConstraintBase& constraint);

private:
    List<ConstraintBase> m_Constraints;
    List<ConstraintBase> m_Pending;
    JobFence m_Fence;
};

// Null outside the animation module's lifetime.
ConstraintManager* GetConstraintManager();
void CreateConstraintManager();
void DestroyConstraintManager();
