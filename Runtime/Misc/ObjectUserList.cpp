#include "Runtime/Misc/ObjectUserList.h"
#include <cstddef>
#include <type_traits>
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/Component.h"

static_assert(std::is_standard_layout_v<ObjectUserNode> && offsetof(ObjectUserNode, m_Owner) == 0,
              "a node's owner is its first field");
static_assert(std::is_standard_layout_v<ObjectUserList> && offsetof(ObjectUserList, m_Owner) == 0,
              "a list's owner is its first field");

namespace
{
Object* OwnerOfTarget(void* target)
{
    return *static_cast<Object**>(target);
}
} // namespace

void ObjectUserNode::Detach()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void ObjectUserList::AddNode(ObjectUserNode& node)
{
    node.Detach();
    node.m_List = this;
    node.m_Index = static_cast<int32_t>(m_Entries.size());
    m_Entries.push_back(Entry{&node, -1});
}

void ObjectUserList::Link(ObjectUserList& a, ObjectUserList& b)
{
    const int32_t positionInA = static_cast<int32_t>(a.m_Entries.size());
    a.m_Entries.push_back(Entry{&b, static_cast<int32_t>(b.m_Entries.size())});
    b.m_Entries.push_back(Entry{&a, positionInA});
}

void ObjectUserList::RemoveAt(int32_t position)
{
    const size_t last = m_Entries.size() - 1;
    if (static_cast<size_t>(position) != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[static_cast<size_t>(position)] = moved;
        if (moved.backIndex < 0)
            static_cast<ObjectUserNode*>(moved.target)->m_Index = position;
        else
            static_cast<ObjectUserList*>(moved.target)->m_Entries[static_cast<size_t>(moved.backIndex)].backIndex =
                position;
    }
    m_Entries.pop_back();
}

void ObjectUserList::Clear()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry entry = m_Entries[i];
        if (entry.backIndex < 0)
        {
            ObjectUserNode* node = static_cast<ObjectUserNode*>(entry.target);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            // The partner's last entry may be one of ours: RemoveAt fixes our entry's back index.
            static_cast<ObjectUserList*>(entry.target)->RemoveAt(entry.backIndex);
        }
    }
    m_Entries.clear_dealloc();
}

void ObjectUserList::Reserve(size_t n)
{
    if (n > m_Entries.capacity())
        m_Entries.reserve(n, true);
}

void ObjectUserList::NotifyUsers(const MessageIdentifier& message, MessageData& data)
{
    // Receivers may shrink the list: after each call the walk goes on from the smaller of the
    // next position down and the new last entry.
    int32_t n = static_cast<int32_t>(m_Entries.size());
    while (n > 0)
    {
        const int32_t i = n - 1;
        if (Object* owner = OwnerOfTarget(m_Entries[static_cast<size_t>(i)].target))
            SendMessageToObject(*owner, message, data);
        const int32_t count = static_cast<int32_t>(m_Entries.size());
        n = i < count ? i : count;
    }
}

void ObjectUserList::NotifyUsers(const MessageIdentifier& message)
{
    MessageData empty;
    NotifyUsers(message, empty);
}
