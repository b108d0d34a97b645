#pragma once
// Two-way links between objects and the objects that use them, so that a change can be announced
// to every user and a destroyed object leaves no link behind. Both records are embedded in their
// owners:
//
//   ObjectUserList m_Users{this, kMemAnimation};   // who uses this controller
//   ObjectUserNode m_UserNode{this};               // this override's membership of one list
//
//   controller.m_Users.AddNode(override.m_UserNode);          // one-way membership
//   ObjectUserList::Link(controller.m_Clips, clip.m_Users);   // lists that point at each other
//   controller.m_Users.NotifyUsers(kOnDidModifyAnimatorController);
//   controller.m_Users.Clear();                               // partners forget this list
//
// An entry whose back index is -1 targets a node (its list is this list, its index the entry's
// position); any other back index targets a list whose entry at that index points back here with
// this entry's position. Removal moves the last entry into the gap. Nothing is locked: the owners
// use their lists from one thread at a time.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class Object;
class MessageIdentifier;
class MessageData;
class ObjectUserList;

class ObjectUserNode
{
public:
    explicit ObjectUserNode(Object* owner) : m_Owner(owner) {}
    ObjectUserNode(const ObjectUserNode&) = delete;
    ObjectUserNode& operator=(const ObjectUserNode&) = delete;
    // A node that goes away leaves its list.
    ~ObjectUserNode() { Detach(); }

    // Leaves the list that holds the node, if any.
    void Detach();

    Object* GetOwner() const { return m_Owner; }
    ObjectUserList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }

    // The owner comes first in both records: the notification reads it without the entry's kind.
    Object* m_Owner;
    ObjectUserList* m_List = nullptr;
    int32_t m_Index = -1;
};

class ObjectUserList
{
public:
    struct Entry
    {
        void* target;      // an ObjectUserNode (backIndex -1) or an ObjectUserList
        int32_t backIndex; // the partner list's entry that points back here
    };

    ObjectUserList(Object* owner, MemLabelId label) : m_Owner(owner), m_Entries(label) {}
    ObjectUserList(const ObjectUserList&) = delete;
    ObjectUserList& operator=(const ObjectUserList&) = delete;
    // A list that goes away leaves no partner pointing at it.
    ~ObjectUserList() { Clear(); }

    // Moves the node into this list (detaching it from any list first, this one included).
    void AddNode(ObjectUserNode& node);
    // Links two lists both ways. Linking a pair twice makes two pairs of entries.
    static void Link(ObjectUserList& a, ObjectUserList& b);
    // Removes the entry at a valid position, moving the last entry into it.
    void RemoveAt(int32_t position);
    // Unlinks every entry from its partner and releases the entries.
    void Clear();
    // Room for exactly n entries when n exceeds the capacity.
    void Reserve(size_t n);

    // Sends the message to the owner of every entry's target, last entry first. Receivers may
    // remove entries (their own or others) or clear the list while it runs.
    void NotifyUsers(const MessageIdentifier& message, MessageData& data);
    void NotifyUsers(const MessageIdentifier& message);

    Object* GetOwner() const { return m_Owner; }
    size_t size() const { return m_Entries.size(); }
    size_t capacity() const { return m_Entries.capacity(); }
    const Entry& operator[](size_t i) const { return m_Entries[i]; }

    Object* m_Owner;
    dynamic_array<Entry, 8> m_Entries;
};
