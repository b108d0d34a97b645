/*
 * Keeps a game object's list of components and derives cached state from it and from the parents:
 * whether the object is active, which messages its components support, and which active list it is
 * linked into. Changes of activity run down the transform tree, deactivating components on the way
 * and queueing those to wake until the walk is done. Messages go to the listed components in
 * order, filtered by their class. After loading, AwakeFromLoad and CheckConsistency repair the
 * list, the latter also seeing to it that an object outside an asset file has a single transform
 * at the front.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/ConstantStringTransfer.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// Null before the lists are created and again after they are destroyed; UpdateActiveGONode then
// leaves the object unlinked.
ActiveGameObjectLists* s_ActiveGameObjects = nullptr;

void CreateActiveGameObjectLists()
{
    if (s_ActiveGameObjects == nullptr)
        s_ActiveGameObjects = TEVRA_NEW(ActiveGameObjectLists, kMemBaseObject)();
}

void DestroyActiveGameObjectLists()
{
    // The lists let go of every game object still linked.
    TEVRA_DELETE(s_ActiveGameObjects, kMemBaseObject);
    s_ActiveGameObjects = nullptr;
}

const char* ClassNameOfIndex(uint32_t typeIndex)
{
    const RuntimeTypeArray& types = GetRuntimeTypes();
    if (typeIndex < types.count && types.types[typeIndex] != nullptr)
        return types.types[typeIndex]->className;
    return "<null>";
}

int32_t InstanceIDOf(const ComponentPair& pair)
{
    // Null counts as instance ID 0, which makes two null entries equal in CheckConsistency's
    // comparison.
    return pair.component != nullptr ? pair.component->GetInstanceID() : 0;
}

// Meta flags of the stored component list.
const uint32_t kComponentListMetaFlags = 0x10000041;

// The stored element of "m_Component": a "ComponentPair" holding "component".
struct StoredComponentPair
{
    // The type index is not stored: Transfer derives it again from the loaded component, so a file
    // does not depend on how the classes were numbered.
    PPtr<Component> component;
    static const char* GetTypeString() { return "ComponentPair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(component, "component");
    }
};

// A listed component whose owner link is broken is taken over; one owned by another game object
// is to be dropped from the list. Either is logged on the game object.
bool KeepListedComponent(GameObject& self, Component& component, GameObject* owner, int32_t id)
{
    if (owner == nullptr)
    {
        component.SetGameObjectInternal(&self);
        TEVRA_LOG_ERROR_OBJECT(id, "Component (%s) has a broken GameObject reference. Fixing!",
                               component.GetClassName());
        return true;
    }
    if (owner != &self)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "Component (%s) added to multiple GameObjects! Removing it!",
                               component.GetClassName());
        return false;
    }
    return true;
}
} // namespace

template <>
struct SerializeTraits<StoredComponentPair>
{
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction>
    static void Transfer(StoredComponentPair& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// --- ComponentPair ---

ComponentPair ComponentPair::FromComponent(Component* component)
{
    // The type index is copied next to the pointer, so type queries scan the list without touching
    // the components; it must be rebuilt whenever the pointer changes.
    return ComponentPair{component != nullptr ? component->GetType()->runtimeTypeIndex : kNoClassIndex, component};
}

const TypeRecord* ComponentPair::GetType() const
{
    const RuntimeTypeArray& types = GetRuntimeTypes();
    return typeIndex < types.count ? types.types[typeIndex] : nullptr;
}

// --- GameObject ---

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode),
      m_Component(label),
      m_Layer(0),
      m_Tag(0),
      m_IsActive(false),
      m_IsActiveCached(kActiveNotEvaluated),
      m_ActivationState(0),
      m_SupportedMessages(0),
      m_Name(),
      m_ActiveGONode(this)
{
}

GameObject::~GameObject() = default;

void GameObject::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // Components outliving their game object (destroyed on their own later) must not reach it.
    for (ComponentPair& pair : m_Component)
    {
        // A listed component that names another owner keeps it; just links back to this object are
        // cut.
        if (pair.component != nullptr && pair.component->GetGameObjectPtr() == this)
            pair.component->SetGameObjectInternal(nullptr);
    }
    m_Component.clear();
    // The active lists link to this object through its node, so it has to leave them before the
    // object goes away.
    m_ActiveGONode.RemoveFromList();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t hideFlags)
{
    Super::SetHideFlags(hideFlags);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component != nullptr)
            m_Component[i].component->SetHideFlags(hideFlags);
    }
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kAwakeFromLoadFromFile)
    {
        // Activity worked out before the read may rest on the old active flag, so it is evaluated
        // anew.
        m_IsActiveCached = kActiveNotEvaluated;
        RepairComponentLinksReadFromFile();
    }
    // After the repair, because dropped entries no longer count towards the message mask.
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
}

// Two passes: the first keeps the earliest entry of each component and erases the repeats, so [T,
// A, A] becomes [T, A]; the second checks owners. Null entries stay in place here,
// CheckConsistency removes them.
void GameObject::RepairComponentLinksReadFromFile()
{
    const int32_t id = GetInstanceID();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr)
            continue;
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (m_Component[j].component != component)
            {
                ++j;
                continue;
            }
            DebugStringToFileFormat(
                __FILE__, __LINE__, kLogModeError, id,
                "Object %s (named '%s') has multiple entries of the same %s component. Removing it!", GetClassName(),
                GetName(), component->GetClassName());
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(j));
        }
    }
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component != nullptr && !KeepListedComponent(*this, *component, component->GetGameObjectPtr(), id))
        {
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// --- Activity ---

bool GameObject::IsActive() const
{
    // Answers from the cache once it is filled. Otherwise the result is the object's own flag
    // combined with the activity of its parents, and the recursion fills the parents' caches on
    // the way.
    if (m_IsActiveCached != kActiveNotEvaluated)
        return m_IsActiveCached != 0;

    // An object stored in an asset file is never active.
    bool active = m_IsActive && !IsPersistent();
    m_IsActiveCached = active ? 1 : 0;
    const Transform* transform = QueryTransform();
    // The parent's activity counts only when the object's own flag allows it. With the flag set
    // under an inactive parent, the cache goes from 1 to 0 and the result is false.
    if (transform != nullptr && transform->GetParent() != nullptr &&
        transform->GetParent()->GetGameObjectPtr() != nullptr && active)
    {
        active = transform->GetParent()->GetGameObjectPtr()->IsActive();
        m_IsActiveCached = active ? 1 : 0;
    }
    return active;
}

void GameObject::Activate()
{
    // Tests the activity in the hierarchy, not the object's own flag, and fills the cache that the
    // walk below compares with.
    if (IsActive())
        return;
    if (IsDestroying())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "GameObjects can not be made active when they are being destroyed.");
        return;
    }
    // Under an inactive parent the flag is set, yet the activity stays false, so no component of
    // this object wakes until the parent is activated.
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (IsActive())
    {
        // The flag must change before the walk, which recomputes the activity from it. An object
        // already inactive, for instance through a parent, has just its flag cleared: its activity
        // stays false and no component needs telling.
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    // Components wake after the whole subtree has its new state, so one of them asking about
    // another object of the subtree gets the new answer. Deactivation does not wait: components
    // are told during the walk.
    queue.AwakeInOrder(kAwakeFromLoadActivation);
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // Stops re-entry while a phase is running, for example when a component's Deactivate switches
    // this object again.
    if (IsActivating())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "GameObject is already being activated or deactivated.");
        return;
    }

    bool changed;
    bool active;
    if (m_IsActiveCached == kActiveNotEvaluated)
    {
        // Activity never evaluated counts as a change, so the components are woken or deactivated
        // the first time whatever the result.
        active = IsActive();
        changed = true;
    }
    else
    {
        const uint8_t old = m_IsActiveCached;
        // Emptying the cache forces IsActive to compute. When the walk came from the parent, that
        // one was recomputed first, so the child reads the new value. A cached 1 and a result of 0
        // make changed true.
        m_IsActiveCached = kActiveNotEvaluated;
        active = IsActive();
        changed = old != (active ? 1 : 0);
    }

    // The destruction mark is never cleared here.
    const uint32_t keep = m_ActivationState & kDestroying;
    m_ActivationState = keep | (active ? kActivatingFirstPhase : kDeactivatingFirstPhase);

    // Children go before the object's own components, so on deactivation the components below this
    // object are told before its own.
    if (Transform* transform = QueryTransform())
    {
        // Children are visited even when this object did not change.
        Transform::TransformComList& children = transform->GetChildrenInternal();
        for (size_t i = 0; i < children.size(); ++i)
        {
            Transform* child = children[i];
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                child->GetGameObjectPtr()->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    if (changed)
    {
        m_ActivationState = keep | (active ? kActivatingSecondPhase : kDeactivatingSecondPhase);
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
                component->Deactivate(operation);
        }
        UpdateActiveGONode();
    }

    m_ActivationState = keep;
}

void GameObject::UpdateActiveAfterParentChange()
{
    // An object not evaluated yet has nothing to undo: its first evaluation reads the new parent.
    // Otherwise the walk compares the old activity with the new one and tells the components if
    // they differ.
    if (m_IsActiveCached != kActiveNotEvaluated)
        ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::UpdateActiveGONode()
{
    // Unlinking first keeps the node in at most one list and lets this be called any number of
    // times. Tag 0 means untagged.
    m_ActiveGONode.RemoveFromList();
    if (s_ActiveGameObjects == nullptr || !IsActive())
        return;
    if (m_Tag != 0)
        s_ActiveGameObjects->tagged.push_back(m_ActiveGONode);
    else
        s_ActiveGameObjects->untagged.push_back(m_ActiveGONode);
}

// --- Components ---

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    }
    return -1;
}

Component* GameObject::QueryComponentByType(const TypeRecord* type) const
{
    if (type == nullptr)
        return nullptr;
    const uint32_t first = type->runtimeTypeIndex;
    const uint32_t count = type->descendantCount;
    for (const ComponentPair& pair : m_Component)
    {
        // A class and its descendants have consecutive type indices, so one unsigned comparison
        // covers the branch. With first 10 and count 3, indices 10 to 12 match, while 9 wraps
        // round to a huge value and fails. The first match in list order wins.
        if (pair.typeIndex - first < count)
            return pair.component;
    }
    return nullptr;
}

Component* GameObject::QueryComponentByExactType(const TypeRecord* type) const
{
    if (type == nullptr)
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        // Descendants do not match: asking for Transform passes over a RectTransform, which
        // QueryComponentByType would return.
        if (pair.typeIndex == type->runtimeTypeIndex)
            return pair.component;
    }
    return nullptr;
}

Transform* GameObject::QueryTransform() const
{
    return static_cast<Transform*>(QueryComponentByType(TypeOf<Transform>()));
}

// Common last step of attaching. The component must be in m_Component already, since the message
// mask is built from the list, and AwakeFromLoad comes last because a waking component may use its
// owner, flags and messages.
void GameObject::FinishComponentAttachment(Component* component)
{
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    SetSupportedMessagesDirty();
    component->AwakeFromLoad(IsActive() ? kAwakeFromLoadActivation : kAwakeFromLoadDefault);
}

void GameObject::AddComponentInternal(Component* component)
{
    FAIL_IF(component == nullptr, "Cannot add a null component to game object '%s'", GetName());
    m_Component.push_back(ComponentPair::FromComponent(component));
    FinishComponentAttachment(component);
}

void GameObject::InsertTransformAtFront(Transform* transform)
{
    FAIL_IF(transform == nullptr, "Cannot add a null transform to game object '%s'", GetName());
    m_Component.insert(m_Component.begin(), ComponentPair::FromComponent(transform));
    FinishComponentAttachment(transform);
}

void GameObject::AppendComponentPair(Component* component)
{
    // Links without waking: hide flags, message mask and AwakeFromLoad are left to the caller, and
    // a null component is stored as a null entry.
    m_Component.push_back(ComponentPair::FromComponent(component));
    if (component != nullptr)
        component->SetGameObjectInternal(this);
}

// Swaps the transform in place. The links to father or scene and to the children move first, then
// the hierarchy slot, then the component entry; the old transform is destroyed once the new one is
// attached.
void GameObject::ReplaceTransformComponent(Transform* newTransform)
{
    FAIL_IF(newTransform == nullptr, "Cannot replace the transform of '%s' with a null transform", GetName());
    Transform* oldTransform = QueryTransform();
    if (oldTransform == nullptr || oldTransform == newTransform)
    {
        InsertTransformAtFront(newTransform);
        return;
    }
    const int oldIndex = GetComponentIndex(oldTransform);

    // The old transform's slot is what the new one takes over, so it must have one.
    oldTransform->GetTransformAccess();
    if (Transform* father = oldTransform->GetParent())
    {
        // Overwriting the entry keeps the sibling order: [X, old, Y] becomes [X, new, Y].
        const int entry = father->FindChildIndex(oldTransform);
        if (entry >= 0)
            father->GetChildrenInternal()[static_cast<size_t>(entry)] = newTransform;
        else
            father->GetChildrenInternal().push_back(newTransform);
        newTransform->SetParentInternal(father);
        oldTransform->SetParentInternal(nullptr);
    }
    else if (oldTransform->IsInSceneRootList())
    {
        TevraScene* scene = oldTransform->GetScene();
        RemoveFromSceneRoots(*oldTransform);
        if (scene != nullptr)
            AddToSceneRoots(*newTransform, *scene);
    }

    // The new transform takes the children, the slot and with it the live local values.
    oldTransform->GetChildrenInternal().swap(newTransform->GetChildrenInternal());
    for (Transform* child : newTransform->GetChildrenInternal())
    {
        if (child != nullptr)
            child->SetParentInternal(newTransform);
    }
    // After the swap the old transform lists whatever children the new one brought along; those
    // still naming the new one as parent are corrected, so that both directions agree.
    for (Transform* child : oldTransform->GetChildrenInternal())
    {
        if (child != nullptr && child->GetParent() == newTransform)
            child->SetParentInternal(oldTransform);
    }
    newTransform->TakeOverHierarchySlot(*oldTransform);

    // The pair is rebuilt, not just its pointer, since the type index differs when a Transform
    // gives way to a RectTransform.
    m_Component[static_cast<size_t>(oldIndex)] = ComponentPair::FromComponent(newTransform);
    // Without an owner, the old transform no longer leads back to this game object when it is
    // destroyed below.
    oldTransform->SetGameObjectInternal(nullptr);
    if (RectTransform* rect = DynamicObjectCast<RectTransform>(newTransform))
    {
        // The anchored position starts from the local x and y: local (3, 4, 5) gives (3, 4).
        const Vector3f& position = rect->GetStagingLocalPosition();
        rect->SetAnchoredPositionWithoutUpdate(Vector2f(position.x, position.y));
    }
    FinishComponentAttachment(newTransform);
    DestroySingleObject(oldTransform);

    const TransformAccess access = newTransform->GetTransformAccess();
    if (access.hierarchy != nullptr)
    {
        GetTransformChangeDispatch().AddInterestsForType(*access.hierarchy, access.index, newTransform->GetType());
        GetTransformHierarchyChangeDispatch().DispatchSingle(*access.hierarchy, static_cast<int32_t>(access.index),
                                                             kHierarchyChangeReplaced);
    }
}

void GameObject::RemoveComponentAtIndex(int index)
{
    FAIL_IF(index < 0 || index >= GetComponentCount(), "Component index %d out of range on game object '%s'", index,
            GetName());
    Component* component = m_Component[static_cast<size_t>(index)].component;
    // Erased before the message goes out, so the removed component does not receive it but travels
    // in the message data. It is not destroyed here.
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
    {
        component->SetGameObjectInternal(nullptr);
        MessageData data;
        data.SetObject(component, TypeOf<Component>());
        SendMessageAny(kOnDidRemoveComponent, data);
    }
    SetSupportedMessagesDirty();
}

// --- Layer and tag ---

void GameObject::SetLayer(uint32_t layer)
{
    // The value is unsigned, so a negative number passed in is refused just as 32 is, and the old
    // layer stays.
    if (layer >= kLayerCount)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessageAny(kOnLayersChanged, data);
}

void GameObject::SetTag(uint32_t tag)
{
    // The field holds 16 bits. Changing between 0 and another tag moves an active object to the
    // other list, hence the update.
    m_Tag = static_cast<uint16_t>(tag);
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kOnLayersChanged, data);
}

// --- Messages ---

void GameObject::SetSupportedMessagesDirty()
{
    // Recomputes at once, as the union of the components' masks: 1 and 4 give 5. The mask stays 0
    // for an object being destroyed, and components hear of the new one only if it differs from
    // before.
    const uint32_t oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (IsDestroying())
        return;
    uint32_t newMask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component != nullptr)
            newMask |= m_Component[i].component->GetSupportedMessages();
    }
    m_SupportedMessages = newMask;
    if (newMask == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component != nullptr)
            m_Component[i].component->SupportedMessagesDidChange(newMask);
    }
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if ((GetDestroyImmediateForbidden() & kInsideAwakeOrValidate) != 0)
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate");

    MessageHandler& handler = GetMessageHandler();
    const int messageID = message.GetMessageID();
    // A handler may destroy this game object; the walk stops once its instance ID no longer
    // leads back to it (which also covers a script wrapper losing its native object).
    const int32_t instanceID = GetInstanceID();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // A copy, because a handler may add or remove components and so move the list's storage.
        // The size is read again each round, so an entry appended meanwhile is reached too.
        const ComponentPair pair = m_Component[i];
        if (pair.component == nullptr || !handler.IsSupported(pair.typeIndex, messageID))
            continue;
        const MessageHandler::ClassTable* table = handler.GetClassTable(pair.typeIndex);
        if (table == nullptr)
            continue;
        MessageHandler::Dispatch(*table, pair.component, messageID, data);
        if (instanceID != 0 && Object::IDToPointer(instanceID) != this)
            return;
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler& handler = GetMessageHandler();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair& pair = m_Component[i];
        if (pair.component == nullptr || !handler.IsSupported(pair.typeIndex, message.GetMessageID()))
            continue;
        // Class support alone is not enough here: the handler table is asked about the component
        // itself too. No message is sent.
        if (handler.HasHandler(pair.component, pair.typeIndex, message))
            return true;
    }
    return false;
}

void GameObject::WillDestroyGameObject()
{
    // Marked before the components are told, so from then on Activate refuses and the message mask
    // is computed as 0.
    m_ActivationState = kDestroying;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component != nullptr)
            m_Component[i].component->WillDestroyComponent();
    }
}

uint64_t GameObject::GetSceneCullingMask() const
{
    TevraScene* scene = nullptr;
    // Falls back step by step: the scene of the root, the active scene, the last loaded scene, and
    // with none of them a mask with all 64 bits set.
    if (const Transform* transform = QueryTransform())
        scene = FindSceneOfRoot(*transform);
    const RuntimeSceneManager* manager = GetSceneManagerPtr();
    if (scene == nullptr && manager != nullptr)
        scene = manager->GetActiveScene();
    if (scene == nullptr && manager != nullptr)
        scene = manager->GetLastLoadedScene();
    return scene != nullptr ? scene->GetCullingMask() : ~uint64_t(0);
}

void GameObject::CopyGameObjectFields(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    m_Name.assign(source.m_Name.c_str(), GetMemoryLabel());
    // Activity copied from the source could be wrong under another parent, so it is evaluated
    // again; components are not copied.
    m_IsActiveCached = kActiveNotEvaluated;
}

// --- Consistency after loading ---

namespace
{
// Merges transform A into transform B: B takes A's place under A's father (or drops it when
// B has a father of its own) and A's children; with copy, also A's local values.
void MergeTransformInto(Transform& a, Transform& b, bool copyLocalValues)
{
    // Both leave their hierarchies before the links change. The former roots are noted while the
    // old links still lead to them, so what remains of each tree can be rebuilt below.
    a.ClearHierarchy();
    b.ClearHierarchy();
    Transform* formerRootA = a.GetRoot();
    Transform* formerRootB = b.GetRoot();
    const Vector3f position = a.GetStagingLocalPosition();
    const Quaternionf rotation = a.GetStagingLocalRotation();
    const Vector3f scale = a.GetStagingLocalScale();
    // Looked up before A loses its father, since the scene is found through the root.
    TevraScene* sceneOfA = FindSceneOfRoot(a);

    if (Transform* father = a.GetParent())
    {
        Transform::TransformComList& siblings = father->GetChildrenInternal();
        const int entry = father->FindChildIndex(&a);
        // With a father's list of [X, A, Y], a B without a father gives [X, B, Y], and one that
        // has its own gives [X, Y].
        if (b.GetParent() != nullptr)
        {
            if (entry >= 0)
                siblings.erase(siblings.begin() + entry);
        }
        else
        {
            if (entry >= 0)
                siblings[static_cast<size_t>(entry)] = &b;
            else
                siblings.push_back(&b);
            b.SetParentInternal(father);
        }
        a.SetParentInternal(nullptr);
    }
    // A root list holds roots only; a root B follows A into A's scene.
    if (b.GetParent() != nullptr)
    {
        if (b.IsInSceneRootList())
            RemoveFromSceneRoots(b);
    }
    else if (sceneOfA != nullptr && FindSceneOfRoot(b) != sceneOfA)
    {
        RemoveFromSceneRoots(b);
        AddToSceneRoots(b, *sceneOfA);
    }

    Transform::TransformComList& children = a.GetChildrenInternal();
    for (Transform* child : children)
    {
        // B must not become its own child, and a child it already lists is not added twice.
        if (child == nullptr || child == &b || b.FindChildIndex(child) >= 0)
            continue;
        b.GetChildrenInternal().push_back(child);
        child->SetParentInternal(&b);
    }
    children.clear();
    b.RebuildHierarchy();
    for (Transform* formerRoot : {formerRootA, formerRootB})
    {
        if (formerRoot != nullptr && formerRoot->GetTransformHierarchy() == nullptr)
            formerRoot->RebuildHierarchy();
    }

    if (copyLocalValues)
    {
        b.SetLocalPositionNotifying(position);
        b.SetLocalRotationNotifying(rotation);
        b.SetLocalScaleNotifying(scale);
        if (RectTransform* rect = DynamicObjectCast<RectTransform>(&b))
            rect->SetAnchoredPositionWithoutUpdate(Vector2f(position.x, position.y));
    }
}
} // namespace

// Scans once, keeping the first transform found and merging later ones into it, except that a
// RectTransform wins over a plain Transform. The result tells whether at most one was found, so it
// is false after a merge as well.
bool GameObject::EnsureUniqueTransform()
{
    int keptIndex = -1;
    int found = 0;
    bool mismatch = false;
    size_t i = 0;
    while (i < m_Component.size())
    {
        Component* component = m_Component[i].component;
        if (component == nullptr || !component->Is<Transform>())
        {
            ++i;
            continue;
        }
        ++found;
        if (keptIndex < 0)
        {
            keptIndex = static_cast<int>(i);
            ++i;
            continue;
        }
        // An object stored in an asset file is left untouched: nothing is merged or moved to the
        // front.
        if (IsPersistent())
            return false;

        Transform* kept = static_cast<Transform*>(m_Component[static_cast<size_t>(keptIndex)].component);
        Transform* later = static_cast<Transform*>(component);
        // Same class, or a mixed pair already settled: the kept transform wins and keeps its own
        // local values.
        if (kept->GetType() == later->GetType() || mismatch)
        {
            MergeTransformInto(*later, *kept, false);
            later->SetGameObjectInternal(nullptr);
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        mismatch = true;
        if (kept->Is<RectTransform>())
        {
            MergeTransformInto(*later, *kept, true);
            later->SetGameObjectInternal(nullptr);
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
        }
        else
        {
            MergeTransformInto(*kept, *later, true);
            kept->SetGameObjectInternal(nullptr);
            // For example, [Transform, Collider, RectTransform] with keptIndex 0 and i 2 becomes
            // [Collider, RectTransform], so keptIndex is 1. i needs no step, as the entry that
            // followed the RectTransform is now at index 2.
            m_Component.erase(m_Component.begin() + keptIndex);
            // The later one moved down by one and is now the kept one.
            keptIndex = static_cast<int>(i) - 1;
        }
    }

    if (found == 0)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Transform component could not be found on game object. Adding one!");
        Component* added = AddComponentForConsistency(*this, TypeOf<Transform>());
        keptIndex = added != nullptr ? GetComponentIndex(added) : -1;
        // The new root belongs to the most recently loaded scene, whichever scene took it in.
        const RuntimeSceneManager* manager = GetSceneManagerPtr();
        TevraScene* lastLoaded = manager != nullptr ? manager->GetLastLoadedScene() : nullptr;
        Transform* transform = added != nullptr ? static_cast<Transform*>(added) : nullptr;
        if (lastLoaded != nullptr && transform != nullptr && transform->GetScene() != lastLoaded)
        {
            TevraScene* oldScene = transform->GetScene();
            AddToSceneRoots(*transform, *lastLoaded);
            TevraScene::OnRootMovedBetweenScenes(*this, lastLoaded, oldScene);
        }
    }

    if (keptIndex > 0)
    {
        const ComponentPair pair = m_Component[static_cast<size_t>(keptIndex)];
        m_Component.erase(m_Component.begin() + keptIndex);
        m_Component.insert(m_Component.begin(), pair);
    }
    return found <= 1;
}

// The passes build on each other: repeats and unavailable entries go first, then type indices are
// refreshed, and the owner pass removes remaining nulls, so EnsureUniqueTransform sees components
// that belong to this object.
void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const int32_t id = GetInstanceID();

    // Duplicates (two null entries count as the same component).
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        size_t j = i + 1;
        while (j < m_Component.size())
        {
            if (InstanceIDOf(m_Component[i]) == InstanceIDOf(m_Component[j]))
            {
                DebugStringToFileFormat(
                    __FILE__, __LINE__, kLogModeError, id,
                    "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                    GetClassName(), GetName(), ClassNameOfIndex(m_Component[i].typeIndex));
                m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(j));
            }
            else
                ++j;
        }
    }

    // Entries that cannot be loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!Object::IsObjectAvailable(InstanceIDOf(m_Component[i])))
        {
            TEVRA_LOG_ERROR_OBJECT(id, "Component could not be loaded when loading game object. Cleaning up!");
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
        }
        else
            ++i;
    }

    // Type queries rely on the index, and Transfer gives null entries index 0, so each is derived
    // again from its pointer.
    for (ComponentPair& pair : m_Component)
        pair = ComponentPair::FromComponent(pair.component);

    // Owner links.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr)
        {
            TEVRA_LOG_ERROR_OBJECT(id, "Failed to load component (%s)! Removing it!",
                                   ClassNameOfIndex(m_Component[i].typeIndex));
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (!KeepListedComponent(*this, *component, owner, id))
        {
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        ++i;
    }

    if (!EnsureUniqueTransform())
    {
        if (IsPersistent())
            TEVRA_LOG_ERROR_OBJECT(
                id, "Prefab has multiple Transform components! Removing them automatically would not be safe.");
        else
            TEVRA_LOG_ERROR_OBJECT(id, "GameObject has multiple Transform components! Merged into single one.");
    }
}

// --- Stored form ---

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(int16_t(6)); })
        transfer.SetVersion(6);

    // With this flag the component list is neither read nor written, and the list in memory stays.
    if ((transfer.GetFlags() & kTransferNoHierarchyLinks) == 0)
    {
        bool transferred = false;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Version 4 and older stored (class ID, component) pairs.
            if (transfer.IsVersionSmallerOrEqual(4))
            {
                dynamic_array<std::pair<int32_t, PPtr<Component>>> oldForm(kMemTempAlloc);
                transfer.Transfer(oldForm, "m_Component", kComponentListMetaFlags);
                m_Component.clear();
                for (const std::pair<int32_t, PPtr<Component>>& entry : oldForm)
                {
                    Component* component = DynamicObjectCast<Component>(
                        InstanceIDToObjectForTransfer(entry.second.GetInstanceID(), transfer.GetFlags()));
                    // Unlike the current form below, entries that do not resolve are dropped, and
                    // the stored class ID is ignored.
                    if (component != nullptr)
                        m_Component.push_back(ComponentPair::FromComponent(component));
                }
                transferred = true;
            }
        }
        if (!transferred)
        {
            dynamic_array<StoredComponentPair> stored(kMemTempAlloc);
            if constexpr (!TransferFunction::IsReading())
            {
                stored.reserve(m_Component.size());
                for (const ComponentPair& pair : m_Component)
                    stored.push_back(StoredComponentPair{PPtr<Component>(pair.component)});
            }
            transfer.Transfer(stored, "m_Component", kComponentListMetaFlags);
            if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
            {
                // A pass that merely visits references must not replace the list, so it is rebuilt
                // only when the transfer writes them back.
                if (transfer.WritesBackReferences())
                {
                    m_Component.clear();
                    m_Component.reserve(stored.size());
                    for (const StoredComponentPair& entry : stored)
                    {
                        Component* component = DynamicObjectCast<Component>(
                            InstanceIDToObjectForTransfer(entry.component.GetInstanceID(), transfer.GetFlags()));
                        ComponentPair pair = ComponentPair::FromComponent(component);
                        // An unresolved entry is kept as null, so the count and order match the
                        // stored list; CheckConsistency removes it when it runs.
                        if (component == nullptr)
                            pair.typeIndex = 0;
                        m_Component.push_back(pair);
                    }
                }
            }
        }
        transfer.Align();
    }

    // The order of these calls is the order of the stored fields, so moving one changes the stored
    // form.
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name");
    // Assigned to itself to bring the text just read under this object's memory label, as SetName
    // does.
    if constexpr (TransferFunction::IsReading())
        m_Name.assign(m_Name.c_str(), GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive", kMetaBoolean);
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(GameObject, kClassIDGameObject, kTypeNoFlags, &CreateActiveGameObjectLists,
                                      nullptr, &DestroyActiveGameObjectLists)
IMPLEMENT_OBJECT_SERIALIZE(GameObject)

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return s_ActiveGameObjects;
}
