/*
 * Checks a thread wrapper through its life cycle of start, quit request, join and reuse, and then
 * its names, stack sizes, sleeping and priorities. Bodies run on real threads and store what they
 * observe in captured locals, which are read after a join or through atomics while the thread is
 * still alive. Refused calls are checked twice, by their return value and by the text that
 * LogCapture collected. The priority tests compare the wrapper's own records with the nice value
 * the system reports from inside the thread.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/ThreadTestHelpers.h"
#include "Runtime/Threads/Thread.h"

using namespace threadtests;

namespace
{
// On Linux, PRIO_PROCESS with 0 means the calling thread and not the whole process, so this has to
// run on the thread being examined. The value -1 is a valid nice value as well as the error
// result, and errno is what tells them apart, so it is cleared first.
int CurrentNice()
{
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

// Linux limits a thread name to 16 bytes with its terminator, so 64 is ample. The buffer is
// zeroed, so a failed call yields an empty string.
std::string CurrentSystemName()
{
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// Adds one per run, so the caller's int tells how often the function was executed.
void* ReturnUserData(void* userData)
{
    *static_cast<int*>(userData) += 1;
    return userData;
}

// Expects the Thread that runs it as user data. It has no other way to end than the quit flag, so
// each test that starts it must signal quit before or while joining.
void* SpinUntilQuit(void* userData)
{
    Thread* self = static_cast<Thread*>(userData);
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.0005);
    return nullptr;
}
} // namespace

TEST(Thread, DefaultsBeforeRun)
{
    Thread thread;
    EXPECT_EQ(2, thread.GetPriority());
    // 0x10000 is 65536 bytes, or 64 KiB.
    EXPECT_EQ(0x10000u, thread.GetTempAllocatorSize());
    EXPECT_STREQ("", thread.GetName());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.GetPlatformThread().IsCreated());
}

TEST(Thread, RunsFunctionWithUserDataAndJoins)
{
    int value = 41;
    Thread thread;
    ASSERT_TRUE(thread.Run(ReturnUserData, &value));
    EXPECT_TRUE(thread.WaitForExit());
    // A plain int is enough here, because the join orders the thread's write before this read.
    EXPECT_EQ(42, value);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.GetPlatformThread().IsCreated());
}

TEST(Thread, FunctionThatReturnsAtOnceIsJoinableAndNotRunning)
{
    int value = 0;
    Thread thread;
    ASSERT_TRUE(thread.Run(ReturnUserData, &value));
    // A finished thread stops counting as running before anyone joins it, yet it must still be
    // joined to release its handle. The two states are therefore checked separately.
    EXPECT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    EXPECT_TRUE(thread.WaitForExit());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, RunsAgainAfterJoin)
{
    int value = 0;
    Thread thread;
    // A started thread refuses another Run until it is joined, so each pass depends on the join of
    // the pass before. Three runs raise the value from 0 to 3.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(thread.Run(ReturnUserData, &value));
        ASSERT_TRUE(thread.WaitForExit());
    }
    EXPECT_EQ(3, value);
}

TEST(Thread, WaitForExitWithQuitStopsPollingThread)
{
    Thread thread;
    ASSERT_TRUE(thread.Run(SpinUntilQuit, &thread));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    // Passing true raises the quit flag before joining. A plain join would wait forever on this
    // function.
    EXPECT_TRUE(thread.WaitForExit(true));
    // The flag stays up after the join and is lowered by the next run, as the second half of the
    // test shows.
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());

    // A new run starts with the quit flag cleared.
    std::atomic<bool> sawQuit{true};
    std::function<void()> body = [&] { sawQuit = thread.IsQuitSignaled(); };
    ASSERT_TRUE(thread.Run(CallFunction, &body));
    ASSERT_TRUE(thread.WaitForExit());
    EXPECT_FALSE(sawQuit);
}

TEST(Thread, SignalQuitIsSeenByThread)
{
    Thread thread;
    ASSERT_TRUE(thread.Run(SpinUntilQuit, &thread));
    // This can arrive before the new thread has reached its loop. The flag must therefore be
    // cleared before the thread starts, because clearing it on the new thread could erase this
    // request.
    thread.SignalQuit();
    EXPECT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    EXPECT_TRUE(thread.WaitForExit());
}

// Linux refuses a longer name outright instead of shortening it, so the wrapper has to cut.
// "Background Job.Worker 10" keeps its first 15 bytes, "Background Job.". The accented name has 16
// bytes, and a cut at 15 would leave half a character, so 14 bytes remain.
TEST(Thread, SystemNameIsCutTo15Bytes)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Worker", "Worker"},
        {"Exactly15Chars.", "Exactly15Chars."},
        {"Background Job.Worker 10", "Background Job."},
        // Eight two-byte characters: the cut falls inside the eighth, which is dropped whole.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        Thread thread;
        thread.SetName(c.name);
        std::string seen;
        // The name is read on the thread itself, while it is certain to exist.
        std::function<void()> body = [&] { seen = CurrentSystemName(); };
        ASSERT_TRUE(thread.Run(CallFunction, &body));
        ASSERT_TRUE(thread.WaitForExit());
        EXPECT_EQ(c.expected, seen) << c.name;
        // The engine keeps the whole name.
        EXPECT_STREQ(c.name, thread.GetName());
    }
}

TEST(Thread, JoiningThreadNeverStartedIsRefused)
{
    Thread thread;
    thread.SetName("Idle");
    LogCapture log;
    EXPECT_FALSE(thread.WaitForExit());
    // Asking for quit does not make a thread joinable that was never started.
    EXPECT_FALSE(thread.WaitForExit(true));
    std::string out = log.Text();
    EXPECT_NE(std::string::npos, out.find("Thread 'Idle' cannot be joined")) << out;
}

TEST(Thread, JoiningThreadTwiceIsRefused)
{
    int value = 0;
    Thread thread;
    thread.SetName("Twice");
    ASSERT_TRUE(thread.Run(ReturnUserData, &value));
    ASSERT_TRUE(thread.WaitForExit());
    // Starts after the successful join, so the message belongs to the second one. Joining a
    // pthread twice is undefined, which is why the wrapper must refuse by itself.
    LogCapture log;
    EXPECT_FALSE(thread.WaitForExit());
    std::string out = log.Text();
    EXPECT_NE(std::string::npos, out.find("Thread 'Twice' cannot be joined")) << out;
}

TEST(Thread, RunWhileStartedIsRefused)
{
    Thread thread;
    thread.SetName("Busy");
    ASSERT_TRUE(thread.Run(SpinUntilQuit, &thread));
    {
        LogCapture log;
        int value = 0;
        EXPECT_FALSE(thread.Run(ReturnUserData, &value));
        std::string out = log.Text();
        EXPECT_NE(std::string::npos, out.find("Thread 'Busy' is already started")) << out;
        // Still 0, so the refused function was not run in place of the busy one.
        EXPECT_EQ(0, value);
    }
    // The refusal must leave the first run untouched: it goes on and can be stopped and joined as
    // usual.
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.WaitForExit(true));
}

TEST(Thread, RunWithoutFunctionIsRefused)
{
    Thread thread;
    LogCapture log;
    EXPECT_FALSE(thread.Run(nullptr, nullptr));
    EXPECT_NE(std::string::npos, log.Text().find("without a thread function"));
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, JoiningItselfLogsBothErrorsAndStaysJoinable)
{
    Thread thread;
    thread.SetName("SelfJoiner");
    // Starts as true, so the false expected later has to come from the self-join.
    std::atomic<bool> selfJoinResult{true};
    std::function<void()> body = [&] { selfJoinResult = thread.WaitForExit(); };
    std::string out;
    {
        LogCapture log;
        ASSERT_TRUE(thread.Run(CallFunction, &body));
        // Polls instead of joining, because a join here would use up the handle whose survival is
        // checked at the end.
        ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
        out = log.Text();
    }
    EXPECT_FALSE(selfJoinResult);
    size_t selfJoin = out.find("***Thread 'SelfJoiner' tried to join itself!***");
    // EDEADLK is what pthread_join returns when a thread tries to join itself.
    size_t joinError = out.find("Error joining threads: " + std::to_string(EDEADLK));
    ASSERT_NE(std::string::npos, selfJoin) << out;
    ASSERT_NE(std::string::npos, joinError) << out;
    // Compares positions in the captured text: the message naming the thread has to come before
    // the system's error code.
    EXPECT_LT(selfJoin, joinError);
    // The failed self-join kept the handle: the owner can still reclaim the thread.
    EXPECT_TRUE(thread.WaitForExit());
}

TEST(Thread, DestroyingRunningThreadStopsAndJoinsIt)
{
    std::atomic<bool> finished{false};
    {
        LogCapture log;
        // The body outlives the thread record, whose destructor joins.
        Thread* self = nullptr;
        std::function<void()> body = [&]
        {
            while (!self->IsQuitSignaled())
                Thread::Sleep(0.0005);
            finished = true;
        };
        Thread thread;
        // Must be set before Run, because the body dereferences it as soon as it starts.
        self = &thread;
        ASSERT_TRUE(thread.Run(CallFunction, &body));
    }
    // The body sets this only after it has seen the quit flag. True therefore shows that the
    // destructor both asked for quit and waited for the thread to end.
    EXPECT_TRUE(finished);
}

TEST(Thread, CustomStackSizeIsAtLeastWhatWasAsked)
{
    // A single byte is below the minimum pthreads accepts, and 1024 * 1024 + 3 is not a multiple
    // of a page. Both have to be adjusted upwards, since rounding down would give less than was
    // asked.
    const size_t sizes[] = {1, 256 * 1024, 1024 * 1024 + 3};
    for (size_t size : sizes)
    {
        size_t actual = 0;
        std::function<void()> body = [&]
        {
            pthread_attr_t attributes;
            // Asks for the attributes of the running thread, which may own memory and so are
            // destroyed after use. If the query fails, actual stays 0 and the expectation below
            // fails.
            if (pthread_getattr_np(pthread_self(), &attributes) == 0)
            {
                pthread_attr_getstacksize(&attributes, &actual);
                pthread_attr_destroy(&attributes);
            }
        };
        Thread thread;
        ASSERT_TRUE(thread.Run(CallFunction, &body, size));
        ASSERT_TRUE(thread.WaitForExit());
        EXPECT_GE(actual, size);
    }
}

TEST(Thread, AffinityMaskIsRecorded)
{
    int value = 0;
    Thread thread;
    // The mask 3 has bits 0 and 1 set. Only the recorded number is checked, not which processor
    // the thread ran on.
    ASSERT_TRUE(thread.Run(ReturnUserData, &value, 0, 3));
    EXPECT_EQ(3, thread.GetPlatformThread().GetAffinityMask());
    ASSERT_TRUE(thread.WaitForExit());
}

TEST(Thread, ThreadHasTemporaryMemory)
{
    bool allocated = false;
    std::function<void()> body = [&]
    {
        // Within and beyond the thread's block.
        void* small = TEVRA_MALLOC(kMemTempAlloc, 256);
        // Twice the 16 KiB configured below, so the thread's own block cannot hold it and the
        // memory has to come from elsewhere. Filling all 32 KiB then checks that it can be written
        // to its end.
        void* large = TEVRA_MALLOC(kMemTempAlloc, 32 * 1024);
        allocated = small != nullptr && large != nullptr;
        if (large != nullptr)
            memset(large, 0xAB, 32 * 1024);
        TEVRA_FREE(kMemTempAlloc, large);
        TEVRA_FREE(kMemTempAlloc, small);
    };
    Thread thread;
    // Set before Run so that the size is known when the thread starts.
    thread.SetTempAllocatorSize(16 * 1024);
    ASSERT_TRUE(thread.Run(CallFunction, &body));
    ASSERT_TRUE(thread.WaitForExit());
    EXPECT_TRUE(allocated);
}

TEST(Thread, MainThreadIdentity)
{
    // Makes the test thread the main thread first, since the checks that follow compare against
    // it.
    Thread::SetCurrentThreadAsMainThread();
    EXPECT_TRUE(Thread::IsMainThread());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::GetMainThreadID()));
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::CurrentThreadID()));

    Thread::ThreadID mainID = Thread::CurrentThreadID();
    // All three flags start as the opposite of what is expected, so a body that never ran would
    // fail the test.
    bool isMain = true;
    bool equalsMain = true;
    bool equalsOwn = false;
    std::function<void()> body = [&]
    {
        isMain = Thread::IsMainThread();
        equalsMain = Thread::EqualsCurrentThreadID(mainID);
        equalsOwn = Thread::EqualsCurrentThreadID(Thread::CurrentThreadID());
    };
    Thread thread;
    ASSERT_TRUE(thread.Run(CallFunction, &body));
    ASSERT_TRUE(thread.WaitForExit());
    EXPECT_FALSE(isMain);
    EXPECT_FALSE(equalsMain);
    EXPECT_TRUE(equalsOwn);
}

// --- Sleep --------------------------------------------------------------------------------------

TEST(ThreadSleep, IntervalIsWholeSecondsPlusMicroseconds)
{
    struct Case
    {
        double seconds;
        time_t wholeSeconds;
        long nanoseconds;
    };
    // Fractions are cut to whole microseconds: 1.5 microseconds becomes 1000 ns and 0.9 becomes 0.
    // Yet 2.3 is stored slightly low, and its fraction times a million gives 299999.9999999998, so
    // a bare cut would lose a microsecond. The calculation has to absorb that error without
    // rounding 1.5 up. Negative and NaN input gives no sleep, and huge input stops at 1000000000
    // seconds.
    const Case cases[] = {
        {0.0000015, 0, 1000},
        {2.5, 2, 500000000},
        {0.3, 0, 300000000},
        {2.3, 2, 300000000},
        {1.0, 1, 0},
        {0.0000009, 0, 0},
        {0.0, 0, 0},
        {-1.5, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {-std::numeric_limits<double>::infinity(), 0, 0},
        {std::numeric_limits<double>::infinity(), 1000000000, 0},
        {1e300, 1000000000, 0},
    };
    for (const Case& c : cases)
    {
        timespec interval = Thread::SleepInterval(c.seconds);
        EXPECT_EQ(c.wholeSeconds, interval.tv_sec) << c.seconds;
        EXPECT_EQ(c.nanoseconds, interval.tv_nsec) << c.seconds;
    }
}

TEST(ThreadSleep, SleepsAtLeastTheTime)
{
    // The steady clock cannot be set back or forward, so a change of the system time does not
    // disturb the measurement.
    auto start = std::chrono::steady_clock::now();
    Thread::Sleep(0.02);
    EXPECT_GE(SecondsSince(start), 0.02);
}

TEST(ThreadSleep, SignalsDoNotCutTheSleepShort)
{
    InterruptingSignal signal;
    std::atomic<double> slept{0.0};
    std::atomic<pthread_t> sleeper{};
    std::atomic<bool> started{false};
    std::function<void()> body = [&]
    {
        // Stored before the started flag, so the test thread reads a valid thread ID once it sees
        // the flag.
        sleeper = Thread::CurrentThreadID();
        started = true;
        auto start = std::chrono::steady_clock::now();
        Thread::Sleep(0.15);
        slept = SecondsSince(start);
    };
    Thread thread;
    ASSERT_TRUE(thread.Run(CallFunction, &body));
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    InterruptingSignal::Pester(sleeper, 0.08);
    ASSERT_TRUE(thread.WaitForExit());
    // Without this check the test could pass with no signal having arrived. The sleep must then
    // still last its full 0.15 seconds, so the remaining time has to be resumed after an
    // interruption.
    EXPECT_GT(InterruptingSignal::Count(), 0);
    EXPECT_GE(slept.load(), 0.15);
}

// --- Priorities ---------------------------------------------------------------------------------

// The expected nice values assume the tests themselves run at nice 0.
class ThreadPriority : public testing::Test
{
protected:
    // Skipping in SetUp keeps the test body from running, so a different starting nice value does
    // not show up as a false failure.
    void SetUp() override
    {
        if (CurrentNice() != 0)
            GTEST_SKIP() << "the test process does not run at nice 0";
    }
};

TEST(ThreadPriorityTable, MapsBothWays)
{
    // Indexed by priority. Priorities 2 and 3 share 25, and numbers outside 0 to 5 fall back to 25
    // too.
    const int expected[] = {15, 20, 25, 25, 35, 45};
    for (int p = 0; p <= 5; ++p)
        EXPECT_EQ(expected[p], Thread::PriorityToSchedulingPriority(p)) << p;
    EXPECT_EQ(25, Thread::PriorityToSchedulingPriority(6));
    EXPECT_EQ(25, Thread::PriorityToSchedulingPriority(100));
    EXPECT_EQ(25, Thread::PriorityToSchedulingPriority(-1));

    // The way back is not exact: 25 always gives 2, so priority 3 cannot be recovered and has no
    // entry here.
    const int readBack[][2] = {{15, 0}, {20, 1}, {25, 2}, {35, 4}, {45, 5}};
    for (const auto& pair : readBack)
        EXPECT_EQ(pair[1], Thread::SchedulingPriorityToPriority(pair[0])) << pair[0];
}

TEST_F(ThreadPriority, DefaultPriorityRunsAtNormalNiceWithoutFurtherChange)
{
    // 99 lies outside the nice range of -20 to 19, so it marks a body that never ran.
    int nice = 99;
    std::function<void()> body = [&] { nice = CurrentNice(); };
    Thread thread;
    ASSERT_TRUE(thread.Run(CallFunction, &body));
    EXPECT_EQ(25, thread.GetPlatformThread().GetReadBackPriority());
    ASSERT_TRUE(thread.WaitForExit());
    EXPECT_EQ(0, nice);
    EXPECT_EQ(2, thread.GetPriority());
}

TEST_F(ThreadPriority, PriorityGivenBeforeRunIsAppliedBeforeTheFunctionRuns)
{
    // Lowering is always allowed; raising depends on the process's privileges, and then the
    // priority number follows what the system really applied.
    for (int priority = 0; priority <= 5; ++priority)
    {
        int nice = 99;
        std::function<void()> body = [&] { nice = CurrentNice(); };
        Thread thread;
        thread.SetPriority(priority);
        ASSERT_TRUE(thread.Run(CallFunction, &body));
        // Read before the join, after which the platform thread no longer counts as created.
        int readBack = thread.GetPlatformThread().GetReadBackPriority();
        ASSERT_TRUE(thread.WaitForExit());
        // The two scales run in opposite directions around 25: priority 0 maps to 15, which is
        // nice 10, and priority 5 maps to 45, which is nice -20.
        EXPECT_EQ(25 - nice, readBack) << priority;
        int wanted = Thread::PriorityToSchedulingPriority(priority);
        // Priorities 0 to 3 ask for nice 10, 5, 0 and 0. None of these raises the thread, so the
        // system must grant them exactly.
        if (priority <= 3)
        {
            EXPECT_EQ(wanted, readBack) << priority;
        }
        // If a request for 5 is refused and the thread stays at 25, the priority number becomes 2.
        // If it is granted, the number asked for stays.
        int expectedPriority = readBack == wanted ? priority : Thread::SchedulingPriorityToPriority(readBack);
        EXPECT_EQ(expectedPriority, thread.GetPriority()) << priority;
    }
}

TEST_F(ThreadPriority, SetPriorityAppliesAtOnceWhileRunning)
{
    std::atomic<int> nice{99};
    std::atomic<bool> check{false};
    std::atomic<bool> done{false};
    std::function<void()> body = [&]
    {
        while (!done)
        {
            // The exchange takes the request back while reading it, so each request is answered
            // with one measurement.
            if (check.exchange(false))
                nice = CurrentNice();
            Thread::Sleep(0.0002);
        }
    };
    // Has the running thread measure its own nice value. The old result is overwritten with 99
    // before the request is raised; in the other order a quick answer could be wiped out.
    auto niceNow = [&]
    {
        nice = 99;
        check = true;
        EXPECT_TRUE(WaitUntil([&] { return nice != 99; }));
        return nice.load();
    };
    Thread thread;
    ASSERT_TRUE(thread.Run(CallFunction, &body));

    thread.SetPriority(1);
    EXPECT_EQ(20, thread.GetPlatformThread().GetReadBackPriority());
    EXPECT_EQ(1, thread.GetPriority());
    EXPECT_EQ(5, niceNow());

    thread.SetPriority(0);
    EXPECT_EQ(15, thread.GetPlatformThread().GetReadBackPriority());
    EXPECT_EQ(0, thread.GetPriority());
    EXPECT_EQ(10, niceNow());

    // Raising needs privileges. Either way the bookkeeping matches what the thread runs at.
    thread.SetPriority(2);
    int readBack = thread.GetPlatformThread().GetReadBackPriority();
    // If the raise was refused, the thread stays at nice 10 and reads back as 25 - 10 = 15, which
    // is priority 0. If it was granted, the values are nice 0, 25 and priority 2.
    EXPECT_EQ(25 - niceNow(), readBack);
    EXPECT_EQ(Thread::SchedulingPriorityToPriority(readBack), thread.GetPriority());

    // The body watches this flag and not the quit flag, so it must be set before the join.
    done = true;
    ASSERT_TRUE(thread.WaitForExit());
}

TEST_F(ThreadPriority, CustomStackInheritsCreatorsPriority)
{
    // A lowered creator passes its nice value on; priority 2 is not re-applied.
    int childNice = 99;
    int childReadBack = 0;
    int childPriority = -1;
    std::function<void()> child = [&] { childNice = CurrentNice(); };
    // Runs at priority 0, which is nice 10, and starts the child from there. A new Linux thread
    // takes over its creator's nice value, so the child reads back as 25 - 10 = 15 while its
    // priority number stays at the default 2.
    std::function<void()> creator = [&]
    {
        Thread thread;
        // An early return leaves the starting values 99, 0 and -1 in place, so the expectations at
        // the end of the test fail.
        if (!thread.Run(CallFunction, &child, 128 * 1024))
            return;
        childReadBack = thread.GetPlatformThread().GetReadBackPriority();
        thread.WaitForExit();
        childPriority = thread.GetPriority();
    };
    Thread lowered;
    lowered.SetPriority(0);
    ASSERT_TRUE(lowered.Run(CallFunction, &creator));
    ASSERT_TRUE(lowered.WaitForExit());
    EXPECT_EQ(10, childNice);
    EXPECT_EQ(15, childReadBack);
    EXPECT_EQ(2, childPriority);
}
