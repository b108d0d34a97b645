#pragma once
// The engine string: a byte string with small-string storage, heap storage under its own memory
// label, and a non-owning view state (see StringStorageDefault.h).
//
// Rules callers rely on:
//  - the label is fixed at construction and never changed by assignment (move assignment only
//    takes over the other string's heap block when both labels are equal, else it copies);
//  - copying a view yields a view of the same characters; anything that changes a view (append,
//    erase, replace, resize, non-const begin/end/data/operator[]) first copies the characters
//    into owned storage, so the viewed text is never written;
//  - owned strings are always zero-terminated; a view is zero-terminated only when the viewed
//    characters are, so c_str() of a view of a slice is not a terminated text;
//  - positions past the end given to erase, replace, insert or substr are refused with an error.
#include <cstddef>
#include <type_traits>
#include "Runtime/Core/StringRef.h"
#include "Runtime/Core/StringStorageDefault.h"
#include "Runtime/Core/TriviallyRelocatable.h"

namespace core
{
template <typename TChar, typename TStorage = StringStorageDefault<TChar>>
class basic_string : public TStorage
{
public:
    typedef TChar value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef TChar& reference;
    typedef const TChar& const_reference;
    typedef TChar* iterator;
    typedef const TChar* const_iterator;
    static constexpr size_type npos = static_cast<size_type>(-1);

    basic_string() noexcept : TStorage() {}
    explicit basic_string(MemLabelId label) noexcept : TStorage(label) {}
    basic_string(const TChar* text) : TStorage() { assign(text); }
    basic_string(const TChar* text, MemLabelId label) : TStorage(label) { assign(text); }
    basic_string(const TChar* text, size_type length, MemLabelId label = MemLabelId{kMemStringId}) : TStorage(label)
    {
        assign(text, length);
    }
    template <typename TPointer,
              typename = std::enable_if_t<std::is_pointer_v<TPointer> &&
                                          std::is_same_v<std::remove_cv_t<std::remove_pointer_t<TPointer>>, TChar>>>
    basic_string(TPointer first, TPointer last, MemLabelId label) : TStorage(label)
    {
        assign(first, static_cast<size_type>(last - first));
    }
    explicit basic_string(basic_string_ref<TChar> text, MemLabelId label = MemLabelId{kMemStringId}) : TStorage(label)
    {
        assign(text.data(), text.size());
    }
    // Copies keep the source's label unless one is given; a view is copied as a view.
    basic_string(const basic_string& other) : TStorage(other.get_memory_label()) { assign(other); }
    basic_string(const basic_string& other, MemLabelId label) : TStorage(label) { assign(other); }
    basic_string(basic_string&& other) noexcept : TStorage(static_cast<TStorage&&>(other)) {}
    ~basic_string() = default;

    basic_string& operator=(const basic_string& other) { return assign(other); }
    basic_string& operator=(basic_string&& other) noexcept;
    basic_string& operator=(const TChar* text) { return assign(text); }
    basic_string& operator=(basic_string_ref<TChar> text) { return assign(text.data(), text.size()); }

    // Copies length characters in. The source may lie inside this string's own characters.
    basic_string& assign(const TChar* text, size_type length);
    basic_string& assign(const TChar* text);
    // Deep copy of an owned string; a view makes this string a view of the same characters.
    basic_string& assign(const basic_string& other);
    // Makes this string a view of [text, text + length); an owned heap block is freed.
    basic_string& assign_external(const TChar* text, size_type length);
    basic_string& assign_external(const TChar* text);

