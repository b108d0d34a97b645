#pragma once
// GfxDoubleCache: a hash table that any thread reads without a lock while writers, serialized by
// a mutex, publish a new table. A published table is never written: an insertion copies the
// live entries into a new table (with twice the buckets when the insertion would take it past
// half occupancy), adds the key and publishes the copy. A replaced table is kept until a writer
// sees no reader inside the cache (it looks on every write and never waits for one), so a
// reader that loaded it keeps a valid table and an insertion is never held up by readers that
// keep reading. Flush releases the values once the readers inside have left (they only probe),
// so what a reader takes from a value inside Find stays valid.
//
// Keys are compared and hashed by their bytes (xxHash32, seed 0x8f37154b) unless the user gives a
// hasher and an equality. A key whose bytes are all 0xFE marks an empty slot and all 0xFF a
// deleted one: neither can be stored.
//
// Tables and their slots live under the memory label given at construction.
//
//   GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*> cache(kMemGfxDevice);
//   VertexDeclaration* decl = cache.Get(layout, [&](const VertexChannelsInfo& key) { return Create(key); });
//   cache.Find(key, [&](VertexDeclaration* const& value) { use(value); });
#include <sparsehash/dense_hash_map>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>
#include <utility>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"

// xxHash32 with the seed 0x8f37154b.
uint32_t GfxGenericHashBytes(const void* bytes, size_t size);

// xxHash32 over the key's bytes.
template <class Key>
struct GfxGenericHash
{
    size_t operator()(const Key& key) const { return GfxGenericHashBytes(&key, sizeof(Key)); }
};

// Byte-wise equality, for keys without an operator== or with padding that is always zeroed.
template <class Key>
struct MemCmpEqualTo
{
    bool operator()(const Key& a, const Key& b) const { return memcmp(&a, &b, sizeof(Key)) == 0; }
};

// The reserved keys: all bytes 0xFE (empty) and all bytes 0xFF (deleted).
template <class Key>
struct GfxDoubleCacheDefaultEmptyDeletedGenerator
{
    static Key Empty() { return Filled(0xFE); }
    static Key Deleted() { return Filled(0xFF); }
    static bool IsReserved(const Key& key)
    {
        const Key empty = Empty();
        const Key deleted = Deleted();
        return memcmp(&key, &empty, sizeof(Key)) == 0 || memcmp(&key, &deleted, sizeof(Key)) == 0;
    }

private:
    static Key Filled(unsigned char byte)
    {
        Key key;
        memset(static_cast<void*>(&key), byte, sizeof(Key));
        return key;
    }
};

template <class Key, class Value, class Hash = GfxGenericHash<Key>, class Equal = MemCmpEqualTo<Key>,
          class Reserved = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>>
class GfxDoubleCache
{
    static_assert(std::is_trivially_copyable<Key>::value, "keys are hashed and compared by their bytes");

public:
    static constexpr size_t kInitialBuckets = 32;

