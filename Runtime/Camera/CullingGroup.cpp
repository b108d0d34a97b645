/*
 * Keeps a list of live culling groups and passes their events to script. Create and Destroy
 * maintain each group's stored position in the list, so removal needs no search. SendEvents
 * resolves the weak script object first and does nothing if the object, the method or the events
 * are absent.
 */
#include "Runtime/Camera/CullingGroup.h"
#include <algorithm>
#include <vector>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// The culling-group manager's list of live groups.
std::vector<CullingGroup*> s_Groups;
} // namespace

CullingGroup* CullingGroup::Create()
{
    CullingGroup* group = new CullingGroup();
    group->m_ListIndex = s_Groups.size();
    s_Groups.push_back(group);
    return group;
}

void CullingGroup::Destroy(CullingGroup* group)
{
    if (group == nullptr)
        return;
    FAIL_IF(group->m_ListIndex >= s_Groups.size() || s_Groups[group->m_ListIndex] != group,
            "A culling group that is not listed cannot be destroyed");
    // The last group fills the gap and must learn its new position, or its own Destroy would fail
    // the check above. If the group is itself last, it is assigned to itself and popped.
    CullingGroup* last = s_Groups.back();
    s_Groups[group->m_ListIndex] = last;
    last->m_ListIndex = group->m_ListIndex;
    s_Groups.pop_back();
    delete group;
}

CullingGroup::~CullingGroup()
{
    m_ScriptObject.ReleaseAndClear();
}

void CullingGroup::SetScriptObject(ScriptingObjectPtr scriptObject)
{
    m_ScriptObject.AcquireWeak(scriptObject);
}

void CullingGroup::SendEvents(const CullingGroupEvent* events, int32_t count)
{
    ScriptingObjectPtr scriptObject = GetScriptObject();
    ScriptingMethodPtr sendEvents = GetCoreScriptingClasses().cullingGroupSendEvents;
    if (scriptObject == SCRIPTING_NULL || sendEvents == nullptr || events == nullptr || count <= 0)
        return;
    ScriptingInvocation invocation(sendEvents);
    invocation.AddObject(scriptObject);
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(events));
    invocation.AddInt(count);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
}

size_t GetCullingGroupCount()
{
    return s_Groups.size();
}

// Compares addresses without dereferencing the pointer, so it can also be asked about a destroyed
// group.
bool IsLiveCullingGroup(const CullingGroup* group)
{
    return group != nullptr && std::find(s_Groups.begin(), s_Groups.end(), group) != s_Groups.end();
}
