#include "Modules/Animation/skelvor/memory/InPlaceAllocator.h"

namespace skelvor::memory
{
void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Start);
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
    const uintptr_t aligned = (cursor + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
    const uintptr_t end = start + m_Size;
    // Compared as distances from the end, so that a huge size cannot wrap the sum around.
    if (aligned > end || size > end - aligned)
        return nullptr;
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}
} // namespace skelvor::memory
