// DataBuilder's animation clip descriptions over arbitrary text: every field is checked before it
// reaches the clip (script names too, whose assets the clip's file holds), and an accepted clip
// is written as an asset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/AnimationClipDescription.h"
#include "DataBuilder/AnimationContent.h"
#include "DataBuilder/ClipScriptAssets.h"
#include "Fuzz/FuzzSetup.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Managed/ScriptAsset.h"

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
    ClipScriptAssets scripts;
    const ClipScriptLookup lookup = scripts.Lookup();
    if (ReadAnimationClipDescription(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", "Fuzz",
                                     *clip, error, &lookup))
    {
        std::vector<uint8_t> bytes;
        WriteAnimationClipAsset({clip}, false, bytes, error, scripts.GetAssets());
    }
    DestroySingleObject(clip);
    for (ScriptAsset* script : scripts.GetAssets())
        DestroySingleObject(script);
    return 0;
}
