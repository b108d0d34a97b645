#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include "Runtime/Allocator/AllocationPageTable.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Header before the user pointer: requested size, then the distance back to the start
// of the system block.
struct BlockHeader
{
    uint64_t size;
    uint64_t offset;
};
static_assert(sizeof(BlockHeader) == 16, "");

inline BlockHeader* HeaderOf(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(const_cast<void*>(ptr)) - sizeof(BlockHeader));
}

// Shared by every instance, constructed on first use and never destroyed: blocks are
// freed through it until the very end of the process.
AllocationPageTable& SharedBlocks()
{
    alignas(AllocationPageTable) static unsigned char storage[sizeof(AllocationPageTable)];
    static AllocationPageTable* table = new (storage) AllocationPageTable();
    return *table;
}

// glibc's malloc hands out 16-byte-aligned memory; larger alignments need posix_memalign.
constexpr size_t kMallocAlignment = 16;

void* AllocateSystemBlock(size_t size, size_t alignment)
{
    const size_t lead = alignment > kMallocAlignment ? alignment : kMallocAlignment;
    size_t total;
    if (__builtin_add_overflow(size, lead, &total))
        return nullptr;
    void* start = nullptr;
    if (alignment > kMallocAlignment)
    {
        if (posix_memalign(&start, alignment, total) != 0)
            return nullptr;
    }
    else
    {
        start = malloc(total);
        if (start == nullptr)
            return nullptr;
    }
    uint8_t* ptr = static_cast<uint8_t*>(start) + lead;
    BlockHeader* header = HeaderOf(ptr);
    header->size = size;
    header->offset = lead;
    if (!SharedBlocks().Register(ptr))
    {
        free(start);
        return nullptr;
    }
    return ptr;
}

void FreeSystemBlock(void* ptr)
{
    free(static_cast<uint8_t*>(ptr) - HeaderOf(ptr)->offset);
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name, false)
{
    SharedBlocks();
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

void IphoneNewLabelAllocator::FrameMaintenance(bool)
{
    SharedBlocks().ReleaseEmptyNodes();
}

size_t IphoneNewLabelAllocator::TrackedBlockSize(const void* ptr)
{
    return SharedBlocks().Contains(ptr) ? HeaderOf(ptr)->size : 0;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateSystemBlock(size, alignment);
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    FAIL_IF_V(!SharedBlocks().Contains(ptr), nullptr, "%s: reallocating a block it does not own", GetName());

    BlockHeader* header = HeaderOf(ptr);
    if (alignment > kMallocAlignment || header->offset != kMallocAlignment)
    {
        // Aligned blocks move: new block, copy, free the old one. A failed allocation leaves
        // the old block as it was.
        void* block = AllocateSystemBlock(size, alignment);
        if (block == nullptr)
            return nullptr;
        memcpy(block, ptr, size < header->size ? size : header->size);
        Deallocate(ptr);
        return block;
    }

    size_t total;
    if (__builtin_add_overflow(size, kMallocAlignment, &total))
        return nullptr;
    // Unregister first: once the system block moves, its old address may be handed out
    // (and registered) by another thread.
    SharedBlocks().Unregister(ptr);
    uint8_t* start = static_cast<uint8_t*>(realloc(static_cast<uint8_t*>(ptr) - kMallocAlignment, total));
    if (start == nullptr)
    {
        if (!SharedBlocks().Register(ptr))
            TEVRA_LOG_ERROR("%s: could not track a block after a failed reallocation", GetName());
        return nullptr;
    }
    uint8_t* block = start + kMallocAlignment;
    HeaderOf(block)->size = size;
    if (!SharedBlocks().Register(block))
    {
        TEVRA_LOG_ERROR("%s: out of memory tracking a reallocated block of %zu bytes", GetName(), size);
        free(start);
        return nullptr;
    }
    return block;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    FAIL_IF(ptr != nullptr && !TryDeallocate(ptr), "%s: freeing a block it does not own", GetName());
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr || !SharedBlocks().Unregister(ptr))
        return false;
    FreeSystemBlock(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    return SharedBlocks().Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    return HeaderOf(ptr)->size;
}
