// A flare asset's stored form (texture reference, layout, elements, fog flag) read into a fresh
// asset: first byte bit 0 the other byte order, bit 1 a stored tree from the input, bit 2 the plain
// reader. The asset is then woken as loaded, its view built and written back; the layout must end
// within 0..5 and every image index at 0 or more. With TEVRA_FUZZ_SEED_DIR set it writes two
// seeds there at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
constexpr uint32_t kFlareFuzzOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_FlareFuzzTree = nullptr;

void WriteFlareFuzzSeeds(const char* folder)
{
    Flare* flare = FuzzNewResetObject<Flare>();
    flare->SetTextureLayout(1);
    FlareElement element;
    element.imageIndex = 3;
    element.size = 20.0f;
    flare->GetElements().push_back(element);
    flare->GetElements().push_back(FlareElement());
    FuzzWriteStoredFormSeedPair(folder, "flare", *flare, kFlareFuzzOwnFields);
    DestroySingleObject(flare);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<Flare>(s_FlareFuzzTree, kFlareFuzzOwnFields, &WriteFlareFuzzSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_FlareFuzzTree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0], kFlareFuzzOwnFields);
    Flare* flare = FuzzNewObjectFromStoredForm<Flare>(*s_FlareFuzzTree, data, size, options);
    flare->AwakeFromLoad(kAwakeFromLoadFromFile);
    if (flare->GetTextureLayout() < 0 || flare->GetTextureLayout() >= kFlareLayoutCount)
        std::abort();
    for (const FlareElement& element : flare->GetElements())
    {
        if (element.imageIndex < 0)
            std::abort();
    }
    const FlareAsset& view = flare->GetAsset();
    if (view.elements.size() != flare->GetElements().size())
        std::abort();
    BinaryWrite writer(kFlareFuzzOwnFields);
    flare->VirtualTransfer(writer);
    DestroySingleObject(flare);
    return 0;
}
