// GLSL program text preparation on arbitrary text: splitting into stages, the instancing
// placeholder, the clip-distance markers and every per-stage rewrite, under each combination of
// the options that select them. No GL. The first byte picks the options; every rewrite either
// keeps the length (same-length patches) or only removes text, and a refused vertex text stays
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"

namespace
{
GlslSourceOptionsGLES OptionsFromByte(uint8_t bits)
{
    GlslSourceOptionsGLES options;
    options.hasUniformBuffers = (bits & 1) != 0;
    options.hasExplicitUniformLocations = (bits & 2) != 0;
    options.hasVertexTextures = (bits & 4) != 0;
    options.isNvidia = (bits & 8) != 0;
    options.hasDynamicUniformIndexing = (bits & 16) != 0;
    options.hasClipDistances = (bits & 32) != 0;
    options.isESContext = (bits & 64) != 0;
    options.majorVersion = options.isESContext ? 3 : 4;
    options.minorVersion = (bits & 128) != 0 ? 2 : 0;
    options.instancingArraySize = (bits & 128) != 0 ? 128 : 2;
    return options;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (FuzzStartRuntime(), true);
    (void)started;
    if (size == 0)
        return 0;
    const GlslSourceOptionsGLES options = OptionsFromByte(data[0]);
    const core::string combined(reinterpret_cast<const char*>(data + 1), size - 1, kMemTempAlloc);

    core::string texts[kGlslStageCountGLES];
    SplitGlslSourceGLES(combined, texts);
    for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
    {
        core::string& text = texts[stage];
        dynamic_array<uint64_t> offsets(kMemTempAlloc);
        FindInstancingPlaceholdersGLES(text, offsets);
        const size_t before = text.size();
        WriteInstancingArraySizeGLES(text, offsets, options.instancingArraySize);
        if (text.size() != before)
            __builtin_trap();
        for (uint64_t offset : offsets)
            if (offset + kInstancingPlaceholderLengthGLES > text.size())
                __builtin_trap();

        const size_t length = text.size();
        core::string copy(text.c_str(), text.size(), kMemTempAlloc);
        switch (stage)
        {
            case kGlslStageVertex:
                GetClipDistanceMaskGLES(copy, options.hasClipDistances);
                if (!PrepareVertexTextGLES(copy, options) &&
                    (copy.size() != length || std::memcmp(copy.c_str(), text.c_str(), length) != 0))
                    __builtin_trap();
                // Only the external-image extension line may go.
                if (copy.size() > length || (copy.size() != length && !options.isNvidia))
                    __builtin_trap();
                break;
            case kGlslStageFragment:
                PrepareFragmentTextGLES(copy, options, (data[0] & 1) != 0);
                if (copy.size() != length)
                    __builtin_trap();
                break;
            default:
                PrepareOtherStageTextGLES(copy, options);
                if (copy.size() != length)
                    __builtin_trap();
                break;
        }
        UpgradeGlslVersionGLES(copy, options);
    }
    return 0;
}
