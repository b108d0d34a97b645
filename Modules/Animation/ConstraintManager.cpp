// One constraint update: gather, order (per game object, descendants, dependencies), sort, group,
// and per group build records, run the job over the workers, wait and write back.
#include "Modules/Animation/ConstraintManager.h"
#include <algorithm>
#include <new>
#include "Modules/Animation/ConstraintJob.h"
#include "Modules/Animation/ConstraintJobRecord.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Containers/HashSet.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformWorldSpace.h"

namespace constraintmanager
{
// Set by CreateConstraintManager and cleared by DestroyConstraintManager; UpdateSystem does
// nothing while it is null.
ConstraintManager* s_ConstraintManager = nullptr;

// Pointer keys spread by the manager's own multiplier.
struct PointerHash
{
    size_t operator()(const void* p) const
    {
        return static_cast<size_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) * 1419247029u);
    }
};

// Iteration follows the hashed addresses, so it can differ between runs. The loops over these sets
// only add to order values, which keeps the result independent of it.
typedef core::hash_set<ConstraintBase*, PointerHash> ConstraintSet;
// Filled from the gathered entries only, so a constraint that is inactive or has no sources never
// influences the order of another.
typedef core::hash_map<GameObject*, dynamic_array<ConstraintBase*>, PointerHash> ConstraintsByObject;

struct OrderEntry
{
    // A higher value runs earlier; constraints with equal values share a group and are evaluated
    // together.
    int32_t order;
    ConstraintBase* constraint;
};

struct Group
{
    int32_t order;
    dynamic_array<ConstraintBase*> constraints;
};

