// An animator override controller's stored form (the base controller and the table of original and
// override clip pairs) read into a fresh controller: first byte bit 0 the other byte order, bit 1
// a stored tree from the input, bit 2 the plain reader. The controller is woken as loaded (its
// animation set rebuilt), its original, effective and dependency clips listed, invalidated and
// rebuilt; what it writes must read back unchanged. With TEVRA_FUZZ_SEED_DIR set it writes four
// seeds there at start-up (a table of three pairs, in each byte order, through its own tree and
// plainly).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

namespace
{
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    AnimatorOverrideController* controller = FuzzNewResetObject<AnimatorOverrideController>();
    for (int pair = 0; pair < 3; ++pair)
    {
        AnimationClipOverride entry;
        entry.m_OriginalClip = PPtr<AnimationClip>::FromInstanceID(2 * pair + 2);
        entry.m_OverrideClip = PPtr<AnimationClip>::FromInstanceID(pair == 1 ? 0 : 2 * pair + 4);
        controller->GetClips().push_back(entry);
    }
    FuzzWriteStoredFormSeedsInBothOrders(folder, "override", *controller, 0);
    DestroySingleObject(controller);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<AnimatorOverrideController>(s_Tree, 0, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    AnimatorOverrideController* controller = FuzzLoadStoredForm<AnimatorOverrideController>(*s_Tree, data, size);
    (void)controller->GetOriginalClips();
    (void)controller->GetEffectiveClips();
    if (controller->GetDependencyClips().size() != controller->GetOriginalClips().size())
        std::abort(); // one dependency for each original clip
    (void)controller->GetAnimationSetBinding();
    (void)controller->GetControllerData(true);
    controller->Invalidate(2);
    controller->Rebuild();
    if (!FuzzWritesBackUnchanged(*controller, 0))
        std::abort();
    DestroySingleObject(controller);
    return 0;
}
