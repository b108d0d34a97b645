#pragma once
// Open-addressing hash table with stored hashes: the common core of core::hash_set and
// core::hash_map.
//
// A slot is the stored 32-bit hash followed by the element, padded to the element's alignment.
// 0xFFFFFFFF marks an empty slot and 0xFFFFFFFE a deleted one; a live slot stores the element's
// hash with its two low bits cleared, so it never equals either marker. The bucket count n is
// a power of two (1 for the shared empty table, otherwise at least 64), and the mask is
// (n - 1) x U, where U is the largest power of two dividing the slot size: (hash & mask) x
// (slot size / U) is then directly the byte offset of the hash's home slot. Probing steps by
// 1, 2, 3, ... buckets (triangular offsets) and ends at the first empty slot. At most
// floor(2n/3) slots are ever filled, and the free budget counts the empty slots that inserts
// may still take before the next rehash; erasing leaves a deleted slot and does not give
// budget back, and a rehash at the same size purges deleted slots.
//
// A new or cleared table points at one shared static slot marked empty, so empty tables cost
// no allocation and lookups need no null check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/HashFunctor.h"

namespace core
{
namespace hash_table_detail
{
inline constexpr uint32_t kEmptyHash = 0xFFFFFFFFu;
inline constexpr uint32_t kDeletedHash = 0xFFFFFFFEu;
inline constexpr uint32_t kMinBucketCount = 64;
inline constexpr MemLabelId kDefaultLabel = kMemHashMap;

// One slot marked empty; never written, never freed.
extern const uint32_t kSharedEmptySlot[];

void* AllocateSlots(size_t bytes, size_t alignment, MemLabelId label);
void FreeSlots(void* slots, MemLabelId label);
[[noreturn]] void ReportTableTooLarge(uint32_t bucketCount);

inline constexpr uint32_t LoadLimit(uint32_t bucketCount)
{
    return static_cast<uint32_t>(uint64_t(bucketCount) * 2 / 3);
}

struct identity
{
    template <class T>
    const T& operator()(const T& value) const
    {
        return value;
    }
};

struct select_first
{
    template <class P>
    const typename P::first_type& operator()(const P& pair) const
    {
        return pair.first;
    }
};
} // namespace hash_table_detail

template <class Key, class Value, class KeyOfValue, class Hash, class Equal>
class hash_table
{
    static constexpr size_t kValueOffset = alignof(Value) > 4 ? alignof(Value) : 4;
    static constexpr size_t kSlotAlignment = alignof(Value) > 4 ? alignof(Value) : 4;

public:
    static constexpr size_t kSlotSize =
        (kValueOffset + sizeof(Value) + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment;
    // Largest power of two that divides the slot size.
    static constexpr uint32_t kMaskUnit = static_cast<uint32_t>(kSlotSize & (~kSlotSize + 1));

private:
    static constexpr size_t kStride = kSlotSize / kMaskUnit;
    static_assert(kMaskUnit >= 4, "slots hold a 32-bit hash, so their size is a multiple of 4");
    static_assert(kMaskUnit <= 0x80000000u, "slot too large");

    template <bool IsConst>
    class iterator_base
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Value;
        using difference_type = ptrdiff_t;
        using pointer = std::conditional_t<IsConst, const Value*, Value*>;
        using reference = std::conditional_t<IsConst, const Value&, Value&>;
        using slot_pointer = std::conditional_t<IsConst, const char*, char*>;

        iterator_base() = default;
        iterator_base(slot_pointer slot, slot_pointer end) : m_Slot(slot), m_End(end) {}
        template <bool OtherConst, class = std::enable_if_t<IsConst && !OtherConst>>
        iterator_base(const iterator_base<OtherConst>& other) : m_Slot(other.m_Slot), m_End(other.m_End)
        {
        }

        reference operator*() const { return *operator->(); }
        pointer operator->() const { return std::launder(reinterpret_cast<pointer>(m_Slot + kValueOffset)); }
        iterator_base& operator++()
        {
            m_Slot += kSlotSize;
            SkipUnused();
            return *this;
        }
        iterator_base operator++(int)
        {
            iterator_base previous = *this;
            ++*this;
            return previous;
        }
        friend bool operator==(const iterator_base& a, const iterator_base& b) { return a.m_Slot == b.m_Slot; }
        friend bool operator!=(const iterator_base& a, const iterator_base& b) { return a.m_Slot != b.m_Slot; }

        // Moves forward to the first live slot at or after the current one.
        void SkipUnused()
        {
            while (m_Slot != m_End && SlotHash(m_Slot) >= hash_table_detail::kDeletedHash)
                m_Slot += kSlotSize;
        }

    private:
        friend class hash_table;
        template <bool>
        friend class iterator_base;
        slot_pointer m_Slot = nullptr;
        slot_pointer m_End = nullptr;
    };

public:
    using key_type = Key;
    using value_type = Value;
    using size_type = size_t;
    using hasher = Hash;
    using key_equal = Equal;
    using iterator = iterator_base<false>;
    using const_iterator = iterator_base<true>;

