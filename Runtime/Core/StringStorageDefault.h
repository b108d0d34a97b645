#pragma once
// Storage of the engine string. Three states:
//  - inline:   m_data is null; up to kInlineCapacity characters and their terminating zero
//              live in the object itself;
//  - heap:     m_data points at an owned block of m_capacity + 1 characters, 16-byte aligned,
//              allocated and freed with m_label;
//  - external: m_data set and m_capacity 0; the string is a read-only view of m_size characters
//              that someone else keeps alive. It never writes or frees them.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace core
{
template <typename TChar>
class StringStorageDefault
{
public:
    typedef TChar value_type;
    typedef size_t size_type;

    static constexpr size_type kInlineBytes = 16;
    static constexpr size_type kInlineLength = kInlineBytes / sizeof(TChar);
    static constexpr size_type kInlineCapacity = kInlineLength - 1;

    StringStorageDefault() noexcept : StringStorageDefault(MemLabelId{kMemStringId}) {}
    explicit StringStorageDefault(MemLabelId label) noexcept : m_data(nullptr), m_capacity(0), m_size(0), m_label(label)
    {
    }
    // Takes the other storage as it is (label included); the other is left empty and inline.
    StringStorageDefault(StringStorageDefault&& other) noexcept;
    StringStorageDefault(const StringStorageDefault&) = delete;
    StringStorageDefault& operator=(const StringStorageDefault&) = delete;
    ~StringStorageDefault()
    {
        if (is_heap())
            FreeWithLabel(m_data, m_label);
    }

    bool is_inline() const noexcept { return m_data == nullptr; }
    bool is_heap() const noexcept { return m_data != nullptr && m_capacity != 0; }
    bool is_external() const noexcept { return m_data != nullptr && m_capacity == 0; }
    // False only for a view of someone else's characters.
    bool owns_data() const noexcept { return m_data == nullptr || m_capacity != 0; }

    const TChar* data() const noexcept { return m_data != nullptr ? m_data : m_inline; }
    size_type size() const noexcept { return m_size; }
    // Characters the string can hold without new storage; a view counts as full.
    size_type capacity() const noexcept
    {
        return m_data == nullptr ? kInlineCapacity : (m_capacity != 0 ? m_capacity : m_size);
    }
    MemLabelId get_memory_label() const noexcept { return m_label; }

    // Frees an owned heap block with the label and leaves the string empty and inline.
    void deallocate() noexcept;

protected:
    TChar* mutable_data() noexcept { return m_data != nullptr ? m_data : m_inline; }
    void reset_to_empty_inline() noexcept
    {
        m_data = nullptr;
        m_capacity = 0;
        m_size = 0;
    }
    // Heap block for capacity characters plus the terminator, with the string's label.
    TChar* allocate_block(size_type capacity) const;
    TChar* reallocate_block(TChar* block, size_type capacity) const;
    void free_block(TChar* block) const noexcept { FreeWithLabel(block, m_label); }
    // Exchanges every member with the other storage, labels included.
    void swap_storage(StringStorageDefault& other) noexcept;

    TChar* m_data;
    union
    {
        uint64_t m_capacity;
        TChar m_inline[kInlineLength];
    };
    size_type m_size;
    MemLabelId m_label;
};

extern template class StringStorageDefault<char>;
} // namespace core
