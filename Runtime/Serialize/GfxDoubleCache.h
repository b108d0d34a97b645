#pragma once
// GfxDoubleCache: a hash map from a plain-bytes key to a value, filled on first use and read on
// every use, possibly from several threads. Two concurrency policies:
//
// - LocklessGet: a lookup is one atomic load of the table pointer and one probe, no lock. Writers
//   serialize on a recursive mutex and fill buckets of the published table in place while it has
//   room; an insertion that needs a larger table copies the entries into a new one, publishes it
//   and hands the old one to a DelayedDeletor that frees it at the end of the next frame, so a
//   reader that loaded the old pointer keeps a valid table until then. A reader must not keep a
//   table pointer across a frame boundary, and values must be stable (pointers, retained
//   objects): a reader may copy one out of a retired table.
// - ReadWriteLocked: lookups share a read lock, writers take the write lock, and a table
//   replaced by growth is freed at once (no reader can be inside it).
//
// Keys are compared and hashed by their bytes (xxHash32, seed 0x8f37154b) unless the user gives a
// hasher and an equality, so keys are zero-filled before their fields are set. The generator's
// empty key (every byte 0xFE) and deleted key (every byte 0xFF by default) cannot be stored.
//
// Tables start at 32 buckets and double whenever an insertion would fill more than half of them.
// Nothing is erased; Clear, Flush and Cleanup empty the cache at quiet points (no reader inside).
//
//   GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*> cache(kMemGfxDevice, true);
//   VertexDeclaration* decl = cache.Get(layout, [&](const VertexChannelsInfo& key) { return Create(key); });
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Serialize/GfxDoubleCacheTable.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"

// xxHash32 with the seed 0x8f37154b.
uint32_t GfxGenericHashBytes(const void* bytes, size_t size);

// xxHash32 over the key's bytes.
// The same hash over 56 bytes, the size of the per-draw keys (render pipeline keys and vertex
// layouts): with the size fixed the hash is unrolled, which a lookup on every draw notices.
uint32_t GfxGenericHashBytes56(const void* bytes);
template <class Key>
struct GfxGenericHash
{
    size_t operator()(const Key& key) const
    {
        if constexpr (sizeof(Key) == 56)
            return GfxGenericHashBytes56(&key);
        else
            return GfxGenericHashBytes(&key, sizeof(Key));
    }
};

// Byte-wise equality, for keys without an operator== or with padding that is always zeroed.
template <class Key>
struct MemCmpEqualTo
{
    bool operator()(const Key& a, const Key& b) const { return memcmp(&a, &b, sizeof(Key)) == 0; }
};

// The reserved keys: every byte 0xFE (empty) and every byte 0xFF (deleted). A key type whose
// deleted key should leave its padding at 0xFE specializes Deleted().
template <class Key>
struct GfxDoubleCacheDefaultEmptyDeletedGenerator
{
    static Key Empty() { return Filled(0xFE); }
    static Key Deleted() { return Filled(0xFF); }

protected:
    static Key Filled(unsigned char byte)
    {
        Key key;
        memset(static_cast<void*>(&key), byte, sizeof(Key));
        return key;
    }
};

enum class GfxDoubleCacheConcurrencyPolicy
{
    LocklessGet,
    ReadWriteLocked,
};

template <class Key, class Value, class Hash = GfxGenericHash<Key>, class Equal = MemCmpEqualTo<Key>,
          GfxDoubleCacheConcurrencyPolicy Policy = GfxDoubleCacheConcurrencyPolicy::LocklessGet,
          class EmptyDeleted = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>>
class GfxDoubleCache
{
    static_assert(std::is_trivially_copyable<Key>::value, "keys are hashed and compared by their bytes");

public:
    typedef GfxDoubleCacheTable<Key, Value, Hash, Equal> Table;
    static constexpr size_t kInitialBuckets = Table::kMinBuckets;
    static constexpr bool kLockless = Policy == GfxDoubleCacheConcurrencyPolicy::LocklessGet;

