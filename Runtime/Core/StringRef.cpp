/*
 * Searches and orders views by index and raw bytes, without allocating or needing a terminator.
 * Text search and ordering share one memcmp wrapper, and a failed search reports npos. The
 * explicit instantiation at the end supplies these members for the extern template declared in the
 * header.
 */
#include "Runtime/Core/StringRef.h"
#include <cstring>

namespace core
{
namespace
{
inline int CompareChars(const char* a, const char* b, size_t n)
{
    // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
    return n == 0 ? 0 : memcmp(a, b, n);
}
} // namespace

template <typename TChar>
typename basic_string_ref<TChar>::size_type basic_string_ref<TChar>::find(TChar c, size_type pos) const noexcept
{
    for (size_type i = pos; i < m_size; ++i)
        if (m_data[i] == c)
            return i;
    return npos;
}

template <typename TChar>
typename basic_string_ref<TChar>::size_type basic_string_ref<TChar>::find(basic_string_ref text,
                                                                          size_type pos) const noexcept
{
    if (text.m_size == 0)
        return pos <= m_size ? pos : npos;
    // Testing pos first keeps the subtraction from wrapping.
    if (pos > m_size || text.m_size > m_size - pos)
        return npos;
    const size_type last = m_size - text.m_size;
    for (size_type i = pos; i <= last; ++i)
        if (m_data[i] == text.m_data[0] && CompareChars(m_data + i, text.m_data, text.m_size * sizeof(TChar)) == 0)
            return i;
    return npos;
}

template <typename TChar>
typename basic_string_ref<TChar>::size_type basic_string_ref<TChar>::rfind(TChar c, size_type pos) const noexcept
{
    if (m_size == 0)
        return npos;
    for (size_type i = pos < m_size ? pos : m_size - 1;; --i)
    {
        if (m_data[i] == c)
            return i;
        // The index is unsigned, so the loop has to stop at 0 before it decrements.
        if (i == 0)
            return npos;
    }
}

template <typename TChar>
int basic_string_ref<TChar>::compare(basic_string_ref other) const noexcept
{
    const size_type common = m_size < other.m_size ? m_size : other.m_size;
    const int r = CompareChars(m_data, other.m_data, common * sizeof(TChar));
    if (r != 0)
        return r;
    return m_size < other.m_size ? -1 : (m_size > other.m_size ? 1 : 0);
}

template class basic_string_ref<char>;
} // namespace core
