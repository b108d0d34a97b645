#pragma once
// What a render pass does with an attachment at its start and end, with Metal's own values.
#include <cstdint>

enum MTLLoadAction : uint32_t
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

enum MTLStoreAction : uint32_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
    MTLStoreActionStoreAndMultisampleResolve = 3,
    // Decided later, when the encoder ends (setColorStoreAction:atIndex: and its kin).
    MTLStoreActionUnknown = 4,
    MTLStoreActionCustomSampleDepthStore = 5,
};

enum MTLMultisampleDepthResolveFilter : uint32_t
{
    MTLMultisampleDepthResolveFilterSample0 = 0,
    MTLMultisampleDepthResolveFilterMin = 1,
    MTLMultisampleDepthResolveFilterMax = 2,
};

struct MTLClearColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;
};

inline MTLClearColor MTLClearColorMake(double red, double green, double blue, double alpha)
{
    return MTLClearColor{red, green, blue, alpha};
}
