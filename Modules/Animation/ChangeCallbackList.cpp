#include "Modules/Animation/ChangeCallbackList.h"
#include <algorithm>

void ChangeCallback::Assign(const ChangeCallback& other)
{
    if (m_List == other.m_List && m_UserData == other.m_UserData)
        return;
    Leave();
    m_List = other.m_List;
    m_UserData = other.m_UserData;
    m_Function = other.m_Function;
    if (m_List != nullptr)
        m_List->Add(this);
}

void ChangeCallback::Leave()
{
    if (m_List != nullptr)
        m_List->Remove(this);
    m_List = nullptr;
}

ChangeCallbackList::ChangeCallbackList() : m_Callbacks(kMemAnimation) {}

ChangeCallbackList::~ChangeCallbackList()
{
    for (ChangeCallback* callback : m_Callbacks)
        callback->m_List = nullptr;
}

void ChangeCallbackList::Add(ChangeCallback* callback)
{
    m_Callbacks.push_back(callback);
}

void ChangeCallbackList::Remove(ChangeCallback* callback)
{
    auto found = std::find(m_Callbacks.begin(), m_Callbacks.end(), callback);
    if (found != m_Callbacks.end())
        m_Callbacks.erase(found);
}

void ChangeCallbackList::Notify(int event)
{
    dynamic_array<ChangeCallback*> copy(m_Callbacks, kMemTempAlloc);
    for (ChangeCallback* callback : copy)
    {
        // A registration that an earlier callback removed is no longer called, and one that
        // was destroyed must not be touched: only those still in the list are.
        if (std::find(m_Callbacks.begin(), m_Callbacks.end(), callback) == m_Callbacks.end())
            continue;
        if (callback->m_Function != nullptr)
            callback->m_Function(callback->m_UserData, event);
    }
}

void ChangeCallbackList::NotifyAndDetach()
{
    // Each registration leaves the list just before its call, so that a callback destroying a
    // later registration only removes it from the list; the original count bounds the walk,
    // should a callback register again.
    for (size_t remaining = m_Callbacks.size(); remaining > 0 && !m_Callbacks.empty(); --remaining)
    {
        ChangeCallback* callback = m_Callbacks[0];
        m_Callbacks.erase(m_Callbacks.begin());
        ChangeCallback::Function function = callback->m_Function;
        void* userData = callback->m_UserData;
        callback->m_List = nullptr;
        callback->m_UserData = nullptr;
        callback->m_Function = nullptr;
        if (function != nullptr)
            function(userData, kChangeCallbackOwnerDestroyed);
    }
    for (ChangeCallback* callback : m_Callbacks)
        callback->m_List = nullptr;
    m_Callbacks.clear_dealloc();
}