    explicit GfxDoubleCache(MemLabelId label) : m_Label(label), m_Table(nullptr), m_Readers(0), m_Retired(label) {}
    // Static caches die after the memory manager at process exit, when freeing does nothing; the
    // pointers stay so that leak checkers still see the blocks as held.
    ~GfxDoubleCache()
    {
        for (Table* table : m_Retired)
            TEVRA_DELETE(table, m_Label);
        TEVRA_DELETE(m_Table.load(), m_Label);
    }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    // Builds the first table (32 buckets) unless there is one. Writers build it when needed.
    void Init()
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Table.load(std::memory_order_relaxed) == nullptr)
            m_Table.store(NewTable(kInitialBuckets), std::memory_order_release);
    }

    // The key's value, made by create(key) the first time the key is asked for (under the writers'
    // mutex); a reserved key gets a default value. Any thread.
    template <class Create>
    Value Get(const Key& key, Create&& create)
    {
        Value found{};
        if (Find(key, [&](const Value& value) { found = value; }))
            return found;
        if (Reserved::IsReserved(key))
            return Value{}; // cannot be stored, so nothing is made that no one would own
        Mutex::AutoLock lock(m_Mutex);
        // Another writer may have stored it while this thread waited.
        if (FindIn(m_Table.load(std::memory_order_relaxed), key, found))
            return found;
        Value made = create(key);
        Publish(key, made);
        return made;
    }

    // Calls found(value) for a stored key; false when absent. Any thread, no lock.
    template <class Found>
    bool Find(const Key& key, Found&& found) const
    {
        if (Reserved::IsReserved(key))
            return false;
        m_Readers.fetch_add(1, std::memory_order_seq_cst);
        const Table* table = m_Table.load(std::memory_order_seq_cst);
        bool hit = false;
        if (table != nullptr)
        {
            typename Table::const_iterator it = table->find(key);
            if (it != table->end())
            {
                found(it->second);
                hit = true;
            }
        }
        m_Readers.fetch_sub(1, std::memory_order_seq_cst);
        return hit;
    }

    // Adds the value unless the key is stored already (or reserved); false (value not kept) then.
    bool Insert(const Key& key, const Value& value)
    {
        if (Reserved::IsReserved(key))
            return false;
        Mutex::AutoLock lock(m_Mutex);
        Value existing{};
        if (FindIn(m_Table.load(std::memory_order_relaxed), key, existing))
            return false;
        Publish(key, value);
        return true;
    }

    // Empties the cache: release(value) runs for every value once no reader can see it.
    template <class Release>
    void Flush(Release&& release)
    {
        Mutex::AutoLock lock(m_Mutex);
        Table* old = m_Table.exchange(NewTable(kInitialBuckets), std::memory_order_seq_cst);
        WaitForReaders();
        FreeRetired();
        if (old == nullptr)
            return;
        for (typename Table::iterator it = old->begin(); it != old->end(); ++it)
            release(it->second);
        TEVRA_DELETE(old, m_Label);
    }

    // Flush without releasing anything: the table goes back to 32 empty buckets.
    void Clear()
    {
        Flush([](Value&) {});
    }

    // Frees the current table once no reader is inside; the cache builds a new one on its next
    // write.
    void Cleanup()
    {
        Mutex::AutoLock lock(m_Mutex);
        Table* old = m_Table.exchange(nullptr, std::memory_order_seq_cst);
        WaitForReaders();
        FreeRetired();
        TEVRA_DELETE(old, m_Label);
    }

    // Replaced tables still waiting for their readers to leave.
    size_t GetRetiredCount() const
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Retired.size();
    }

    size_t GetCount() const
    {
        Mutex::AutoLock lock(m_Mutex);
        const Table* table = m_Table.load(std::memory_order_relaxed);
        return table != nullptr ? table->size() : 0;
    }

    size_t GetBucketCount() const
    {
        Mutex::AutoLock lock(m_Mutex);
        const Table* table = m_Table.load(std::memory_order_relaxed);
        return table != nullptr ? table->bucket_count() : 0;
    }

private:
    typedef std::pair<const Key, Value> Slot;
    typedef stl_allocator<Slot> SlotAllocator;
    typedef google::dense_hash_map<Key, Value, Hash, Equal, SlotAllocator> Table;

    Table* NewTable(size_t buckets) const
    {
        // A dense_hash_map sized for n items takes the fewest buckets (at least 32) that keep n
        // under half: n = buckets / 2 - 1 asks for exactly `buckets`.
        Table* table = TEVRA_NEW(Table, m_Label)(buckets / 2 - 1, Hash(), Equal(), SlotAllocator(m_Label));
        table->set_empty_key(Reserved::Empty());
        table->set_deleted_key(Reserved::Deleted());
        return table;
    }

    void WaitForReaders() const
    {
        // Readers only probe the table: they leave quickly.
        while (m_Readers.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }

    // Under the mutex, with no reader inside: frees every replaced table.
    void FreeRetired()
    {
        if (m_Retired.empty())
            return;
        for (Table* table : m_Retired)
            TEVRA_DELETE(table, m_Label);
        m_Retired.clear_dealloc();
    }

    static bool FindIn(const Table* table, const Key& key, Value& value)
    {
        if (table == nullptr)
            return false;
        typename Table::const_iterator it = table->find(key);
        if (it == table->end())
            return false;
        value = it->second;
        return true;
    }

    // Under the mutex: publishes a copy of the live table with the key added.
    void Publish(const Key& key, const Value& value)
    {
        Table* old = m_Table.load(std::memory_order_relaxed);
        const size_t count = old != nullptr ? old->size() : 0;
        size_t buckets = old != nullptr ? old->bucket_count() : kInitialBuckets;
        while (count + 1 > buckets / 2)
            buckets *= 2;
        Table* table = NewTable(buckets);
        if (old != nullptr)
            for (typename Table::const_iterator it = old->begin(); it != old->end(); ++it)
                table->insert(*it);
        table->insert(Slot(key, value));
        m_Table.store(table, std::memory_order_seq_cst);
        // A reader that arrives from now on loads the new table; with none inside, no one can
        // still be in a replaced one.
        if (m_Readers.load(std::memory_order_seq_cst) == 0)
        {
            FreeRetired();
            TEVRA_DELETE(old, m_Label);
        }
        else if (old != nullptr)
        {
            m_Retired.push_back(old);
        }
    }

    MemLabelId m_Label;
    std::atomic<Table*> m_Table;
    mutable std::atomic<int> m_Readers;
    dynamic_array<Table*> m_Retired;
    mutable Mutex m_Mutex;
};
