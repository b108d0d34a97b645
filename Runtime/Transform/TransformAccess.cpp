/*
 * Orders and rearranges 16-byte access records for callers that process transforms in batches.
 * SortIndices sorts a list of positions and leaves the accesses where they are. PermuteByIndex
 * applies such a list to an array of records of that size, so one sorted list can reorder several
 * parallel arrays alike. Both check the whole index list before they change anything.
 */
#include "Runtime/Transform/TransformAccess.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformHierarchy.h"

void TransformAccess::PermuteByIndex(const int32_t* indices, void* records, uint32_t count)
{
    if (count == 0)
        return;
    FAIL_IF(indices == nullptr || records == nullptr,
            "PermuteByIndex was given %u records without an index list or records", count);
    // A bad index would read outside the records: refuse before anything moves.
    for (uint32_t i = 0; i < count; ++i)
        FAIL_IF(indices[i] < 0 || uint32_t(indices[i]) >= count, "PermuteByIndex: index %d at %u is outside %u records",
                indices[i], i, count);

    enum
    {
        kRecordSize = 16
    };
    // The records are read from a copy because writing in place would overwrite ones still needed.
    // With indices {2, 0, 1} over A B C the result is C A B: record 0 becomes C first, yet record
    // 1 still has to read A.
    char* copy = static_cast<char*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, size_t(count) * kRecordSize, 16));
    memcpy(copy, records, size_t(count) * kRecordSize);
    char* out = static_cast<char*>(records);
    for (uint32_t i = 0; i < count; ++i)
        memcpy(out + size_t(i) * kRecordSize, copy + size_t(indices[i]) * kRecordSize, kRecordSize);
    TEVRA_FREE(kMemTempAlloc, copy);
}

void TransformAccess::SortIndices(dynamic_array<int32_t>& indices, const dynamic_array<TransformAccess>& accesses)
{
    const size_t accessCount = accesses.size();
    for (size_t i = 0; i < indices.size(); ++i)
        FAIL_IF(indices[i] < 0 || size_t(indices[i]) >= accessCount,
                "SortIndices: index %d at %zu is outside %zu accesses", indices[i], i, accessCount);

    const TransformAccess* data = accesses.data();
    std::sort(indices.begin(), indices.end(),
              [data](int32_t a, int32_t b)
              {
                  const TransformAccess& left = data[a];
                  const TransformAccess& right = data[b];
                  // A null hierarchy counts as serial 0. Accesses (serial 7, slot 3), null and
                  // (serial 7, slot 1) turn the list {0, 1, 2} into {1, 2, 0}.
                  const uint64_t leftSerial = left.hierarchy != nullptr ? left.hierarchy->serial : 0;
                  const uint64_t rightSerial = right.hierarchy != nullptr ? right.hierarchy->serial : 0;
                  if (leftSerial != rightSerial)
                      return leftSerial < rightSerial;
                  if (left.index != right.index)
                      return left.index < right.index;
                  return a < b; // equal accesses keep a fixed order
              });
}
