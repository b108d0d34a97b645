#pragma once
// What the device's frame timing is told about each frame: the dynamic-resolution factors of
// the surfaces and the sync interval.
#include <cstdint>

struct FrameTimingInfo
{
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    int32_t syncInterval = 0;
};
