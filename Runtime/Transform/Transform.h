#pragma once
// Transform: the component that places a game object in the scene tree. It has a parent
// (m_Father), an ordered list of children (m_Children) and local position, rotation and scale.
// Every game object carries one, at index 0 of its component list.
//
//   Transform* arm = armObject->QueryTransform();
//   arm->SetParent(bodyObject->QueryTransform());
//   for (int i = 0; i < arm->GetChildCount(); ++i) arm->GetChild(i)...
//
// This form keeps the tree in the transform objects themselves and the local values in their
// own fields; the world-space values and the per-root storage of a whole tree build on it.
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component)

    typedef dynamic_array<Transform*> TransformComList;

    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    // Object operations.
    // Leaves the father's child list and lets the children go, so that no transform keeps a
    // link to a destroyed one.
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Rotation (0, 0, 0, 1), position (0, 0, 0), scale (1, 1, 1).
    void Reset() override;

    // Runs after this transform replaced another one on its game object; nothing for a plain
    // transform.
    virtual void OnTransformReplaced();

    // --- Tree ---
    Transform* GetParent() const { return m_Father; }
    // The top of the father chain.
    Transform* GetRoot();
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    // Null for an index out of range.
    Transform* GetChild(int index) const;
    // The position of the child in m_Children, or -1.
    int FindChildIndex(const Transform* child) const;
    // No father and not stored in an asset file.
    bool IsSceneRoot() const { return m_Father == nullptr && !IsPersistent(); }
    // True when other is this transform or one of its ancestors.
    bool IsChildOf(const Transform* other) const;
    // Transforms of the subtree, this one included.
    int CountTransforms() const;

    // Sets the parent (null makes a root); false when refused (either game object being
    // destroyed, either parent's game object being activated or deactivated, logged; the new
    // parent inside this transform's subtree, silent). The local values are kept.
    bool SetParent(Transform* newParent, bool worldPositionStays = true);

    // Sends the message to this transform's game object, then to each child's subtree in order.
    void SendMessageToSubtree(const MessageIdentifier& message, MessageData& data);

    // Detaches a transform whose game object is being destroyed: it leaves its father's child
    // list, and the father's game object hears "OnTransformChildrenChanged".
    void RemoveFromHierarchy();
    // The per-root storage of the tree: this form keeps no storage besides the transforms, so
    // both operations only keep the calling code's shape.
    void ClearHierarchy() {}
    void RebuildHierarchy() {}

    // --- Local values ---
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position) { m_LocalPosition = position; }
    void SetLocalRotation(const Quaternionf& rotation) { m_LocalRotation = rotation; }
    void SetLocalScale(const Vector3f& scale) { m_LocalScale = scale; }
    void SetLocalPositionNotifying(const Vector3f& position) { SetLocalPosition(position); }
    void SetLocalRotationNotifying(const Quaternionf& rotation) { SetLocalRotation(rotation); }
    void SetLocalScaleNotifying(const Vector3f& scale) { SetLocalScale(scale); }

    // The links, for the game object's repair and replacement code.
    TransformComList& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }

private:
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformComList m_Children;
    Transform* m_Father;
};