    basic_string& append(const TChar* text, size_type length);
    basic_string& append(const TChar* text);
    basic_string& append(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& append(basic_string_ref<TChar> text) { return append(text.data(), text.size()); }
    basic_string& append(size_type count, TChar c);
    void push_back(TChar c) { append(&c, 1); }
    void pop_back();
    basic_string& operator+=(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& operator+=(const TChar* text) { return append(text); }
    basic_string& operator+=(basic_string_ref<TChar> text) { return append(text.data(), text.size()); }
    basic_string& operator+=(TChar c) { return append(&c, 1); }

    basic_string& insert(size_type pos, const TChar* text, size_type length) { return replace(pos, 0, text, length); }
    basic_string& insert(size_type pos, const TChar* text);
    basic_string& insert(size_type pos, const basic_string& other)
    {
        return replace(pos, 0, other.data(), other.size());
    }
    // Removes min(count, size - pos) characters at pos.
    basic_string& erase(size_type pos = 0, size_type count = npos);
    // Replaces min(count, size - pos) characters at pos by [text, text + length).
    basic_string& replace(size_type pos, size_type count, const TChar* text, size_type length);
    basic_string& replace(size_type pos, size_type count, const TChar* text);
    basic_string& replace(size_type pos, size_type count, const basic_string& other)
    {
        return replace(pos, count, other.data(), other.size());
    }

    // Sets the size to n; new characters are not initialised. allowGrow selects doubling growth.
    void resize(size_type n, bool allowGrow = false)
    {
        // Within owned storage (a short text read into a new string): no call.
        if (this->owns_data() && n <= this->capacity())
        {
            this->m_size = n;
            this->mutable_data()[n] = TChar();
            return;
        }
        resize_beyond_storage(n, allowGrow);
    }
    // The same, with new characters set to c.
    void resize(size_type n, TChar c, bool allowGrow = false);
    // Sets the storage to hold at least max(n, size) characters; a heap string whose text fits
    // inline again moves back into the object.
    void reserve(size_type n);
    // Empties the string; owned storage is kept, a view is dropped.
    void clear() noexcept;
    // Exchanges everything, labels included.
    void swap(basic_string& other) noexcept { this->swap_storage(other); }

    using TStorage::capacity;
    using TStorage::data;
    using TStorage::get_memory_label;
    using TStorage::owns_data;
    using TStorage::size;
    size_type length() const noexcept { return this->m_size; }
    bool empty() const noexcept { return this->m_size == 0; }
    const TChar* c_str() const noexcept { return this->data(); }
    // Writable access; a view is copied into owned storage first.
    TChar* data()
    {
        make_owned();
        return this->mutable_data();
    }

    iterator begin()
    {
        make_owned();
        return this->mutable_data();
    }
    iterator end()
    {
        make_owned();
        return this->mutable_data() + this->m_size;
    }
    const_iterator begin() const noexcept { return this->data(); }
    const_iterator end() const noexcept { return this->data() + this->m_size; }
    const_iterator cbegin() const noexcept { return this->data(); }
    const_iterator cend() const noexcept { return this->data() + this->m_size; }
    TChar& operator[](size_type i)
    {
        make_owned();
        return this->mutable_data()[i];
    }
    const TChar& operator[](size_type i) const noexcept { return this->data()[i]; }
    TChar& front() { return (*this)[0]; }
    TChar& back() { return (*this)[this->m_size - 1]; }
    const TChar& front() const noexcept { return this->data()[0]; }
    const TChar& back() const noexcept { return this->data()[this->m_size - 1]; }

    operator basic_string_ref<TChar>() const noexcept { return basic_string_ref<TChar>(this->data(), this->m_size); }

    // First index at or after pos where [text, text + length) occurs; length 0 gives pos.
    size_type find(const TChar* text, size_type pos, size_type length) const noexcept;
    size_type find(const TChar* text, size_type pos = 0) const noexcept;
    size_type find(const basic_string& other, size_type pos = 0) const noexcept
    {
        return find(other.data(), pos, other.size());
    }
    size_type find(TChar c, size_type pos = 0) const noexcept;
    // Last index at or before pos where the text occurs.
    size_type rfind(const TChar* text, size_type pos, size_type length) const noexcept;
    size_type rfind(const TChar* text, size_type pos = npos) const noexcept;
    size_type rfind(TChar c, size_type pos = npos) const noexcept;
    // Searches for characters of a zero-terminated set.
    size_type find_first_of(const TChar* set, size_type pos = 0) const noexcept;
    size_type find_first_of(TChar c, size_type pos = 0) const noexcept { return find(c, pos); }
    size_type find_first_not_of(const TChar* set, size_type pos = 0) const noexcept;
    // Scanning down from min(pos, size - 1); npos for an empty string.
    size_type find_last_of(const TChar* set, size_type pos = npos) const noexcept;
    size_type find_last_of(TChar c, size_type pos = npos) const noexcept { return rfind(c, pos); }
    size_type find_last_not_of(const TChar* set, size_type pos = npos) const noexcept;

    // min(count, size - pos) characters from pos, with this string's label.
    basic_string substr(size_type pos = 0, size_type count = npos) const;

    // Byte-wise comparison of unsigned characters; on an equal common prefix the shorter is less.
    int compare(const basic_string& other) const noexcept;
    int compare(const TChar* text) const noexcept;
    // True when the characters equal the zero-terminated text, which ends where the string ends.
    bool equals(const TChar* text) const noexcept;

    friend bool operator==(const basic_string& a, const basic_string& b) noexcept
    {
        return a.m_size == b.m_size && a.compare(b) == 0;
    }
    friend bool operator==(const basic_string& a, const TChar* b) noexcept { return a.equals(b); }
    friend bool operator<(const basic_string& a, const basic_string& b) noexcept { return a.compare(b) < 0; }
    friend bool operator>(const basic_string& a, const basic_string& b) noexcept { return b.compare(a) < 0; }
    friend bool operator<=(const basic_string& a, const basic_string& b) noexcept { return a.compare(b) <= 0; }
    friend bool operator>=(const basic_string& a, const basic_string& b) noexcept { return a.compare(b) >= 0; }

    // Concatenation: the result carries the label of the string operand (the left one for two).
    friend basic_string operator+(const basic_string& a, const basic_string& b)
    {
        return Concat(a.get_memory_label(), a.data(), a.size(), b.data(), b.size());
    }
    friend basic_string operator+(const basic_string& a, const TChar* b)
    {
        return Concat(a.get_memory_label(), a.data(), a.size(), b, Length(b));
    }
    friend basic_string operator+(const TChar* a, const basic_string& b)
    {
        return Concat(b.get_memory_label(), a, Length(a), b.data(), b.size());
    }
    friend basic_string operator+(const basic_string& a, TChar b)
    {
        return Concat(a.get_memory_label(), a.data(), a.size(), &b, 1);
    }
    friend void swap(basic_string& a, basic_string& b) noexcept { a.swap(b); }

private:
    // resize of a view, or beyond the storage the string owns.
    void resize_beyond_storage(size_type n, bool allowGrow);
    using TStorage::kInlineCapacity;

    // Copies a view's characters into owned storage; nothing for owned strings.
    void make_owned()
    {
        if (this->is_external())
            reserve(this->m_size);
    }
    // Points the string at fresh storage for a text of length n (inline when it fits) without
    // freeing what it held before; returns where the characters go.
    TChar* take_storage(size_type n);
    // Whether p lies inside this string's own current characters [first, first + size).
    bool contains(const TChar* p) const noexcept;
    static size_type Length(const TChar* text) noexcept;
    static basic_string Concat(MemLabelId label, const TChar* a, size_type aLength, const TChar* b, size_type bLength);
};

typedef basic_string<char> string;

extern template class basic_string<char>;

template <typename TChar, typename TStorage>
struct is_trivially_relocatable<basic_string<TChar, TStorage>> : std::true_type
{
};
} // namespace core

// Copy with ASCII 'A'-'Z' lowered and every other byte unchanged; keeps the source's label.
core::string ToLower(const core::string& text);
