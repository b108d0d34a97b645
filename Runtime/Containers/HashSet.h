#pragma once
// core::hash_set: the engine's open-addressing set with stored hashes (see HashTable.h).
#include "Runtime/Containers/HashTable.h"

namespace core
{
template <class T, class Hash = core::hash<T>, class Equal = std::equal_to<T>>
class hash_set : public hash_table<T, T, hash_table_detail::identity, Hash, Equal>
{
    using base = hash_table<T, T, hash_table_detail::identity, Hash, Equal>;

public:
    using base::base;
};
} // namespace core
