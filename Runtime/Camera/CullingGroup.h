#pragma once
// The engine side of a script culling group, reduced to what scripts rely on today: every live
// group is listed with the culling-group manager, holds a weak handle to its script object, and
// reports state changes of its spheres by calling the script class's SendEvents with an array
// of events. Visibility and distance bands are computed by no one yet: the events are what the
// caller hands to SendEvents.
//
//   CullingGroup* group = CullingGroup::Create();
//   group->SetScriptObject(scriptGroup);          // weak: the script object may be collected
//   CullingGroupEvent changed[] = {{0, 0, 0x80}};
//   group->SendEvents(changed, 1);
//   CullingGroup::Destroy(group);                  // main thread
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// One state change of a sphere, laid out as the script value type TevraEngine.CullingGroupEvent.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t prevState;
    uint8_t thisState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the script event is 8 bytes");

class CullingGroup
{
public:
    // A new group, listed with the manager.
    static CullingGroup* Create();
    // Takes the group out of the manager's list (the last entry takes its place), releases its
    // script handle and frees it. Null is ignored.
    static void Destroy(CullingGroup* group);

    void SetScriptObject(ScriptingObjectPtr scriptObject);
    // The script object, null once it was collected or when none was set.
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }

    // Calls TevraEngine.CullingGroup.SendEvents(script object, events, count) when the group has
    // a live script object and count is positive; an exception it raises is logged.
    void SendEvents(const CullingGroupEvent* events, int32_t count);

    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

private:
    CullingGroup() = default;
    ~CullingGroup();

    ScriptingGCHandle m_ScriptObject;
    size_t m_ListIndex = 0;
};

// The live groups (for the manager's users and for tests).
size_t GetCullingGroupCount();
bool IsLiveCullingGroup(const CullingGroup* group);
