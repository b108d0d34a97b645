/*
 * Defines two 32-bit enums, one for how far a command buffer has got and one for why it failed.
 */
#pragma once
// Life-cycle values of Metal command buffers, with Metal's own values.
#include <cstdint>

enum MTLCommandBufferStatus : uint32_t
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusEnqueued = 1,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusScheduled = 3,
    MTLCommandBufferStatusCompleted = 4,
    MTLCommandBufferStatusError = 5,
};

enum MTLCommandBufferError : uint32_t
{
    MTLCommandBufferErrorNone = 0,
    MTLCommandBufferErrorInternal = 1,
    MTLCommandBufferErrorTimeout = 2,
    MTLCommandBufferErrorPageFault = 3,
    MTLCommandBufferErrorBlacklisted = 4,
    // The numbering jumps from 4 to 7 here, so the value must stay explicit; implicit numbering
    // would give 5.
    MTLCommandBufferErrorNotPermitted = 7,
    MTLCommandBufferErrorOutOfMemory = 8,
    MTLCommandBufferErrorInvalidResource = 9,
};
