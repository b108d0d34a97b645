// The global operator new and delete: every C++ allocation of the process, the standard
// library's included, is served by the memory manager under the "NewDelete" label.
#include <cstdlib>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"

// The memory manager refers to this, so that the replacement is linked into every program
// that uses the manager even when a runtime library (a sanitizer's) offers its own operators.
extern const int g_GlobalNewDeleteReplaced;
const int g_GlobalNewDeleteReplaced = 1;

namespace
{
constexpr size_t kNewAlignment = 16;

inline void* NewBlock(size_t size, size_t alignment, const char* site)
{
    void* ptr = AllocateAligned(size, alignment, kMemNewDelete, kAllocateOptionNone, site, 0);
    // Without the may-fail option the manager ends the program when memory runs out, so
    // this is only reached if the report returned; a throwing new may not return null.
    if (ptr == nullptr)
        abort();
    return ptr;
}

inline size_t Aligned(std::align_val_t alignment)
{
    size_t value = static_cast<size_t>(alignment);
    return value < kNewAlignment ? kNewAlignment : value;
}
} // namespace

void* operator new(size_t size)
{
    return NewBlock(size == 0 ? 4 : size, kNewAlignment, "Overloaded New");
}
void* operator new[](size_t size)
{
    return NewBlock(size == 0 ? 4 : size, kNewAlignment, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, kNewAlignment, kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, kNewAlignment, kMemNewDelete, kAllocateOptionNone, "Overloaded New[]", 0);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return NewBlock(size == 0 ? 4 : size, Aligned(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewBlock(size == 0 ? 4 : size, Aligned(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, Aligned(alignment), kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, Aligned(alignment), kMemNewDelete, kAllocateOptionNone, "Overloaded New[]", 0);
}

void operator delete(void* ptr) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete[](void* ptr) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete(void* ptr, size_t) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, size_t) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete(void* ptr, std::align_val_t) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, std::align_val_t) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoThrow(ptr, kMemNewDelete);
}
