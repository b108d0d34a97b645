/*
 * Moves, swaps and releases string storage, and gets its heap blocks from the label-aware
 * allocator. Inline characters and the heap capacity share one union, so a transfer copies the
 * whole union whatever the state. Blocks are obtained with the string's own label, which therefore
 * has to travel with the pointer whenever storage changes hands.
 */
#include "Runtime/Core/StringStorageDefault.h"
#include <cstring>

namespace core
{
namespace
{
// Bytes for capacity characters and a terminator; a request that cannot be represented is
// passed on as the largest size so that the memory manager reports it instead of wrapping.
template <typename TChar>
size_t BlockBytes(size_t capacity)
{
    // For char the limit is the largest size_t itself; any smaller capacity leaves room for the
    // terminator without wrapping.
    const size_t maxChars = static_cast<size_t>(-1) / sizeof(TChar);
    if (capacity >= maxChars)
        return static_cast<size_t>(-1);
    return (capacity + 1) * sizeof(TChar);
}
} // namespace

template <typename TChar>
StringStorageDefault<TChar>::StringStorageDefault(StringStorageDefault&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_label(other.m_label)
{
    // These 16 bytes hold either the inline text or the capacity, so one copy serves all three
    // states.
    memcpy(m_inline, other.m_inline, sizeof(m_inline));
    // Without this reset both destructors would free the same block.
    other.reset_to_empty_inline();
}

template <typename TChar>
void StringStorageDefault<TChar>::deallocate() noexcept
{
    // A view is skipped, since its characters belong to someone else.
    if (is_heap())
        free_block(m_data);
    reset_to_empty_inline();
}

template <typename TChar>
TChar* StringStorageDefault<TChar>::allocate_block(size_type capacity) const
{
    return static_cast<TChar*>(
        AllocateAligned(BlockBytes<TChar>(capacity), 16, m_label, kAllocateOptionNone, __FILE__, __LINE__));
}

template <typename TChar>
TChar* StringStorageDefault<TChar>::reallocate_block(TChar* block, size_type capacity) const
{
    return static_cast<TChar*>(
        ReallocateAligned(block, BlockBytes<TChar>(capacity), 16, m_label, kAllocateOptionNone, __FILE__, __LINE__));
}

template <typename TChar>
void StringStorageDefault<TChar>::swap_storage(StringStorageDefault& other) noexcept
{
    TChar* data = m_data;
    m_data = other.m_data;
    other.m_data = data;

    TChar buffer[kInlineLength];
    memcpy(buffer, m_inline, sizeof(buffer));
    memcpy(m_inline, other.m_inline, sizeof(buffer));
    memcpy(other.m_inline, buffer, sizeof(buffer));

    const size_type size = m_size;
    m_size = other.m_size;
    other.m_size = size;

    const MemLabelId label = m_label;
    m_label = other.m_label;
    other.m_label = label;
}

// The layout is part of the engine's contract: data pointer, 16-byte union, size, label.
template <typename TChar>
struct StringStorageLayoutCheck : StringStorageDefault<TChar>
{
    static void Check()
    {
        static_assert(offsetof(StringStorageLayoutCheck, m_data) == 0);
        static_assert(offsetof(StringStorageLayoutCheck, m_capacity) == 8);
        static_assert(offsetof(StringStorageLayoutCheck, m_inline) == 8);
        static_assert(sizeof(StringStorageLayoutCheck::m_inline) == 16);
        static_assert(offsetof(StringStorageLayoutCheck, m_size) == 24);
        static_assert(offsetof(StringStorageLayoutCheck, m_label) == 32);
    }
};
// Instantiating the struct compiles Check, so its assertions are evaluated at build time without a
// call.
template struct StringStorageLayoutCheck<char>;
static_assert(sizeof(StringStorageDefault<char>) == 40);

template class StringStorageDefault<char>;
} // namespace core
