#include "Runtime/Containers/HashTable.h"
#include <cstdlib>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace core
{
namespace hash_table_detail
{
// Large enough that no slot type reads past it when it looks at slot 0's hash.
alignas(64) const uint32_t kSharedEmptySlot[64] = {
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
};

void* AllocateSlots(size_t bytes, size_t alignment, MemLabelId label)
{
    return AllocateAligned(bytes, alignment, label, kAllocateOptionNone, __FILE__, __LINE__);
}

void FreeSlots(void* slots, MemLabelId label)
{
    FreeWithLabel(slots, label);
}

void ReportTableTooLarge(uint32_t bucketCount)
{
    TEVRA_LOG_FATAL("Hash table cannot grow to %u buckets", bucketCount);
    abort();
}
} // namespace hash_table_detail
} // namespace core
