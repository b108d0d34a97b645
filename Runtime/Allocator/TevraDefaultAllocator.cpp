#include "Runtime/Allocator/TevraDefaultAllocatorImpl.h"

#include <mutex>

namespace DefaultAllocatorTags
{
namespace
{
std::mutex s_Lock;
// Bit n set: number n is taken (bit 0 stands for "no tag" and is never handed out).
uint64_t s_Taken[4] = {1, 0, 0, 0};
} // namespace

uint32_t Take()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    for (uint32_t word = 0; word < 4; ++word)
    {
        if (s_Taken[word] == ~uint64_t(0))
            continue;
        const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(~s_Taken[word]));
        s_Taken[word] |= uint64_t(1) << bit;
        return word * 64 + bit;
    }
    return 0;
}

void Give(uint32_t number)
{
    if (number == 0 || number > 255)
        return;
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Taken[number / 64] &= ~(uint64_t(1) << (number % 64));
}
} // namespace DefaultAllocatorTags

template class TevraDefaultAllocator<LowLevelAllocator>;
