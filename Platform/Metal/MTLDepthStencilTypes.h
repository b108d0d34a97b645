/*
 * Plain 32-bit constants whose explicit numbers run without gaps from 0 to 7 in both enums, so
 * either kind of value fits in three bits.
 */
#pragma once
// Depth and stencil test values of Metal, with Metal's own numeric values.
#include <cstdint>

enum MTLCompareFunction : uint32_t
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess = 1,
    MTLCompareFunctionEqual = 2,
    MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4,
    MTLCompareFunctionNotEqual = 5,
    MTLCompareFunctionGreaterEqual = 6,
    MTLCompareFunctionAlways = 7,
};

enum MTLStencilOperation : uint32_t
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero = 1,
    MTLStencilOperationReplace = 2,
    MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4,
    MTLStencilOperationInvert = 5,
    // With an 8-bit stencil, 255 plus one becomes 0 here, while the clamping form stays at 255.
    MTLStencilOperationIncrementWrap = 6,
    MTLStencilOperationDecrementWrap = 7,
};
