/*
 * Covers per-thread values, the thread-local keys they allocate and the callback that handles
 * platform errors. The worker thread bodies here capture by reference and are joined before the
 * test thread reads what they stored, so plain variables are enough for most results. Cases that
 * reset the whole process, use up its keys or abort run inside EXPECT_EXIT, which keeps the effect
 * in a child process and reports back through the exit code or signal. The recovery callback
 * leaves its findings in two file-level variables, which the test that installed it then checks.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include "Runtime/Threads/PlatformError.h"
#include "Runtime/Testing/ThreadTestHelpers.h"
#include "Runtime/Threads/ThreadLocalKey.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

using namespace threadtests;

namespace
{
// Reads the value through its implicit conversion on a fresh thread. The join comes before the
// return because the body refers to locals of this function.
template <typename T>
T ReadOnOtherThread(const ThreadSpecificValue<T>& value)
{
    T seen{};
    std::function<void()> body = [&] { seen = value; };
    Thread thread;
    thread.Run(CallFunction, &body);
    thread.WaitForExit();
    return seen;
}

enum class Mode : uint8_t
{
    // Has the value 0, so it is what a thread that never wrote a Mode reads back.
    kNone,
    kFast = 7,
};
} // namespace

TEST(ThreadSpecificValue, EachThreadHasItsOwnValue)
{
    ThreadSpecificValue<int> value;
    EXPECT_EQ(0, value.Get());
    value = 5;
    EXPECT_EQ(5, value.Get());

    int seenBefore = -1;
    int seenAfter = -1;
    // The body sees 0 although the test thread has already stored 5, then writes 7 and reads 7
    // back. The 5 must still be there after the join, so neither write may reach the other thread.
    std::function<void()> body = [&]
    {
        seenBefore = value;
        value = 7;
        seenAfter = value;
    };
    Thread thread;
    ASSERT_TRUE(thread.Run(CallFunction, &body));
    ASSERT_TRUE(thread.WaitForExit());
    EXPECT_EQ(0, seenBefore);
    EXPECT_EQ(7, seenAfter);
    EXPECT_EQ(5, value.Get());
}

TEST(ThreadSpecificValue, HoldsPointersEnumsAndNegativeNumbers)
{
    struct Payload
    {
        int field = 13;
    } payload;
    ThreadSpecificValue<Payload*> pointer;
    EXPECT_EQ(nullptr, pointer.Get());
    pointer = &payload;
    EXPECT_EQ(13, pointer->field);
    // The test thread's slot holds &payload at this moment, so the null can only come from the
    // other thread's own empty slot.
    EXPECT_EQ(nullptr, ReadOnOtherThread(pointer));

    ThreadSpecificValue<Mode> mode;
    EXPECT_EQ(Mode::kNone, mode.Get());
    mode = Mode::kFast;
    EXPECT_EQ(Mode::kFast, mode.Get());

    ThreadSpecificValue<int64_t> wide;
    // Needs more than 32 bits, so storage that passed through an int would change it. The narrow
    // case below checks that the sign of a 32-bit number survives as well.
    wide = -1234567890123ll;
    EXPECT_EQ(-1234567890123ll, wide.Get());
    ThreadSpecificValue<int32_t> narrow;
    narrow = -2;
    EXPECT_EQ(-2, narrow.Get());
}

TEST(ThreadSpecificValue, KeyIsCreatedOnFirstNonZeroWrite)
{
    ThreadSpecificValue<int> value;
    EXPECT_EQ(kInvalidThreadLocalKey, value.GetKey());
    // An unwritten value already reads as 0, so storing 0 needs no key and must not use one up.
    value = 0;
    EXPECT_EQ(kInvalidThreadLocalKey, value.GetKey());
    value = 3;
    EXPECT_NE(kInvalidThreadLocalKey, value.GetKey());
    // The reset gives the key up as well as the values, which puts the object back in its state
    // before the first non-zero write.
    value.ResetAllThreads();
    EXPECT_EQ(kInvalidThreadLocalKey, value.GetKey());
}

TEST(ThreadSpecificValue, FirstWritesFromManyThreadsShareOneKey)
{
    ThreadSpecificValue<int> value;
    std::atomic<int> mismatches{0};
    RunConcurrently(8,
                    [&](int index)
                    {
                        for (int i = 1; i <= 200; ++i)
                        {
                            // With i at most 200, the ranges of different indices do not overlap:
                            // index 2 writes 2001 to 2200 and index 3 writes 3001 to 3200. A value
                            // leaking in from another thread, or a second key made in a race,
                            // therefore shows as a mismatch.
                            value = index * 1000 + i;
                            if (value.Get() != index * 1000 + i)
                                mismatches.fetch_add(1);
                        }
                    });
    EXPECT_EQ(0, mismatches.load());
    EXPECT_EQ(0, value.Get());
}

TEST(ThreadSpecificValue, ResetAllThreadsForgetsEveryValue)
{
    ThreadSpecificValue<int> value;
    value = 5;
    // Hands control back and forth: the body stores 9 and sets 1, the test thread resets and sets
    // 2, then the body reads, stores 11 and sets 3. The reset thus happens while another live
    // thread holds a value, which is the case that matters.
    std::atomic<int> stage{0};
    std::atomic<int> seenAfterReset{-1};
    std::function<void()> body = [&]
    {
        value = 9;
        stage = 1;
        WaitUntil([&] { return stage.load() == 2; });
        seenAfterReset = value;
        value = 11;
        stage = 3;
    };
    Thread thread;
    ASSERT_TRUE(thread.Run(CallFunction, &body));
    ASSERT_TRUE(WaitUntil([&] { return stage.load() == 1; }));
    value.ResetAllThreads();
    EXPECT_EQ(0, value.Get());
    stage = 2;
    ASSERT_TRUE(thread.WaitForExit());
    EXPECT_EQ(0, seenAfterReset.load());
    // Usable again afterwards.
    EXPECT_EQ(0, value.Get());
    value = 4;
    EXPECT_EQ(4, value.Get());
}

// Runs in a child process: the cleanup drops the values of the whole process.
TEST(ThreadSpecificValueDeathTest, StaticCleanupResetsEveryLiveValue)
{
    // The result travels in the exit code. It is 0 only if both values read as empty after the
    // cleanup and a new write of 2 can be read back, so the cleanup must leave the objects usable.
    EXPECT_EXIT(
        {
            static ThreadSpecificValue<int> first;
            static ThreadSpecificValue<void*> second;
            first = 1;
            second = &first;
            CleanupThreadSpecificValues();
            bool cleared = first.Get() == 0 && second.Get() == nullptr;
            first = 2;
            exit(cleared && first.Get() == 2 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ThreadSpecificValueDeathTest, EngineShutdownResetsValues)
{
    // The test runtime ran the start-up walk, so the shutdown walk runs the cleanup.
    EXPECT_EXIT(
        {
            static ThreadSpecificValue<int> value;
            value = 3;
            RunShutdownCallbacks();
            exit(value.Get() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// --- Thread-local keys and the platform error path ---------------------------------------------

TEST(ThreadLocalKey, ValuesPerThreadAndInvalidKeyRefused)
{
    ThreadLocalKey key = AllocThreadLocalKey();
    ASSERT_NE(kInvalidThreadLocalKey, key);
    int a = 0;
    EXPECT_EQ(nullptr, GetThreadLocalValue(key));
    EXPECT_TRUE(SetThreadLocalValue(key, &a));
    EXPECT_EQ(&a, GetThreadLocalValue(key));
    // Starts as non-null, so the null expected later must have come from the read on the other
    // thread.
    void* other = &a;
    std::function<void()> body = [&] { other = GetThreadLocalValue(key); };
    Thread thread;
    ASSERT_TRUE(thread.Run(CallFunction, &body));
    ASSERT_TRUE(thread.WaitForExit());
    EXPECT_EQ(nullptr, other);
    FreeThreadLocalKey(key);

    // Capturing starts after the valid calls, so the message must stem from the calls with the
    // invalid key.
    LogCapture log;
    EXPECT_EQ(nullptr, GetThreadLocalValue(kInvalidThreadLocalKey));
    EXPECT_FALSE(SetThreadLocalValue(kInvalidThreadLocalKey, &a));
    FreeThreadLocalKey(kInvalidThreadLocalKey);
    EXPECT_NE(std::string::npos, log.Text().find("without a key"));
}

namespace
{
// Written by RecoverWith7 and read by the tests. The address of s_RaisedCode also serves as the
// user data the callback expects.
int s_RaisedCode = 0;
int s_RaisedCount = 0;
// Recovers with 7 only if the user data arrives unchanged. Otherwise it returns 0, which counts as
// no recovery, so a lost pointer makes the test fail.
int RecoverWith7(int code, void* userData)
{
    s_RaisedCode = code;
    ++s_RaisedCount;
    return userData == &s_RaisedCode ? 7 : 0;
}
// Returning 0 declines to recover, so an installed callback alone does not prevent the abort.
int Refuse(int, void*)
{
    return 0;
}
} // namespace

TEST(PlatformError, InstalledCallbackCanRecover)
{
    SetPlatformErrorCallback(RecoverWith7, &s_RaisedCode);
    EXPECT_EQ(7, RaisePlatformError(0x1234));
    EXPECT_EQ(0x1234, s_RaisedCode);
    // The callback outlives the test body, so it is removed to keep later tests in this process
    // from recovering through it.
    SetPlatformErrorCallback(nullptr, nullptr);
}

TEST(PlatformErrorDeathTest, AbortsWithoutRecovery)
{
    // The log goes to standard output, which death tests do not match; the abort is what counts.
    EXPECT_EXIT(RaisePlatformError(0x42), testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(
        {
            SetPlatformErrorCallback(Refuse, nullptr);
            RaisePlatformError(0x43);
        },
        testing::KilledBySignal(SIGABRT), "");
}

// The first child stops at the first refused key and expects exactly one raised error by then, so
// successful allocations must raise none. The bound of 100000 ends the loop even if no key is ever
// refused.
TEST(PlatformErrorDeathTest, RunningOutOfKeysRaisesTheKeyError)
{
    // In a child process: every key of the process gets used up.
    EXPECT_EXIT(
        {
            SetPlatformErrorCallback(RecoverWith7, &s_RaisedCode);
            bool refused = false;
            for (int i = 0; i < 100000 && !refused; ++i)
                refused = AllocThreadLocalKey() == kInvalidThreadLocalKey;
            exit(refused && s_RaisedCode == kPlatformErrorThreadLocalKey && s_RaisedCount == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // No callback is installed in this child, so the first refused key must abort and the loop has
    // no need to look at the results.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 100000; ++i)
                AllocThreadLocalKey();
        },
        testing::KilledBySignal(SIGABRT), "");
}
