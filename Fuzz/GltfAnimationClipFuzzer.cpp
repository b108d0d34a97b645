// DataBuilder's glTF animation import over arbitrary bytes (text or binary models): whatever the
// model says about nodes, animations, samplers and accessors must be checked before it is read;
// accepted clips are written as an asset and described as inspect describes them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/AnimationClipInspector.h"
#include "DataBuilder/AnimationContent.h"
#include "DataBuilder/GltfAnimationClips.h"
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
    std::vector<AnimationClip*> clips;
    std::string error;
    // Side buffers are looked for in a folder that does not exist: only embedded data is read.
    if (BuildClipsFromGltfBytes(data, size, "/nonexistent-tevra-fuzz-folder", clips, error))
    {
        std::vector<uint8_t> bytes;
        WriteAnimationClipAsset(clips, false, bytes, error);
        for (AnimationClip* clip : clips)
        {
            DescribeAnimationClip(*clip);
            DestroySingleObject(clip);
        }
    }
    return 0;
}
