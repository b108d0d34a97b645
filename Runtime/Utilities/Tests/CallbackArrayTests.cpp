/*
 * Exercises callback lists by registering small functions that write what they were called with
 * into a shared log, then comparing that log with the expected order. The fixture owns one list
 * and publishes its address in a global, so that callbacks can change the list they are being
 * called from. Later tests have threads walk a single list at the same time and count calls with
 * atomics, since the log has no lock.
 */
#include <gtest/gtest.h>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Utilities/CallbackArray.h"
#include <csignal>
#include <cstdio>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> s_Calls;

void PlainA(int value)
{
    s_Calls.push_back("A" + std::to_string(value));
}
void PlainB(int value)
{
    s_Calls.push_back("B" + std::to_string(value));
}
void WithData(void* userData, int value)
{
    s_Calls.push_back(std::string(static_cast<const char*>(userData)) + std::to_string(value));
}

// Points at the running test's list between SetUp and TearDown. Callbacks that edit the list
// dereference it without a check, so they may run only inside a fixture test.
CallbackArray1<int>* s_Array = nullptr;
char s_SelfTag[] = "self";

// Removes the entry being executed. The same userData pointer has to go to Unregister, because an
// entry is matched by function and data together.
void RemovesItself(void* userData, int value)
{
    WithData(userData, value);
    s_Array->Unregister(&RemovesItself, userData);
}

// Adds one more PlainB entry per call, so a second Invoke on the same list would add another.
void AppendsPlainB(int value)
{
    s_Calls.push_back("appender" + std::to_string(value));
    s_Array->Register(&PlainB);
}

void NoArguments()
{
    s_Calls.push_back("none");
}
void ThreeArguments(int a, const std::string& b, double c)
{
    s_Calls.push_back(std::to_string(a) + b + std::to_string(static_cast<int>(c)));
}

// Each test gets a new list, but the log is global and has to be emptied by hand.
class CallbackArrayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_Array = &array;
    }
    void TearDown() override { s_Array = nullptr; }

    CallbackArray1<int> array;
};

// Sends console output to stderr, because that is the stream a death test matches its pattern
// against.
int PrintToStderr(int, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return 0;
}
} // namespace

TEST_F(CallbackArrayTest, CallsInRegistrationOrderWithUserDataFirst)
{
    char tag[] = "data";
    array.Register(&PlainA);
    array.Register(nullptr, &WithData, tag);
    // Repeats the previous pair of function and data: duplicates are kept and both run, which
    // gives "data3" twice and a count of 4.
    array.Register(&WithData, tag);
    array.Register(&PlainB);
    array.Invoke(3);
    EXPECT_EQ((std::vector<std::string>{"A3", "data3", "data3", "B3"}), s_Calls);
    EXPECT_EQ(4u, array.GetCount());
}

TEST_F(CallbackArrayTest, UnregisterNeedsBothFunctionAndUserDataToMatch)
{
    char first[] = "first", second[] = "second";
    array.Register(&WithData, first);
    array.Register(&WithData, second);
    array.Register(&PlainA);
    array.Unregister(&WithData, second);
    array.Unregister(&WithData, nullptr); // no such entry
    array.Unregister(&PlainB);            // never registered
    EXPECT_TRUE(array.Contains(&WithData, first));
    EXPECT_FALSE(array.Contains(&WithData, second));
    array.Invoke(1);
    EXPECT_EQ((std::vector<std::string>{"first1", "A1"}), s_Calls);
    EXPECT_EQ(2u, array.GetCount());
}

TEST_F(CallbackArrayTest, SelfRemovalDuringInvokeRunsTheRestAndCompactsAfterThePass)
{
    array.Register(&PlainA);
    array.Register(&RemovesItself, s_SelfTag);
    array.Register(&PlainB);
    array.Invoke(1);
    // PlainB still runs exactly once: removing the middle entry during the walk must not shift
    // PlainB into a slot already passed.
    EXPECT_EQ((std::vector<std::string>{"A1", "self1", "B1"}), s_Calls);
    EXPECT_EQ(2u, array.GetCount());
    EXPECT_FALSE(array.IsInvoking());

    s_Calls.clear();
    array.Invoke(2);
    EXPECT_EQ((std::vector<std::string>{"A2", "B2"}), s_Calls);
}

