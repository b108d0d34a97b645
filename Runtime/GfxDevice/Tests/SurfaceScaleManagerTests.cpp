// The registry of scalable surfaces, the frame timing info it hands out and the aspect fit.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/FitRectPreservingAspect.h"
#include "Runtime/GfxDevice/SurfaceScaleManager.h"

namespace
{
RenderSurfaceBase* FakeSurface(uintptr_t address)
{
    return reinterpret_cast<RenderSurfaceBase*>(address);
}

TEST(SurfaceScaleManager, RegistersEachSurfaceOnce)
{
    SurfaceScaleManager manager(kMemManager);
    EXPECT_EQ(1.0f, manager.GetWidthScale());
    EXPECT_EQ(1.0f, manager.GetHeightScale());
    manager.Register(FakeSurface(0x3000));
    manager.Register(FakeSurface(0x1000));
    manager.Register(FakeSurface(0x3000));
    EXPECT_EQ(2u, manager.GetRegisteredCount());
    EXPECT_TRUE(manager.IsRegistered(FakeSurface(0x1000)));
    EXPECT_FALSE(manager.Unregister(FakeSurface(0x2000), true)) << "never registered";
    EXPECT_TRUE(manager.Unregister(FakeSurface(0x3000), true));
    EXPECT_FALSE(manager.Unregister(FakeSurface(0x3000), true)) << "already gone";
    EXPECT_EQ(1u, manager.GetRegisteredCount());
}

TEST(SurfaceScaleManager, FrameTimingInfoRotatesThroughThreeRecords)
{
    SurfaceScaleManager manager(kMemManager);
    const FrameTimingInfo* first = &manager.NextFrameTimingInfo();
    const FrameTimingInfo* second = &manager.NextFrameTimingInfo();
    const FrameTimingInfo* third = &manager.NextFrameTimingInfo();
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    EXPECT_EQ(1.0f, first->widthScale);
    EXPECT_EQ(1.0f, first->heightScale);
    // Construction took one record: the next after three more is the second again.
    EXPECT_EQ(first, &manager.NextFrameTimingInfo());
}

TEST(FitRectPreservingAspect, Cases)
{
    struct Case
    {
        int32_t w, h, W, H;
        int32_t x, y, width, height;
    };
    const Case cases[] = {
        {1920, 1080, 2436, 1125, 218, 0, 2000, 1125},
        {1080, 1920, 1920, 1080, 656, 0, 607, 1080},
        {1920, 1080, 1920, 1080, 0, 0, 1920, 1080},
        {100, 100, 300, 200, 50, 0, 200, 200},
        {200, 100, 100, 100, 0, 25, 100, 50},
        {0, 1080, 2436, 1125, 0, 0, 0, 0},
        {1920, 0, 2436, 1125, 0, 0, 0, 0},
        {65535, 65535, 65535, 32768, 16383, 0, 32768, 32768},
    };
    for (const Case& c : cases)
    {
        const FittedRect r = FitRectPreservingAspect(c.w, c.h, c.W, c.H);
        EXPECT_EQ(c.x, r.x) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
        EXPECT_EQ(c.y, r.y) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
        EXPECT_EQ(c.width, r.width) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
        EXPECT_EQ(c.height, r.height) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
    }
}
} // namespace
