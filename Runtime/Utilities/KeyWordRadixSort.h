#pragma once
// A stable least-significant-digit radix sort of rows of 64-bit key words (word 0 most
// significant). Only the bits that differ between the rows take part: they are packed into as
// few words as they need before sorting, so rows that differ in few bits sort in few passes
// whatever the width of their keys. Rows of equal keys keep their input order.
//
//   SortRowsByKeyWords(keys.data(), 4, count, order.data(), kMemTempJobAlloc);
//   // order[0] is the row of the smallest key, ...
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

// The largest number of key words per row.
constexpr uint32_t kKeyWordRadixSortMaxWords = 4;

// `keys` holds `count` rows of `wordCount` words, row after row. Writes the row indices in
// ascending key order to `order` (count entries), and, when `sameAsPrevious` is given (count
// entries), 1 where a row's key equals the one before it in that order, else 0. A word count of 0
// or above the largest leaves the input order (every row marked unlike the one before) and logs
// an error.
void SortRowsByKeyWords(const uint64_t* keys, uint32_t wordCount, uint32_t count, uint32_t* order, MemLabelId label,
                        uint8_t* sameAsPrevious = nullptr);
