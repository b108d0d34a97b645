// `DataBuilder inspect` of a navigation data file from arbitrary bytes: the file's counts and
// sizes, then every tile it holds added to an engine navigation mesh (converted first when stored
// in the other byte order) and every off-mesh link connected. Refusals must be clean. Files
// written by `DataBuilder navmesh` make good seeds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include "DataBuilder/NavMeshDataFile.h"
#include "Fuzz/FuzzSetup.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    std::ostringstream out, err;
    InspectNavMeshDataBytes(data, size, "fuzz.navdata", out, err);
    return 0;
}
