#pragma once
// The engine's growable array: a contiguous buffer allocated and freed under the array's own
// memory label, able to borrow a buffer it does not own.
//
// Rules callers rely on:
//  - growth of one element doubles the capacity (0 becomes 1); reserve and resize take at least
//    twice the old capacity unless `exact` is set; an array never shrinks except through
//    shrink_to_fit, clear_dealloc and an exact reserve_to/reallocate of the core;
//  - a borrowed buffer (assign_external) is written in place by indexing and by operations that
//    fit its capacity, but never reallocated or freed: growth copies the elements into a new
//    owned block. Releasing the whole buffer (destructor, clear_dealloc, assign_external, copy
//    or move assignment) leaves a borrowed buffer's elements to the lender;
//  - the label is fixed: copies take the source's label, swap exchanges labels together with
//    the buffers, and move assignment only takes over a block allocated with the same label
//    (otherwise the elements are copied);
//  - element types that are trivially relocatable (core::is_trivially_relocatable) move by
//    byte copy and reallocation; any other type is moved element by element.
//  - indexing does no bounds test.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/TriviallyRelocatable.h"

// State and growth shared by every dynamic_array, written once over element size and alignment.
struct dynamic_array_data
{
    void* m_ptr;
    MemLabelId m_label;
    size_t m_size;
    size_t m_capacity; // capacity << 1; bit 0 set when the buffer is borrowed

    size_t capacity() const noexcept { return m_capacity >> 1; }
    bool owns_data() const noexcept { return (m_capacity & 1) == 0; }

    // The capacity a request grows to: the request when exact, otherwise at least twice the
    // current capacity; never below the size.
    static size_t grown_capacity(const dynamic_array_data& array, size_t request, bool exact) noexcept;
    // Moves the elements to a buffer of grown_capacity(request, exact) elements.
    static void reserve_to(dynamic_array_data& array, size_t request, bool exact, size_t elementSize, size_t alignment);
    // Moves the elements to a buffer of exactly max(capacity, size) elements (none for 0).
    static void reallocate(dynamic_array_data& array, size_t capacity, size_t elementSize, size_t alignment);
    // Room for one more element: capacity 1 when empty, else twice the capacity.
    static void grow(dynamic_array_data& array, size_t elementSize, size_t alignment);
    // Exchanges all four members, labels included.
    static void swap(dynamic_array_data& a, dynamic_array_data& b) noexcept;

    // A fresh owned block for count elements under the label (null for 0).
    static void* allocate_buffer(MemLabelId label, size_t count, size_t elementSize, size_t alignment);
    // Frees an owned, non-null buffer with the label; a borrowed one is left alone. Members are
    // not changed.
    static void free_buffer(dynamic_array_data& array) noexcept;
    // Changes the label of an array that holds no owned block; refused with an error otherwise.
    static bool set_memory_label(dynamic_array_data& array, MemLabelId label);
};

