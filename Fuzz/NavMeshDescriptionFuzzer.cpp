// `DataBuilder navmesh` descriptions from arbitrary text. A description is refused with the line
// and the reason, or its asset loads whole: every tile into a navigation mesh and every link, as
// `DataBuilder inspect` loads it. An accepted description that does not load is a finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/NavMeshDataFile.h"
#include "Fuzz/FuzzSetup.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/BaseClasses/Object.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartEngine() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    NavMeshDataContents contents;
    std::string error;
    if (!ParseNavMeshDescription(text, contents, error))
    {
        if (error.empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    // Tiles written for a big-endian file come back native when the file is read: header first.
    if (contents.bigEndian)
        for (std::vector<uint8_t>& tile : contents.tiles)
            if (!NavMeshHeaderSwapEndian(tile.data(), int32_t(tile.size())) ||
                !NavMeshDataSwapEndian(tile.data(), int32_t(tile.size())))
                __builtin_trap();
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    FillNavMeshData(contents, *data);
    std::ostringstream out, err;
    const int result = ReportNavMeshData(*data, contents.bigEndian, "fuzz", out, err);
    DestroySingleObject(data);
    if (result != 0)
        __builtin_trap();
    return 0;
}
