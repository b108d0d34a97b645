/*
 * Owns the single foundation and routes the kit's memory and reports through the host's callbacks.
 * PxCreateFoundation builds the object in a block from the host's allocator and then hooks
 * Bullet's allocations to it; release() undoes both. kit::Allocate relies on the shared pointer
 * being set, while kit::Report stays silent when it is null.
 */
#include "Platform/PhysicsKit/PxFoundation.h"
#include <cstdarg>
#include <cstdio>
#include <LinearMath/btAlignedAllocator.h>
#include "Platform/PhysicsKit/KitServices.h"

namespace physx
{
namespace
{
PxFoundation* s_Foundation = nullptr;

// Bullet's own blocks go through the foundation's allocator too, so that all of the kit's
// memory is charged where the host says.
void* BulletAllocate(size_t size, int /*alignment*/)
{
    return kit::Allocate(static_cast<unsigned long>(size), "Bullet");
}

void BulletFree(void* pointer)
{
    kit::Deallocate(pointer);
}
} // namespace

// The level starts with all bits set, so every non-zero code is reported until setErrorLevel
// narrows it.
PxFoundation::PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors)
    : m_Allocator(allocator), m_Errors(errors), m_ErrorLevel(0xFFFFFFFFu)
{
}

void PxFoundation::release()
{
    if (s_Foundation != this)
        return;
    // Null puts Bullet's default allocator back, so blocks Bullet took through the hooks must be
    // freed before this point.
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    s_Foundation = nullptr;
    // Taken out first because the destructor ends the object that holds the reference, and the
    // block is still to be returned.
    PxAllocatorCallback& allocator = m_Allocator;
    this->~PxFoundation();
    allocator.deallocate(this);
}

PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errors)
{
    if (version != PX_FOUNDATION_VERSION)
    {
        std::fprintf(stderr, "PxCreateFoundation: version 0x%08x is not this kit's (0x%08x)\n", version,
                     PX_FOUNDATION_VERSION);
        return nullptr;
    }
    if (s_Foundation != nullptr)
    {
        // Sent to the callback just passed in; kit::Report would use the existing foundation's.
        errors.reportError(PxErrorCode::eINVALID_OPERATION, "PxCreateFoundation: a foundation already exists", __FILE__,
                           __LINE__);
        return nullptr;
    }
    void* memory = allocator.allocate(sizeof(PxFoundation), "PxFoundation", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    // Set before Bullet is hooked, since BulletAllocate reaches the allocator through this
    // pointer.
    s_Foundation = new (memory) PxFoundation(allocator, errors);
    // Bullet aligns to 16 at most; the host's allocator gives 16.
    btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree);
    return s_Foundation;
}

PxFoundation* PxGetFoundationPtr()
{
    return s_Foundation;
}

namespace kit
{
void* Allocate(unsigned long size, const char* typeName)
{
    // Kit objects exist only between the foundation's creation and release.
    return s_Foundation->getAllocatorCallback().allocate(size, typeName, __FILE__, __LINE__);
}

void Deallocate(void* pointer)
{
    if (pointer != nullptr)
        s_Foundation->getAllocatorCallback().deallocate(pointer);
}

void Report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    // The level is a bit mask: 0xFFFFFF7D lacks bits 2 and 128, so eDEBUG_WARNING is dropped while
    // eINVALID_PARAMETER (4) passes.
    if (s_Foundation == nullptr || (s_Foundation->getErrorLevel() & static_cast<uint32_t>(code)) == 0)
        return;
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 characters and a terminator.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    s_Foundation->getErrorCallback().reportError(code, message, file, line);
}
} // namespace kit
} // namespace physx
