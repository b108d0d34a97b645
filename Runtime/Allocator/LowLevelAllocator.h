#pragma once
// The heap beneath the default allocator: blocks of up to 1 KB from the small-block heap, larger
// ones (and small ones it cannot serve) from the system heap. Inline, so that the common path
// makes no call the allocator does not need.
//
// Builds with AddressSanitizer take every block from the system heap, whose blocks the sanitizer
// watches one by one.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include "Runtime/Allocator/SmallBlockHeap.h"

#if defined(__SANITIZE_ADDRESS__)
#define TEVRA_SMALL_BLOCK_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEVRA_SMALL_BLOCK_HEAP 0
#endif
#endif
#ifndef TEVRA_SMALL_BLOCK_HEAP
#define TEVRA_SMALL_BLOCK_HEAP 1
#endif

struct LowLevelAllocator
{
    static void* Malloc(size_t size)
    {
        bool inHeap;
        return Malloc(size, inHeap);
    }
    // Malloc, saying whether the block is the small-block heap's: BlockHeaderReadable then holds
    // for the pointer 16 bytes into it without being asked.
    static void* Malloc(size_t size, bool& inHeap)
    {
#if TEVRA_SMALL_BLOCK_HEAP
        if (size - 1 < SmallBlockHeap::kMaxBlockSize)
            if (void* ptr = SmallBlockHeap::Shared().Allocate(size))
            {
                inHeap = true;
                return ptr;
            }
#endif
        inHeap = false;
        return malloc(size);
    }
    static void* Realloc(void* ptr, size_t size)
    {
#if TEVRA_SMALL_BLOCK_HEAP
        SmallBlockHeap& heap = SmallBlockHeap::Shared();
        if (heap.Owns(ptr))
        {
            const size_t room = SmallBlockHeap::BlockSize(ptr);
            if (size <= room && size != 0)
                return ptr;
            void* moved = Malloc(size);
            if (moved == nullptr)
                return nullptr;
            memcpy(moved, ptr, size < room ? size : room);
            heap.Free(ptr);
            return moved;
        }
        // A system block that shrinks stays in the system heap.
#endif
        return realloc(ptr, size);
    }
    // Whether the 16 bytes before `ptr` may be read whatever `ptr` is: pointers into the
    // small-block heap's blocks, whose headers may then carry their allocator's tag instead of
    // its page table's bit.
    static bool BlockHeaderReadable(const void* ptr)
    {
#if TEVRA_SMALL_BLOCK_HEAP
        return SmallBlockHeap::Shared().BlockHeaderReadable(ptr);
#else
        (void)ptr;
        return false;
#endif
    }
    static void Free(void* ptr)
    {
#if TEVRA_SMALL_BLOCK_HEAP
        SmallBlockHeap& heap = SmallBlockHeap::Shared();
        if (heap.Owns(ptr))
        {
            heap.Free(ptr);
            return;
        }
#endif
        free(ptr);
    }
};
