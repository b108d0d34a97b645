/*
 * Lays out declared arrays one after another in a single block and points their owners at them.
 * AddArray only does arithmetic: it checks a declaration, fixes its offset and records an entry.
 * Commit then makes the one allocation and walks the entries in declaration order, copying old
 * contents where asked and storing the new addresses. A refused declaration is remembered in
 * m_Invalid, so callers may check once, at Commit.
 */
#include "Runtime/Allocator/BatchAllocator.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

BatchAllocator::BatchAllocator() : m_TotalSize(0), m_EntryCount(0), m_Alignment(4), m_Invalid(false) {}

int BatchAllocator::AddArray(void* destination, int parentIndex, size_t elementSize, size_t count, size_t alignment,
                             size_t copyBytes)
{
    int index = AddArrayChecked(destination, parentIndex, elementSize, count, alignment, copyBytes);
    // A refused declaration leaves a pointer unset, so the whole batch is refused at Commit.
    if (index < 0)
        m_Invalid = true;
    return index;
}

int BatchAllocator::AddArrayChecked(void* destination, int parentIndex, size_t elementSize, size_t count,
                                    size_t alignment, size_t copyBytes)
{
    FAIL_IF_V(m_EntryCount >= kMaxEntries, -1, "BatchAllocator holds at most %d arrays", static_cast<int>(kMaxEntries));
    FAIL_IF_V(alignment == 0 || (alignment & (alignment - 1)) != 0, -1,
              "BatchAllocator alignment %zu is not a power of two", alignment);
    FAIL_IF_V(parentIndex < -1 || parentIndex >= m_EntryCount, -1, "BatchAllocator parent entry %d does not exist",
              parentIndex);
    FAIL_IF_V(parentIndex < 0 && destination == nullptr, -1, "BatchAllocator array has no destination pointer");
    // For a child, destination is a byte offset, and the whole pointer must fit in the parent.
    // With 8-byte pointers and a parent of 24 bytes, offset 16 passes and 20 is refused. Testing
    // the offset first keeps the subtraction from wrapping.
    if (parentIndex >= 0)
    {
        uint64_t fieldOffset = reinterpret_cast<uintptr_t>(destination);
        FAIL_IF_V(fieldOffset > m_Entries[parentIndex].size ||
                      m_Entries[parentIndex].size - fieldOffset < sizeof(void*),
                  -1, "BatchAllocator field offset %llu lies outside its parent array",
                  static_cast<unsigned long long>(fieldOffset));
    }
    // Dividing the limit by count proves that the product below cannot overflow; a count of 0
    // skips the division.
    FAIL_IF_V(count != 0 && elementSize > (UINT64_MAX >> 2) / count, -1,
              "BatchAllocator array of %zu x %zu bytes is too large", count, elementSize);
    const uint64_t size = uint64_t(elementSize) * count;
    // Rounds up to the alignment: a total of 20 with alignment 16 gives (20 + 15) & ~15 = 32. A
    // sum that wraps comes out below m_TotalSize and is refused next.
    const uint64_t offset = (m_TotalSize + alignment - 1) & ~uint64_t(alignment - 1);
    FAIL_IF_V(offset < m_TotalSize || size > (UINT64_MAX >> 2) - offset, -1, "BatchAllocator total size overflows");
    FAIL_IF_V(copyBytes > size, -1, "BatchAllocator copies %zu bytes into an array of %llu", copyBytes,
              static_cast<unsigned long long>(size));

    Entry& entry = m_Entries[m_EntryCount];
    entry.destination = destination;
    entry.parentIndex = parentIndex;
    entry.offset = offset;
    entry.copyBytes = copyBytes;
    entry.size = size;
    m_TotalSize = offset + size;
    if (alignment > m_Alignment)
        m_Alignment = alignment;
    return m_EntryCount++;
}

void* BatchAllocator::Commit(MemLabelId label)
{
    FAIL_IF_V(m_Invalid, nullptr, "BatchAllocator refuses to commit after a refused array declaration");
    if (m_EntryCount == 0)
        return nullptr;
    char* block =
        static_cast<char*>(AllocateAligned(m_TotalSize, m_Alignment, label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;

    // A parent's index is lower than its children's, so its contents are in place before a child's
    // field is read or overwritten.
    for (int i = 0; i < m_EntryCount; ++i)
    {
        const Entry& entry = m_Entries[i];
        void** field = entry.parentIndex < 0 ? static_cast<void**>(entry.destination)
                                             : reinterpret_cast<void**>(block + m_Entries[entry.parentIndex].offset +
                                                                        reinterpret_cast<uintptr_t>(entry.destination));
        char* array = block + entry.offset;
        // A child that copies needs a parent whose own copyBytes cover the field, since previous
        // is read from the new block. The old array is not freed here.
        if (entry.copyBytes != 0)
        {
            // The pointer still holds the array it had before the batch (for a child, as
            // copied along with its parent's contents).
            void* previous;
            memcpy(&previous, field, sizeof(previous));
            if (previous != nullptr)
                memcpy(array, previous, entry.copyBytes);
        }
        memcpy(field, &array, sizeof(array));
    }
    return block;
}
