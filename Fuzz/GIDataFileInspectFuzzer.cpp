// `DataBuilder inspect` of a real-time GI data file over arbitrary bytes: the first byte picks
// the kind in the order of GIDataFileFuzzer ("iws.neo", "vis", "rsc.neo", "rgb", "ecm", "caw",
// "rpc.neo", "pos"; so its seeds serve here too), the rest is the file, written into the memory
// file system under a GI data file's name and inspected as text and as JSON: refused alike with
// nothing printed, or accepted alike with one well-formed JSON document.
#include <cstddef>
#include <cstdint>
#include <string>
#include "DataBuilder/GIDataFileInspector.h"
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char* const kGIInspectFuzzTags[] = {"iws.neo", "vis", "rsc.neo", "rgb", "ecm", "caw", "rpc.neo", "pos"};
constexpr size_t kGIInspectFuzzKinds = sizeof(kGIInspectFuzzTags) / sizeof(kGIInspectFuzzTags[0]);
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string path = std::string("mem:/GIInspect/0123456789abcdef0123456789abcdef.") +
                             kGIInspectFuzzTags[data[0] % kGIInspectFuzzKinds];
    {
        FileAccessor file;
        if (!file.Open(path.c_str(), kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        if (size > 1)
            file.Write(size - 1, data + 1, &written);
        file.Close();
    }
    FuzzInspectBothForms([&](bool json, std::ostream& out) { return InspectGIDataFile(path, json, out); });
    return 0;
}
