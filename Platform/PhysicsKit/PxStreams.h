#pragma once
// The byte streams through which cooking writes collision meshes and the physics object reads
// them back. The host supplies both.
#include <cstdint>

namespace physx
{
class PxOutputStream
{
public:
    virtual ~PxOutputStream() {}
    // Appends `count` bytes; how many were taken.
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};

class PxInputStream
{
public:
    virtual ~PxInputStream() {}
    // Copies up to `count` bytes; how many there were (fewer at the end of the data).
    virtual uint32_t read(void* destination, uint32_t count) = 0;
};
} // namespace physx
