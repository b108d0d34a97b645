#pragma once
// The engine side of a script culling group: bounding spheres owned by the script side, a target
// camera, a distance origin (a reference transform's position, else a reference point) and up to
// 127 distance thresholds. Every camera cull recomputes each sphere's state byte (bit 7 visible,
// bits 0 to 6 the distance band: how many thresholds |centre - origin|^2 - radius^2 exceeds) and
// the groups targeting that camera report the spheres whose state changed through the script
// class's SendEvents, the visible ones first and then the rest (CullingGroupManager.h).
//
//   CullingGroup* group = CullingGroup::Create();
//   group->SetScriptObject(scriptGroup);          // weak: the script object may be collected
//   group->SetTargetCamera(camera.GetInstanceID());
//   group->SetSpheres(spheres, 2);                 // x, y, z, radius each; the caller's memory
//   const float bands[] = {25.0f, 400.0f};
//   group->SetDistanceBands(bands, 2);
//   ...
//   CullingGroup::Destroy(group);                  // main thread
//
// Main thread only; the culling jobs write only the state bytes.
#include <cstddef>
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Transform;

// One state change of a sphere, laid out as the script value type TevraEngine.CullingGroupEvent.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t prevState;
    uint8_t thisState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the script event is 8 bytes");

enum CullingGroupStateBits : uint8_t
{
    kCullingGroupVisibleBit = 0x80,
    kCullingGroupBandMask = 0x7F,
};

class CullingGroup
{
public:
    // Band indices live in 7 bits: the 128th threshold would reach the visible bit.
    static constexpr int kMaxDistanceBands = 127;

    // A new group, listed with the manager; null (with an error) when no manager exists.
    static CullingGroup* Create();
    // Takes the group out of the manager's list (the last entry takes its place), releases its
    // script handles and frees it. Null is ignored.
    static void Destroy(CullingGroup* group);

    void SetScriptObject(ScriptingObjectPtr scriptObject);
    // The script object, null once it was collected or when none was set.
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }

    // Calls TevraEngine.CullingGroup.SendEvents(script object, events, count), also with no
    // events; nothing when the group has no live script object. An exception it raises is logged.
    void SendEvents(const CullingGroupEvent* events, int32_t count);
    // The events of the spheres that are visible and changed since they were last reported, then
    // of all other changed spheres; each reported state becomes the previous one.
    void SendVisibleStateChanges();
    void SendRemainingStateChanges();

    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    // count spheres of four floats (centre, radius) at the caller's address, which must stay
    // valid and unchanged while cameras cull. States of new spheres start at 0.
    bool SetSpheres(const float* spheres, int32_t count);
    const float* GetSpheres() const { return m_Spheres; }
    int32_t GetSphereCount() const { return m_SphereCount; }
    // Up to kMaxDistanceBands thresholds (squared distances less squared radii), ascending; more
    // are refused with an error and leave the bands as they were.
    bool SetDistanceBands(const float* thresholds, int32_t count);
    int32_t GetDistanceBandCount() const { return static_cast<int32_t>(m_DistanceBands.size()); }
    const Vector4f* GetDistanceBands() const { return m_DistanceBands.data(); }
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetReferenceTransform(Transform* transform);
    // The reference transform's world position when it resolves, else the reference point.
    Vector3f GetDistanceOrigin() const;
    void SetKeepSpheresBeyondLastBandVisible(bool keep) { m_KeepBeyondLastBandVisible = keep; }
    bool GetKeepSpheresBeyondLastBandVisible() const { return m_KeepBeyondLastBandVisible; }

    uint8_t GetState(int32_t index) const { return m_States[static_cast<size_t>(index)]; }
    uint8_t* GetStates() { return m_States.data(); }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

private:
    friend class CullingGroupManager;
    CullingGroup();
    ~CullingGroup();
    void SendChanges(bool visibleOnly);

    ScriptingGCHandle m_ScriptObject;
    int32_t m_ManagerIndex = -1;
    int32_t m_TargetCamera = 0;
    const float* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    PPtr<Transform> m_ReferenceTransform;
    dynamic_array<Vector4f> m_DistanceBands;
    bool m_KeepBeyondLastBandVisible = false;
    ScriptingGCHandle m_SecondScriptHandle;
};

// The live groups (for the manager's users and for tests).
size_t GetCullingGroupCount();
bool IsLiveCullingGroup(const CullingGroup* group);
