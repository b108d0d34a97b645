/*
 * Passes the kit's blocks to the engine's allocator, using one label for both allocating and
 * freeing so the two match.
 */
#include "Modules/Physics/NovodexAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"

void* NovodexAllocator::allocate(unsigned long size, const char*, const char*, int)
{
    return AllocateAligned(size, 16, kMemPhysics, kAllocateOptionNone, "./Modules/Physics/PhysicsManager", 167);
}

void NovodexAllocator::deallocate(void* pointer)
{
    FreeWithLabel(pointer, kMemPhysics);
}