Transform* TransformOf(GameObject* gameObject)
{
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// The gathered constraints of one game object, while it is active in the hierarchy.
void AddConstraintsOf(const ConstraintsByObject& byObject, GameObject* gameObject, ConstraintSet& set,
                      dynamic_array<ConstraintBase*>* added)
{
    // Constraints without a game object are filed under a null key, and this test keeps them out
    // of every set.
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ConstraintsByObject::const_iterator it = byObject.find(gameObject);
    if (it == byObject.end())
        return;
    // Only a constraint new to the set is appended to added. The closure walk relies on this: its
    // work list stops growing once nothing new turns up.
    for (ConstraintBase* constraint : it->second)
        if (set.insert(constraint).second && added != nullptr)
            added->push_back(constraint);
}

// The object at the root is included, so the caller has to leave out its own constraints.
void CollectConstraintsInHierarchy(const ConstraintsByObject& byObject, Transform& transform, ConstraintSet& set)
{
    AddConstraintsOf(byObject, transform.GetGameObjectPtr(), set, nullptr);
    for (int i = 0, n = transform.GetChildCount(); i < n; ++i)
        if (Transform* child = transform.GetChild(i))
            CollectConstraintsInHierarchy(byObject, *child, set);
}

// The walk starts at the transform itself, so constraints on the source's own object count as well
// as those on its ancestors.
void CollectConstraintsInParents(const ConstraintsByObject& byObject, Transform* transform, ConstraintSet& set,
                                 dynamic_array<ConstraintBase*>& added)
{
    for (; transform != nullptr; transform = transform->GetParent())
        AddConstraintsOf(byObject, transform->GetGameObjectPtr(), set, &added);
}

// The closure of constraints that move a source of the constraint (or an ancestor of a source),
// and of theirs in turn; one set for the whole closure, so cycles end.
void CollectConstraintDependencies(const ConstraintsByObject& byObject, ConstraintBase& constraint, ConstraintSet& set)
{
    dynamic_array<ConstraintBase*> work(kMemTempAlloc);
    work.push_back(&constraint);
    // The list grows inside the loop and may reallocate, hence an index in place of an iterator.
    // The start is in work but not in set: if A and B use each other as source, A's closure is B
    // and then A itself.
    for (size_t next = 0; next < work.size(); ++next)
    {
        const dynamic_array<ConstraintSource>& sources = work[next]->GetSources();
        for (const ConstraintSource& source : sources)
        {
            Transform* transform = static_cast<Transform*>(source.sourceTransform);
            if (transform != nullptr)
                CollectConstraintsInParents(byObject, transform, set, work);
        }
    }
}

void WriteBack(const ConstraintJobRecord& record, const TransformTRS& output, int32_t flags)
{
    TransformHierarchy* h = record.constrained.hierarchy;
    if (h == nullptr || flags == 0)
        return;
    const int32_t slot = static_cast<int32_t>(record.constrained.index);
    TransformTRS& trs = h->localTransforms[slot];
    // A copy, because trs refers to the live slot that is overwritten below while the change tests
    // still need the former values.
    const TransformTRS old = trs;

    float position[3] = {old.position[0], old.position[1], old.position[2]};
    Quaternionf rotation(old.rotation[0], old.rotation[1], old.rotation[2], old.rotation[3]);
    float scale[3] = {old.scale[0], old.scale[1], old.scale[2]};
    if ((flags & kConstraintWritePosition) != 0)
        position[0] = output.position[0], position[1] = output.position[1], position[2] = output.position[2];
    if ((flags & kConstraintWriteRotation) != 0)
        rotation = Quaternionf(output.rotation[0], output.rotation[1], output.rotation[2], output.rotation[3]);
    if ((flags & kConstraintWriteScale) != 0)
        scale[0] = output.scale[0], scale[1] = output.scale[1], scale[2] = output.scale[2];
    // Applied whichever flags are set, so a position-only result also rewrites the rotation, and
    // if normalizing alters the stored value it counts as a rotation change.
    rotation = NormalizeTransformRotation(rotation);

    for (int k = 0; k < 3; ++k)
    {
        trs.position[k] = position[k];
        trs.scale[k] = scale[k];
    }
    trs.rotation[0] = rotation.x, trs.rotation[1] = rotation.y, trs.rotation[2] = rotation.z, trs.rotation[3] = rotation.w;

    const bool positionChanged =
        old.position[0] != position[0] || old.position[1] != position[1] || old.position[2] != position[2];
    const bool rotationChanged = old.rotation[0] != rotation.x || old.rotation[1] != rotation.y ||
                                 old.rotation[2] != rotation.z || old.rotation[3] != rotation.w;
    const bool scaleChanged = old.scale[0] != scale[0] || old.scale[1] != scale[1] || old.scale[2] != scale[2];
    // The comparison is exact: a constraint at rest that yields the same numbers again ends here
    // and notifies nobody.
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return;
    if (scaleChanged)
        h->scaleKinds[slot] = CalculateTransformScaleKind(scale[0], scale[1], scale[2]);

    // Moving only shifts descendants, rotating also turns them, and scaling affects all three. A
    // rotation alone thus marks the local-only and rotation systems for the transform itself, and
    // the position and rotation systems for its descendants.
    uint64_t self = h->localOnlySystems;
    uint64_t descendants = 0;
    if (positionChanged)
        self |= h->positionSystems;
    if (rotationChanged)
        self |= h->rotationSystems;
    if (scaleChanged)
        self |= h->scaleSystems;
    if (positionChanged || rotationChanged || scaleChanged)
        descendants |= h->positionSystems;
    if (rotationChanged || scaleChanged)
        descendants |= h->rotationSystems;
    if (scaleChanged)
        descendants |= h->scaleSystems;
    MarkTransformChanged(*h, slot, self, descendants);
    GetTransformChangeDispatch().QueueHierarchyIfChanged(*h);
}

void EvaluateGroup(const Group& group, JobFence& fence)
{
    // The job reads the records through a pointer to this local, so the function may not return
    // before the fence is synced.
    ConstraintJobData data;
    data.records.set_memory_label(kMemAnimation);
    for (ConstraintBase* constraint : group.constraints)
    {
        // One record per kind the constraint is; a constraint of an unknown kind makes none.
        const ConstraintKind kind = constraint->GetConstraintKind();
        if (kind < 0 || kind >= kConstraintKindCount)
            continue;
        ConstraintJobRecord record;
        if (BuildConstraintJobRecord(record, *constraint, kind))
            data.records.push_back(std::move(record));
    }
    if (data.records.empty())
        return;
    // Comes after the last push_back, since outputs and flags are indexed in step with records
    // below.
    data.ResetOutputs();
    data.rangeCount = CalculateJobBlockRanges(data.ranges, data.records.size(), 1);
    ScheduleJobForEach(fence, &ConstraintJob, &data, static_cast<unsigned int>(data.rangeCount), nullptr);
    SyncFence(fence);
    // Nothing is written until the whole group is done, so its members never see each other's
    // results of this update.
    for (size_t i = 0; i < data.records.size(); ++i)
        WriteBack(data.records[i], data.outputs[i], data.flags[i]);
}
} // namespace constraintmanager

ConstraintManager::ConstraintManager() = default;

ConstraintManager::~ConstraintManager()
{
    using namespace constraintmanager;
    if (m_Fence.HasGroup())
        SyncFence(m_Fence);
}

size_t ConstraintManager::CountConstraints() const
{
    using namespace constraintmanager;
    return m_Constraints.size_slow() + m_Pending.size_slow();
}

bool ConstraintManager::IsEvaluable(const ConstraintBase& constraint)
{
    using namespace constraintmanager;
    return constraint.IsConstraintActive() && !constraint.GetSources().empty();
}

