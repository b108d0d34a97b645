// The platform's main OpenGL ES context: made once, current on one thread at a time, handed
// between threads by clearing and making current.
#include <gtest/gtest.h>
#include <thread>
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(GraphicsContextGLES, TheMainContextMovesBetweenThreads)
{
    // Each round has to end with the context destroyed, because creating one while another exists
    // fails, as checked below.
    for (int api : {2, 3, 4})
    {
        ASSERT_TRUE(CreateMasterGraphicsContextGLES(api)) << "api " << api;
        void* main = GetMainGLContext();
        ASSERT_NE(nullptr, main);
        EXPECT_EQ(main, GetCurrentGLContext());
        LogCapture capture;
        EXPECT_FALSE(CreateMasterGraphicsContextGLES(api)) << "one main context";

        ClearCurrentContextGLES();
        EXPECT_EQ(nullptr, GetCurrentGLContext());
        bool madeThere = false;
        void* currentThere = nullptr;
        // Joined at once, so the results written by the worker can be read here without a lock.
        std::thread(
            [&]
            {
                madeThere = MakeMainContextCurrentGLES();
                currentThere = GetCurrentGLContext();
                PresentGLES(FrameStatsGLES{3, 2, 100, 300, 1});
                // The worker gives the context up before it ends, so this thread can take it back
                // below.
                ClearCurrentContextGLES();
            })
            .join();
        EXPECT_TRUE(madeThere);
        EXPECT_EQ(main, currentThere);
        // The 3 is the first value the worker presented, so the statistics outlive its thread.
        EXPECT_EQ(3, GetLastPresentedStatsGLES().drawCalls);
        EXPECT_TRUE(MakeMainContextCurrentGLES());
        ReleaseSurfacesGLES();
        DestroyMasterGraphicsContextGLES();
        EXPECT_EQ(nullptr, GetCurrentGLContext());
        EXPECT_EQ(nullptr, GetMainGLContext());
    }
}

TEST(GraphicsContextGLES, WithoutAMainContextNothingBecomesCurrent)
{
    LogCapture capture;
    EXPECT_FALSE(MakeMainContextCurrentGLES());
    EXPECT_TRUE(capture.Contains("no main context")) << capture.Text();
    // An unknown API number is refused and leaves no main context behind.
    EXPECT_FALSE(CreateMasterGraphicsContextGLES(9));
    EXPECT_EQ(nullptr, GetMainGLContext());
    // Compared with a starting value because other tests may have presented already; presenting
    // counts even without a context.
    const uint64_t before = GetPresentCountGLES();
    PresentGLES(FrameStatsGLES());
    EXPECT_EQ(before + 1, GetPresentCountGLES());
}
} // namespace
