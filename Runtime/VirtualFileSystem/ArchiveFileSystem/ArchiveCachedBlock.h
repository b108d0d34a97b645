#pragma once
// One decoded block of an archive, or one window of a streamed block, in the reader's cache.
// users counts the readers holding the record; busy is 1 while the record is being decoded and,
// for a streamed block, while its one reader uses it.
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct CachedBlock
{
    explicit CachedBlock(MemLabelId label) : data(label), input(label) {}

    uint32_t blockIndex = 0xFFFFFFFFu; // none
    uint32_t windowStart = 0;          // offset in the block of data[0]
    dynamic_array<uint8_t> data;
    std::atomic<int> users{0};
    std::atomic<int> busy{0};
    int lastUse = 0;
    void* streamState = nullptr;
    dynamic_array<uint8_t> input; // compressed bytes read ahead
    uint32_t inputConsumed = 0;
    uint32_t inputRead = 0;
    uint32_t kind = 0;     // compression kind of the block held
    bool streamed = false; // whether the block held is streamed
};
