#pragma once
// The abstract base of playable animation assets. It tells what depends on it when it changes or
// goes: object-model messages to the linked users ("OnDidModifyMotion", "OnDidDeleteMotion"),
// and change callbacks to registered parties (event 2 when it is destroyed).
#include "Modules/Animation/ChangeCallbackList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/ObjectUserList.h"

class MessageIdentifier;
class MessageData;

class Motion : public NamedObject
{
    DECLARE_OBJECT_CLASS(Motion, NamedObject)

    Motion(MemLabelId label, ObjectCreationMode mode);
    ~Motion() override;

    // Clears the users, then notifies and detaches the change callbacks.
    void CleanupBeforeDestroy() override;

    // Links a dependent's user list with the motion's.
    void AddUser(ObjectUserList& user) { ObjectUserList::Link(user, m_Users); }
    void SendMessageToUsers(const MessageIdentifier& message) { m_Users.NotifyUsers(message); }
    void SendMessageToUsers(const MessageIdentifier& message, MessageData& data) { m_Users.NotifyUsers(message, data); }

    ChangeCallbackList& GetChangeCallbacks() { return m_ChangeCallbacks; }
    ObjectUserList& GetUsers() { return m_Users; }

protected:
    ChangeCallbackList m_ChangeCallbacks;
    ObjectUserList m_Users;
};
