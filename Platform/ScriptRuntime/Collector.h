#pragma once
// The collector under the runtime (bdwgc): start-up, allocation, the write barrier, full and
// incremental collection and finalizers.
//
// Start-up order, on the main thread before any other thread exists: StartCollector() (the
// TSan suspend signal, GC_INIT, thread registration, the handle tables, the "GC Finalizer"
// thread). No script allocation may happen in a static initialiser.
//
// Script objects may be referenced only from locals of attached threads (ScriptThread.h), from
// fields of script objects, from static fields, or from handles (GCHandles.h); never from malloc
// memory, engine containers, thread_locals or C++ exception objects, which the collector does not
// scan. Every store of a reference into a script object goes through StoreReference (or
// WriteBarrier after the store): incremental collection relies on it.
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct CollectorOptions
{
    // Collect in steps of at most the time slice, with the write barrier tracking changes.
    bool incremental = false;
};

// Starts the collector; later calls do nothing and report true. False when it could not start
// (the finalizer thread did not start).
bool StartCollector(const CollectorOptions& options = CollectorOptions());
bool IsCollectorStarted();
// Stops the finalizer thread after it ran what was pending; the heap stays usable.
void StopCollector();

// A zeroed object of the class; raises OutOfMemoryException when the heap is exhausted.
Object* AllocateObject(Class* klass);
// Zeroed memory of the collector's heap; pointerFree memory is never scanned.
void* AllocateMemory(size_t size, bool pointerFree);

// Tells the collector that a reference was stored at slot (inside a script object or a handle
// table). Call it after every such store.
void WriteBarrier(void* slot, const void* value);

template <class T, class V>
inline void StoreReference(T** slot, V* value)
{
    *slot = value;
    WriteBarrier(slot, value);
}

// Full collection.
void Collect();
bool IsIncremental();
// One step of incremental collection within the time slice; true while more work remains.
bool CollectALittle();
int64_t GetMaxTimeSlice(); // nanoseconds
void SetMaxTimeSlice(int64_t nanoseconds);
size_t GetHeapSize();
size_t GetCollectionCount();

// Finalizers: the class's finalizer runs on the "GC Finalizer" thread once the object is
// unreachable. Objects of classes with a finalizer are registered when allocated.
void SuppressFinalize(Object* object);
void ReRegisterForFinalize(Object* object);
// Blocks until the finalizers of objects found dead so far have run.
void WaitForPendingFinalizers();
// Runs the finalizer of every object still registered for one, whether or not the collector
// can prove it dead, and waits until none is left to run. For the runtime's end only: the
// collector is conservative, so a word on a stack, in a register or in a data segment that
// happens to hold an object's address keeps that object, and the native memory its finalizer
// frees, alive for good. Later collections no longer finalize these objects.
void FinalizeAll();
uint64_t GetFinalizersRunCount();
} // namespace osk