void ConstraintManager::Update()
{
    using namespace constraintmanager;
    // Runs before the gathering, so constraints added since the last update take part in this one.
    m_Constraints.append(m_Pending);

    // Gather.
    dynamic_array<OrderEntry> entries(kMemTempAlloc);
    for (List<ConstraintBase>::iterator it = m_Constraints.begin(); it != m_Constraints.end(); ++it)
    {
        ConstraintBase* constraint = it->GetData();
        if (constraint != nullptr && IsEvaluable(*constraint))
            entries.push_back(OrderEntry{0, constraint});
    }
    if (entries.empty())
        return;

    ConstraintsByObject byObject(kMemTempAlloc);
    for (const OrderEntry& entry : entries)
        byObject[entry.constraint->GetConstraintGameObject()].push_back(entry.constraint);

    // a. Per game object: the first constraint in list order gets the highest value.
    {
        core::hash_map<GameObject*, int32_t, PointerHash> counters(kMemTempAlloc);
        // Walks backwards so that the counter ends highest on the first. With A, B and C on one
        // object, C gets 1, B 2 and A 3.
        for (size_t i = entries.size(); i-- > 0;)
            entries[i].order = ++counters[entries[i].constraint->GetConstraintGameObject()];
    }

    // b. Descendants: a constraint runs before those below its game object.
    dynamic_array<int32_t> snapshot(kMemTempAlloc);
    // The loop below writes each element. The copy is needed because step c changes the orders
    // while still reading these values.
    snapshot.resize_uninitialized(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        GameObject* own = entries[i].constraint->GetConstraintGameObject();
        ConstraintSet set(kMemTempAlloc);
        if (Transform* transform = TransformOf(own))
            CollectConstraintsInHierarchy(byObject, *transform, set);
        // Adding one per constraint below puts a parent above them all: with one constraint on the
        // parent and two on a child, the child's have 2 and 1 and the parent's 1 + 2 = 3.
        for (ConstraintBase* other : set)
            if (other->GetConstraintGameObject() != own)
                ++entries[i].order;
        snapshot[i] = entries[i].order;
    }

    // c. Dependencies: whatever moves a constraint's sources is raised by its snapshot value.
    core::hash_map<ConstraintBase*, size_t, PointerHash> indexOf(kMemTempAlloc);
    for (size_t i = 0; i < entries.size(); ++i)
        indexOf.insert(entries[i].constraint, i);
    // If Z moves a source of Y and Y one of X, each with snapshot 1, Y gets 1 + 1 = 2 and Z 1 + 1
    // + 1 = 3, as X's closure holds both. They run Z, Y, X. Adding the snapshot rather than the
    // current order keeps the sums independent of the order of the entries.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        ConstraintSet dependencies(kMemTempAlloc);
        CollectConstraintDependencies(byObject, *entries[i].constraint, dependencies);
        for (ConstraintBase* dependency : dependencies)
        {
            auto found = indexOf.find(dependency);
            if (found != indexOf.end())
                entries[found->second].order += snapshot[i];
        }
    }

    // d, e. Highest first, grouped by value in order of appearance.
    std::sort(entries.begin(), entries.end(),
              [](const OrderEntry& a, const OrderEntry& b) { return a.order > b.order; });
    dynamic_array<Group> groups(kMemTempAlloc);
    for (const OrderEntry& entry : entries)
    {
        // Sorting made equal values neighbours, so comparing with the last group is enough. Orders
        // 3, 2, 2, 1 give three groups.
        if (groups.empty() || groups.back().order != entry.order)
        {
            groups.push_back(Group{entry.order, dynamic_array<ConstraintBase*>(kMemTempAlloc)});
        }
        groups.back().constraints.push_back(entry.constraint);
    }

    for (const Group& group : groups)
        EvaluateGroup(group, m_Fence);
}

void ConstraintManager::UpdateSystem()
{
    using namespace constraintmanager;
    if (s_ConstraintManager != nullptr)
        s_ConstraintManager->Update();
}

ConstraintManager* GetConstraintManager()
{
    using namespace constraintmanager;
    return s_ConstraintManager;
}

void CreateConstraintManager()
{
    using namespace constraintmanager;
    // A second call keeps the existing manager. Placement new into allocator memory means that it
    // has to be released by an explicit destructor call and TEVRA_FREE under the same label.
    if (s_ConstraintManager == nullptr)
        s_ConstraintManager = new (TEVRA_MALLOC_ALIGNED(kMemAnimation, sizeof(ConstraintManager), 16)) ConstraintManager();
}

void DestroyConstraintManager()
{
    using namespace constraintmanager;
    if (s_ConstraintManager == nullptr)
        return;
    s_ConstraintManager->~ConstraintManager();
    TEVRA_FREE(kMemAnimation, s_ConstraintManager);
    // Cleared so that GetConstraintManager returns null and a later create builds a new manager.
    s_ConstraintManager = nullptr;
}
