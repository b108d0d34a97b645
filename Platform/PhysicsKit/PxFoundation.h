#pragma once
// The kit's foundation: the allocator and error callbacks every other kit object uses, and the
// error level that decides which reports reach the error callback. One foundation exists at a
// time; creating a second one fails with an error report.
//
//   PxFoundation* foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
//   foundation->setErrorLevel(0xFFFFFF7D);   // everything but debug and performance warnings
//   ...
//   foundation->release();
#include <cstdint>
#include "Platform/PhysicsKit/PxErrors.h"

namespace physx
{
constexpr uint32_t PX_FOUNDATION_VERSION = 0x01000000;

class PxFoundation
{
public:
    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors);
    PxFoundation(const PxFoundation&) = delete;
    PxFoundation& operator=(const PxFoundation&) = delete;

    PxAllocatorCallback& getAllocatorCallback() { return m_Allocator; }
    PxErrorCallback& getErrorCallback() { return m_Errors; }
    void setErrorLevel(uint32_t mask) { m_ErrorLevel = mask; }
    uint32_t getErrorLevel() const { return m_ErrorLevel; }
    // Releases the foundation; every other kit object must be released before.
    void release();

private:
    PxAllocatorCallback& m_Allocator;
    PxErrorCallback& m_Errors;
    uint32_t m_ErrorLevel;
};

// Null (with the reason on standard error: there is no callback to report through yet) when
// the version is not this kit's or a foundation already exists.
PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errors);
// The foundation, or null.
PxFoundation* PxGetFoundationPtr();
} // namespace physx