TEST_F(CallbackArrayTest, EntriesAppendedDuringInvokeRunInTheSamePass)
{
    array.Register(&AppendsPlainB);
    array.Invoke(5);
    EXPECT_EQ((std::vector<std::string>{"appender5", "B5"}), s_Calls);
}

TEST_F(CallbackArrayTest, ArityVariantsPassTheirArguments)
{
    CallbackArray none;
    none.Register(&NoArguments);
    none.Invoke();
    CallbackArray3<int, const std::string&, double> three;
    three.Register(&ThreeArguments);
    three.Invoke(1, "x", 2.0);
    EXPECT_EQ((std::vector<std::string>{"none", "1x2"}), s_Calls);
}

TEST_F(CallbackArrayTest, HoldsExactlyKMaxCallbackEntries)
{
    for (int i = 0; i < kMaxCallback; ++i)
        array.Register(&PlainA);
    EXPECT_EQ(static_cast<uint32_t>(kMaxCallback), array.GetCount());
    array.Invoke(0);
    EXPECT_EQ(static_cast<size_t>(kMaxCallback), s_Calls.size());
}

TEST_F(CallbackArrayTest, RegistrationBeyondCapacityIsFatal)
{
    for (int i = 0; i < kMaxCallback; ++i)
        array.Register(&PlainA);
    // The list is full at this point. The hook is set inside the death statement, so it takes
    // effect in the child process and leaves this one's console output alone.
    EXPECT_EXIT(
        {
            SetConsolePrintHook(PrintToStderr);
            array.Register(&PlainB);
        },
        testing::KilledBySignal(SIGTRAP), "Callback registration failed\\. Increase kMaxCallback\\.");
}

namespace
{
std::atomic<int> s_ConcurrentCalls{0};
void CountsCall(int)
{
    s_ConcurrentCalls.fetch_add(1, std::memory_order_relaxed);
}

// A two-way handshake: the callback raises s_InvocationEntered to say that a walk is in progress,
// then spins until the test lowers s_HoldInvocation.
std::atomic<bool> s_HoldInvocation{false};
std::atomic<bool> s_InvocationEntered{false};
void HoldsTheInvocation(int)
{
    s_InvocationEntered.store(true);
    while (s_HoldInvocation.load())
        std::this_thread::yield();
}
} // namespace

// Log listeners are invoked by whichever thread logs, so one list is walked by several threads
// at once; every call must run and the list must end up idle.
TEST_F(CallbackArrayTest, SeveralThreadsInvokeOneListAtOnce)
{
    s_ConcurrentCalls = 0;
    array.Register(&CountsCall);
    array.Register(&CountsCall);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [this]
            {
                for (int i = 0; i < 2000; ++i)
                    array.Invoke(i);
            });
    for (std::thread& thread : threads)
        thread.join();
    // Eight threads, 2000 passes each and two entries per pass make 32000 calls.
    EXPECT_EQ(8 * 2000 * 2, s_ConcurrentCalls.load());
    EXPECT_FALSE(array.IsInvoking());
}

// An entry removed while another thread walks the list is cleared at once and the list is
// compacted only when the last walk ends.
TEST_F(CallbackArrayTest, RemovalDuringAnotherThreadsInvokeCompactsWhenTheLastWalkEnds)
{
    s_ConcurrentCalls = 0;
    s_HoldInvocation = true;
    s_InvocationEntered = false;
    array.Register(&HoldsTheInvocation);
    array.Register(&CountsCall);
    std::thread walker([this] { array.Invoke(1); });
    // Without this wait Unregister could run before the walk starts, and the deferred removal
    // would not be tested.
    while (!s_InvocationEntered.load())
        std::this_thread::yield();

    array.Unregister(&CountsCall);
    EXPECT_TRUE(array.IsInvoking());
    EXPECT_EQ(2u, array.GetCount()); // cleared, not yet removed

    // Must come before join, or the walker would spin in its callback forever.
    s_HoldInvocation = false;
    walker.join();
    EXPECT_FALSE(array.IsInvoking());
    EXPECT_EQ(1u, array.GetCount());
    // CountsCall sat behind the held callback and was cleared before the walk reached it.
    EXPECT_EQ(0, s_ConcurrentCalls.load());
}
