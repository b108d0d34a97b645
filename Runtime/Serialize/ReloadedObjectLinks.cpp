/*
 * Copies a live object's hierarchy links when constructed and writes them back in Restore. A
 * transform keeps its father and children and a game object its component container; for another
 * kind of object nothing is kept and Restore does nothing.
 */
#include "Runtime/Serialize/ReloadedObjectLinks.h"
#include "Runtime/Transform/Transform.h"

ReloadedObjectLinks::ReloadedObjectLinks(Object& object) : m_Children(kMemTempAlloc), m_Components(kMemTempAlloc)
{
    if (Transform* transform = DynamicObjectCast<Transform>(&object))
    {
        m_Transform = transform;
        m_Father = transform->GetParent();
        m_Children = transform->GetChildrenInternal();
    }
    else if (GameObject* gameObject = DynamicObjectCast<GameObject>(&object))
    {
        m_GameObject = gameObject;
        m_Components = gameObject->GetComponentContainerInternal();
    }
}

void ReloadedObjectLinks::Restore()
{
    if (m_GameObject != nullptr)
    {
        m_GameObject->GetComponentContainerInternal() = m_Components;
        return;
    }
    if (m_Transform == nullptr)
        return;
    m_Transform->SetParentInternal(m_Father);
    m_Transform->GetChildrenInternal() = m_Children;
    // Without a hierarchy the values read stay in the staging fields, where waking takes them.
    if (m_Transform->GetTransformHierarchy() == nullptr)
        return;
    // All three staged values are taken before the first setter runs, so that what a setter does
    // cannot change a value still to be applied.
    const Quaternionf rotation = m_Transform->GetStagingLocalRotation();
    const Vector3f position = m_Transform->GetStagingLocalPosition();
    const Vector3f scale = m_Transform->GetStagingLocalScale();
    m_Transform->SetLocalRotation(rotation);
    m_Transform->SetLocalPosition(position);
    m_Transform->SetLocalScale(scale);
}
