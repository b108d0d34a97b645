#include <gtest/gtest.h>
#include "Modules/DSPGraph/AudioOutputHookManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
struct OutputHookTestJob
{
    int initialized = 0;
    uint32_t leftOver = 0;
};

const AudioOutputJobFunctions kOutputHookTestFunctions = {
    [](void* data) { ++static_cast<OutputHookTestJob*>(data)->initialized; },
    [](void* data) { return static_cast<OutputHookTestJob*>(data)->leftOver; },
};

class AudioOutputHookManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    AudioOutputHookManager m_Hooks;
};
} // namespace

TEST_F(AudioOutputHookManagerTest, JobsComeAndGoThroughCommandsAndStaleHandlesAreRefused)
{
    OutputHookTestJob first, second;
    const DSPHandle a = m_Hooks.AddJob(&first, &kOutputHookTestFunctions);
    const DSPHandle b = m_Hooks.AddJob(&second, &kOutputHookTestFunctions);
    EXPECT_EQ(0u, m_Hooks.GetJobCount()) << "nothing happens before the commands run";
    m_Hooks.RunCommands();
    EXPECT_EQ(2u, m_Hooks.GetJobCount());
    EXPECT_EQ(1, first.initialized);
    m_Hooks.RemoveJob(a);
    m_Hooks.RunCommands();
    EXPECT_FALSE(m_Hooks.IsValidJob(a));
    EXPECT_TRUE(m_Hooks.IsValidJob(b));
    LogCapture capture;
    m_Hooks.RemoveJob(a);
    m_Hooks.QueueCommand(9, b);
    m_Hooks.RunCommands();
    EXPECT_TRUE(capture.Contains("Invalid handle passed to AudioOutputHookManager::RemoveJobInternal"));
    EXPECT_TRUE(capture.Contains("Unknown job command 9"));
    EXPECT_EQ(1u, m_Hooks.GetJobCount());
}

TEST_F(AudioOutputHookManagerTest, AFlushRemovesEveryJobAndReportsWhatTheyLeft)
{
    OutputHookTestJob tidy, leaky;
    leaky.leftOver = 3;
    m_Hooks.AddJob(&tidy, &kOutputHookTestFunctions);
    const DSPHandle job = m_Hooks.AddJob(&leaky, &kOutputHookTestFunctions);
    m_Hooks.RunCommands();
    LogCapture capture;
    m_Hooks.Flush();
    EXPECT_EQ(0u, m_Hooks.GetJobCount());
    EXPECT_FALSE(m_Hooks.IsValidJob(job));
    EXPECT_TRUE(capture.Contains("3 leaked output job allocations"));
}
