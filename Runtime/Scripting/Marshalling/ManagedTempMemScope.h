#pragma once
// A stretch of work that makes short-lived allocations while moving data between the engine and
// script code (a behaviour update pass, a delayed-call pass, a thread entering script code).
// The scope borrows a "ManagedTempMem" stack allocator from a process-wide pool, becomes the
// calling thread's current scope, and on exit frees everything allocated through it and gives the
// allocator back. Scopes nest on one thread; scopes of different threads never meet.
//
//   ManagedTempMemScope scope(true);
//   void* buffer = ManagedTempMemScope::GetCurrent()->Allocate(size, 16);
//   ... // freed when the scope ends, on every exit path
#include <cstddef>
#include "Runtime/Containers/DynamicArray.h"

class StackAllocator;
struct ManagedTempMemPoolRecord;

class ManagedTempMemScope
{
public:
    // Every caller passes true; the flag changes nothing.
    explicit ManagedTempMemScope(bool flag = true);
    ~ManagedTempMemScope();
    ManagedTempMemScope(const ManagedTempMemScope&) = delete;
    ManagedTempMemScope& operator=(const ManagedTempMemScope&) = delete;

    // A block that lives until the scope ends (or until Free); null when nothing can be had.
    void* Allocate(size_t size, size_t alignment);
    // Gives a block of this scope back early; blocks of other scopes are refused (logged).
    void Free(void* block);

    StackAllocator* GetAllocator() const { return m_Allocator; }
    ManagedTempMemScope* GetPrevious() const { return m_Previous; }

    // The innermost open scope of the calling thread, or null.
    static ManagedTempMemScope* GetCurrent();

private:
    dynamic_array<void*> m_Allocations;
    StackAllocator* m_Allocator;
    ManagedTempMemPoolRecord* m_Record;
    ManagedTempMemScope* m_Previous;
};

// Pooled records that exist (in the pool or lent to a scope).
size_t GetManagedTempMemRecordCount();
// Destroys the pool with every record in it (the shutdown step; a later scope makes a new pool).
// Records lent to open scopes are not touched and return to the new pool.
void DestroyManagedTempMemPool();
