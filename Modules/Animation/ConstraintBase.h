#pragma once
// What the constraint manager asks of a constraint: a behaviour-like object that drives the local
// position, rotation and/or scale of its own game object's transform from a weighted list of
// source transforms. No component class of this kind is registered with the type system, so the
// one thing standing for the run-time type test is GetConstraintKind; an implementation answers
// the queries below and joins the manager while it is enabled on an active game object
// (ConstraintManager::AddConstraint / RemoveConstraint).
//
//   class MyPositionConstraint : public ConstraintBase { ... };
//   GetConstraintManager()->AddConstraint(constraint);
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Math/Vector3.h"

class GameObject;
class Transform;
class ConstraintBase;

// The six concrete kinds, in the order the record builders test them.
enum ConstraintKind : int32_t
{
    kConstraintPosition = 0,
    kConstraintRotation = 1,
    kConstraintScale = 2,
    kConstraintAim = 3,
    kConstraintParent = 4,
    kConstraintLookAt = 5,
    kConstraintKindCount = 6,
    kConstraintUnknown = -1, // gathered and ordered, but builds no record
};

struct ConstraintSource
{
    PPtr<Transform> sourceTransform;
    float weight = 1.0f;
};

// The values a kind reads; each kind fills the fields it has (see the builders).
struct ConstraintSettings
{
    // Position, rotation and scale constraints: the one channel's rest, offset and axis bits.
    // Parent: rest translation and rotation, translation axes in bits 0-2 and rotation axes in
    // bits 3-5 of `axes`. Aim and look-at: rest rotation and rotation offset.
    Vector3f restTranslation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f restRotation = Vector3f(0.0f, 0.0f, 0.0f); // Euler degrees
    Vector3f restScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f offsetTranslation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f offsetRotation = Vector3f(0.0f, 0.0f, 0.0f); // Euler degrees
    Vector3f offsetScale = Vector3f(1.0f, 1.0f, 1.0f);
    int32_t axes = 7;
    // Parent: one entry per listed source (also for sources that do not resolve).
    dynamic_array<Vector3f> sourceTranslationOffsets;
    dynamic_array<Vector3f> sourceRotationOffsets; // Euler degrees
    // Aim and look-at.
    Vector3f aimVector = Vector3f(0.0f, 0.0f, 1.0f);
    Vector3f upVector = Vector3f(0.0f, 1.0f, 0.0f);
    Vector3f worldUpVector = Vector3f(0.0f, 1.0f, 0.0f);
    PPtr<Transform> worldUpObject;
    int32_t worldUpType = 0; // aim only
    bool useUpObject = false; // look-at only
};

// The per-axis switches of a constraint, packed in its `axes` field: bit 0 x, bit 1 y, bit 2 z.
// Position, rotation and scale constraints keep them in the same low bits; the aim constraint
// too; the parent constraint keeps its translation axes there and its rotation axes in bits 3-5.
inline int32_t ConstraintAxisMask(const ConstraintSettings& settings)
{
    return settings.axes & 7;
}
inline int32_t AimConstraintAxisMask(const ConstraintSettings& settings)
{
    return settings.axes & 7;
}
inline int32_t ParentConstraintTranslationAxisMask(const ConstraintSettings& settings)
{
    return settings.axes & 7;
}
inline int32_t ParentConstraintRotationAxisMask(const ConstraintSettings& settings)
{
    return (settings.axes >> 3) & 7;
}

class ConstraintBase
{
public:
    ConstraintBase() : m_ManagerNode(this) {}
    virtual ~ConstraintBase() = default;
    ConstraintBase(const ConstraintBase&) = delete;
    ConstraintBase& operator=(const ConstraintBase&) = delete;

    virtual ConstraintKind GetConstraintKind() const = 0;
    // The game object whose Transform is constrained.
    virtual GameObject* GetConstraintGameObject() const = 0;

    virtual float GetWeight() const = 0;
    virtual bool IsConstraintActive() const = 0;
    virtual bool UsesOffsetsAndAxes() const = 0;
    virtual const dynamic_array<ConstraintSource>& GetSources() const = 0;
    virtual int32_t GetEvaluationMode() const = 0;
    virtual void GetSettings(ConstraintSettings& settings) const = 0;

    ListNode<ConstraintBase>& GetManagerNode() { return m_ManagerNode; }

private:
    ListNode<ConstraintBase> m_ManagerNode;
};
