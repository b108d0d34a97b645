// The Metal layer's library scan on arbitrary shading-language text: entry points, patch
// attributes and the comment directives. A library or an error comes back, never both missing;
// every entry point found can be made into a function of its own name.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (FuzzStartRuntime(), true);
    static MTLDevice* device = MTLCreateSystemDefaultDevice();
    (void)started;
    NSAutoreleasePool pool;
    const std::string source(reinterpret_cast<const char*>(data), size);
    NSError* error = nullptr;
    MTLLibrary* library = device->newLibraryWithSource(source.c_str(), nullptr, &error);
    if (library == nullptr)
    {
        if (error == nullptr)
            __builtin_trap();
        return 0;
    }
    for (const std::string& name : library->functionNames())
    {
        MTLFunction* function = library->newFunctionWithName(name.c_str());
        if (function == nullptr || function->name() != name)
            __builtin_trap();
        function->release();
    }
    library->release();
    return 0;
}
