// DataBuilder's animation clip descriptions over arbitrary text: every field is checked before it
// reaches the clip, and an accepted clip is written as an asset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/AnimationClipDescription.h"
#include "DataBuilder/AnimationContent.h"
#include "Fuzz/FuzzSetup.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/Object.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartEngine() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>(kMemAnimation);
    std::string error;
    if (ReadAnimationClipDescription(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", "Fuzz",
                                     *clip, error))
    {
        std::vector<uint8_t> bytes;
        WriteAnimationClipAsset({clip}, false, bytes, error);
    }
    DestroySingleObject(clip);
    return 0;
}
