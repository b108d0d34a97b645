/*
 * Does the untyped storage work behind the array template: sizing, allocating, moving and freeing
 * a buffer known only by element size and alignment. Growth picks a capacity, then goes through
 * reallocate, which replaces the pointer and the stored capacity but leaves the size alone.
 * Elements are moved as raw bytes and no constructor or destructor runs here, so the template must
 * handle types that cannot be moved that way itself.
 */
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Call site named in the memory manager's reports for every array allocation.
const char kAllocationSite[] = "./Runtime/Utilities/dynamic_array";
const int kAllocateLine = 69;
const int kReallocateLine = 77;

// Byte size of count elements; a product that does not fit is passed on as the largest size so
// that the memory manager reports the overflow instead of serving a wrapped, too small block.
size_t ByteSize(size_t count, size_t elementSize)
{
    // Dividing the limit tests for overflow without performing the multiplication that could wrap;
    // the zero test guards the division.
    if (elementSize != 0 && count > static_cast<size_t>(-1) / elementSize)
        return static_cast<size_t>(-1);
    return count * elementSize;
}
} // namespace

size_t dynamic_array_data::grown_capacity(const dynamic_array_data& array, size_t request, bool exact) noexcept
{
    size_t capacity = request;
    if (!exact)
    {
        const size_t current = array.capacity();
        // The cap keeps the doubled value small enough to survive the later shift left by one in
        // m_capacity. With capacity 8, a request for 9 gives 16, a request for 40 gives 40, and an
        // exact 9 stays 9.
        const size_t doubled = current > static_cast<size_t>(-1) / 4 ? current : current * 2;
        if (doubled > capacity)
            capacity = doubled;
    }
    // Elements in use are never dropped by a change of storage.
    return capacity < array.m_size ? array.m_size : capacity;
}

void* dynamic_array_data::allocate_buffer(MemLabelId label, size_t count, size_t elementSize, size_t alignment)
{
    if (count == 0)
        return nullptr;
    return AllocateAligned(ByteSize(count, elementSize), alignment, label, kAllocateOptionNone, kAllocationSite,
                           kAllocateLine);
}

void dynamic_array_data::free_buffer(dynamic_array_data& array) noexcept
{
    // m_ptr still holds the freed address afterwards, so the caller must overwrite it or let the
    // array die.
    if (array.owns_data() && array.m_ptr != nullptr)
        FreeWithLabelNoThrow(array.m_ptr, array.m_label);
}

void dynamic_array_data::reallocate(dynamic_array_data& array, size_t capacity, size_t elementSize, size_t alignment)
{
    if (capacity < array.m_size)
        capacity = array.m_size;
    if (!array.owns_data())
    {
        // A borrowed buffer is never reallocated or freed: copy what is in use.
        void* block = allocate_buffer(array.m_label, capacity, elementSize, alignment);
        if (array.m_size != 0)
            memcpy(block, array.m_ptr, array.m_size * elementSize);
        array.m_ptr = block;
    }
    else if (capacity == 0)
    {
        free_buffer(array);
        array.m_ptr = nullptr;
    }
    else if (array.m_ptr == nullptr)
        array.m_ptr = allocate_buffer(array.m_label, capacity, elementSize, alignment);
    else
        array.m_ptr = ReallocateAligned(array.m_ptr, ByteSize(capacity, elementSize), alignment, array.m_label,
                                        kAllocateOptionNone, kAllocationSite, kReallocateLine);
    // The shift leaves bit 0 clear, so an array that was borrowing becomes an owner here: capacity
    // 6 is stored as 12.
    array.m_capacity = capacity << 1;
}

void dynamic_array_data::reserve_to(dynamic_array_data& array, size_t request, bool exact, size_t elementSize,
                                    size_t alignment)
{
    reallocate(array, grown_capacity(array, request, exact), elementSize, alignment);
}

void dynamic_array_data::grow(dynamic_array_data& array, size_t elementSize, size_t alignment)
{
    const size_t current = array.capacity();
    reallocate(array, current == 0 ? 1 : current * 2, elementSize, alignment);
}

void dynamic_array_data::swap(dynamic_array_data& a, dynamic_array_data& b) noexcept
{
    // Plain member copies suffice because the struct has no destructor; the borrowed bit travels
    // inside m_capacity.
    const dynamic_array_data t = a;
    a = b;
    b = t;
}

bool dynamic_array_data::set_memory_label(dynamic_array_data& array, MemLabelId label)
{
    // The block is later freed under m_label, so the label must keep matching the one it was
    // allocated with.
    FAIL_IF_V(array.owns_data() && array.m_ptr != nullptr && array.m_label != label, false,
              "Cannot change the memory label of an array that holds memory allocated with label %d.",
              array.m_label.identifier);
    array.m_label = label;
    return true;
}

static_assert(offsetof(dynamic_array_data, m_ptr) == 0);
static_assert(offsetof(dynamic_array_data, m_label) == 8);
static_assert(offsetof(dynamic_array_data, m_size) == 16);
static_assert(offsetof(dynamic_array_data, m_capacity) == 24);
// The template may add no fields or virtual functions of its own.
static_assert(sizeof(dynamic_array<int>) == 32, "data pointer, label, size, capacity");
static_assert(sizeof(dynamic_array<void*>) == sizeof(dynamic_array_data));
