#include "Platform/Foundation/NSNotificationCenter.h"

NSNotificationCenter* NSNotificationCenter::defaultCenter()
{
    static NSNotificationCenter s_Center;
    return &s_Center;
}

uint64_t NSNotificationCenter::addObserver(const char* name, Observer observer, void* userData)
{
    if (observer == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(m_Mutex);
    const uint64_t token = m_NextToken++;
    m_Entries.push_back(Entry{token, name != nullptr ? name : "", name == nullptr, observer, userData});
    return token;
}

void NSNotificationCenter::removeObserver(uint64_t token)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->token == token)
        {
            m_Entries.erase(it);
            return;
        }
    }
}

void NSNotificationCenter::postNotificationName(const char* name, void* object, void* userInfo)
{
    if (name == nullptr)
        return;
    // Observers run without the lock, so that they may add, remove and post themselves.
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        entries = m_Entries;
    }
    const NSNotification notification{name, object, userInfo};
    for (const Entry& entry : entries)
    {
        if (entry.everyName || entry.name == name)
            entry.observer(notification, entry.userData);
    }
}
