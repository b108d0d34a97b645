#pragma once
// The open-addressing table inside a GfxDoubleCache: a power-of-two bucket array probed
// quadratically (the probe step grows by one each time), an empty key filling unused buckets and
// a deleted key, room for at most half the buckets, growth by copying into a new table.
//
// Readers probe without a lock while one writer (serialized by the cache) fills buckets in
// place, so each bucket carries an atomic state: a writer stores the key and then the state with
// release order, a reader loads the state with acquire order before it looks at the key or the
// value. A bucket's key is written once; its value once more when it turns from pending (key in,
// value being made) to ready. A published table is never moved, emptied or shrunk.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"

template <class Key, class Value, class Hash, class Equal>
class GfxDoubleCacheTable
{
public:
    static constexpr size_t kMinBuckets = 32;

    enum BucketState : uint8_t
    {
        kBucketEmpty = 0,
        kBucketPending = 1, // key stored, value not made yet
        kBucketReady = 2,
        kBucketDeleted = 3,
    };

    struct Bucket
    {
        std::atomic<uint8_t> state;
        Key key;
        Value value;
    };

    // `buckets` is a power of two, at least kMinBuckets.
    GfxDoubleCacheTable(size_t buckets, const Key& emptyKey, const Key& deletedKey, MemLabelId label)
        : m_Label(label), m_EmptyKey(emptyKey), m_DeletedKey(deletedKey), m_BucketCount(buckets), m_Count(0)
    {
        m_Buckets = static_cast<Bucket*>(TEVRA_MALLOC_ALIGNED(label, sizeof(Bucket) * buckets, kBucketAlignment));
        for (size_t i = 0; i < buckets; ++i)
        {
            Bucket* bucket = new (&m_Buckets[i]) Bucket();
            bucket->state.store(kBucketEmpty, std::memory_order_relaxed);
            bucket->key = emptyKey;
        }
    }

    // A copy of every stored entry (pending ones included) in a table of `buckets` buckets.
    GfxDoubleCacheTable(const GfxDoubleCacheTable& from, size_t buckets)
        : GfxDoubleCacheTable(buckets, from.m_EmptyKey, from.m_DeletedKey, from.m_Label)
    {
        for (size_t i = 0; i < from.m_BucketCount; ++i)
        {
            const Bucket& source = from.m_Buckets[i];
            const uint8_t state = source.state.load(std::memory_order_relaxed);
            if (state != kBucketPending && state != kBucketReady)
                continue;
            Bucket& target = m_Buckets[ProbeForInsert(source.key)];
            target.key = source.key;
            target.value = source.value;
            target.state.store(state, std::memory_order_relaxed);
            ++m_Count;
        }
    }

    ~GfxDoubleCacheTable()
    {
        // Values go with their table: strong references are released here.
        for (size_t i = 0; i < m_BucketCount; ++i)
            m_Buckets[i].~Bucket();
        TEVRA_FREE(m_Label, m_Buckets);
    }

    GfxDoubleCacheTable(const GfxDoubleCacheTable&) = delete;
    GfxDoubleCacheTable& operator=(const GfxDoubleCacheTable&) = delete;

    size_t bucket_count() const { return m_BucketCount; }
    size_t size() const { return m_Count; }
    // More entries than this would fill more than half the buckets.
    size_t GetEnlargeThreshold() const { return m_BucketCount / 2; }
    // The library's shrink mark (a fifth of the buckets); the cache never erases, so it never
    // shrinks.
    size_t GetShrinkThreshold() const { return m_BucketCount / 5; }

    // The bucket count the table needs to hold `count` entries: the bucket count doubled until
    // the entries fit under half.
    size_t BucketsFor(size_t count) const
    {
        size_t buckets = m_BucketCount;
        while (count > buckets / 2)
            buckets *= 2;
        return buckets;
    }

    // Any thread, no lock: the bucket holding the key (ready or pending), or null.
    const Bucket* Find(const Key& key) const
    {
        if (m_Count.load(std::memory_order_acquire) == 0)
            return nullptr; // an empty table answers without hashing
        const size_t mask = m_BucketCount - 1;
        size_t index = Hash()(key) & mask;
        for (size_t probes = 1; probes <= m_BucketCount; ++probes)
        {
            const Bucket& bucket = m_Buckets[index];
            const uint8_t state = bucket.state.load(std::memory_order_acquire);
            if (state == kBucketEmpty)
                return nullptr;
            if (state != kBucketDeleted && Equal()(bucket.key, key))
                return &bucket;
            index = (index + probes) & mask;
        }
        return nullptr;
    }

    enum InsertResult
    {
        kInserted,
        kAlreadyThere,
        kNeedsGrowth,
    };

    // Writer only: puts the key in as pending, without growing. `bucket` receives the key's
    // bucket unless the table is full.
    InsertResult InsertPending(const Key& key, Bucket*& bucket)
    {
        bucket = const_cast<Bucket*>(Find(key));
        if (bucket != nullptr)
            return kAlreadyThere;
        if (m_Count.load(std::memory_order_relaxed) + 1 > GetEnlargeThreshold())
            return kNeedsGrowth;
        bucket = &m_Buckets[ProbeForInsert(key)];
        bucket->key = key;
        bucket->state.store(kBucketPending, std::memory_order_release);
        m_Count.store(m_Count.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        return kInserted;
    }

    // Writer only: gives a pending bucket its value and shows it to readers.
    static void Publish(Bucket& bucket, const Value& value)
    {
        bucket.value = value;
        bucket.state.store(kBucketReady, std::memory_order_release);
    }

    // Writer only, or with no reader: calls visit(value) for every ready entry.
    template <class Visit>
    void ForEach(Visit&& visit)
    {
        for (size_t i = 0; i < m_BucketCount; ++i)
            if (m_Buckets[i].state.load(std::memory_order_relaxed) == kBucketReady)
                visit(m_Buckets[i].value);
    }

    const Key& GetEmptyKey() const { return m_EmptyKey; }
    const Key& GetDeletedKey() const { return m_DeletedKey; }

private:
    static constexpr size_t kBucketAlignment = alignof(Bucket) > 16 ? alignof(Bucket) : 16;

    // The first empty or deleted bucket on the key's probe sequence (there always is one: the
    // table stays at most half full).
    size_t ProbeForInsert(const Key& key) const
    {
        const size_t mask = m_BucketCount - 1;
        size_t index = Hash()(key) & mask;
        for (size_t probes = 1;; ++probes)
        {
            const uint8_t state = m_Buckets[index].state.load(std::memory_order_relaxed);
            if (state == kBucketEmpty || state == kBucketDeleted)
                return index;
            index = (index + probes) & mask;
        }
    }

    MemLabelId m_Label;
    Key m_EmptyKey;
    Key m_DeletedKey;
    size_t m_BucketCount;
    std::atomic<size_t> m_Count;
    Bucket* m_Buckets;
};
