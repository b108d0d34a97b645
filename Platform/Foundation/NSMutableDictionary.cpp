#include "Platform/Foundation/NSMutableDictionary.h"

NSMutableDictionary::NSMutableDictionary(size_t capacity)
{
    m_Entries.reserve(capacity);
}

void NSMutableDictionary::setAnyObject(AnyObject object, const std::string& key)
{
    if (object.pointer == nullptr || object.type == nullptr)
        return;
    for (Entry& entry : m_Entries)
    {
        if (entry.key == key)
        {
            entry.object = std::move(object);
            return;
        }
    }
    m_Entries.push_back(Entry{key, std::move(object)});
}

const NSMutableDictionary::AnyObject* NSMutableDictionary::anyObjectForKey(const std::string& key) const
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.key == key)
            return &entry.object;
    }
    return nullptr;
}

std::vector<std::string> NSMutableDictionary::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries)
        keys.push_back(entry.key);
    return keys;
}