    // With createNow the first table is built at once; otherwise the first write builds it.
    explicit GfxDoubleCache(MemLabelId label, bool createNow = false) : m_Table(nullptr), m_Label(label)
    {
        if (createNow)
            Init();
    }
    // Static caches die after the memory manager at process exit, when freeing does nothing:
    // the pointer stays so that leak checkers still see the table as held.
    ~GfxDoubleCache()
    {
        ExclusiveLock lock(*this);
        TEVRA_DELETE(m_Table.load(std::memory_order_relaxed), m_Label);
    }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    // Builds the first table (32 buckets) unless there is one.
    void Init()
    {
        ExclusiveLock lock(*this);
        if (m_Table.load(std::memory_order_relaxed) == nullptr)
            m_Table.store(NewTable(kInitialBuckets), std::memory_order_release);
    }

    // The key's value, made by create(key) the first time the key is asked for (under the writers'
    // lock, exactly once per key). A reserved key gets a default value and nothing is made. Any
    // thread.
    template <class Create>
    Value Get(const Key& key, Create&& create)
    {
        if constexpr (kLockless)
        {
            if (const typename Table::Bucket* bucket = FindReady(key))
                if (!IsNil(bucket->value))
                    return bucket->value;
        }
        else
        {
            ReadWriteLock::AutoReadLock read(m_Lock);
            if (const typename Table::Bucket* bucket = FindReady(key))
                if (!IsNil(bucket->value))
                    return bucket->value;
        }
        if (IsReserved(key))
            return Value{}; // cannot be stored, so nothing is made that no one would own
        ExclusiveLock lock(*this);
        typename Table::Bucket* bucket = nullptr;
        switch (InsertPending(key, bucket))
        {
            case Table::kAlreadyThere:
                // Another thread added it between the lookup and the lock (or the value is nil, or
                // being made further up this thread's stack).
                return bucket->value;
            case Table::kInserted:
            {
                Value made = create(key);
                // create may have asked this cache for other keys and grown it: the key's bucket
                // is wherever the current table holds it.
                Table::Publish(*LiveBucket(key), made);
                return made;
            }
            default: return Value{};
        }
    }

    // Calls found(value) for a stored key; false when absent. Any thread; no lock with LocklessGet.
    template <class Found>
    bool Find(const Key& key, Found&& found) const
    {
        if (IsReserved(key))
            return false;
        if constexpr (kLockless)
        {
            const typename Table::Bucket* bucket = FindReady(key);
            if (bucket == nullptr)
                return false;
            found(bucket->value);
            return true;
        }
        else
        {
            ReadWriteLock::AutoReadLock read(m_Lock);
            const typename Table::Bucket* bucket = FindReady(key);
            if (bucket == nullptr)
                return false;
            found(bucket->value);
            return true;
        }
    }

    // Adds the value unless the key is stored already (or reserved); false (value not kept) then.
    bool Insert(const Key& key, const Value& value)
    {
        if (IsReserved(key))
            return false;
        ExclusiveLock lock(*this);
        typename Table::Bucket* bucket = nullptr;
        if (InsertPending(key, bucket) != Table::kInserted)
            return false;
        Table::Publish(*bucket, value);
        return true;
    }

    // Empties the cache at a quiet point: release(value) runs for every value, then the cache
    // holds one empty table of 32 buckets. The old buckets are freed at once.
    template <class Release>
    void Flush(Release&& release)
    {
        ExclusiveLock lock(*this);
        Table* old = m_Table.load(std::memory_order_relaxed);
        if (old != nullptr)
            old->ForEach(release);
        m_Table.store(NewTable(kInitialBuckets), std::memory_order_release);
        TEVRA_DELETE(old, m_Label);
    }

    // Flush without releasing anything beyond the table's own values.
    void Clear()
    {
        Flush([](Value&) {});
    }

    // Frees the current table at a quiet point; the cache builds a new one on its next write.
    void Cleanup()
    {
        ExclusiveLock lock(*this);
        Table* old = m_Table.exchange(nullptr, std::memory_order_acq_rel);
        TEVRA_DELETE(old, m_Label);
    }

    size_t GetCount() const
    {
        return ReadTable([](const Table* table) { return table != nullptr ? table->size() : 0; });
    }

