#pragma once
// GameObject: the engine object that places things in a scene. It owns an ordered list of
// components (the Transform, when there is one, at index 0), carries a name, a layer, a tag and
// its own active flag, and answers whether it is active in the hierarchy: active itself and
// under active parents, and not stored in an asset file.
//
//   GameObject* go = CreateGameObject("Player", "Transform", "MeshRenderer", nullptr);
//   go->SetActive(false);                 // components are told children-first
//   go->QueryComponent<Transform>();
//
// Activation walks the transform subtree: on deactivation each component's Deactivate runs at
// once (children before parents); on activation every component of the newly active subtree is
// awoken (mode 8) only after the whole subtree was visited. Active game objects are linked into
// one of two engine-wide lists (tagged, untagged) that tag searches walk.
//
// Game objects belong to the main thread.
#include <cstdint>
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/IntrusiveList.h"

class AwakeFromLoadQueue;
class Component;
class MessageData;
class MessageIdentifier;
class Transform;

// What a component's Deactivate is told about why it happens.
enum DeactivateOperation : int32_t
{
    kNormalDeactivate = 0, // also the code of an activation pass
    kWillDestroySingleComponentDeactivate = 1,
    kWillDestroyGameObjectDeactivate = 2,
};

// One entry of a game object's component list: the runtime type index of the component's class
// and the component.
struct ComponentPair
{
    // The index a pair built from a null component carries.
    static constexpr uint32_t kNoClassIndex = 0x80000000u;

    uint32_t typeIndex;
    Component* component;

    static ComponentPair FromComponent(Component* component);
    // The class record of the entry; null for a null or unnumbered entry.
    const TypeRecord* GetType() const;
};

typedef dynamic_array<ComponentPair> GameObjectComponentArray;

class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension)

    // Activation state bits.
    enum : uint32_t
    {
        kActivatingFirstPhase = 1,
        kActivatingSecondPhase = 2,
        kDeactivatingFirstPhase = 4,
        kDeactivatingSecondPhase = 8,
        kActivationInProgressMask = 0xF,
        kDestroying = 0x10,
    };
    static constexpr uint8_t kActiveNotEvaluated = 255;
    static constexpr uint32_t kLayerCount = 32;

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    // Object operations.
    // Mode 3 (read from a file) re-derives the active state first; every mode recomputes the
    // supported messages and the active-list membership.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Lets go of the components that still name this object as their owner.
    void CleanupBeforeDestroy() override;
    // Repairs the component list after loading: duplicates, unloadable and foreign entries,
    // broken owner links, and exactly one transform at index 0.
    void CheckConsistency() override;
    // Layer 0 and tag 0; the own active flag is left alone.
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Stores the hide flags and gives them to every component.
    void SetHideFlags(uint32_t hideFlags) override;

    // --- Activity ---
    // Active in the hierarchy.
    bool IsActive() const;
    // The own flag.
    bool IsSelfActive() const { return m_IsActive; }
    // Forgets the cached activity; the next IsActive derives it again (objects just loaded).
    void ClearCachedActiveState() { m_IsActiveCached = kActiveNotEvaluated; }
    void Activate();
    void Deactivate(DeactivateOperation operation = kNormalDeactivate);
    void SetActive(bool active);
    // The recursive activation pass: re-derives the activity of the subtree, tells components
    // that became inactive at once and awakes those that became active after the pass.
    void ActivateAwakeRecursively(DeactivateOperation operation = kNormalDeactivate);
    // After the transform's parent changed; objects whose activity was never evaluated are left.
    void UpdateActiveAfterParentChange();
    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsActivating() const { return (m_ActivationState & kActivationInProgressMask) != 0; }
    bool IsDestroying() const { return (m_ActivationState & kDestroying) != 0; }

    // --- Components ---
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component* GetComponentAtIndex(int index) const { return m_Component[static_cast<size_t>(index)].component; }
    const ComponentPair& GetComponentPairAtIndex(int index) const { return m_Component[static_cast<size_t>(index)]; }
    // Linear search by pointer; -1 when absent.
    int GetComponentIndex(const Component* component) const;
    // The first component of the class or a class derived from it, else null.
    Component* QueryComponentByType(const TypeRecord* type) const;
    // The first component of exactly that class, else null.
    Component* QueryComponentByExactType(const TypeRecord* type) const;
    // Defined in Component.h.
    template <class T>
    T* QueryComponent() const;
    // The first Transform-derived component.
    Transform* QueryTransform() const;

    // Appends and finishes the attachment (owner, hide flags, supported messages, AwakeFromLoad
    // with mode 8 on an active object, else 0).
    void AddComponentInternal(Component* component);
    // The same, inserting at index 0.
    void InsertTransformAtFront(Transform* transform);
    // Appends and sets the owner only (loading).
    void AppendComponentPair(Component* component);
    // Puts a new Transform-derived component in place of the transform at index 0, taking over
    // its links, and destroys the old one.
    void ReplaceTransformComponent(Transform* newTransform);
    // Removes the entry (later ones move down), clears the owner, sends "OnDidRemoveComponent".
    void RemoveComponentAtIndex(int index);
    GameObjectComponentArray& GetComponentContainerInternal() { return m_Component; }

    // --- Layer and tag ---
    // Layers 0 to 31; anything else is refused with an error.
    void SetLayer(uint32_t layer);
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    void SetTag(uint32_t tag);
    uint32_t GetTag() const { return m_Tag; }

    // --- Messages ---
    void SetSupportedMessagesDirty();
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    // Sends the message to every component whose class supports it, in list order.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    // Whether some component handles the message.
    bool WillHandleMessage(const MessageIdentifier& message);

    // Marks the object as being destroyed and tells every component.
    void WillDestroyGameObject();
    // The culling mask of the scene whose root list holds the root of the object's transform,
    // else of the scene manager's active scene (the one set active, else the one being
    // integrated, else the most recently loaded), else all bits set.
    uint64_t GetSceneCullingMask() const;
    // Layer, tag, own flag and name of the source; the activity is re-derived.
    void CopyGameObjectFields(const GameObject& source);
    // No game object carries a static-batching mark in the player.
    bool IsStaticBatchingCandidate() const { return false; }

    // The node that links the object into an active list.
    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }

private:
    void FinishComponentAttachment(Component* component);
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    void UpdateActiveGONode();
    bool EnsureUniqueTransform();
    // After a read from a file: a component listed twice is listed once, one without an owner is
    // given this one, and one owned by another game object is dropped from the list, so that no
    // destruction leaves an entry pointing at a freed component. Entries not loaded stay.
    void RepairComponentLinksReadFromFile();

    GameObjectComponentArray m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_IsActiveCached;
    uint32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;
};

// The two engine-wide lists of game objects active in the hierarchy: tagged (tag non-zero) and
// untagged. Created by GameObject's initialise callback, freed by its clean-up callback.
struct ActiveGameObjectLists
{
    List<GameObject> tagged;
    List<GameObject> untagged;
};
// Null before GameObject's initialise callback ran and after its clean-up.
ActiveGameObjectLists* GetActiveGameObjectLists();
