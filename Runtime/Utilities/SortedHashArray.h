#pragma once
// A growable array of records keyed by a Hash128, sorted by key and freed of duplicate keys on
// demand, with a cached 128-bit content hash over its keys so that two arrays compare in one step.
// Appending or removing marks the array unsorted and its hash stale; reading in order sorts first.
// The key of a record is its leading Hash128 unless a key function says otherwise.
//
//   SortedHashArray<Hash128> loaded(kMemGI);
//   loaded.push_back(hash);
//   if (loaded.GetHash() == other.GetHash()) ...   // same keys
//   for (const Hash128& h : loaded.sorted()) ...
#include <algorithm>
#include <cstring>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SortedHashArrayMarker.h"
#include "Runtime/Utilities/SpookyV2.h"

// The key of a record: its first 16 bytes.
struct SortedHashArrayLeadingKey
{
    template <class T>
    Hash128 operator()(const T& record) const
    {
        static_assert(sizeof(T) >= sizeof(Hash128));
        Hash128 key;
        memcpy(key.hashData.bytes, &record, sizeof(key.hashData.bytes));
        return key;
    }
};

// The content hash of keys in sorted order: each key hashed with the previous result as seeds,
// starting from (0, 0); (0, 0) for no keys.
inline Hash128 SortedHashArrayChainHash(const Hash128& previous, const Hash128& key)
{
    uint64_t h1 = previous.hashData.u64[0];
    uint64_t h2 = previous.hashData.u64[1];
    SpookyHash::Hash128(key.hashData.bytes, sizeof(key.hashData.bytes), &h1, &h2);
    return Hash128(h1, h2);
}

template <class T, class TKey = SortedHashArrayLeadingKey>
class SortedHashArray
{
public:
    explicit SortedHashArray(MemLabelId label) : m_Data(label) {}

    void push_back(const T& record)
    {
        m_Data.push_back(record);
        Touch();
    }
    void clear()
    {
        m_Data.clear();
        Touch();
    }
    size_t size() { return sorted().size(); }
    bool empty() const { return m_Data.empty(); }

    // The records in key order, duplicates of a key dropped (the first kept).
    const dynamic_array<T>& sorted()
    {
        if (m_Unsorted)
        {
            gSortedHashArraySortMarker.Begin();
            TKey key;
            std::stable_sort(m_Data.begin(), m_Data.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
            T* last = std::unique(m_Data.begin(), m_Data.end(), [&](const T& a, const T& b) { return key(a) == key(b); });
            m_Data.resize_uninitialized(size_t(last - m_Data.begin()));
            m_Unsorted = false;
            gSortedHashArraySortMarker.End();
        }
        return m_Data;
    }
    const T* begin() { return sorted().begin(); }
    const T* end() { return sorted().end(); }
    const T& operator[](size_t index) { return sorted()[index]; }

    // The record with the key, or null.
    const T* find(const Hash128& wanted)
    {
        const dynamic_array<T>& records = sorted();
        TKey key;
        const T* found = std::lower_bound(records.begin(), records.end(), wanted,
                                          [&](const T& record, const Hash128& k) { return key(record) < k; });
        return found != records.end() && key(*found) == wanted ? found : nullptr;
    }
    bool contains(const Hash128& wanted) { return find(wanted) != nullptr; }

    // Removes the record with the key: the last record moves into its place. False when absent.
    bool erase_key(const Hash128& wanted)
    {
        const T* found = find(wanted);
        if (found == nullptr)
            return false;
        const size_t index = size_t(found - m_Data.begin());
        if (index + 1 != m_Data.size())
            m_Data[index] = m_Data.back();
        m_Data.pop_back();
        Touch();
        return true;
    }

    Hash128 GetHash()
    {
        if (m_HashStale)
        {
            TKey key;
            Hash128 hash;
            for (const T& record : sorted())
                hash = SortedHashArrayChainHash(hash, key(record));
            m_Hash = hash;
            m_HashStale = false;
        }
        return m_Hash;
    }

private:
    void Touch()
    {
        m_Unsorted = true;
        m_HashStale = true;
    }

    dynamic_array<T> m_Data;
    bool m_Unsorted = false;
    bool m_HashStale = false;
    Hash128 m_Hash;
};

// The keys present in `from` but not in `other`, walking both in order.
template <class T, class TKey, class U, class UKey, class TOut>
void SortedHashArrayDifference(SortedHashArray<T, TKey>& from, SortedHashArray<U, UKey>& other, TOut&& onlyInFrom)
{
    TKey key;
    UKey otherKey;
    const dynamic_array<T>& a = from.sorted();
    const dynamic_array<U>& b = other.sorted();
    size_t j = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const Hash128 k = key(a[i]);
        while (j < b.size() && otherKey(b[j]) < k)
            ++j;
        if (j >= b.size() || otherKey(b[j]) != k)
            onlyInFrom(a[i]);
    }
}
