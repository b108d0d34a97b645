/*
 * Connects the GI kit's memory and error callbacks to the engine through one allocator object that
 * lives from install to uninstall.
 */
#include "Runtime/GI/Enlighten/EnlightenKitServices.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
class EnlightenKitAllocator : public Geo::AnsiAllocator
{
public:
    void* MallocAligned(size_t size, size_t alignment, const char* file, int line, const char*) override
    {
        // A request for 0 bytes becomes 1 and an alignment below 8 becomes 8, so (0, 4) allocates
        // 1 byte aligned to 8. Running out of memory returns null to the kit.
        return AllocateAligned(size == 0 ? 1 : size, alignment < 8 ? 8 : alignment, kMemGI,
                               kAllocateOptionReturnNullIfOutOfMemory, file, line);
    }
    void FreeAligned(void* pointer, const char*, int, const char*) override { TEVRA_FREE(kMemGI, pointer); }
};

EnlightenKitAllocator* gEnlightenKitAllocator = nullptr;

void EnlightenKitReportError(int severity, const char* text)
{
    if (severity >= Geo::kGeoSeverityError)
        TEVRA_LOG_ERROR("%s", text);
    else
        TEVRA_LOG_WARNING("%s", text);
}
} // namespace

void InstallEnlightenKitServices()
{
    if (gEnlightenKitAllocator == nullptr)
        gEnlightenKitAllocator = TEVRA_NEW(EnlightenKitAllocator, kMemGI)();
    Geo::SetMemoryAllocator(gEnlightenKitAllocator);
    Geo::SetErrorHandler(&EnlightenKitReportError);
}

void UninstallEnlightenKitServices()
{
    // Both hooks are cleared before the delete, so the kit is not left holding a pointer to a
    // freed allocator.
    Geo::SetErrorHandler(nullptr);
    Geo::SetMemoryAllocator(nullptr);
    if (gEnlightenKitAllocator != nullptr)
        TEVRA_DELETE(gEnlightenKitAllocator, kMemGI);
    gEnlightenKitAllocator = nullptr;
}
