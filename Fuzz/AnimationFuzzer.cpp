// The legacy animation component's stored form (default clip, clip list, wrap mode, play on
// start, physics timing, culling; version 2's visibility switch and older culling types converted)
// read into a fresh component without a game object: first byte bit 0 the other byte order, bit 1
// a stored tree from the input (older versions and renamed fields), bit 2 the plain reader. The
// component is woken as loaded, its states built, played, faded, updated and sampled, stopped, and
// what it writes must read back unchanged; its culling type must be one it knows. With
// TEVRA_FUZZ_SEED_DIR set it writes four seeds there at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/Animation/Animation.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

namespace
{
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    Animation* animation = FuzzNewResetObject<Animation>();
    animation->SetWrapMode(2);
    animation->SetPlayAutomatically(false);
    animation->SetCullingType(Animation::kCullByRenderers);
    FuzzWriteStoredFormSeedsInBothOrders(folder, "animation", *animation, kOwnFields);
    DestroySingleObject(animation);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<Animation>(s_Tree, kOwnFields, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    Animation* animation = FuzzLoadStoredForm<Animation>(*s_Tree, data, size, kOwnFields);
    const int culling = animation->GetCullingType();
    if (culling == 2 || culling == 3)
        std::abort(); // older culling by bounds reads as culling by renderers
    animation->BuildAnimationStates();
    animation->PlayDefaultAnimation(0);
    animation->CrossFade(core::string("missing"), 0.3f, 0);
    animation->UpdateAnimation(0.25);
    animation->SampleAnimation();
    (void)animation->IsPlaying();
    animation->StopAll();
    if (!FuzzWritesBackUnchanged(*animation, kOwnFields))
        std::abort();
    DestroySingleObject(animation);
    return 0;
}
