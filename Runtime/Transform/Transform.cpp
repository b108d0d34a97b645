#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // Stored forms of the local values: "Quaternionf" (x, y, z, w) and "Vector3f" (x, y, z).
    struct StoredQuaternion
    {
        Quaternionf& value;
        static const char* GetTypeString() { return "Quaternionf"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(value.x, "x");
            transfer.Transfer(value.y, "y");
            transfer.Transfer(value.z, "z");
            transfer.Transfer(value.w, "w");
        }
    };

    struct StoredVector3
    {
        Vector3f& value;
        static const char* GetTypeString() { return "Vector3f"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(value.x, "x");
            transfer.Transfer(value.y, "y");
            transfer.Transfer(value.z, "z");
        }
    };

    const char* GameObjectNameOf(const Transform* transform)
    {
        const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        return gameObject != nullptr ? gameObject->GetName() : "";
    }

    bool IsGameObjectDestroying(const Transform* transform)
    {
        return transform != nullptr && transform->GetGameObjectPtr() != nullptr && transform->GetGameObjectPtr()->IsDestroying();
    }

    bool IsGameObjectActivating(const Transform* transform)
    {
        return transform != nullptr && transform->GetGameObjectPtr() != nullptr && transform->GetGameObjectPtr()->IsActivating();
    }

    void SendToGameObject(Transform* transform, const MessageIdentifier& message)
    {
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            return;
        MessageData data;
        transform->GetGameObjectPtr()->SendMessageAny(message, data);
    }
}

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode),
      m_LocalRotation(Quaternionf::identity()),
      m_LocalPosition(0.0f, 0.0f, 0.0f),
      m_LocalScale(1.0f, 1.0f, 1.0f),
      m_Children(label),
      m_Father(nullptr)
{
}

Transform::~Transform() = default;

void Transform::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_Father != nullptr)
    {
        const int index = m_Father->FindChildIndex(this);
        if (index >= 0)
            m_Father->m_Children.erase(m_Father->m_Children.begin() + index);
        m_Father = nullptr;
    }
    for (Transform* child : m_Children)
    {
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
    }
    m_Children.clear();
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

void Transform::OnTransformReplaced()
{
}

Transform* Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return root;
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

int Transform::FindChildIndex(const Transform* child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] == child)
            return static_cast<int>(i);
    }
    return -1;
}

bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* transform = this; transform != nullptr; transform = transform->m_Father)
    {
        if (transform == other)
            return true;
    }
    return false;
}

int Transform::CountTransforms() const
{
    int count = 1;
    for (const Transform* child : m_Children)
    {
        if (child != nullptr)
            count += child->CountTransforms();
    }
    return count;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    (void)worldPositionStays;
    Transform* oldParent = m_Father;
    if (newParent == oldParent)
        return true;

    if (IsGameObjectDestroying(this))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Cannot set the parent of the GameObject '%s' while it is being destroyed.", GameObjectNameOf(this));
        return false;
    }
    if (IsGameObjectDestroying(newParent))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Cannot set the parent of the GameObject '%s' while its new parent '%s' is being destroyed",
                               GameObjectNameOf(this), GameObjectNameOf(newParent));
        return false;
    }
    if (IsGameObjectActivating(oldParent))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Cannot set the parent of the GameObject '%s' while activating or deactivating the parent GameObject '%s'.",
                               GameObjectNameOf(this), GameObjectNameOf(oldParent));
        return false;
    }
    if (IsGameObjectActivating(newParent))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Cannot set the parent of the GameObject '%s' while activating or deactivating the parent GameObject '%s'.",
                               GameObjectNameOf(this), GameObjectNameOf(newParent));
        return false;
    }
    if (newParent != nullptr && newParent->IsChildOf(this))
        return false;

    MessageData data;
    SendMessageToSubtree(kOnBeforeTransformParentChanged, data);

    if (oldParent != nullptr)
    {
        const int index = oldParent->FindChildIndex(this);
        if (index >= 0)
            oldParent->m_Children.erase(oldParent->m_Children.begin() + index);
    }
    if (newParent != nullptr)
        newParent->m_Children.push_back(this);
    m_Father = newParent;

    if (m_GameObject != nullptr)
        m_GameObject->UpdateActiveAfterParentChange();
    SendMessageToSubtree(kOnTransformParentChanged, data);
    SendToGameObject(oldParent, kOnTransformChildrenChanged);
    SendToGameObject(newParent, kOnTransformChildrenChanged);
    return true;
}

void Transform::SendMessageToSubtree(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
    // Children are re-read each step: a receiver may re-parent them.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] != nullptr)
            m_Children[i]->SendMessageToSubtree(message, data);
    }
}

void Transform::RemoveFromHierarchy()
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    const int index = father->FindChildIndex(this);
    if (index >= 0)
        father->m_Children.erase(father->m_Children.begin() + index);
    m_Father = nullptr;
    SendToGameObject(father, kOnTransformChildrenChanged);
}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    StoredQuaternion rotation{m_LocalRotation};
    StoredVector3 position{m_LocalPosition};
    StoredVector3 scale{m_LocalScale};
    transfer.Transfer(rotation, "m_LocalRotation");
    transfer.Transfer(position, "m_LocalPosition");
    transfer.Transfer(scale, "m_LocalScale");
    if ((transfer.GetFlags() & kTransferNoHierarchyLinks) != 0)
        return;

    dynamic_array<PPtr<Transform>> children(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        children.reserve(m_Children.size());
        for (Transform* child : m_Children)
            children.push_back(PPtr<Transform>(child));
    }
    transfer.Transfer(children, "m_Children", kMetaHideInEditor | kMetaStrongReference);
    transfer.Align();
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
    {
        if (transfer.WritesBackReferences())
        {
            m_Children.clear();
            m_Children.reserve(children.size());
            for (const PPtr<Transform>& child : children)
                m_Children.push_back(DynamicObjectCast<Transform>(InstanceIDToObjectForTransfer(child.GetInstanceID(), transfer.GetFlags())));
        }
    }
    TransferObjectPointer(transfer, m_Father, "m_Father", kMetaHideInEditor);
}

IMPLEMENT_OBJECT_CLASS(Transform, 4, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Transform)