template <typename T, size_t kAlignOverride = 0>
class dynamic_array : protected dynamic_array_data
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T& reference;
    typedef const T& const_reference;
    typedef T* iterator;
    typedef const T* const_iterator;

    // A function rather than a constant so that an array can be declared while T is still
    // incomplete (a node holding an array of its children).
    static constexpr size_t element_alignment() noexcept { return kAlignOverride != 0 ? kAlignOverride : alignof(T); }

    dynamic_array() noexcept { init(MemLabelId{kMemDynamicArrayId}); }
    explicit dynamic_array(MemLabelId label) noexcept { init(label); }
    // count value-initialised elements (zero for plain types), allocated exactly.
    explicit dynamic_array(size_type count, MemLabelId label = MemLabelId{kMemDynamicArrayId})
    {
        init(label);
        reserve(count, true);
        for (size_type i = 0; i < count; ++i)
            new (data() + i) T();
        m_size = count;
    }
    dynamic_array(size_type count, const T& value, MemLabelId label = MemLabelId{kMemDynamicArrayId})
    {
        init(label);
        resize_initialized(count, value, true);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = MemLabelId{kMemDynamicArrayId})
    {
        init(label);
        assign(values.begin(), values.end());
    }
    // A copy has the source's label (unless one is given) and owns exactly size elements.
    dynamic_array(const dynamic_array& other)
    {
        init(other.m_label);
        assign(other.begin(), other.end());
    }
    dynamic_array(const dynamic_array& other, MemLabelId label)
    {
        init(label);
        assign(other.begin(), other.end());
    }
    dynamic_array(dynamic_array&& other) noexcept
    {
        init(other.m_label);
        take_buffer(other);
    }
    ~dynamic_array()
    {
        static_assert((element_alignment() & (element_alignment() - 1)) == 0, "alignment must be a power of two");
        release();
    }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (&other != this)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (&other == this)
            return *this;
        const bool foreignBlock = other.owns_data() && other.m_ptr != nullptr && other.m_label != m_label;
        if (foreignBlock || (!other.owns_data() && holds(other.data())))
        {
            assign(other.begin(), other.end());
            other.clear_dealloc();
            return *this;
        }
        release();
        take_buffer(other);
        return *this;
    }

    size_type size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    using dynamic_array_data::capacity;
    using dynamic_array_data::owns_data;
    MemLabelId get_memory_label() const noexcept { return m_label; }
    bool set_memory_label(MemLabelId label) { return dynamic_array_data::set_memory_label(*this, label); }

    T* data() noexcept { return static_cast<T*>(m_ptr); }
    const T* data() const noexcept { return static_cast<const T*>(m_ptr); }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + m_size; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + m_size; }
    const_iterator cbegin() const noexcept { return data(); }
    const_iterator cend() const noexcept { return data() + m_size; }
    T& operator[](size_type i) noexcept { return data()[i]; }
    const T& operator[](size_type i) const noexcept { return data()[i]; }
    T& front() noexcept { return data()[0]; }
    const T& front() const noexcept { return data()[0]; }
    T& back() noexcept { return data()[m_size - 1]; }
    const T& back() const noexcept { return data()[m_size - 1]; }

    // Capacity for at least n elements (see the growth rules above).
    void reserve(size_type n, bool exact = false)
    {
        if (n > capacity())
            change_capacity(dynamic_array_data::grown_capacity(*this, n, exact));
    }
    // Size n; new elements of plain types are left as they are (others are default-constructed).
    void resize_uninitialized(size_type n, bool exact = false)
    {
        if (n <= m_size)
        {
            shrink_size(n);
            return;
        }
        reserve(n, exact);
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            for (size_type i = m_size; i < n; ++i)
                new (data() + i) T;
        m_size = n;
    }
    // Size n; new elements are value-initialised (zero for plain types) or copies of value.
    void resize_initialized(size_type n, bool exact = false)
    {
        if (n <= m_size)
        {
            shrink_size(n);
            return;
        }
        reserve(n, exact);
        for (size_type i = m_size; i < n; ++i)
            new (data() + i) T();
        m_size = n;
    }
    void resize_initialized(size_type n, const T& value, bool exact = false)
    {
        if (n <= m_size)
        {
            shrink_size(n);
            return;
        }
        if (n > capacity())
        {
            const T copy(value); // value may be one of our elements
            reserve(n, exact);
            fill_to(n, copy);
        }
        else
            fill_to(n, value);
    }

    void push_back(const T& value)
    {
        if (m_size + 1 > capacity())
            return emplace_back_grow(value);
        new (data() + m_size) T(value);
        ++m_size;
    }
    void push_back(T&& value)
    {
        if (m_size + 1 > capacity())
            return emplace_back_grow(std::move(value));
        new (data() + m_size) T(std::move(value));
        ++m_size;
    }
    template <typename... TArgs>
    T& emplace_back(TArgs&&... args)
    {
        if (m_size + 1 > capacity())
        {
            emplace_back_grow(T(std::forward<TArgs>(args)...));
            return back();
        }
        T* slot = new (data() + m_size) T(std::forward<TArgs>(args)...);
        ++m_size;
        return *slot;
    }
    void pop_back() noexcept { shrink_size(m_size - 1); }

    iterator insert(const_iterator pos, const T& value) { return insert(pos, 1, value); }
    iterator insert(const_iterator pos, size_type count, const T& value)
    {
        const size_type index = static_cast<size_type>(pos - data());
        if (count == 0)
            return data() + index;
        const T copy(value); // value may be one of our elements
        T* gap = open_gap(index, count);
        for (size_type i = 0; i < count; ++i)
            new (gap + i) T(copy);
        return gap;
    }
    iterator insert(const_iterator pos, const T* first, const T* last)
    {
        const size_type index = static_cast<size_type>(pos - data());
        const size_type count = static_cast<size_type>(last - first);
        if (count == 0)
            return data() + index;
        if (holds(first))
        {
            const dynamic_array copy(first, last, MemLabelId{kMemTempAllocId});
            return insert(data() + index, copy.begin(), copy.end());
        }
        T* gap = open_gap(index, count);
        copy_construct(gap, first, count);
        return gap;
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* p = data();
        const size_type index = static_cast<size_type>(first - p);
        const size_type count = static_cast<size_type>(last - first);
        if (count == 0)
            return p + index;
        if constexpr (core::is_trivially_relocatable_v<T>)
        {
            destroy(p + index, count);
            const size_type tail = m_size - index - count;
            if (tail != 0)
                memmove(static_cast<void*>(p + index), static_cast<const void*>(p + index + count), tail * sizeof(T));
            m_size -= count;
        }
        else
        {
            for (size_type i = index; i + count < m_size; ++i)
                p[i] = std::move(p[i + count]);
            shrink_size(m_size - count);
        }
        return p + index;
    }

    // Removes every element; the buffer stays.
    void clear() noexcept { shrink_size(0); }
    // Frees an owned buffer (a borrowed one is left to its lender); empty and owned afterwards.
    void clear_dealloc() noexcept
    {
        release();
        m_ptr = nullptr;
        m_size = 0;
        m_capacity = 0;
    }
    // Owned buffers only: the capacity becomes the size.
    void shrink_to_fit()
    {
        if (owns_data() && capacity() != m_size)
            change_capacity(m_size);
    }

    // Copies [first, last) into owned storage of exactly that many elements when it has to grow.
    void assign(const T* first, const T* last)
    {
        if (holds(first))
        {
            const dynamic_array copy(first, last, MemLabelId{kMemTempAllocId});
            assign(copy.begin(), copy.end());
            return;
        }
        if (!owns_data())
            clear_dealloc(); // assignment never writes into a lender's buffer
        else
            clear();
        const size_type count = static_cast<size_type>(last - first);
        reserve(count, true);
        copy_construct(data(), first, count);
        m_size = count;
    }
    // Borrows [first, last): size = capacity = last - first; an owned buffer is freed first.
    void assign_external(T* first, T* last) noexcept
    {
        release();
        m_ptr = first;
        m_size = static_cast<size_type>(last - first);
        m_capacity = (m_size << 1) | 1;
    }

    // Exchanges everything, labels included: each buffer stays with the label it was made with.
    void swap(dynamic_array& other) noexcept { dynamic_array_data::swap(*this, other); }
    friend void swap(dynamic_array& a, dynamic_array& b) noexcept { a.swap(b); }

