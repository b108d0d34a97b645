#pragma once
// The attachment formats of a render pass as pipeline states need them; the device interns one
// record per distinct set and pipeline keys carry its index.
#include <cstdint>

struct MetalAttachmentFormats
{
    uint16_t color[8] = {};
    uint16_t depth = 0;
    uint8_t sampleCount = 1;
    uint8_t colorCount = 0;

    bool operator==(const MetalAttachmentFormats& other) const;
};
