#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace skelvor::memory
{
void* HeapAllocator::Allocate(size_t size, size_t alignment)
{
    // No options: the memory manager's out-of-memory policy applies, as for any allocation under
    // the label.
    return AllocateAligned(size, alignment, m_Label, kAllocateOptionNone, kSkelvorMemorySource, __LINE__);
}

void HeapAllocator::Deallocate(void* pointer)
{
    FreeWithLabel(pointer, m_Label);
}
} // namespace skelvor::memory