private:
    dynamic_array(const T* first, const T* last, MemLabelId label)
    {
        init(label);
        assign(first, last);
    }

    void init(MemLabelId label) noexcept
    {
        m_ptr = nullptr;
        m_label = label;
        m_size = 0;
        m_capacity = 0;
    }

    // Takes the other array's buffer, size and capacity (not its label); the other is left
    // empty and owned.
    void take_buffer(dynamic_array& other) noexcept
    {
        m_ptr = other.m_ptr;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_ptr = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }

    bool holds(const T* p) const noexcept { return m_ptr != nullptr && !(p < data()) && p < data() + m_size; }

    // Bytes may be copied to move the elements: always for plain data, for other relocatable
    // types only out of an owned buffer (a lender keeps its originals).
    bool relocates_by_bytes() const noexcept
    {
        return std::is_trivially_copyable_v<T> || (core::is_trivially_relocatable_v<T> && owns_data());
    }

    static void destroy(T* first, size_type count) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (size_type i = 0; i < count; ++i)
                first[i].~T();
    }

    static void copy_construct(T* dst, const T* src, size_type count)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (count != 0)
                memcpy(static_cast<void*>(dst), static_cast<const void*>(src), count * sizeof(T));
        }
        else
            for (size_type i = 0; i < count; ++i)
                new (dst + i) T(src[i]);
    }

    void shrink_size(size_type n) noexcept
    {
        destroy(data() + n, m_size - n);
        m_size = n;
    }

    void fill_to(size_type n, const T& value)
    {
        for (size_type i = m_size; i < n; ++i)
            new (data() + i) T(value);
        m_size = n;
    }

    // Elements destroyed and block freed when owned; members left as they are.
    void release() noexcept
    {
        if (!owns_data())
            return;
        destroy(data(), m_size);
        dynamic_array_data::free_buffer(*this);
    }

    // Moves the elements to storage of exactly newCapacity (>= size) elements.
    void change_capacity(size_type newCapacity)
    {
        if (relocates_by_bytes())
            dynamic_array_data::reallocate(*this, newCapacity, sizeof(T), element_alignment());
        else
            move_to_new_buffer(newCapacity, m_size, 0);
    }

    // Element-wise move into a fresh block of newCapacity elements, leaving a gap of gapCount
    // unconstructed slots at gapIndex. Out of a borrowed buffer the elements are copied.
    void move_to_new_buffer(size_type newCapacity, size_type gapIndex, size_type gapCount)
    {
        T* block =
            static_cast<T*>(dynamic_array_data::allocate_buffer(m_label, newCapacity, sizeof(T), element_alignment()));
        T* old = data();
        const bool owned = owns_data();
        for (size_type i = 0; i < m_size; ++i)
        {
            T* dst = block + (i < gapIndex ? i : i + gapCount);
            if (owned)
                new (dst) T(std::move(old[i]));
            else
                new (dst) T(static_cast<const T&>(old[i]));
        }
        release();
        m_ptr = block;
        m_capacity = newCapacity << 1;
    }

    // Makes count unconstructed slots at index (the size grows by count); returns the first.
    T* open_gap(size_type index, size_type count)
    {
        const size_type newSize = m_size + count;
        if (relocates_by_bytes() && core::is_trivially_relocatable_v<T>)
        {
            reserve(newSize);
            T* p = data();
            const size_type tail = m_size - index;
            if (tail != 0)
                memmove(static_cast<void*>(p + index + count), static_cast<const void*>(p + index), tail * sizeof(T));
        }
        else
        {
            const size_type newCapacity =
                newSize > capacity() ? dynamic_array_data::grown_capacity(*this, newSize, false) : capacity();
            move_to_new_buffer(newCapacity, index, count);
        }
        m_size = newSize;
        return data() + index;
    }

    template <typename TValue>
    void emplace_back_grow(TValue&& value)
    {
        T copy(std::forward<TValue>(value)); // the value may be one of our elements
        if (relocates_by_bytes())
            dynamic_array_data::grow(*this, sizeof(T), element_alignment());
        else
            move_to_new_buffer(capacity() == 0 ? 1 : capacity() * 2, m_size, 0);
        new (data() + m_size) T(std::move(copy));
        ++m_size;
    }
};

namespace core
{
template <typename T, size_t kAlignOverride>
struct is_trivially_relocatable<dynamic_array<T, kAlignOverride>> : std::true_type
{
};
} // namespace core
