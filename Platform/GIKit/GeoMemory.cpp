/*
 * Keeps two process-wide hooks, an allocator and an error handler, in atomics, and sends kit
 * allocations, frees and reports through them. The allocator is looked up on each call, so a block
 * is freed by whichever one is installed at that moment. An allocator change while blocks are live
 * therefore needs a successor that can free them.
 */
#include "Platform/GIKit/GeoMemory.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Geo
{
namespace
{
std::atomic<AnsiAllocator*> gGeoMemoryInstalled{nullptr};
std::atomic<GeoErrorHandler> gGeoMemoryErrorHandler{nullptr};
AnsiAllocator gGeoMemoryDefault;
} // namespace

void* AnsiAllocator::MallocAligned(size_t size, size_t alignment, const char*, int, const char*)
{
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* memory = nullptr;
    // posix_memalign takes only powers of two that are multiples of the pointer size, hence the
    // raised minimum: with 8-byte pointers, a request for 4 becomes 8. A zero size asks for one
    // byte, so success gives a real pointer and null means failure.
    if (posix_memalign(&memory, alignment, size == 0 ? 1 : size) != 0)
        return nullptr;
    return memory;
}

void AnsiAllocator::FreeAligned(void* pointer, const char*, int, const char*)
{
    free(pointer);
}

void SetMemoryAllocator(AnsiAllocator* allocator)
{
    gGeoMemoryInstalled.store(allocator);
}

AnsiAllocator* GetMemoryAllocator()
{
    AnsiAllocator* installed = gGeoMemoryInstalled.load();
    return installed != nullptr ? installed : &gGeoMemoryDefault;
}

void* GeoMallocAligned(size_t size, size_t alignment, const char* file, int line, const char* text)
{
    return GetMemoryAllocator()->MallocAligned(size, alignment, file, line, text);
}

void GeoFreeAligned(void* pointer, const char* file, int line, const char* text)
{
    if (pointer != nullptr)
        GetMemoryAllocator()->FreeAligned(pointer, file, line, text);
}

void SetErrorHandler(GeoErrorHandler handler)
{
    gGeoMemoryErrorHandler.store(handler);
}

GeoErrorHandler GetErrorHandler()
{
    return gGeoMemoryErrorHandler.load();
}

void GeoReport(int severity, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut, and the result is still terminated.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (GeoErrorHandler handler = GetErrorHandler())
        handler(severity, text);
    else
        fprintf(stderr, "%s\n", text);
}
} // namespace Geo
