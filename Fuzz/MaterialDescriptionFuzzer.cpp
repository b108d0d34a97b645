// `DataBuilder material` descriptions from arbitrary text. A description is refused with the
// reason, or its asset reads back whole through the engine as `DataBuilder inspect` reads it. An
// accepted description whose asset does not read is a finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/MaterialContent.h"
#include "DataBuilder/SerializedFileInspector.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char kMaterialPath[] = "mem:/material.asset";
}

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    MaterialAssetOptions options;
    // The last byte's low bit picks the byte order, so both writers are reached.
    options.bigEndian = size > 0 && (bytes[size - 1] & 1) != 0;
    std::vector<uint8_t> file;
    std::string error;
    if (!WriteMaterialAsset(text, options, file, error))
    {
        if (error.empty() || !file.empty())
            __builtin_trap(); // a refusal always says why and writes nothing
        return 0;
    }
    {
        FileAccessor out;
        if (!out.Open(kMaterialPath, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        out.Write(file.size(), file.data(), &written);
        out.Close();
    }
    std::ostringstream inspected;
    if (InspectSerializedFile(kMaterialPath, "fuzz", false, inspected) != 0)
        __builtin_trap();
    const std::string account = inspected.str();
    if (account.find("    material '") == std::string::npos || account.find("could not be read") != std::string::npos ||
        account.find("DATA DOES NOT FOLLOW ITS TREE") != std::string::npos)
        __builtin_trap();
    return 0;
}
