/*
 * Gives each block its own anonymous mapping, with a header just below the user pointer and a
 * guard page at the end. Allocate sizes the region, ReserveRegion finds addresses for it, and the
 * header records what Deallocate needs to rebuild the region's start and length. Contains and
 * GetPtrSize read the same header, so there is no table of blocks. The address hint is atomic and
 * advances without the mutex, which covers the statistics calls.
 */
#include "Runtime/Allocator/DebugAllocator.h"
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The 16 bytes before the user pointer.
struct DebugHeader
{
    uint64_t size;
    // Leads back from the user pointer to the address munmap needs.
    uint16_t offsetFromRegionStart;
    uint16_t regionSlack; // region size minus block size
    // Equals kMagic while the block is live; Deallocate clears it.
    uint32_t magic;
};
static_assert(sizeof(DebugHeader) == 16, "");

inline DebugHeader* HeaderOf(const void* ptr)
{
    return reinterpret_cast<DebugHeader*>(static_cast<uint8_t*>(const_cast<void*>(ptr)) - sizeof(DebugHeader));
}
} // namespace

DebugAllocator::DebugAllocator(const char* name, int guardMode)
    : BaseAllocator(name, false),
      m_PageSize(static_cast<size_t>(getpagesize())),
      m_Granularity(m_PageSize),
      m_GuardMode(guardMode),
      m_NextAddressHint(0)
{
    // Learn where the system puts mappings and start handing out addresses above it.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe != MAP_FAILED)
    {
        m_NextAddressHint.store(reinterpret_cast<uintptr_t>(probe) + m_PageSize);
        munmap(probe, m_PageSize);
    }
}

DebugAllocator::~DebugAllocator() = default;

void* DebugAllocator::ReserveRegion(size_t size)
{
    for (int attempt = 0; attempt < 32; ++attempt)
    {
        // The first attempt advances by the size alone, the second by one page more, the sixth by
        // 31 pages more, so retries leap over occupied ranges ever faster. The fetch_add gives
        // concurrent callers different hints.
        size_t step = size + (m_PageSize << attempt) - m_PageSize;
        step = (step + m_Granularity - 1) & ~(m_Granularity - 1);
        uintptr_t wanted = m_NextAddressHint.fetch_add(step);
        // Without MAP_FIXED the address is only a wish and the system may map elsewhere, hence the
        // check on the result.
        void* region =
            mmap(reinterpret_cast<void*>(wanted), size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED)
            continue;
        // Accept only mappings that do not fall back below the hint, so that addresses keep
        // growing and are never reused.
        if (reinterpret_cast<uintptr_t>(region) + m_PageSize >= wanted)
            return region;
        munmap(region, size);
    }
    return nullptr;
}

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    // The header keeps the distances within the region in 16 bits.
    if (alignment + 2 * m_PageSize + 15 > 0xFFFF)
    {
        TEVRA_LOG_ERROR("%s: alignment %zu is too large for the guard-page allocator", GetName(), alignment);
        return nullptr;
    }
    size_t regionSize;
    // Beyond the guard page this leaves room for the header and for aligning down. With 4096-byte
    // pages, size 100 and alignment 16, the sum 8323 is cut to 8192. The guard starts at 4096, and
    // 3996 aligned down puts the user pointer at offset 3984, so up to alignment - 1 bytes can lie
    // between the block's end and the guard.
    if (__builtin_add_overflow(size, alignment + 2 * m_PageSize + 15, &regionSize))
        return nullptr;
    regionSize &= ~(m_PageSize - 1);

    uint8_t* region = static_cast<uint8_t*>(ReserveRegion(regionSize));
    if (region == nullptr)
        return nullptr;
    uint8_t* guard = region + regionSize - m_PageSize;
    if (m_GuardMode == kGuardNoAccess)
    {
        mprotect(guard, m_PageSize, PROT_NONE);
        madvise(guard, m_PageSize, MADV_DONTNEED);
    }
    else if (m_GuardMode == kGuardReadOnly)
        mprotect(guard, m_PageSize, PROT_READ);

    uintptr_t user = (reinterpret_cast<uintptr_t>(guard) - size) & ~(static_cast<uintptr_t>(alignment) - 1);
    uint8_t* ptr = reinterpret_cast<uint8_t*>(user);
    DebugHeader* header = HeaderOf(ptr);
    header->size = size;
    header->offsetFromRegionStart = static_cast<uint16_t>(ptr - region);
    header->regionSlack = static_cast<uint16_t>(regionSize - size);
    header->magic = kMagic;
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterAllocationStats(size, regionSize - size, regionSize);
    }
    return ptr;
}

void* DebugAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    FAIL_IF_V(!Contains(ptr), nullptr, "%s: reallocating a block it does not own", GetName());
    // The old block is released only after the copy, so a failed allocation leaves it intact. A
    // size of 0 still yields a new block.
    void* block = Allocate(size, alignment);
    if (block == nullptr)
        return nullptr;
    size_t oldSize = GetPtrSize(ptr);
    memcpy(block, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return block;
}

void DebugAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    DebugHeader* header = HeaderOf(ptr);
    FAIL_IF(header->magic != kMagic, "%s: freeing a block it does not own", GetName());
    // These values are read before munmap because the header disappears with the region.
    const size_t size = header->size;
    const size_t regionSize = size + header->regionSlack;
    uint8_t* region = static_cast<uint8_t*>(ptr) - header->offsetFromRegionStart;
    header->magic = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterDeallocationStats(size, regionSize - size, regionSize);
    }
    munmap(region, regionSize);
}

bool DebugAllocator::Contains(const void* ptr) const
{
    // The answer comes from the 16 bytes before ptr, so those must be readable.
    return ptr != nullptr && HeaderOf(ptr)->magic == kMagic;
}

size_t DebugAllocator::GetPtrSize(const void* ptr) const
{
    return HeaderOf(ptr)->size;
}
