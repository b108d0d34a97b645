#pragma once
// Test support: collects every frame the device presents (top row first) while it lives.
//
//   PresentedFramesGLES frames;
//   device->PresentFrame();
//   ASSERT_EQ(1u, frames.frames.size());
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"

struct PresentedFramesGLES : PresentedFrameSink
{
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> frames;
    uint32_t width = 0, height = 0;

    PresentedFramesGLES() { SetPresentedFrameSink(this); }
    ~PresentedFramesGLES() override { SetPresentedFrameSink(nullptr); }
    bool WantsFrame(uint64_t) const override { return true; }
    void TakeFrame(uint64_t, uint32_t w, uint32_t h, std::vector<uint8_t>&& pixels) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(std::move(pixels));
        width = w;
        height = h;
    }
};
