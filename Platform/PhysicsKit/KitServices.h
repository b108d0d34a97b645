#pragma once
// Inside the kit: allocation through the foundation's allocator and reports through its error
// callback, filtered by its error level. Not for the kit's users.
#include <new>
#include <utility>
#include "Platform/PhysicsKit/PxErrors.h"

namespace physx::kit
{
void* Allocate(unsigned long size, const char* typeName);
void Deallocate(void* pointer);
// Reports through the foundation's callback when its error level lets the code through.
void Report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

template <class T, class... Args>
T* New(Args&&... args)
{
    return new (Allocate(sizeof(T), "kit object")) T(std::forward<Args>(args)...);
}

template <class T>
void Delete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    Deallocate(object);
}
} // namespace physx::kit

#define PX_KIT_REPORT(code, ...) ::physx::kit::Report((code), __FILE__, __LINE__, __VA_ARGS__)
