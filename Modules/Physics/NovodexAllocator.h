#pragma once
// The kit's allocator: every block the physics kit asks for is charged to the "Physics" memory
// label, aligned to 16. A failed allocation stops the program, as for any engine allocation
// without the may-fail option.
#include "Platform/PhysicsKit/PxErrors.h"

class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    // The kit's type name, file and line are not used: blocks are attributed to the manager.
    void* allocate(unsigned long size, const char* typeName, const char* fileName, int line) override;
    void deallocate(void* pointer) override;
};
