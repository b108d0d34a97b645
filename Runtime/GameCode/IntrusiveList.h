#pragma once
// Circular intrusive lists: the node lives in the object that is listed (a behaviour's place in
// its update manager, a game object's place in the active lists), so joining and leaving a
// list never allocates, and a node can leave its list without knowing which list holds it.
//
//   ListNode<Behaviour> m_UpdateNode{this};
//   List<Behaviour> list;
//   list.push_back(m_UpdateNode);
//   m_UpdateNode.RemoveFromList();
//
// A node is in at most one list; an unlinked node has null links. A node unlinks itself when it
// is destroyed, and a list unlinks every node it still holds when it is destroyed, so neither
// is left pointing at freed memory.
#include <cstddef>

template <class T>
class List;

template <class T>
class ListNode
{
public:
    explicit ListNode(T* data = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Data(data) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    // Leaves whichever list holds the node; nothing when it is not in one.
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

private:
    friend class List<T>;

    // Links the node (which must be unlinked) right before pos.
    void InsertBefore(ListNode& pos)
    {
        m_Prev = pos.m_Prev;
        m_Next = &pos;
        pos.m_Prev->m_Next = this;
        pos.m_Prev = this;
    }

    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Data;
};

template <class T>
class List
{
public:
    class iterator
    {
    public:
        explicit iterator(ListNode<T>* node) : m_Node(node) {}
        ListNode<T>& operator*() const { return *m_Node; }
        ListNode<T>* operator->() const { return m_Node; }
        iterator& operator++()
        {
            m_Node = m_Node->GetNext();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Node == other.m_Node; }
        bool operator!=(const iterator& other) const { return m_Node != other.m_Node; }

    private:
        ListNode<T>* m_Node;
    };

    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List()
    {
        clear();
        m_Root.m_Prev = m_Root.m_Next = nullptr;
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    size_t size_slow() const
    {
        size_t count = 0;
        for (const ListNode<T>* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

    iterator begin() { return iterator(m_Root.m_Next); }
    iterator end() { return iterator(&m_Root); }
    ListNode<T>& front() { return *m_Root.m_Next; }
    ListNode<T>& back() { return *m_Root.m_Prev; }

    // Appends the node, taking it out of any list it is in first.
    void push_back(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.InsertBefore(m_Root);
    }
    void push_front(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.InsertBefore(*m_Root.m_Next);
    }

    // Moves every node of other to the end of this list, in order; other is left empty.
    void append(List& other)
    {
        if (&other == this || other.empty())
            return;
        ListNode<T>* first = other.m_Root.m_Next;
        ListNode<T>* last = other.m_Root.m_Prev;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
    }

    // Unlinks every node.
    void clear()
    {
        ListNode<T>* node = m_Root.m_Next;
        while (node != &m_Root && node != nullptr)
        {
            ListNode<T>* next = node->m_Next;
            node->m_Prev = node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Prev = m_Root.m_Next = &m_Root;
    }

private:
    ListNode<T> m_Root;
};
