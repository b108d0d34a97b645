// `DataBuilder inspect` of an analytics event container folder over arbitrary bytes: the input is
// cut at 0xff bytes into the folder's events file, session header, group header and position, as
// EventArchiveFuzzer cuts it (so its corpus serves here too), and the folder is inspected as text
// and as JSON: refused alike with nothing printed, or accepted alike with one well-formed JSON
// document, whatever bytes the events and headers hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include "DataBuilder/EventArchiveFile.h"
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
std::string s_EventInspectFuzzRoot;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    s_EventInspectFuzzRoot = FuzzInspectFolder("event-inspect");
    CreateDirectoryRecursive(s_EventInspectFuzzRoot.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"1700000000000001.0badf00d", "0.1", "stray", "99999999999999999999999.x"};
    const std::string archive = s_EventInspectFuzzRoot + "/archive";
    const std::string folder = archive + "/" + kNames[data[0] & 3];
    DeleteFileOrDirectory(archive.c_str(), true);
    CreateDirectoryRecursive(folder.c_str());
    FuzzInspectWriteParts(folder, {"e", "s", "g", "p"}, data, size, 1);
    FuzzInspectBothForms([&](bool json, std::ostream& out) { return InspectEventContainer(folder, json, out); });
    return 0;
}
