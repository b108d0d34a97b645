// Arbitrary bytes as a real-time GI data file: the first byte picks the kind ("iws", "vis",
// "rsc", "rgb", "ecm", "caw", "rpc", "pos"), the rest is the file, written into the memory file
// system and loaded as the runtime loads it. Refusals are expected; crashes, hangs, leaks and
// sanitizer reports are not. With TEVRA_FUZZ_SEED_DIR set it writes one good file of each kind
// there (first byte included) at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "Fuzz/FuzzSetup.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/Enlighten/EnlightenKitServices.h"
#include "Runtime/GI/GIDataReaders.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/GI/ProbeSetPositions.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// Turns each input into a file at a path the loaders can work out themselves: a fixed hash and the
// kind's tag name it, the payload is written there, and a switch picks the template instance that
// loads and frees that type. Set-up runs on the first input and has to come before the write,
// because it mounts the memory handler behind the path. The kind number ties together the tag
// table, the seed table and the switch, so their orders must agree.
const char* const kGIFuzzFolder = "mem:/GI";
// The order is part of the input format: a first byte of 10 gives 10 % 8 = 2, "rsc". Reordering
// would change what existing seeds mean.
const char* const kGIFuzzTags[] = {"iws", "vis", "rsc", "rgb", "ecm", "caw", "rpc", "pos"};
constexpr size_t kGIFuzzKinds = sizeof(kGIFuzzTags) / sizeof(kGIFuzzTags[0]);

// T appears in no parameter, so callers must name it; TRelease is deduced, which lets function
// pointers and lambdas both serve.
template <class T, class TRelease>
void GIFuzzLoad(const Hash128& hash, TRelease release)
{
    T* object = nullptr;
    LoadGIFile(object, kGIFuzzFolder, hash, -1, false);
    // The pointer stays null when the load yields nothing, and then there is nothing to release.
    if (object != nullptr)
        release(object);
}

void GIFuzzWriteSeeds(const char* folder)
{
    GIDataSystemDescription system = MakeGIDataSystem(1);
    system.outputWidth = system.outputHeight = 2;
    system.inputPoints = 2;
    const GIDataProbeSetDescription probeSet = MakeGIDataProbeSet(1, 2);
    // Listed in tag order, since the index becomes both the seed's name and its first byte.
    const std::vector<uint8_t> files[kGIFuzzKinds] = {
        BuildGIInputWorkspaceFile(system), BuildGIVisibilityFile(system), BuildGIRadSystemCoreFile(system),
        BuildGIAlbedoTextureFile(system), BuildGIChartMaskFile(system), BuildGIMaterialDataFile(system),
        BuildGIRadProbeSetCoreFile(probeSet), BuildGIProbePositionsFile(probeSet)};
    for (size_t kind = 0; kind < kGIFuzzKinds; ++kind)
    {
        const std::string path = std::string(folder) + "/gi-" + kGIFuzzTags[kind];
        if (FILE* file = fopen(path.c_str(), "wb"))
        {
            // The index is below eight, so the modulo applied to the first byte returns it
            // unchanged.
            fputc(int(kind), file);
            fwrite(files[kind].data(), 1, files[kind].size(), file);
            fclose(file);
        }
    }
}

void GIFuzzStartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    FuzzStartRuntime();
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
    InstallEnlightenKitServices();
    if (const char* seeds = getenv("TEVRA_FUZZ_SEED_DIR"))
        GIFuzzWriteSeeds(seeds);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GIFuzzStartOnce();
    if (size == 0)
        return 0;
    const size_t kind = data[0] % kGIFuzzKinds;
    // Being constant, the hash gives every input of one kind the same path.
    const Hash128 hash(0x0123456789abcdefull, 0xfedcba9876543210ull);
    const core::string path = AppendPathName(
        kGIFuzzFolder, BuildGIFileRelativePath(hash, BuildGIFileTag(kGIFuzzTags[kind], -1).c_str()));
    {
        FileAccessor file;
        uint64_t written = 0;
        if (!file.Open(path.c_str(), kFileOpenWrite))
            return 0;
        // A one-byte input has no payload, yet its file is still opened, closed and loaded.
        if (size > 1)
            file.Write(size - 1, data + 1, &written);
        file.Close();
    }
    switch (kind)
    {
        case 0: GIFuzzLoad<Enlighten::InputWorkspace>(hash, &FreeInputWorkspace); break;
        case 1: GIFuzzLoad<Enlighten::DataBlock>(hash, &FreeVisibilityData); break;
        case 2: GIFuzzLoad<Enlighten::RadSystemCore>(hash, &FreeRadSystemCore); break;
        // This type is freed through its own member function, so a lambda adapts it to the
        // release(object) call.
        case 3: GIFuzzLoad<Geo::GeoRGBXTexture>(hash, [](Geo::GeoRGBXTexture* t) { t->Release(); }); break;
        case 4: GIFuzzLoad<ChartMask>(hash, &ChartMask::Free); break;
        case 5:
            GIFuzzLoad<Enlighten::ClusterAlbedoWorkspaceMaterialData>(hash, &FreeClusterAlbedoWorkspaceMaterialData);
            break;
        case 6: GIFuzzLoad<Enlighten::RadProbeSetCore>(hash, &FreeRadProbeSetCore); break;
        // Only kind 7, "pos", gets here.
        default: GIFuzzLoad<ProbeSetPositions>(hash, &ProbeSetPositions::Free); break;
    }
    return 0;
}
