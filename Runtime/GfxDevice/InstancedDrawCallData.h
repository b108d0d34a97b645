#pragma once
// What one draw-mesh-instanced or procedural call gives the instanced packer: the call's
// property arrays (one element per instance) in a shared sheet, its light probe and occlusion
// data, and optionally a matrix index per instance. Copies share the sheet; the last copy to go
// destroys it, so pack jobs can hold their own copy.
#include <cstdint>
#include <memory>
#include "Runtime/Math/Vector4.h"

class ShaderPropertySheet;

struct InstancedDrawCallData
{
    enum PresenceFlags : uint32_t
    {
        kHasSHA = 1,
        kHasSHB = 2,
        kHasOcclusion = 4,
    };
    // The sprite and lightmap groups are never merged for calls: their values come from the
    // call's separate arrays.
    static constexpr uint32_t kAlwaysUnmerged = 0x1004;
    static constexpr uint32_t kSHAGroupBit = 1u << 4;
    static constexpr uint32_t kSHBGroupBit = 1u << 7;

    // SH coefficients: SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC. Without them the call takes the
    // current ambient probe's (ambient, given by the caller).
    // shA/shB: the call's own coefficients (null: not given); occlusion likewise.
    InstancedDrawCallData(std::shared_ptr<const ShaderPropertySheet> sheet, const Vector4f ambient[7],
                          const Vector4f* shA, const Vector4f* shB, const Vector4f* occlusion);

    uint32_t noMergeMask = kAlwaysUnmerged;
    std::shared_ptr<const ShaderPropertySheet> sheet;
    Vector4f sh[7];
    Vector4f occlusion{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t presence = 0;
    // Passed through to the batcher; -1 when occlusion data is given.
    int32_t passThrough = 0;
    // Negative: no index array. Otherwise one matrix index per instance (not owned: valid for
    // the call).
    int32_t indexCount = -1;
    const uint32_t* indices = nullptr;
};
