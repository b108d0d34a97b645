// A bundle's "boot.config" from arbitrary bytes, read as the player reads it at start-up (the
// file, then the launch's arguments): any bytes are read into keys and values, never overrun.
// Every key read is found again by its name and has exactly the values counted for it, and a key
// the arguments name holds the arguments' value alone, whatever the file gave it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Bootstrap/BootConfigData.h"

namespace
{
std::string s_BootConfigFuzzPath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    s_BootConfigFuzzPath = FuzzInspectFolder("boot-config") + ".config";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInspectWriteFile(s_BootConfigFuzzPath, data, size);
    static const char* const kArguments[] = {"-fuzz-launch-key", "last"};
    BootConfigData config;
    if (!config.InitFromFile(kArguments, 2, "%s", s_BootConfigFuzzPath.c_str()))
        __builtin_trap(); // a regular file that exists is always read
    const size_t keys = config.GetKeyCount();
    for (size_t i = 0; i < keys; ++i)
    {
        const char* key = config.GetKeyAt(i);
        if (key == nullptr || !config.HasKey(key))
            __builtin_trap();
        const size_t values = config.GetValueCount(key);
        for (size_t v = 0; v < values; ++v)
            if (config.GetValue(key, v) == nullptr)
                __builtin_trap();
        if (config.GetValue(key, values) != nullptr)
            __builtin_trap();
    }
    if (config.GetKeyAt(keys) != nullptr)
        __builtin_trap();
    const size_t launchValues = config.GetValueCount("fuzz-launch-key");
    if (launchValues != 1 || std::strcmp(config.GetValue("fuzz-launch-key", 0), "last") != 0)
        __builtin_trap();
    return 0;
}
