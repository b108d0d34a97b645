#pragma once
// The GI kit's memory and error hooks. Every allocation of the kit goes through the installed
// allocator (aligned to a power of two); every report goes to the installed error handler.
// Without an installed allocator the kit uses the C library's aligned allocation.
#include <cstddef>

namespace Geo
{
class AnsiAllocator
{
public:
    virtual ~AnsiAllocator() {}
    // Memory of size bytes aligned to alignment, or null. The source location and text name the
    // allocating site.
    virtual void* MallocAligned(size_t size, size_t alignment, const char* file, int line, const char* text);
    virtual void FreeAligned(void* pointer, const char* file, int line, const char* text);
};

void SetMemoryAllocator(AnsiAllocator* allocator);
AnsiAllocator* GetMemoryAllocator();

void* GeoMallocAligned(size_t size, size_t alignment, const char* file, int line, const char* text);
void GeoFreeAligned(void* pointer, const char* file, int line, const char* text);

// Severity of a kit error report.
enum GeoErrorSeverity : int
{
    kGeoSeverityWarning = 8,
    kGeoSeverityError = 16,
};
using GeoErrorHandler = void (*)(int severity, const char* text);
void SetErrorHandler(GeoErrorHandler handler);
GeoErrorHandler GetErrorHandler();
void GeoReport(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
} // namespace Geo

#define GEO_ALIGNED_MALLOC(size, alignment, text) ::Geo::GeoMallocAligned((size), (alignment), __FILE__, __LINE__, (text))
#define GEO_ALIGNED_FREE(pointer) ::Geo::GeoFreeAligned((pointer), __FILE__, __LINE__, "")
