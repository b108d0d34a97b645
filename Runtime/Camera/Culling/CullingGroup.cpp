/*
 * Keeps the spheres, distance bands and state bytes of a script culling group and reports state
 * changes to its script object. Create and Destroy tie a group's life to the manager's list.
 * Culling writes the current states; SendVisibleStateChanges and then SendRemainingStateChanges
 * compare them with the previous states, and both go through SendChanges, which hands its events
 * to SendEvents.
 */
#include "Runtime/Camera/Culling/CullingGroup.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullingGroupManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"

CullingGroup::CullingGroup()
    : m_States(kMemCulling), m_PreviousStates(kMemCulling), m_DistanceBands(kMemCulling)
{
}

CullingGroup* CullingGroup::Create()
{
    CullingGroupManager* manager = GetCullingGroupManager();
    FAIL_IF_V(manager == nullptr, nullptr, "Culling groups cannot be made before start-up or after shutdown");
    CullingGroup* group = TEVRA_NEW(CullingGroup, kMemCulling)();
    manager->AddCulling(group);
    return group;
}

void CullingGroup::Destroy(CullingGroup* group)
{
    if (group == nullptr)
        return;
    CullingGroupManager* manager = GetCullingGroupManager();
    FAIL_IF(group->m_ManagerIndex >= 0 && (manager == nullptr || !IsLiveCullingGroup(group)),
            "A culling group that is not listed cannot be destroyed");
    group->~CullingGroup();
    TEVRA_FREE(kMemCulling, group);
}

CullingGroup::~CullingGroup()
{
    // A negative index means the group is not listed, so there is no entry to take out.
    if (m_ManagerIndex >= 0)
        if (CullingGroupManager* manager = GetCullingGroupManager())
            manager->RemoveCulling(this);
    m_ScriptObject.ReleaseAndClear();
    m_SecondScriptHandle.ReleaseAndClear();
}

void CullingGroup::SetScriptObject(ScriptingObjectPtr scriptObject)
{
    m_ScriptObject.AcquireWeak(scriptObject);
}

// Keeps the caller's pointer, not a copy. Both state arrays must have exactly one entry per
// sphere, because SendChanges indexes them up to the sphere count.
bool CullingGroup::SetSpheres(const float* spheres, int32_t count)
{
    FAIL_IF_V(count < 0, false, "A culling group cannot have %d spheres", count);
    FAIL_IF_V(count > 0 && spheres == nullptr, false, "A culling group's %d spheres have no memory", count);
    m_Spheres = spheres;
    m_SphereCount = count;
    // New spheres start invisible and in band 0; kept ones keep their states.
    m_States.resize_initialized(static_cast<size_t>(count));
    m_PreviousStates.resize_initialized(static_cast<size_t>(count));
    return true;
}

bool CullingGroup::SetDistanceBands(const float* thresholds, int32_t count)
{
    FAIL_IF_V(count < 0 || count > kMaxDistanceBands, false,
              "A culling group takes at most %d distance bands, not %d", kMaxDistanceBands, count);
    FAIL_IF_V(count > 0 && thresholds == nullptr, false, "A culling group's %d distance bands have no values", count);
    // Reached only after both checks, so a refused call leaves the old bands in place. Each
    // threshold is repeated in all four lanes: 25 becomes (25, 25, 25, 25).
    m_DistanceBands.resize_uninitialized(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        m_DistanceBands[static_cast<size_t>(i)] = Vector4f(thresholds[i], thresholds[i], thresholds[i], thresholds[i]);
    return true;
}

void CullingGroup::SetReferenceTransform(Transform* transform)
{
    m_ReferenceTransform = PPtr<Transform>(transform);
}

Vector3f CullingGroup::GetDistanceOrigin() const
{
    // Resolved on every call, so the origin follows a moving transform and falls back to the point
    // once the transform is gone.
    if (Transform* transform = m_ReferenceTransform)
        return transform->GetPosition();
    return m_ReferencePoint;
}

void CullingGroup::SendEvents(const CullingGroupEvent* events, int32_t count)
{
    ScriptingObjectPtr scriptObject = GetScriptObject();
    ScriptingMethodPtr sendEvents = GetCoreScriptingClasses().cullingGroupSendEvents;
    if (scriptObject == SCRIPTING_NULL || sendEvents == nullptr || count < 0 || (count > 0 && events == nullptr))
        return;
    ScriptingInvocation invocation(sendEvents);
    invocation.AddObject(scriptObject);
    // The script gets the address of the caller's array. SendChanges passes a temporary one, so
    // the events have to be read during the call.
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(events));
    invocation.AddInt(count);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
}

// Collects first and sends after the loop, so a script that replaces the spheres during the call
// cannot disturb the walk.
void CullingGroup::SendChanges(bool visibleOnly)
{
    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    events.reserve(static_cast<size_t>(m_SphereCount));
    for (int32_t i = 0; i < m_SphereCount; ++i)
    {
        const uint8_t state = m_States[static_cast<size_t>(i)];
        uint8_t& previous = m_PreviousStates[static_cast<size_t>(i)];
        // A sphere going from 0x81 to 0x02 has lost its visible bit: the visible pass skips it and
        // leaves its previous state alone, so the second pass still finds and reports the change.
        if (state == previous || (visibleOnly && (state & kCullingGroupVisibleBit) == 0))
            continue;
        events.push_back(CullingGroupEvent{i, previous, state, {0, 0}});
        // Marks the change as reported, so the second pass does not send it again. This happens
        // even if SendEvents then finds no live script object.
        previous = state;
    }
    SendEvents(events.data(), static_cast<int32_t>(events.size()));
}

void CullingGroup::SendVisibleStateChanges()
{
    SendChanges(true);
}

void CullingGroup::SendRemainingStateChanges()
{
    SendChanges(false);
}

size_t GetCullingGroupCount()
{
    CullingGroupManager* manager = GetCullingGroupManager();
    return manager != nullptr ? manager->GetGroups().size() : 0;
}

bool IsLiveCullingGroup(const CullingGroup* group)
{
    CullingGroupManager* manager = GetCullingGroupManager();
    if (manager == nullptr || group == nullptr)
        return false;
    const int32_t index = group->GetManagerIndex();
    const dynamic_array<CullingGroup*>& groups = manager->GetGroups();
    for (CullingGroup* listed : groups)
        if (listed == group)
            return index >= 0;
    return false;
}
