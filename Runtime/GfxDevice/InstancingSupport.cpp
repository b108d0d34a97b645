/*
 * Turns a device's capabilities and renderer name into the flags and limits that govern GPU
 * instancing, held in three process-wide atomics. UpdateInstancingSupport rewrites them and the
 * other queries only read them, so before the first update they report no support, a buffer size
 * of zero and no count limit. SetInstancingKeywords touches none of this state and just selects
 * the shader variant for a mode.
 */
#include "Runtime/GfxDevice/InstancingSupport.h"
#include <atomic>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
std::atomic<uint32_t> s_Flags{0};
std::atomic<uint32_t> s_MaxConstantBufferSize{0};
std::atomic<int32_t> s_MaxInstanceCount{-1};

bool IsAnyOf(const char* name, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(name, names[i]) == 0)
            return true;
    return false;
}
} // namespace

void UpdateInstancingSupport(const GraphicsCaps& caps, int renderer)
{
    uint32_t flags = 0;
    s_MaxInstanceCount.store(-1);
    s_MaxConstantBufferSize.store(0);
    if (caps.hasInstancing)
    {
        flags |= kInstancingSupported;
        // Keeps the size within 0 to 65536: 131072 becomes 65536, and a negative value becomes 0,
        // which rules out the flexible count below.
        const int32_t clamped = caps.maxConstantBufferSize < 0
                                    ? 0
                                    : (caps.maxConstantBufferSize > 65536 ? 65536 : caps.maxConstantBufferSize);
        s_MaxConstantBufferSize.store(static_cast<uint32_t>(clamped));
        static const char* const kFlexible[] = {
            "Direct3D 11", "OpenGL ES 3",           "PS4",           "Xbox One", "Metal", "OpenGL Core", "Direct3D 12",
            "Vulkan",      "Nintendo Switch (NVN)", "Xbox One D3D12"};
        static const char* const kExact[] = {"Metal", "Vulkan", "Nintendo Switch (NVN)"};
        static const char* const kCapped[] = {"OpenGL ES 3", "OpenGL Core"};
        const char* name = GetGfxDeviceTypeName(renderer);
        if (clamped != 0 && IsAnyOf(name, kFlexible, std::size(kFlexible)))
        {
            // The exact-size and capped flags are granted only inside this branch, so neither is
            // set without the flexible-count flag.
            flags |= kInstancingFlexibleCount;
            if (IsAnyOf(name, kExact, std::size(kExact)))
                flags |= kInstancingExactBufferSize;
            if (IsAnyOf(name, kCapped, std::size(kCapped)))
            {
                flags |= kInstancingCountCapped;
                s_MaxInstanceCount.store(caps.maxInstanceCount);
            }
        }
    }
    // Stored after both limits, so a thread that sees these flags also sees the limits computed
    // with them.
    s_Flags.store(flags);
}

uint32_t GetInstancingSupportFlags()
{
    return s_Flags.load();
}

uint32_t GetInstancingMaxConstantBufferSize()
{
    return s_MaxConstantBufferSize.load();
}

int32_t GetInstancingMaxInstanceCount()
{
    return s_MaxInstanceCount.load();
}

bool IsInstancingSupported()
{
    return (GetInstancingSupportFlags() & kInstancingSupported) != 0;
}

bool IsFlexibleInstanceCountCapped()
{
    const uint32_t both = kInstancingFlexibleCount | kInstancingCountCapped;
    return (GetInstancingSupportFlags() & both) == both;
}

ShaderKeywordSet SetInstancingKeywords(ShaderKeywordSet keywords, int mode)
{
    // Both bits are cleared first, so a set that arrives with the other mode's keyword never
    // leaves with both.
    keywords.Disable(kInstancingOnKeyword);
    keywords.Disable(kProceduralInstancingOnKeyword);
    if (mode == kInstancingModeInstanced)
        keywords.Enable(kInstancingOnKeyword);
    else if (mode == kInstancingModeProcedural)
        keywords.Enable(kProceduralInstancingOnKeyword);
    return keywords;
}
