// A wind zone's stored form (mode, radius, strength, turbulence, pulse) read into a fresh
// component without a game object: first byte bit 0 the other byte order, bit 1 a stored tree from
// the input, bit 2 the plain reader. The component is then woken as loaded (which refuses values no
// zone can use), its force on a box computed and written back. With TEVRA_FUZZ_SEED_DIR set it
// writes two seeds there at start-up.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/Wind/WindManager.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
constexpr uint32_t kWindZoneFuzzOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_WindZoneFuzzTree = nullptr;

void WriteWindZoneFuzzSeeds(const char* folder)
{
    WindZone* zone = FuzzNewResetObject<WindZone>();
    zone->SetMode(WindZone::kSpherical);
    zone->SetRadius(12.0f);
    FuzzWriteStoredFormSeedPair(folder, "windzone", *zone, kWindZoneFuzzOwnFields);
    DestroySingleObject(zone);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<WindZone>(s_WindZoneFuzzTree, kWindZoneFuzzOwnFields, &WriteWindZoneFuzzSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_WindZoneFuzzTree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0], kWindZoneFuzzOwnFields);
    WindZone* zone = FuzzNewObjectFromStoredForm<WindZone>(*s_WindZoneFuzzTree, data, size, options);
    zone->AwakeFromLoad(kAwakeFromLoadFromFile);
    const WindZoneData& loaded = zone->GetData();
    // What a load lets through is a zone the wind can use.
    if (!std::isfinite(loaded.radius) || loaded.radius < 0.0f || !std::isfinite(loaded.windMain) ||
        (loaded.mode != WindZone::kDirectional && loaded.mode != WindZone::kSpherical))
        std::abort();
    (void)WindManager::ComputeZoneForce(*zone, AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.5f, 0.5f, 0.5f)), 10.0f);
    BinaryWrite writer(kWindZoneFuzzOwnFields);
    zone->VirtualTransfer(writer);
    DestroySingleObject(zone);
    return 0;
}
