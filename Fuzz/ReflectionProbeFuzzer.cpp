// A reflection probe's stored form (modes, resolution, box, clip planes, clear colour, masks,
// intensity, flags, importance, texture references) read into a fresh probe without a game
// object: first byte bit 0 the other byte order, bit 1 a stored tree from the input (older
// layouts and the old intensity conversion), bit 2 the plain reader. The probe is then checked,
// woken as loaded, asked for its texture and written back; every setting must end within the
// range the checks give it. With TEVRA_FUZZ_SEED_DIR set it writes two seeds there at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    ReflectionProbe* probe = FuzzNewResetObject<ReflectionProbe>();
    probe->SetMode(kReflectionProbeRealtime);
    probe->SetRefreshMode(kReflectionProbeRefreshEveryFrame);
    probe->SetBoxSize(Vector3f(4.0f, 2.0f, 8.0f));
    probe->SetImportance(3);
    FuzzWriteStoredFormSeedPair(folder, "reflection-probe", *probe, kOwnFields);
    DestroySingleObject(probe);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<ReflectionProbe>(s_Tree, kOwnFields, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0], kOwnFields);
    ReflectionProbe* probe = FuzzNewObjectFromStoredForm<ReflectionProbe>(*s_Tree, data, size, options);
    probe->CheckConsistency();
    if (probe->GetResolution() < 2 || !(probe->GetNearClip() >= 0.01f) || !(probe->GetFarClip() >= probe->GetNearClip()) ||
        !(probe->GetIntensityMultiplier() >= 0.0f) || !(probe->GetBlendDistance() >= 0.0f) ||
        probe->GetImportance() < 0 || probe->GetUpdateFrequency() < 0 || !(probe->GetShadowDistance() >= 0.0f))
        std::abort();
    probe->AwakeFromLoad(kAwakeFromLoadFromFile);
    (void)probe->GetTextureIDOrBlack();
    BinaryWrite writer(kOwnFields);
    probe->VirtualTransfer(writer);
    DestroySingleObject(probe);
    return 0;
}
