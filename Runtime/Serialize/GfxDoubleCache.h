#pragma once
// GfxDoubleCache: a hash table from 64-bit keys to small values that any thread reads without a
// lock while writers, serialized by a mutex, publish a new copy of the table. A reader never
// sees a table change under it: the old table is freed only once no reader is inside it, and a
// value's resources (say, a reference it holds) are released only after that too, so what a
// reader takes from a value inside Find stays valid.
//
// Keys 0xFEFEFEFEFEFEFEFE and 0xFFFFFFFFFFFFFFFF mark empty and deleted slots and cannot be
// stored. Writes are rare (once per distinct key between flushes); each copies the table.
//
// The tables and their slots live under the memory label given at construction.
//
//   GfxDoubleCache<Entry, KeyHash> cache(kMemTypeTree);
//   cache.Find(key, [&](const Entry& entry) { use(entry); });
//   cache.Insert(key, entry);
#include <sparsehash/dense_hash_map>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"

template <class Value, class Hash>
class GfxDoubleCache
{
public:
    static constexpr uint64_t kEmptyKey = 0xFEFEFEFEFEFEFEFEull;
    static constexpr uint64_t kDeletedKey = 0xFFFFFFFFFFFFFFFFull;

    explicit GfxDoubleCache(MemLabelId label) : m_Label(label), m_Table(nullptr), m_Readers(0) {}
    ~GfxDoubleCache() { TEVRA_DELETE(m_Table.load(), m_Label); }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    // Calls found(value) for a stored key while the table cannot be freed; false when absent.
    template <class Found>
    bool Find(uint64_t key, Found&& found) const
    {
        if (key == kEmptyKey || key == kDeletedKey)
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

    // Adds the value unless the key is stored already; false (value not kept) in that case.
    bool Insert(uint64_t key, const Value& value)
    {
        if (key == kEmptyKey || key == kDeletedKey)
            return false;
        Mutex::AutoLock lock(m_Mutex);
        Table* old = m_Table.load(std::memory_order_seq_cst);
        if (old != nullptr && old->find(key) != old->end())
            return false;
        Table* table = old != nullptr ? TEVRA_NEW(Table, m_Label)(*old) : NewTable();
        (*table)[key] = value;
        m_Table.store(table, std::memory_order_seq_cst);
        Retire(old);
        return true;
    }

    // Empties the cache: release(value) runs for every value once no reader can see it.
    template <class Release>
    void Flush(Release&& release)
    {
        Mutex::AutoLock lock(m_Mutex);
        Table* old = m_Table.exchange(NewTable(), std::memory_order_seq_cst);
        WaitForReaders();
        if (old != nullptr)
        {
            for (typename Table::iterator it = old->begin(); it != old->end(); ++it)
                release(it->second);
        }
        TEVRA_DELETE(old, m_Label);
    }

    size_t GetCount() const
    {
        Mutex::AutoLock lock(m_Mutex);
        const Table* table = m_Table.load();
        return table != nullptr ? table->size() : 0;
    }

private:
    typedef std::pair<const uint64_t, Value> Slot;
    typedef stl_allocator<Slot> SlotAllocator;
    typedef google::dense_hash_map<uint64_t, Value, Hash, std::equal_to<uint64_t>, SlotAllocator> Table;

    Table* NewTable() const
    {
        Table* table = TEVRA_NEW(Table, m_Label)(32, Hash(), std::equal_to<uint64_t>(), SlotAllocator(m_Label));
        table->set_empty_key(kEmptyKey);
        table->set_deleted_key(kDeletedKey);
        return table;
    }

    void WaitForReaders() const
    {
        // Readers only probe the table: they leave quickly.
        while (m_Readers.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }

    void Retire(Table* old)
    {
        if (old == nullptr)
            return;
        WaitForReaders();
        TEVRA_DELETE(old, m_Label);
    }

    MemLabelId m_Label;
    std::atomic<Table*> m_Table;
    mutable std::atomic<int> m_Readers;
    mutable Mutex m_Mutex;
};
