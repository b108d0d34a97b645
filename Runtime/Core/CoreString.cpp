/*
 * Implements a string whose characters sit inside the object, in a heap block it owns, or in
 * foreign text that it merely views. Edits that need room go from resize through
 * resize_beyond_storage to reserve, while assign places new text through take_storage; insert is a
 * replace of zero characters. Members that edit in place first turn a view into an owned copy, so
 * viewed text stays unwritten. Owned text keeps a terminator at index m_size, and sources lying
 * inside the string's own characters need separate handling in assign, append and replace.
 * Searches and comparisons work on pointer and size, so they leave a view as it is.
 */
#include "Runtime/Core/CoreString.h"
#include <cstdint>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

namespace core
{
namespace
{
// Texts taken from a string's own characters by replace are copied aside first; up to this
// many bytes fit on the stack, longer ones go to a temporary heap block.
constexpr size_t kReplaceStackBytes = 2000;

// For ranges that do not overlap; a source that may share storage with the destination has to go
// through MoveChars.
template <typename TChar>
inline void CopyChars(TChar* dst, const TChar* src, size_t count)
{
    // memcpy with a null pointer is undefined even for zero bytes, so an empty text skips the
    // call.
    if (count != 0)
        memcpy(dst, src, count * sizeof(TChar));
}

template <typename TChar>
inline void MoveChars(TChar* dst, const TChar* src, size_t count)
{
    if (count != 0 && dst != src)
        memmove(dst, src, count * sizeof(TChar));
}

// The terminator ends the set and so is never a member: a zero character inside a string never
// matches find_first_of and always matches find_first_not_of. An empty set contains nothing.
template <typename TChar>
inline bool SetContains(const TChar* set, TChar c)
{
    for (; *set != TChar(); ++set)
        if (*set == c)
            return true;
    return false;
}

inline int CompareBytes(const void* a, const void* b, size_t n)
{
    return n == 0 ? 0 : memcmp(a, b, n);
}

// Has the same value as npos, which lets the find members return a scan's result unchanged.
const size_t kNotFound = static_cast<size_t>(-1);

// First index at or after pos whose character matches.
template <typename TChar, typename TMatch>
size_t ScanUp(const TChar* d, size_t size, size_t pos, TMatch match)
{
    // A pos at or past size skips the loop and gives kNotFound.
    for (size_t i = pos; i < size; ++i)
        if (match(d[i]))
            return i;
    return kNotFound;
}

// Scanning down from min(pos, size - 1), first index whose character matches.
template <typename TChar, typename TMatch>
size_t ScanDown(const TChar* d, size_t size, size_t pos, TMatch match)
{
    if (size == 0)
        return kNotFound;
    // The loop has no condition because an unsigned index can never drop below zero; the test for
    // 0 has to come before the decrement. With size 5, a pos of npos starts at 4 and a pos of 2
    // starts at 2.
    for (size_t i = pos < size ? pos : size - 1;; --i)
    {
        if (match(d[i]))
            return i;
        if (i == 0)
            return kNotFound;
    }
}
} // namespace

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::Length(const TChar* text) noexcept
{
    return basic_string_ref<TChar>(text).size();
}

// Compares addresses as integers because ordering pointers into unrelated arrays has no specified
// result. The range is half open: an empty string contains nothing, and the terminator's address
// does not count as inside.
template <typename TChar, typename TStorage>
bool basic_string<TChar, TStorage>::contains(const TChar* p) const noexcept
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(this->data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return at >= first && at < first + this->m_size * sizeof(TChar);
}

// Sets neither m_size nor a terminator; the caller does both. It overwrites m_data, so a caller
// that still needs the old block or viewed text must save that pointer first.
template <typename TChar, typename TStorage>
TChar* basic_string<TChar, TStorage>::take_storage(size_type n)
{
    if (n <= kInlineCapacity)
    {
        this->m_data = nullptr;
        this->m_capacity = 0;
        return this->m_inline;
    }
    this->m_data = this->allocate_block(n);
    this->m_capacity = n;
    return this->m_data;
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::operator=(basic_string&& other) noexcept
{
    // Without this check a self-move would free the block and then adopt the freed pointer.
    if (&other == this)
        return *this;
    // A heap block can only change hands between equal labels; a view of this string's own
    // block must be copied before the block goes away.
    if ((other.is_heap() && other.m_label != this->m_label) ||
        (other.is_external() && this->is_heap() && contains(other.m_data)))
        return assign(other.data(), other.size());
    // The copying branch above leaves the other string unchanged; from here on its state is taken
    // over and it ends up empty. This string's label stays as it was.
    if (this->is_heap())
        this->free_block(this->m_data);
    this->m_data = other.m_data;
    // The inline characters and the heap capacity share one union, so this copy also carries the
    // capacity over, which is why no line assigns m_capacity.
    memcpy(this->m_inline, other.m_inline, sizeof(this->m_inline));
    this->m_size = other.m_size;
    // Makes the other string forget the block, so that only one of the two frees it.
    other.reset_to_empty_inline();
    return *this;
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::assign(const TChar* text, size_type length)
{
    if (this->owns_data() && contains(text))
    {
        // Part of our own text: keep what lies between the source and the end.
        TChar* first = this->mutable_data();
        const size_type offset = static_cast<size_type>(text - first);
        // Compared with what remains after the offset, so a huge length cannot overflow. For
        // "abcdef" with text at index 4 and length 10, the offset is 4, the length becomes 2 and
        // the result is "ef".
        if (length > this->m_size - offset)
            length = this->m_size - offset;
        // Source and destination can overlap here, and the storage is kept whatever the new
        // length.
        MoveChars(first, text, length);
        first[length] = TChar();
        this->m_size = length;
        return *this;
    }

    TChar* dst;
    if (this->is_external())
    {
        // The viewed text is not ours to free, so it stays readable even when the new text is a
        // slice of it.
        dst = take_storage(length);
        CopyChars(dst, text, length);
    }
    else if (capacity() < length)
    {
        // Remembered before take_storage replaces m_data, and freed only after the new text has
        // been copied.
        TChar* old = this->is_heap() ? this->m_data : nullptr;
        dst = take_storage(length);
        CopyChars(dst, text, length);
        if (old != nullptr)
            this->free_block(old);
    }
    else
    {
        // Large enough: reuse, never shrink.
        dst = this->mutable_data();
        MoveChars(dst, text, length);
    }
    dst[length] = TChar();
    this->m_size = length;
    return *this;
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::assign(const TChar* text)
{
    return assign(text, Length(text));
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::assign(const basic_string& other)
{
    if (&other == this)
        return *this;
    // Inline and heap strings are deep-copied. A view is shared by pointer, except when it looks
    // into the heap block that this string is about to free.
    if (!other.is_external() || (this->is_heap() && contains(other.m_data)))
        return assign(other.data(), other.size());
    if (this->is_heap())
        this->free_block(this->m_data);
    this->m_data = other.m_data;
    this->m_capacity = 0;
    this->m_size = other.m_size;
    return *this;
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::assign_external(const TChar* text, size_type length)
{
    if (this->is_heap() && contains(text))
        return assign(text, length); // viewing our own block would outlive it
    if (this->is_heap())
        this->free_block(this->m_data);
    // Nothing to view gives the empty inline state, not a view with a null or zero-length range.
    if (text == nullptr || length == 0)
    {
        this->reset_to_empty_inline();
        return *this;
    }
    // A non-null pointer with capacity 0 is the view state. The const_cast only fits the field's
    // type: editing members copy the text before they write. The viewed text must outlive this
    // string and any views copied from it.
    this->m_data = const_cast<TChar*>(text);
    this->m_capacity = 0;
    this->m_size = length;
    return *this;
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::assign_external(const TChar* text)
{
    return assign_external(text, Length(text));
}

// Can shrink as well as grow: n is raised to the current size, then a heap string is set to
// exactly that capacity. reserve(0) therefore trims a heap string to its text, or moves it inline
// if it fits.
template <typename TChar, typename TStorage>
void basic_string<TChar, TStorage>::reserve(size_type n)
{
    if (n < this->m_size)
        n = this->m_size; // never drop characters
    const size_type size = this->m_size;
    if (this->is_inline())
    {
        if (n <= kInlineCapacity)
            return;
        TChar* block = this->allocate_block(n);
        // Copies size + 1 characters to include the terminator. It must run before m_capacity is
        // set, because that field overlays the inline characters.
        CopyChars(block, this->m_inline, size + 1);
        this->m_data = block;
        this->m_capacity = n;
    }
    else if (this->is_heap())
    {
        if (n > kInlineCapacity)
        {
            this->m_data = this->reallocate_block(this->m_data, n);
            this->m_capacity = n;
        }
        else
        {
            TChar* old = this->m_data;
            // The block's address now lives only in the local variable, and the next copy
            // overwrites the capacity with characters; the block is freed once its text is inside
            // the object.
            this->m_data = nullptr;
            CopyChars(this->m_inline, old, size);
            this->m_inline[size] = TChar();
            this->free_block(old);
        }
    }
    else
    {
        // Saved because take_storage overwrites m_data. This branch is what make_owned relies on
        // to turn a view into an owned string.
        const TChar* viewed = this->m_data;
        TChar* dst = take_storage(n);
        CopyChars(dst, viewed, size);
        dst[size] = TChar();
    }
}

template <typename TChar, typename TStorage>
void basic_string<TChar, TStorage>::resize_beyond_storage(size_type n, bool allowGrow)
{
    if (this->is_external() && n <= this->m_size)
    {
        // Shortening a view in place would write the terminator into someone else's text.
        this->m_size = n;
        // With the size already cut to n, reserve copies just the first n characters and writes
        // the terminator into the new storage.
        reserve(n);
        return;
    }
    const size_type current = capacity();
    if (current < n)
    {
        // Doubling is used only when it gives more than was asked for, and the first test keeps
        // current * 2 from overflowing. With growth allowed and capacity 100, a request for 101
        // reserves 200, while a request for 250 reserves exactly 250.
        const bool doubles = allowGrow && current <= static_cast<size_type>(-1) / 2 && current * 2 > n;
        reserve(doubles ? current * 2 : n);
    }
    this->m_size = n;
    this->mutable_data()[n] = TChar();
}

template <typename TChar, typename TStorage>
void basic_string<TChar, TStorage>::resize(size_type n, TChar c, bool allowGrow)
{
    // Taken before resize changes m_size, since the fill starts at the old end. When shrinking,
    // the loop below does not run.
    const size_type old = this->m_size;
    resize(n, allowGrow);
    TChar* d = this->mutable_data();
    for (size_type i = old; i < n; ++i)
        d[i] = c;
}

template <typename TChar, typename TStorage>
void basic_string<TChar, TStorage>::clear() noexcept
{
    // Writing a terminator at index 0 would alter the viewed text, so a view is dropped instead.
    if (this->is_external())
    {
        this->reset_to_empty_inline();
        return;
    }
    this->m_size = 0;
    this->mutable_data()[0] = TChar();
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::append(const TChar* text, size_type length)
{
    if (length == 0)
        return *this;
    // Must be decided before resize, which may free or move the characters that text points to.
    // The offset also holds for a view, whose characters land at the same indexes in the owned
    // copy.
    const bool own = contains(text);
    const size_type offset = own ? static_cast<size_type>(text - this->data()) : 0;
    const size_type old = this->m_size;
    resize(old + length, true);
    TChar* d = this->mutable_data();
    // Our own characters may have moved with the storage: re-base the source.
    MoveChars(d + old, own ? d + offset : text, length);
    return *this;
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::append(const TChar* text)
{
    return append(text, Length(text));
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::append(size_type count, TChar c)
{
    if (count != 0)
        resize(this->m_size + count, c, true);
    return *this;
}

// Does nothing on an empty string. On a view, resize copies the shortened text into owned storage.
template <typename TChar, typename TStorage>
void basic_string<TChar, TStorage>::pop_back()
{
    if (this->m_size != 0)
        resize(this->m_size - 1);
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::insert(size_type pos, const TChar* text)
{
    return replace(pos, 0, text, Length(text));
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::erase(size_type pos, size_type count)
{
    // A pos equal to the size is accepted and removes nothing.
    FAIL_IF_V(pos > this->m_size, *this, "String erase at position %zu is past the end (size %zu).", pos, this->m_size);
    make_owned();
    const size_type rest = this->m_size - pos;
    // Comparing count with rest, not pos + count with the size, keeps the default npos from
    // overflowing. Erasing 2 at position 1 of "abcdef" gives rest 5 and n 2, moves 3 characters
    // down from index 3 and leaves "adef".
    const size_type n = count < rest ? count : rest;
    TChar* d = this->mutable_data();
    MoveChars(d + pos, d + pos + n, rest - n);
    this->m_size -= n;
    d[this->m_size] = TChar();
    return *this;
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::replace(size_type pos, size_type count, const TChar* text,
                                                                      size_type length)
{
    FAIL_IF_V(pos > this->m_size, *this, "String replace at position %zu is past the end (size %zu).", pos,
              this->m_size);
    // Done before the source is tested: text that pointed into a former view now lies outside our
    // storage, stays valid and needs no copy.
    make_owned();

    // A source inside our own characters would be overwritten or moved by the shift below.
    TChar stackCopy[kReplaceStackBytes / sizeof(TChar)];
    TChar* heapCopy = nullptr;
    if (length != 0 && contains(text))
    {
        const size_type available = this->m_size - static_cast<size_type>(text - this->data());
        if (length > available)
            length = available;
        TChar* copy = stackCopy;
        // The array holds 2000 chars, but one place is left unused: 1999 characters still go to
        // the stack and 2000 go to the heap.
        if (length > kReplaceStackBytes / sizeof(TChar) - 1)
            copy = heapCopy = static_cast<TChar*>(TEVRA_MALLOC(kMemTempAlloc, length * sizeof(TChar)));
        CopyChars(copy, text, length);
        text = copy;
    }

    // Kept in a local because resize below changes m_size, while the shift still needs the old
    // layout.
    const size_type oldSize = this->m_size;
    const size_type rest = oldSize - pos;
    const size_type n = count < rest ? count : rest;
    const size_type tail = rest - n;
    const size_type newSize = oldSize - n + length;
    // Only growth needs storage up front. A shorter result must keep its old size until the tail
    // has been moved, so m_size is set at the end.
    if (newSize > oldSize)
        resize(newSize, true);
    TChar* d = this->mutable_data();
    // The tail moves before the new text is written, or a longer text would overwrite it.
    // Replacing 2 characters at position 1 of "abcdef" by "XYZW" moves "def" from index 3 to 5,
    // then fills indexes 1 to 4: "aXYZWdef".
    MoveChars(d + pos + length, d + pos + n, tail);
    CopyChars(d + pos, text, length);
    this->m_size = newSize;
    d[newSize] = TChar();

    if (heapCopy != nullptr)
        TEVRA_FREE(kMemTempAlloc, heapCopy);
    return *this;
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::replace(size_type pos, size_type count, const TChar* text)
{
    return replace(pos, count, text, Length(text));
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::find(const TChar* text, size_type pos,
                                                                                      size_type length) const noexcept
{
    // An empty text is found at pos itself, even past the end.
    if (length == 0)
        return pos;
    return basic_string_ref<TChar>(this->data(), this->m_size).find(basic_string_ref<TChar>(text, length), pos);
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::find(const TChar* text,
                                                                                      size_type pos) const noexcept
{
    return find(text, pos, Length(text));
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::find(TChar c,
                                                                                      size_type pos) const noexcept
{
    return basic_string_ref<TChar>(this->data(), this->m_size).find(c, pos);
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::rfind(const TChar* text, size_type pos,
                                                                                       size_type length) const noexcept
{
    const size_type size = this->m_size;
    if (length > size)
        return npos;
    // The last index where the text still fits; the check above keeps the subtraction from
    // wrapping. With size 5 and length 2 the search starts at 3 at the latest.
    size_type i = size - length;
    if (pos < i)
        i = pos;
    // An empty text matches at min(pos, size). Returning here also means that text[0] below is
    // read only for a non-empty text.
    if (length == 0)
        return i;
    const TChar* d = this->data();
    for (;; --i)
    {
        // Comparing the first character first avoids a memcmp call at most positions that cannot
        // match.
        if (d[i] == text[0] && CompareBytes(d + i, text, length * sizeof(TChar)) == 0)
            return i;
        // Tested before the loop's decrement, which would wrap the unsigned index past zero.
        if (i == 0)
            return npos;
    }
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::rfind(const TChar* text,
                                                                                       size_type pos) const noexcept
{
    return rfind(text, pos, Length(text));
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type basic_string<TChar, TStorage>::rfind(TChar c,
                                                                                       size_type pos) const noexcept
{
    return basic_string_ref<TChar>(this->data(), this->m_size).rfind(c, pos);
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type
basic_string<TChar, TStorage>::find_first_of(const TChar* set, size_type pos) const noexcept
{
    return ScanUp(this->data(), this->m_size, pos, [set](TChar x) { return SetContains(set, x); });
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type
basic_string<TChar, TStorage>::find_first_not_of(const TChar* set, size_type pos) const noexcept
{
    return ScanUp(this->data(), this->m_size, pos, [set](TChar x) { return !SetContains(set, x); });
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type
basic_string<TChar, TStorage>::find_last_of(const TChar* set, size_type pos) const noexcept
{
    return ScanDown(this->data(), this->m_size, pos, [set](TChar x) { return SetContains(set, x); });
}

template <typename TChar, typename TStorage>
typename basic_string<TChar, TStorage>::size_type
basic_string<TChar, TStorage>::find_last_not_of(const TChar* set, size_type pos) const noexcept
{
    return ScanDown(this->data(), this->m_size, pos, [set](TChar x) { return !SetContains(set, x); });
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage> basic_string<TChar, TStorage>::substr(size_type pos, size_type count) const
{
    // A refused position gives an empty string with this string's label; a pos equal to the size
    // is valid and also gives an empty string.
    FAIL_IF_V(pos > this->m_size, basic_string(this->m_label),
              "String substr at position %zu is past the end (size %zu).", pos, this->m_size);
    const size_type rest = this->m_size - pos;
    // Copies the characters, so the result owns its text even when this string is a view.
    return basic_string(this->data() + pos, count < rest ? count : rest, this->m_label);
}

template <typename TChar, typename TStorage>
int basic_string<TChar, TStorage>::compare(const basic_string& other) const noexcept
{
    return basic_string_ref<TChar>(this->data(), this->m_size)
        .compare(basic_string_ref<TChar>(other.data(), other.m_size));
}

template <typename TChar, typename TStorage>
int basic_string<TChar, TStorage>::compare(const TChar* text) const noexcept
{
    return basic_string_ref<TChar>(this->data(), this->m_size).compare(basic_string_ref<TChar>(text));
}

template <typename TChar, typename TStorage>
bool basic_string<TChar, TStorage>::equals(const TChar* text) const noexcept
{
    // A null text equals only an empty string.
    if (text == nullptr)
        return this->m_size == 0;
    const TChar* d = this->data();
    // Stops at the text's terminator, so nothing beyond it is read and the text need not be
    // measured first. A string with a zero character inside never equals such a text.
    for (size_type i = 0; i < this->m_size; ++i)
        if (text[i] == TChar() || text[i] != d[i])
            return false;
    // All characters matched, so the text must end here too: "ab" against "abc" finds 'c' at index
    // 2 and gives false.
    return text[this->m_size] == TChar();
}

template <typename TChar, typename TStorage>
basic_string<TChar, TStorage> basic_string<TChar, TStorage>::Concat(MemLabelId label, const TChar* a, size_type aLength,
                                                                    const TChar* b, size_type bLength)
{
    basic_string result(label);
    const size_type total = aLength + bLength;
    // Reserving the total up front lets assign and append both work within the same storage, with
    // at most one allocation.
    if (total > kInlineCapacity - 1)
        result.reserve(total);
    result.assign(a, aLength);
    result.append(b, bLength);
    return result;
}

// The member definitions are in this source file and the header declares this instantiation
// extern, so another character type needs its own instantiation here.
template class basic_string<char>;

static_assert(sizeof(string) == 40, "the engine string is a data pointer, a 16-byte union, a size and a label");
// Standard containers such as std::vector move elements during reallocation only if the move
// cannot throw; otherwise they copy copyable ones.
static_assert(std::is_nothrow_move_constructible_v<string>);
} // namespace core

core::string ToLower(const core::string& text)
{
    core::string result(text.get_memory_label());
    const size_t size = text.size();
    // Leaves the new characters uninitialised; the loop writes each of them.
    result.resize(size);
    // The const reference selects the read-only data(), so lowering a view does not copy it into
    // owned storage first.
    const char* src = text.data();
    char* dst = result.data();
    for (size_t i = 0; i < size; ++i)
    {
        const char c = src[i];
        // Shifts only the 26 ASCII capitals, independent of locale: 'Q' is 81, and 81 - 65 + 97
        // gives 113, which is 'q'. Bytes of multi-byte UTF-8 characters lie outside the range and
        // pass through.
        dst[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return result;
}
