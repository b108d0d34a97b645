// The scripting metadata reader on arbitrary bytes: it refuses or accepts, and never reads past
// the input or allocates by an untrusted count.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Runtime/Logging/ConsolePrint.h"

namespace
{
int Silence(int, const char*, va_list)
{
    return 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals are logged; the fuzzer's own output is what matters.
    SetConsolePrintHook(&Silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<osk::MetadataAssembly> assemblies;
    if (osk::ReadMetadata(data, size, assemblies))
    {
        // Whatever was accepted fits in the input it came from.
        size_t bytes = 12;
        for (const osk::MetadataAssembly& assembly : assemblies)
            bytes += 10 + assembly.name.size();
        if (bytes != size)
            __builtin_trap();
    }
    return 0;
}
