#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace skelvor::memory
{
void* HeapAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateAligned(size, alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void HeapAllocator::Deallocate(void* pointer)
{
    FreeWithLabel(pointer, m_Label);
}
} // namespace skelvor::memory
