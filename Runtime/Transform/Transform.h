#pragma once
// Transform: the component that places a game object in the scene tree. It has a parent
// (m_Father), an ordered list of children (m_Children) and local position, rotation and scale.
// Every game object carries one, at index 0 of its component list.
//
//   Transform* arm = armObject->QueryTransform();
//   arm->SetParent(bodyObject->QueryTransform());
//   arm->SetLocalPosition(Vector3f(0.0f, 1.5f, 0.0f));
//   Vector3f hand = arm->TransformPoint(Vector3f(0.0f, 0.0f, 0.7f));
//
// The live local values of a whole tree do not sit in the transforms: the root owns one
// TransformHierarchy (TransformHierarchy.h) with a slot per transform of the tree, and every
// transform knows its (hierarchy, slot). The fields m_LocalPosition, m_LocalRotation and
// m_LocalScale are only a staging copy for the stored form: loading fills them, AwakeFromLoad
// moves them into the slot, writing refreshes them from the slot.
//
// Hooks for subclasses (virtual, no-ops here; RectTransform overrides them):
//   OnTransformReplaced()                 after this transform replaced another on its game object
//   SaveWorldRectForParentChange()        before SetParent(..., worldPositionStays = true) moves it
//   RestoreWorldRectAfterParentChange()   after that move, once the world pose is written back
//
// Main thread only; jobs reach the slots through TransformAccess while the hierarchy's fence
// is set, and every operation here completes that fence first.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformAccess.h"

struct ScriptingExceptionInfo;
struct TransformHierarchy;
class TevraScene;

class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component)

