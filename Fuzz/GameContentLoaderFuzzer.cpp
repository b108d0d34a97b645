// `DataBuilder bundle`'s content loader over a content folder made from arbitrary bytes: the input
// is cut at 0xff bytes into the project file, a map, a unit prefab and the map's navigation
// description ("Project.json", "Maps/Map.json", "Units/Unit.json", "Maps/Map.navmesh"; a
// missing part leaves its file out), and the folder is loaded as the bundle loads its content:
// read and checked whole, or refused with a reason, never overrun or recursed on without bound.
// The files under `Content` make good seeds (joined with 0xff bytes).
#include <cstddef>
#include <cstdint>
#include <string>
#include "DataBuilder/GameContent.h"
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
std::string s_GameContentFuzzRoot;
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_GameContentFuzzRoot = FuzzInspectFolder("game-content");
    return FuzzStartEngine() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    const std::string folder = s_GameContentFuzzRoot + "/content";
    DeleteFileOrDirectory(folder.c_str(), true);
    CreateDirectoryRecursive((folder + "/Maps").c_str());
    CreateDirectoryRecursive((folder + "/Units").c_str());
    FuzzInspectWriteParts(folder, {"Project.json", "Maps/Map.json", "Units/Unit.json", "Maps/Map.navmesh"}, data, size,
                          0);
    GameContent content;
    std::string error;
    if (!content.Load(folder, error, {"Arena", "Hangar"}) && error.empty())
        __builtin_trap(); // a refusal always says why
    return 0;
}