    hash_table() : hash_table(hash_table_detail::kDefaultLabel) {}
    explicit hash_table(MemLabelId label, const Hash& hashFunction = Hash(), const Equal& equal = Equal())
        : m_Slots(SharedEmptySlots()), m_Label(label), m_Hash(hashFunction), m_Equal(equal)
    {
    }

    // A copy has the source's label and bucket count, with every element at the same slot.
    hash_table(const hash_table& other)
        : m_Slots(SharedEmptySlots()), m_Label(other.m_Label), m_Hash(other.m_Hash), m_Equal(other.m_Equal)
    {
        CopyFrom(other);
    }

    hash_table(hash_table&& other) noexcept
        : m_Slots(other.m_Slots),
          m_Mask(other.m_Mask),
          m_Count(other.m_Count),
          m_FreeBudget(other.m_FreeBudget),
          m_Label(other.m_Label),
          m_Hash(std::move(other.m_Hash)),
          m_Equal(std::move(other.m_Equal))
    {
        other.ResetToSharedEmpty();
    }

    // Assignment keeps this table's label; the elements are copied into memory of that label.
    hash_table& operator=(const hash_table& other)
    {
        if (this != &other)
        {
            clear();
            m_Hash = other.m_Hash;
            m_Equal = other.m_Equal;
            CopyFrom(other);
        }
        return *this;
    }

    hash_table& operator=(hash_table&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            swap(other);
        }
        return *this;
    }

    ~hash_table() { DestroyAndFree(); }

