/*
 * Translates the engine's depth and stencil state into Metal's enums and descriptor settings.
 * GetMetalDepthStencilSettings reads the source states behind a key and runs their values through
 * three lookup tables, one of them mirrored for reversed depth. Out-of-range values fall back to a
 * test that passes or an operation that keeps.
 */
#include "Runtime/GfxDevice/metal/DepthStencilStateMetal.h"

namespace
{
// Indexed by the device layer's numbering; 0 (disabled) and values past 8 test nothing.
constexpr MTLCompareFunction kStencilCompare[9] = {
    MTLCompareFunctionAlways,   MTLCompareFunctionNever,        MTLCompareFunctionLess,
    MTLCompareFunctionEqual,    MTLCompareFunctionLessEqual,    MTLCompareFunctionGreater,
    MTLCompareFunctionNotEqual, MTLCompareFunctionGreaterEqual, MTLCompareFunctionAlways,
};
// Same order as kStencilCompare with the directions swapped: 2 (less) becomes greater and 4
// (less-equal) becomes greater-equal, while never, equal, not-equal and always stay put. Stencil
// values are not reversed, hence the separate tables.
constexpr MTLCompareFunction kReversedDepthCompare[9] = {
    MTLCompareFunctionAlways,   MTLCompareFunctionNever,        MTLCompareFunctionGreater,
    MTLCompareFunctionEqual,    MTLCompareFunctionGreaterEqual, MTLCompareFunctionLess,
    MTLCompareFunctionNotEqual, MTLCompareFunctionLessEqual,    MTLCompareFunctionAlways,
};
constexpr MTLStencilOperation kStencilOperation[9] = {
    MTLStencilOperationKeep,           MTLStencilOperationZero,           MTLStencilOperationReplace,
    MTLStencilOperationIncrementClamp, MTLStencilOperationDecrementClamp, MTLStencilOperationInvert,
    MTLStencilOperationIncrementWrap,  MTLStencilOperationDecrementWrap,  MTLStencilOperationKeep,
};

// Face 0 is the front and 1 the back. The functions and operations differ per face, but both share
// one read mask and one write mask.
MetalStencilFaceSettings FaceSettings(const GfxStencilState& stencil, int face)
{
    MetalStencilFaceSettings settings;
    settings.compare = GetMetalStencilCompareFunction(stencil.func[face]);
    settings.stencilFailure = GetMetalStencilOperation(stencil.fail[face]);
    settings.depthFailure = GetMetalStencilOperation(stencil.depthFail[face]);
    settings.depthStencilPass = GetMetalStencilOperation(stencil.pass[face]);
    settings.readMask = stencil.readMask;
    settings.writeMask = stencil.writeMask;
    return settings;
}
} // namespace

MTLCompareFunction GetMetalStencilCompareFunction(uint32_t function)
{
    return function < 9 ? kStencilCompare[function] : MTLCompareFunctionAlways;
}

MTLCompareFunction GetMetalDepthCompareFunction(uint32_t function)
{
    // The parameter is unsigned, so a negative value converted to it is large and also ends up as
    // always.
    return function < 9 ? kReversedDepthCompare[function] : MTLCompareFunctionAlways;
}

MTLStencilOperation GetMetalStencilOperation(uint32_t operation)
{
    return operation < 9 ? kStencilOperation[operation] : MTLStencilOperationKeep;
}

MetalDepthStencilSettings GetMetalDepthStencilSettings(const DepthStencilKeyMetal& key)
{
    MetalDepthStencilSettings settings;
    // Without a stencil state or a stencil format, both faces keep their defaults and the has
    // flags stay false.
    if (key.stencilState != nullptr && key.hasStencil != 0)
    {
        const GfxStencilState& stencil = key.stencilState->sourceState;
        settings.hasFrontStencil = stencil.func[0] != 0;
        settings.hasBackStencil = stencil.func[1] != 0;
        if (settings.hasFrontStencil)
            settings.front = FaceSettings(stencil, 0);
        if (settings.hasBackStencil)
            settings.back = FaceSettings(stencil, 1);
    }
    if (key.depthState != nullptr)
    {
        const GfxDepthState& depth = key.depthState->sourceState;
        settings.depthCompare = GetMetalDepthCompareFunction(depth.depthFunc);
        // The write flag alone is not enough: with depthWrite 1 and hasDepth 0, writes stay off.
        // The compare function is taken from the state either way.
        settings.depthWriteEnabled = depth.depthWrite != 0 && key.hasDepth != 0;
    }
    return settings;
}