    size_t GetBucketCount() const
    {
        return ReadTable([](const Table* table) { return table != nullptr ? table->bucket_count() : 0; });
    }

    MemLabelId GetLabel() const { return m_Label; }

private:
    // The writers' side of the policy's lock.
    class ExclusiveLock
    {
    public:
        explicit ExclusiveLock(const GfxDoubleCache& cache) : m_Cache(cache)
        {
            if constexpr (kLockless)
                m_Cache.m_Lock.Lock();
            else
                m_Cache.m_Lock.WriteLock();
        }
        ~ExclusiveLock()
        {
            if constexpr (kLockless)
                m_Cache.m_Lock.Unlock();
            else
                m_Cache.m_Lock.WriteUnlock();
        }
        ExclusiveLock(const ExclusiveLock&) = delete;
        ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    private:
        const GfxDoubleCache& m_Cache;
    };

    static bool IsReserved(const Key& key)
    {
        const Key empty = EmptyDeleted::Empty();
        const Key deleted = EmptyDeleted::Deleted();
        return memcmp(&key, &empty, sizeof(Key)) == 0 || memcmp(&key, &deleted, sizeof(Key)) == 0;
    }

    // A nil value counts as absent on the shared path, which sends the caller to the locked one.
    static bool IsNil(const Value& value)
    {
        if constexpr (std::is_constructible_v<bool, const Value&>)
            return !static_cast<bool>(value);
        else
            return false;
    }

    Table* NewTable(size_t buckets) const
    {
        return TEVRA_NEW(Table, m_Label)(buckets, EmptyDeleted::Empty(), EmptyDeleted::Deleted(), m_Label);
    }

    // The ready bucket of the key in the published table, or null (absent, or value still being
    // made). One acquire load of the table pointer, then the probe.
    const typename Table::Bucket* FindReady(const Key& key) const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        if (table == nullptr)
            return nullptr;
        const typename Table::Bucket* bucket = table->Find(key);
        if (bucket == nullptr || bucket->state.load(std::memory_order_acquire) != Table::kBucketReady)
            return nullptr;
        return bucket;
    }

    // read(table) on the published table, under the read lock of the reader-writer policy (its
    // growth frees the old table at once).
    template <class Read>
    size_t ReadTable(Read&& read) const
    {
        if constexpr (kLockless)
        {
            return read(m_Table.load(std::memory_order_acquire));
        }
        else
        {
            ReadWriteLock::AutoReadLock lock(m_Lock);
            return read(m_Table.load(std::memory_order_acquire));
        }
    }

    // Under the exclusive lock: the key's bucket in the current table.
    typename Table::Bucket* LiveBucket(const Key& key)
    {
        return const_cast<typename Table::Bucket*>(m_Table.load(std::memory_order_relaxed)->Find(key));
    }

    // Under the exclusive lock: puts the key in as pending, growing the table first when it has
    // no room.
    typename Table::InsertResult InsertPending(const Key& key, typename Table::Bucket*& bucket)
    {
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr)
        {
            table = NewTable(kInitialBuckets);
            m_Table.store(table, std::memory_order_release);
        }
        typename Table::InsertResult result = table->InsertPending(key, bucket);
        if (result != Table::kNeedsGrowth)
            return result;
        Table* grown = TEVRA_NEW(Table, m_Label)(*table, table->BucketsFor(table->size() + 1));
        m_Table.store(grown, std::memory_order_release);
        Retire(table);
        return grown->InsertPending(key, bucket);
    }

    void Retire(Table* table)
    {
        if constexpr (kLockless)
        {
            // Readers that loaded the old pointer this frame are done with it by the end of the
            // next one.
            EndOfFrameCallbacks::Enqueue(TEVRA_NEW(DelayedDeletor<Table>, m_Label)(table, m_Label), true);
        }
        else
        {
            TEVRA_DELETE(table, m_Label); // readers are locked out
        }
    }

    std::atomic<Table*> m_Table;
    // The writers' recursive mutex (LocklessGet), or the readers' and writers' lock.
    mutable std::conditional_t<kLockless, Mutex, ReadWriteLock> m_Lock;
    MemLabelId m_Label;
};
