// `DataBuilder events` descriptions from arbitrary text: refused with the line and the reason
// (nothing written), or a container written into the archive folder whose name is printed, and
// which `DataBuilder inspect` then loads as the dispatcher loads it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include "DataBuilder/EventArchiveFile.h"
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
std::string s_EventDescriptionFuzzRoot;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    s_EventDescriptionFuzzRoot = FuzzInspectFolder("event-description");
    CreateDirectoryRecursive(s_EventDescriptionFuzzRoot.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string description = s_EventDescriptionFuzzRoot + "/events.txt";
    const std::string archive = s_EventDescriptionFuzzRoot + "/archive";
    DeleteFileOrDirectory(archive.c_str(), true);
    FuzzInspectWriteFile(description, data, size);
    std::ostringstream out, err;
    const int result = WriteEventContainer(description, archive, out, err);
    if (result != 0)
    {
        if (err.str().empty() || !out.str().empty())
            __builtin_trap(); // a refusal always says why, and names no container
        return 0;
    }
    std::string name = out.str();
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    if (name.empty() || name.find('/') != std::string::npos)
        __builtin_trap();
    std::ostringstream report;
    if (InspectEventContainer(archive + "/" + name, false, report) != 0)
        __builtin_trap(); // a written container loads
    return 0;
}
