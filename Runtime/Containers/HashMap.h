#pragma once
// core::hash_map: a hash_set of key-value pairs, hashed and compared by key (see HashTable.h).
// The instance-ID map core::hash_map<int, Object*> has 24-byte slots (stored hash, key,
// value), core::hash_map<int, int> 12-byte ones.
#include "Runtime/Containers/HashTable.h"

namespace core
{
template <class Key, class T, class Hash = core::hash<Key>, class Equal = std::equal_to<Key>>
class hash_map : public hash_table<Key, std::pair<const Key, T>, hash_table_detail::select_first, Hash, Equal>
{
    using base = hash_table<Key, std::pair<const Key, T>, hash_table_detail::select_first, Hash, Equal>;

public:
    using mapped_type = T;
    using base::base;
    using base::insert;

    std::pair<typename base::iterator, bool> insert(const Key& key, const T& value)
    {
        // Arguments taken from this map's own elements may move in a rehash.
        if (this->ContainsAddress(&key) || this->ContainsAddress(&value))
            return base::insert(std::pair<const Key, T>(key, value));
        return this->InsertWith(key, [&](void* memory) { new (memory) std::pair<const Key, T>(key, value); });
    }

    // The value stored under the key, inserted value-initialised when missing.
    T& operator[](const Key& key)
    {
        if (this->ContainsAddress(&key))
        {
            const Key copy(key);
            return (*this)[copy];
        }
        return this->InsertWith(key, [&](void* memory) { new (memory) std::pair<const Key, T>(key, T()); })
            .first->second;
    }
};
} // namespace core
