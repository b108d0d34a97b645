// An audio source's stored form (volume, pitch, priority, distances, roll-off mode, the four custom
// curves and, in older layouts, the roll-off of minimum and maximum volumes that becomes a curve
// scaled by the maximum distance) read into a fresh source without a game object: first byte bit 0
// the other byte order, bit 1 a stored tree from the input (older versions), bit 2 the plain
// reader. The source is checked and woken as loaded, and what it writes must read back unchanged.
// With TEVRA_FUZZ_SEED_DIR set it writes four seeds there at start-up (a source with a custom
// roll-off curve, in each byte order, through its own tree and plainly).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

namespace
{
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    AudioSource* source = FuzzNewResetObject<AudioSource>();
    source->SetMinDistance(2.0f);
    source->SetMaxDistance(40.0f);
    source->SetRolloffMode(2);
    AnimationCurve& rolloff = source->GetRolloffCustomCurve();
    rolloff = AnimationCurve();
    rolloff.AddKey(Keyframe(0.0f, 1.0f));
    rolloff.AddKey(Keyframe(0.5f, 0.25f));
    rolloff.AddKey(Keyframe(1.0f, 0.0f));
    FuzzWriteStoredFormSeedsInBothOrders(folder, "source", *source, kOwnFields);
    DestroySingleObject(source);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<AudioSource>(s_Tree, kOwnFields, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    AudioSource* source = FuzzLoadStoredForm<AudioSource>(*s_Tree, data, size, kOwnFields);
    for (const float distance : {0.0f, source->GetMinDistance(), source->GetMaxDistance() * 0.5f, 1e30f})
        (void)source->GetRolloffCustomCurve().Evaluate(distance);
    if (!FuzzWritesBackUnchanged(*source, kOwnFields))
        std::abort();
    DestroySingleObject(source);
    return 0;
}
