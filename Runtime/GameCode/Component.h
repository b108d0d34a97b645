#pragma once
// Component: the base of everything that can be attached to a game object (transforms,
// renderers, colliders, behaviours, ...). It holds one link, its owning game object, and the
// operations through which the game object tells it about messages, activation, deactivation
// and destruction.
//
//   Transform* transform = component->QueryComponent<Transform>();
//   component->SendMessage(kOnTransformChildrenChanged, data);   // to all of the owner's
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"

class MessageData;
class MessageIdentifier;

class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension)

    Component(MemLabelId label, ObjectCreationMode mode);
    ~Component() override;

    // Object operations.
    // A component destroyed while its game object still lists it leaves the list (without
    // messages), so that the game object never holds a destroyed component.
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A component whose owner does not list it is appended to the owner's list.
    void CheckConsistency() override;
    // The owner's name; the class name while detached.
    const char* GetName() const override;
    // Renames the owner; nothing while detached.
    void SetName(const char* name) override;

    // Component operations.
    // Bit n set for each mask message with ID n that the component receives.
    virtual uint32_t GetSupportedMessages();
    virtual void SupportedMessagesDidChange(uint32_t supportedMessages);
    virtual void WillDestroyComponent();
    virtual void Deactivate(DeactivateOperation operation);
    virtual bool HasEnabledState() const;
    virtual bool GetEnabled() const;
    // Components without an enabled switch log a warning and change nothing.
    virtual void SetEnabled(bool enabled);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // The owner link; set by the game object's attachment and removal code.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    // Attached to a game object that is active in the hierarchy.
    bool IsActive() const { return m_GameObject != nullptr && m_GameObject->IsActive(); }

    // The owner's components.
    Component* QueryComponentByType(const TypeRecord* type) const
    {
        return m_GameObject != nullptr ? m_GameObject->QueryComponentByType(type) : nullptr;
    }
    template <class T>
    T* QueryComponent() const
    {
        return m_GameObject != nullptr ? m_GameObject->QueryComponent<T>() : nullptr;
    }
    Transform* QueryTransform() const { return m_GameObject != nullptr ? m_GameObject->QueryTransform() : nullptr; }

    // To every component of the owner (SendMessageAny); nothing while detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

protected:
    GameObject* m_GameObject;
};

// Delivers a message to one object only, when its class supports it (objects outside any game
// object: meshes, lists of listeners).
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);

template <class T>
T* GameObject::QueryComponent() const
{
    return static_cast<T*>(QueryComponentByType(T::GetTypeStatic()));
}