    iterator begin()
    {
        iterator it(m_Slots, SlotsEnd());
        it.SkipUnused();
        return it;
    }
    iterator end() { return iterator(SlotsEnd(), SlotsEnd()); }
    const_iterator begin() const
    {
        const_iterator it(m_Slots, SlotsEnd());
        it.SkipUnused();
        return it;
    }
    const_iterator end() const { return const_iterator(SlotsEnd(), SlotsEnd()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    uint32_t bucket_count() const { return m_Mask / kMaskUnit + 1; }
    MemLabelId get_memory_label() const { return m_Label; }

    template <class K>
    iterator find(const K& key)
    {
        char* slot = FindSlot(key);
        return iterator(slot, SlotsEnd());
    }

    template <class K>
    const_iterator find(const K& key) const
    {
        const char* slot = const_cast<hash_table*>(this)->FindSlot(key);
        return const_iterator(slot, SlotsEnd());
    }

    template <class K>
    size_t count(const K& key) const
    {
        return find(key) != end() ? 1 : 0;
    }
    template <class K>
    bool contains(const K& key) const
    {
        return find(key) != end();
    }

    // Returns the slot holding an element with the value's key; an existing element is left
    // unchanged and reported with the flag clear.
    std::pair<iterator, bool> insert(const Value& value)
    {
        // An element of this table may move in a rehash before it is copied.
        if (ContainsAddress(&value))
            return insert(Value(value));
        return InsertWith(KeyOfValue()(value), [&](void* memory) { new (memory) Value(value); });
    }

    std::pair<iterator, bool> insert(Value&& value)
    {
        if (ContainsAddress(&value))
            return insert(Value(static_cast<const Value&>(value)));
        const auto& key = KeyOfValue()(value);
        return InsertWith(key, [&](void* memory) { new (memory) Value(std::move(value)); });
    }

    // Destroys the element and marks its slot deleted.
    void erase(iterator position)
    {
        char* slot = position.m_Slot;
        std::launder(reinterpret_cast<Value*>(slot + kValueOffset))->~Value();
        SlotHash(slot) = hash_table_detail::kDeletedHash;
        m_Count--;
    }

    void erase(const_iterator position) { erase(iterator(const_cast<char*>(position.m_Slot), SlotsEnd())); }

    template <class K>
    size_t erase(const K& key)
    {
        iterator it = find(key);
        if (it == end())
            return 0;
        erase(it);
        return 1;
    }

    // Destroys every element and frees the slots; the table is empty again and allocation-free.
    void clear()
    {
        DestroyAndFree();
        ResetToSharedEmpty();
    }

    // Makes room for count elements without a further rehash.
    void reserve(size_t count)
    {
        if (count <= m_Count + m_FreeBudget)
            return;
        uint32_t buckets = hash_table_detail::kMinBucketCount;
        while (hash_table_detail::LoadLimit(buckets) < count)
        {
            if (uint64_t(buckets) * 2 * kMaskUnit > 0x100000000ull)
                hash_table_detail::ReportTableTooLarge(buckets * 2);
            buckets *= 2;
        }
        if (buckets > bucket_count())
            Rehash(buckets);
    }

    void swap(hash_table& other) noexcept
    {
        std::swap(m_Slots, other.m_Slots);
        std::swap(m_Mask, other.m_Mask);
        std::swap(m_Count, other.m_Count);
        std::swap(m_FreeBudget, other.m_FreeBudget);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Hash, other.m_Hash);
        std::swap(m_Equal, other.m_Equal);
    }

    // The hash as the table stores it.
    template <class K>
    uint32_t stored_hash(const K& key) const
    {
        return static_cast<uint32_t>(m_Hash(key)) & ~3u;
    }

    // Slots that inserts may still fill before the next rehash.
    uint32_t free_budget() const { return m_FreeBudget; }

protected:
    // True when the address lies in this table's slots: such an argument may move or vanish
    // when an insert rehashes.
    bool ContainsAddress(const void* address) const
    {
        const char* p = static_cast<const char*>(address);
        return !IsSharedEmpty() && std::less_equal<const char*>()(m_Slots, p) &&
               std::less<const char*>()(p, SlotsEnd());
    }

    template <class K, class Construct>
    std::pair<iterator, bool> InsertWith(const K& key, Construct&& construct)
    {
        const uint32_t hash = stored_hash(key);
        if (m_FreeBudget == 0)
            GrowOrPurge();

        char* firstDeleted = nullptr;
        uint32_t offset = hash & m_Mask;
        for (uint32_t step = 1;; ++step)
        {
            char* slot = SlotAt(offset);
            const uint32_t slotHash = SlotHash(slot);
            if (slotHash == hash && m_Equal(KeyOfValue()(SlotValue(slot)), key))
                return {iterator(slot, SlotsEnd()), false};
            if (slotHash == hash_table_detail::kEmptyHash)
            {
                if (firstDeleted == nullptr)
                {
                    firstDeleted = slot;
                    m_FreeBudget--;
                }
                break;
            }
            if (slotHash == hash_table_detail::kDeletedHash && firstDeleted == nullptr)
                firstDeleted = slot;
            offset = (offset + step * kMaskUnit) & m_Mask;
        }
        construct(firstDeleted + kValueOffset);
        SlotHash(firstDeleted) = hash;
        m_Count++;
        return {iterator(firstDeleted, SlotsEnd()), true};
    }

private:
    static char* SharedEmptySlots()
    {
        return const_cast<char*>(reinterpret_cast<const char*>(hash_table_detail::kSharedEmptySlot));
    }
    static uint32_t& SlotHash(char* slot) { return *reinterpret_cast<uint32_t*>(slot); }
    static uint32_t SlotHash(const char* slot) { return *reinterpret_cast<const uint32_t*>(slot); }
    static Value& SlotValue(char* slot) { return *std::launder(reinterpret_cast<Value*>(slot + kValueOffset)); }

    bool IsSharedEmpty() const { return m_Slots == SharedEmptySlots(); }
    char* SlotAt(uint32_t maskedOffset) const { return m_Slots + size_t(maskedOffset) * kStride; }
    char* SlotsEnd() const { return m_Slots + size_t(bucket_count()) * kSlotSize; }

    template <class K>
    char* FindSlot(const K& key)
    {
        const uint32_t hash = stored_hash(key);
        uint32_t offset = hash & m_Mask;
        for (uint32_t step = 1;; ++step)
        {
            char* slot = SlotAt(offset);
            const uint32_t slotHash = SlotHash(slot);
            if (slotHash == hash && m_Equal(KeyOfValue()(SlotValue(slot)), key))
                return slot;
            if (slotHash == hash_table_detail::kEmptyHash)
                return SlotsEnd();
            offset = (offset + step * kMaskUnit) & m_Mask;
        }
    }

    // The free budget ran out: with few live elements the deleted slots are purged at the same
    // size, otherwise the bucket count doubles (64 for the shared empty table).
    void GrowOrPurge()
    {
        const uint32_t buckets = bucket_count();
        if (IsSharedEmpty())
            Rehash(hash_table_detail::kMinBucketCount);
        else if (2 * uint64_t(m_Count) < hash_table_detail::LoadLimit(buckets))
            Rehash(buckets);
        else
        {
            if (uint64_t(buckets) * 2 * kMaskUnit > 0x100000000ull)
                hash_table_detail::ReportTableTooLarge(buckets * 2);
            Rehash(buckets * 2);
        }
    }

    void Rehash(uint32_t newBucketCount)
    {
        char* newSlots = static_cast<char*>(
            hash_table_detail::AllocateSlots(size_t(newBucketCount) * kSlotSize, kSlotAlignment, m_Label));
        memset(newSlots, 0xFF, size_t(newBucketCount) * kSlotSize);
        const uint32_t newMask = (newBucketCount - 1) * kMaskUnit;

        char* const oldEnd = SlotsEnd();
        for (char* slot = m_Slots; slot != oldEnd; slot += kSlotSize)
        {
            const uint32_t hash = SlotHash(slot);
            if (hash >= hash_table_detail::kDeletedHash)
                continue;
            uint32_t offset = hash & newMask;
            char* target = newSlots + size_t(offset) * kStride;
            for (uint32_t step = 1; SlotHash(target) != hash_table_detail::kEmptyHash; ++step)
            {
                offset = (offset + step * kMaskUnit) & newMask;
                target = newSlots + size_t(offset) * kStride;
            }
            Value& value = SlotValue(slot);
            new (target + kValueOffset) Value(std::move(value));
            value.~Value();
            SlotHash(target) = hash;
        }

        if (!IsSharedEmpty())
            hash_table_detail::FreeSlots(m_Slots, m_Label);
        m_Slots = newSlots;
        m_Mask = newMask;
        m_FreeBudget = hash_table_detail::LoadLimit(newBucketCount) - m_Count;
    }

    void CopyFrom(const hash_table& other)
    {
        if (other.IsSharedEmpty())
            return;
        const uint32_t buckets = other.bucket_count();
        char* slots =
            static_cast<char*>(hash_table_detail::AllocateSlots(size_t(buckets) * kSlotSize, kSlotAlignment, m_Label));
        for (size_t i = 0; i < buckets; ++i)
        {
            const char* source = other.m_Slots + i * kSlotSize;
            char* target = slots + i * kSlotSize;
            const uint32_t hash = SlotHash(source);
            if (hash < hash_table_detail::kDeletedHash)
                new (target + kValueOffset) Value(*std::launder(reinterpret_cast<const Value*>(source + kValueOffset)));
            SlotHash(target) = hash;
        }
        m_Slots = slots;
        m_Mask = other.m_Mask;
        m_Count = other.m_Count;
        m_FreeBudget = other.m_FreeBudget;
    }

    void DestroyAndFree()
    {
        if (IsSharedEmpty())
            return;
        if constexpr (!std::is_trivially_destructible_v<Value>)
        {
            char* const slotsEnd = SlotsEnd();
            for (char* slot = m_Slots; slot != slotsEnd; slot += kSlotSize)
                if (SlotHash(slot) < hash_table_detail::kDeletedHash)
                    SlotValue(slot).~Value();
        }
        hash_table_detail::FreeSlots(m_Slots, m_Label);
    }

    void ResetToSharedEmpty()
    {
        m_Slots = SharedEmptySlots();
        m_Mask = 0;
        m_Count = 0;
        m_FreeBudget = 0;
    }

    char* m_Slots;
    uint32_t m_Mask = 0;
    uint32_t m_Count = 0;
    uint32_t m_FreeBudget = 0;
    MemLabelId m_Label;
    [[no_unique_address]] Hash m_Hash;
    [[no_unique_address]] Equal m_Equal;
};
} // namespace core
