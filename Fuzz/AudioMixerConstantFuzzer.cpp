// The stored audio mixer constant's reader from arbitrary bytes: every refusal must be clean,
// and a constant it takes must pass its own checks.
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioMixerConstant constant;
    if (ReadAudioMixerConstant(data, size, constant))
    {
        if (!constant.Validate())
            __builtin_trap();
        // Every snapshot's interpolation lookups stay in range.
        for (uint32_t s = 0; s < constant.snapshots.size(); ++s)
            for (uint32_t p = 0; p < constant.parameterCount; ++p)
                (void)constant.InterpolationOf(s, p);
    }
    return 0;
}
