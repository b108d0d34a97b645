#pragma once
// A read-only view of characters kept alive by someone else: a pointer and a length. It never
// owns, frees or writes the characters and need not be zero-terminated.
#include <cstddef>

namespace core
{
template <typename TChar>
class basic_string_ref
{
public:
    typedef TChar value_type;
    typedef size_t size_type;
    typedef const TChar* const_iterator;
    typedef const TChar* iterator;
    static constexpr size_type npos = static_cast<size_type>(-1);

    constexpr basic_string_ref() noexcept : m_data(nullptr), m_size(0) {}
    constexpr basic_string_ref(const TChar* data, size_type size) noexcept : m_data(data), m_size(size) {}
    // From a zero-terminated text; a null text is an empty view.
    constexpr basic_string_ref(const TChar* text) noexcept : m_data(text), m_size(Length(text)) {}

    constexpr const TChar* data() const noexcept { return m_data; }
    constexpr size_type size() const noexcept { return m_size; }
    constexpr size_type length() const noexcept { return m_size; }
    constexpr bool empty() const noexcept { return m_size == 0; }
    constexpr const_iterator begin() const noexcept { return m_data; }
    constexpr const_iterator end() const noexcept { return m_data + m_size; }
    constexpr const TChar& operator[](size_type i) const noexcept { return m_data[i]; }
    constexpr const TChar& front() const noexcept { return m_data[0]; }
    constexpr const TChar& back() const noexcept { return m_data[m_size - 1]; }

    // The characters from pos, at most count of them; a pos past the end gives an empty view
    // at the end.
    constexpr basic_string_ref substr(size_type pos, size_type count = npos) const noexcept
    {
        if (pos > m_size)
            pos = m_size;
        const size_type rest = m_size - pos;
        return basic_string_ref(m_data + pos, count < rest ? count : rest);
    }

    // First index at or after pos holding c (or where text starts), npos when absent.
    size_type find(TChar c, size_type pos = 0) const noexcept;
    size_type find(basic_string_ref text, size_type pos = 0) const noexcept;
    // Last index at or before pos holding c, npos when absent.
    size_type rfind(TChar c, size_type pos = npos) const noexcept;

    // Byte-wise comparison of unsigned characters; on an equal common prefix the shorter is less.
    int compare(basic_string_ref other) const noexcept;

    friend bool operator==(basic_string_ref a, basic_string_ref b) noexcept { return a.compare(b) == 0; }
    friend bool operator<(basic_string_ref a, basic_string_ref b) noexcept { return a.compare(b) < 0; }
    friend bool operator>(basic_string_ref a, basic_string_ref b) noexcept { return b.compare(a) < 0; }
    friend bool operator<=(basic_string_ref a, basic_string_ref b) noexcept { return a.compare(b) <= 0; }
    friend bool operator>=(basic_string_ref a, basic_string_ref b) noexcept { return a.compare(b) >= 0; }

private:
    static constexpr size_type Length(const TChar* text) noexcept
    {
        if (text == nullptr)
            return 0;
        size_type n = 0;
        while (text[n] != TChar())
            ++n;
        return n;
    }

    const TChar* m_data;
    size_type m_size;
};

typedef basic_string_ref<char> string_ref;

extern template class basic_string_ref<char>;
} // namespace core