public:
    typedef dynamic_array<Transform*> TransformComList;
    typedef ListNode<Transform> SceneRootNode;

    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    // --- Object operations ---
    // Leaves the scene's root list; frees the storage of the subtree (a root frees its whole
    // hierarchy), leaves the father's child list and lets the children go, so that no transform
    // keeps a link to a destroyed one.
    void CleanupBeforeDestroy() override;
    // Builds the tree's hierarchy when missing; mode 0 moves the staging values into the slot;
    // a root joins the scene manager's scene for new roots.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs staging values (non-finite to 0, rotation normalised) and the child links.
    void CheckConsistency() override;
    // Staging rotation (0, 0, 0, 1), position (0, 0, 0), scale (1, 1, 1); the slot is untouched.
    void Reset() override;

    // Runs after this transform replaced another one on its game object; nothing for a plain
    // transform.
    virtual void OnTransformReplaced();
    // SetParent with world position stays calls these around the move; nothing for a plain
    // transform.
    virtual void SaveWorldRectForParentChange();
    virtual void RestoreWorldRectAfterParentChange();

    // For transforms read from files, before any of them wakes or builds a hierarchy: makes their
    // links agree, each transform's own father link deciding. A list drops null entries, repeated
    // entries and children naming another father; a transform its father does not list is
    // appended there; a loop of father links is cut where the walk up from the earliest of the
    // transforms given closes it. Each repair is logged as an error.
    static void RepairLinksReadFromFile(Transform* const* transforms, size_t count);

    // --- Storage ---
    // (hierarchy, slot) after completing the hierarchy's fence; builds the tree's hierarchy first
    // when it has none.
    TransformAccess GetTransformAccess() const;
    // The same without fence work, for callers that completed it (it still builds a missing
    // hierarchy).
    TransformAccess GetTransformAccessNoFence() const;
    TransformHierarchy* GetTransformHierarchy() const { return m_Hierarchy; }
    uint32_t GetTransformIndex() const { return m_HierarchyIndex; }

    // Builds a fresh hierarchy for this transform's whole tree (sized exactly) and destroys the
    // previous one.
    void RebuildHierarchy();
    // Makes room in this transform's hierarchy for count more transforms (growing to twice the
    // need).
    void EnsureCapacity(uint32_t count);
    // Tears the tree's hierarchy down; the live values go back into the staging fields.
    void ClearHierarchy();
    // After cloning: for each slot along the chain from firstSlot, sets its transform's
    // hierarchy and index, m_Father from the parent index, and m_Children from the children of
    // the source transform that slot was copied from (sourceTransforms[slot]), each mapped
    // through slotMap (source slot -> new slot).
    static void LinkClonedHierarchy(TransformHierarchy& hierarchy, Transform* const* sourceTransforms,
                                    const int32_t* slotMap, int32_t firstSlot);
    // For the game object's transform replacement: this transform takes old's place in the tree
    // storage (its slot, or its staging values when old has none), old keeps no storage.
    void TakeOverHierarchySlot(Transform& old);

    // --- World space and live local values (TransformWorldSpace.cpp) ---
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    TransformAccess GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Vector3f GetWorldScaleLossy() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    TransformAccess GetLocalToWorldMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithLocalOffset(const Vector3f& target, const Vector3f& localOffset);
    void LookAt(const Vector3f& target, const Vector3f& worldUp);
    void SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedSystems);
    void SetLocalPositionNotifying(const Vector3f& position, uint64_t extraSystems = 0);
    void SetLocalRotationNotifying(const Quaternionf& rotation, uint64_t extraSystems = 0);
    void SetLocalScaleNotifying(const Vector3f& scale, uint64_t extraSystems = 0);

    // --- Staging values (the stored form's copy; not the live values once awake) ---
    const Vector3f& GetStagingLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetStagingLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetStagingLocalScale() const { return m_LocalScale; }
    void SetStagingLocalPosition(const Vector3f& position) { m_LocalPosition = position; }
    void SetStagingLocalRotation(const Quaternionf& rotation) { m_LocalRotation = rotation; }
    void SetStagingLocalScale(const Vector3f& scale) { m_LocalScale = scale; }

    // --- Tree ---
    Transform* GetParent() const { return m_Father; }
    // Slot 0's transform when the tree has a hierarchy, else the top of the father chain.
    Transform* GetRoot() const;
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    // Null for an index out of range, with the script exception "Transform child out of
    // bounds" (TevraEngine.TevraException) put into the exception slot, or logged as an error
    // when there is none.
    Transform* GetChild(int index, ScriptingExceptionInfo* exception = nullptr) const;
    // The entry of the child in m_Children, or end() when it is not there.
    TransformComList::iterator FindChildEntry(const Transform* child);
    // The position of the child in m_Children, or -1.
    int FindChildIndex(const Transform* child) const;
    // No father and not stored in an asset file.
    bool IsSceneRoot() const { return m_Father == nullptr && !IsPersistent(); }
    // True when other is this transform or one of its ancestors.
    bool IsChildOf(const Transform* other) const;
    // Number of ancestors (0 for a root).
    int GetDepth() const;
    // Transforms of the subtree, this one included, counted through m_Children.
    int CountTransforms() const;
    // Transforms of the whole tree (deep count of slot 0).
    int GetHierarchyCount() const;
    // Slot of the last transform of this subtree in pre-order.
    int32_t GetLastDescendantIndex() const;

    // Sets the parent (null makes a root); false when refused (either game object being
    // destroyed, either parent's game object being activated or deactivated, logged; the new
    // parent inside this transform's subtree, silent). With worldPositionStays the world pose
    // is kept, otherwise the local values are.
    bool SetParent(Transform* newParent, bool worldPositionStays = true);

    // Sends the message to this transform's game object, then to each child's subtree in order.
    void SendMessageToSubtree(const MessageIdentifier& message, MessageData& data);

    // Detaches a transform whose game object is being destroyed: its subtree's storage is freed
    // (a root's whole hierarchy; live values go to the staging fields), it leaves its father's
    // child list and forgets its father, and the father's game object hears
    // "OnTransformChildrenChanged".
    void RemoveFromHierarchy();

    // --- Search and paths ---
    // Descendant by relative path ("a/b", ".." for the father, leading "/" for an absolute
    // path), or null.
    Transform* Find(const char* path, bool activeOnly = false);
    // Transform found by a path from the roots ("Root/Child"), or null.
    static Transform* FindGameObjectByPath(const char* path);
    // First transform of the subtree, in pre-order, whose game object is named exactly so.
    Transform* FindByName(const char* name);
    // The names from below stop (or from the root) down to this transform, joined with "/".
    core::string CalculatePath(const Transform* stop = nullptr) const;
    static void AppendPathComponent(core::string& path, const char* name);

    // --- Scene root list ---
    TevraScene* GetScene() const { return m_Scene; }
    void SetSceneInternal(TevraScene* scene) { m_Scene = scene; }
    SceneRootNode& GetSceneRootNode() { return m_SceneRootNode; }
    bool IsInSceneRootList() const { return m_SceneRootNode.IsInList(); }

    // The links, for the game object's repair and replacement code.
    TransformComList& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }

private:
    friend struct TransformHierarchy;
    friend void DestroyTransformHierarchyDetaching(TransformHierarchy* hierarchy);

    // Reallocates the tree's hierarchy to the given capacity.
    void ReallocateHierarchy(uint32_t capacity);
    // Frees the storage of this (non-root) transform's subtree in the shared hierarchy and
    // removes it from its father's child list.
    void DetachSubtreeStorage(bool sendChildrenChanged);
    // Moves the live slot values into the staging fields.
    void CopySlotToStaging();
    // Moves the staging values into the slot (recomputing the scale kind); with markChanges also
    // marks the slot and its subtree as AwakeFromLoad with mode 0 does, and queues the hierarchy.
    void CopyStagingToSlot(bool markChanges);

    TransformHierarchy* m_Hierarchy;
    uint32_t m_HierarchyIndex;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformComList m_Children;
    Transform* m_Father;
    SceneRootNode m_SceneRootNode;
    TevraScene* m_Scene;
};

// The change-dispatch bit of "gHasChangedDeprecatedSystem" (the script-visible changed flag),
// -1 before the transform class is registered.
int32_t GetHasChangedDeprecatedSystem();

// Detaches the remaining transforms that still point into the hierarchy (their live values go to
// their staging fields) and destroys it. Null is ignored.
void DestroyTransformHierarchyDetaching(TransformHierarchy* hierarchy);
