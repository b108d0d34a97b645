// The navigation data asset's stored form from arbitrary bytes, read into a fresh asset. The
// first byte picks the mode: bit 0 the other byte order (tile blobs are then converted as they
// are read), bit 1 the plain reader instead of the checked one over the asset's own tree. Every
// refusal must be clean; nothing may crash, hang or allocate by a bad count or size. What was
// read is then loaded as `DataBuilder inspect` loads it and as the player's navigation manager
// does; both must give one answer (loaded, or refused).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include "DataBuilder/NavMeshDataFile.h"
#include "Fuzz/FuzzSetup.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
TypeTree* s_Tree = nullptr;
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    data->VirtualTransfer(generate);
    DestroySingleObject(data);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1 || s_Tree == nullptr || size > (1u << 22))
        return 0;
    const uint8_t mode = bytes[0];
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    if (mode & 2)
    {
        BinaryRead plain(bytes + 1, size - 1);
        data->VirtualTransfer(plain);
    }
    else
    {
        SafeBinaryRead reader(*s_Tree, bytes + 1, size - 1, (mode & 1) ? kTransferSwapEndian : kTransferNoOptions);
        data->VirtualTransfer(reader);
    }
    std::ostringstream out, err;
    const int inspected = ReportNavMeshData(*data, false, "fuzz", out, err);
    if (NavMeshManager* manager = GetNavMeshManager())
    {
        const int32_t surface = manager->LoadData(*data, data->GetPosition(), data->GetRotation());
        if (surface != 0)
            manager->RemoveSurface(surface);
        if ((inspected == 0) != (surface != 0))
            __builtin_trap();
    }
    DestroySingleObject(data);
    return 0;
}
