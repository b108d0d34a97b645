#pragma once
// A dictionary of objects by text key, as the system's notifications and option sets carry them.
// Each object is shared (the dictionary keeps what it is given alive) and keeps its type: a
// reader asks for the type it expects and gets null for any other. A key holds one object;
// setting it again replaces it. Not synchronised.
#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class NSMutableDictionary
{
public:
    // An object of any type with its type (what the platform calls an "id").
    struct AnyObject
    {
        std::shared_ptr<void> pointer;
        const std::type_info* type = nullptr;
    };

    // Storage for capacity objects is reserved.
    explicit NSMutableDictionary(size_t capacity = 0);

    // A null object is not stored: a key always names an object.
    template <class T>
    void setObject(std::shared_ptr<T> object, const std::string& key)
    {
        setAnyObject(AnyObject{std::move(object), &typeid(T)}, key);
    }
    void setAnyObject(AnyObject object, const std::string& key);

    // The object under key when it has type T; null otherwise.
    template <class T>
    std::shared_ptr<T> objectForKey(const std::string& key) const
    {
        const AnyObject* object = anyObjectForKey(key);
        if (object == nullptr || *object->type != typeid(T))
            return nullptr;
        return std::static_pointer_cast<T>(object->pointer);
    }
    // The object under key, of whatever type; null when there is none.
    const AnyObject* anyObjectForKey(const std::string& key) const;

    size_t count() const { return m_Entries.size(); }
    // The keys in the order they were first set.
    std::vector<std::string> allKeys() const;

private:
    struct Entry
    {
        std::string key;
        AnyObject object;
    };
    std::vector<Entry> m_Entries;
};
