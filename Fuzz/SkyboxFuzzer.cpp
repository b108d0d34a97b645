// A skybox component's stored form (enabled flag and material reference) read into a fresh
// component without a game object: first byte bit 0 the other byte order, bit 1 a stored tree from
// the input, bit 2 the plain reader. The component is then woken as loaded, asked for its material
// and written back. With TEVRA_FUZZ_SEED_DIR set it writes two seeds there at start-up.
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Skybox/Skybox.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
constexpr uint32_t kSkyboxFuzzOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_SkyboxFuzzTree = nullptr;

void WriteSkyboxFuzzSeeds(const char* folder)
{
    Skybox* skybox = FuzzNewResetObject<Skybox>();
    FuzzWriteStoredFormSeedPair(folder, "skybox", *skybox, kSkyboxFuzzOwnFields);
    DestroySingleObject(skybox);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<Skybox>(s_SkyboxFuzzTree, kSkyboxFuzzOwnFields, &WriteSkyboxFuzzSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_SkyboxFuzzTree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0], kSkyboxFuzzOwnFields);
    Skybox* skybox = FuzzNewObjectFromStoredForm<Skybox>(*s_SkyboxFuzzTree, data, size, options);
    skybox->AwakeFromLoad(kAwakeFromLoadFromFile);
    (void)GetSkyboxComponentMaterial(skybox);
    BinaryWrite writer(kSkyboxFuzzOwnFields);
    skybox->VirtualTransfer(writer);
    DestroySingleObject(skybox);
    return 0;
}
