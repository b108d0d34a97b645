#include "Runtime/Testing/JobTestFixture.h"
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include "Runtime/Jobs/JobWorkerSlots.h"
#include "Runtime/Jobs/NativeJobFunctionRegistry.h"
#include "Runtime/Jobs/ScriptJobs.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// What the compiled test functions see. Compiled code may be abandoned by an abort, so these
// functions keep their state here rather than in locals with destructors.
struct Probe
{
    int calls;
    // Stays 0 as long as AbortCompiledJob never returns to its caller, because the increments sit
    // directly after the abort calls.
    int reachedAfterAbort;
    // Read while the entry runs. The wrapper restores the previous word before it returns, so the
    // flags and slot could not be inspected afterwards without this copy.
    uint32_t contextWord;
    uint32_t innerContextWord;
    int innerCalls;
    void* argument1;
    void* argument2;
    void* nullArgument;
    int lastArgument;
    // Borrowed from the running test's stack. SetUp clears it, so a test must set it in its body
    // before OuterCompiledNests runs.
    const ScriptJobReflectionData* inner;
};
Probe g_Probe;

void CompiledAborts(void* data, void* a1, void* a2, void* null, int last)
{
    // All recording has to come before the abort, since nothing after that call is executed.
    ++g_Probe.calls;
    g_Probe.contextWord = GetJobContextWord();
    g_Probe.argument1 = a1;
    g_Probe.argument2 = a2;
    g_Probe.nullArgument = null;
    g_Probe.lastArgument = last;
    (void)data;
    AbortCompiledJob("InvalidOperationException", "the job gave up");
    ++g_Probe.reachedAfterAbort;
}

void CompiledReturns(void*, void*, void*, void*, int)
{
    ++g_Probe.calls;
    g_Probe.contextWord = GetJobContextWord();
}

// With two items the entry takes two leading data pointers, so the signature depends on the number
// of items. The reflection stores a bare void*, which means the compiler cannot catch a mismatch
// between entry and item count.
void CompiledTwo(void* d0, void* d1, void* a1, void* a2, void* zero, int last)
{
    ++g_Probe.calls;
    g_Probe.argument1 = a1;
    g_Probe.argument2 = a2;
    g_Probe.nullArgument = zero;
    g_Probe.lastArgument = last;
    EXPECT_NE(d0, d1);
}

void InnerCompiledAborts(void*, void*, void*, void*, int)
{
    ++g_Probe.innerCalls;
    g_Probe.innerContextWord = GetJobContextWord();
    AbortCompiledJob("InnerException", "inner gave up");
}

// Runs a nested script job (compiled, aborting), then aborts itself.
void OuterCompiledNests(void* data, void*, void*, void*, int)
{
    ++g_Probe.calls;
    // Taken before the nested call, so it shows the outer job's own word; the nesting test
    // compares its slot bits with the inner job's.
    g_Probe.contextWord = GetJobContextWord();
    ScriptJobItem item{data, g_Probe.inner};
    ExecuteScriptJob(&item, 1, kScriptJobExecute, nullptr, nullptr);
    // The inner abort landed in the inner wrapper; this call goes on.
    AbortCompiledJob("OuterException", "outer gave up after the inner job");
    ++g_Probe.reachedAfterAbort;
}

struct JobData
{
    int32_t contextIndex;
    int32_t padding;
    uint64_t reference; // tagged: replaced by a pointer and a count
    // Must stay directly behind reference. Only the offset of reference is registered, yet
    // resolving it fills this field too: the pointer goes to the reference field and the count to
    // the four bytes after it.
    int32_t count;
};

ScriptJobReflectionData MakeReflection(void* compiled)
{
    ScriptJobReflectionData reflection{};
    // Only the execute kind gets a compiled entry. The kScriptJobExecuteBatch case further down
    // relies on the other kinds staying empty, which sends them to the script invoker.
    reflection.compiledFunctions[kScriptJobExecute] = compiled;
    reflection.scriptMethodIndex = -1;
    return reflection;
}

struct ScriptJobsTest : ::testing::Test
{
    void SetUp() override
    {
        g_Probe = Probe{};
        SetNativelyCompiledJobsEnabled(true);
    }
    void TearDown() override
    {
        // Undoes what a test may have left behind. The invoker is a lambda that belongs to one
        // test and must not receive jobs from a later one.
        SetNativelyCompiledJobsEnabled(true);
        SetScriptJobMethodInvoker(nullptr);
    }
};

TEST_F(ScriptJobsTest, AbortLogsOnceAndTheWrapperReturnsWithTheContextRestored)
{
    ScriptJobReflectionData reflection = MakeReflection(reinterpret_cast<void*>(&CompiledAborts));
    JobData data{};
    ScriptJobItem item{&data, &reflection};
    // Both values are taken before the run, so the test demands that the borrowed state is given
    // back, whatever it was, rather than expecting fixed numbers.
    const uint32_t before = GetJobContextWord();
    const int slotsBefore = GetUsedJobWorkerSlotCount();
    int a1 = 0, a2 = 0;
    LogCapture capture;
    ExecuteScriptJob(&item, 1, kScriptJobExecute, &a1, &a2);
    EXPECT_EQ(1, g_Probe.calls);
    EXPECT_EQ(0, g_Probe.reachedAfterAbort);
    EXPECT_EQ(before, GetJobContextWord());
    EXPECT_EQ(slotsBefore, GetUsedJobWorkerSlotCount()); // the borrowed slot went back
    EXPECT_TRUE(g_Probe.contextWord & kJobContextCompiled);
    EXPECT_TRUE(g_Probe.contextWord & kJobContextHasSlot);
    EXPECT_EQ(&a1, g_Probe.argument1);
    EXPECT_EQ(&a2, g_Probe.argument2);
    EXPECT_EQ(nullptr, g_Probe.nullArgument);
    EXPECT_EQ(-1, g_Probe.lastArgument);
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("InvalidOperationException: the job gave up"));
    // First and last position are equal only when the name occurs once. Both searches would also
    // agree on npos if the text were absent, so this check needs the one before it.
    EXPECT_EQ(text.find("InvalidOperationException"), text.rfind("InvalidOperationException")); // one entry
}

TEST_F(ScriptJobsTest, NestedScriptJobKeepsTheOuterSlotAndTheOuterAbortStillLandsOutside)
{
    ScriptJobReflectionData inner = MakeReflection(reinterpret_cast<void*>(&InnerCompiledAborts));
    ScriptJobReflectionData outer = MakeReflection(reinterpret_cast<void*>(&OuterCompiledNests));
    g_Probe.inner = &inner;
    JobData data{};
    ScriptJobItem item{&data, &outer};
    const uint32_t before = GetJobContextWord();
    LogCapture capture;
    ExecuteScriptJob(&item, 1, kScriptJobExecute, nullptr, nullptr);
    EXPECT_EQ(1, g_Probe.calls);
    EXPECT_EQ(1, g_Probe.innerCalls);
    // Covers the outer entry only. It got past the nested call, as its own exception text in the
    // log shows, and was then stopped by its own abort.
    EXPECT_EQ(0, g_Probe.reachedAfterAbort);
    // Equal slot bits mean the nested job ran on the slot the outer job already held instead of
    // borrowing a second one.
    EXPECT_EQ(g_Probe.contextWord & kJobContextSlotMask, g_Probe.innerContextWord & kJobContextSlotMask);
    EXPECT_EQ(before, GetJobContextWord());
    EXPECT_TRUE(capture.Contains("InnerException: inner gave up"));
    EXPECT_TRUE(capture.Contains("OuterException: outer gave up after the inner job"));
}

TEST_F(ScriptJobsTest, ScriptEntryRunsThroughTheScriptingHost)
{
    struct Invocation
    {
        int calls;
        int count;
        void* data[3];
        void* argument1;
        uint32_t contextWord;
    };
    // Static, so that the invoker lambda below can use it without a capture. It outlives the test
    // body, hence the reset on the next line.
    static Invocation seen;
    seen = Invocation{};
    SetScriptJobMethodInvoker(
        [](const ScriptJobReflectionData&, void* const* data, int count, void* a1, void*)
        {
            ++seen.calls;
            seen.count = count;
            // Copies three pointers whatever count says, so the caller's array must have at least
            // three entries. With two items the third is expected to be null.
            memcpy(seen.data, data, sizeof(seen.data));
            seen.argument1 = a1;
            seen.contextWord = GetJobContextWord();
        });
    ScriptJobReflectionData reflection = MakeReflection(reinterpret_cast<void*>(&CompiledTwo));
    JobData d0{}, d1{};
    ScriptJobItem items[2] = {{&d0, &reflection}, {&d1, &reflection}};

    SetNativelyCompiledJobsEnabled(false);
    // The small integers serve as recognisable pointer values; they are only compared, never
    // dereferenced.
    ExecuteScriptJob(items, 2, kScriptJobExecute, reinterpret_cast<void*>(7), nullptr);
    EXPECT_EQ(1, seen.calls);
    EXPECT_EQ(2, seen.count);
    EXPECT_EQ(&d0, seen.data[0]);
    EXPECT_EQ(&d1, seen.data[1]);
    EXPECT_EQ(nullptr, seen.data[2]);
    EXPECT_EQ(reinterpret_cast<void*>(7), seen.argument1);
    EXPECT_TRUE(seen.contextWord & kJobContextScript);
    // The reflection does hold a compiled entry, so a count of 0 shows that the switch alone
    // diverted the job to the invoker.
    EXPECT_EQ(0, g_Probe.calls);

    SetNativelyCompiledJobsEnabled(true);
    ExecuteScriptJob(items, 2, kScriptJobExecute, reinterpret_cast<void*>(7), reinterpret_cast<void*>(8));
    // Still 1 from the first run: with the switch back on, the compiled entry is preferred and the
    // invoker is not called again.
    EXPECT_EQ(1, seen.calls);
    EXPECT_EQ(1, g_Probe.calls);
    EXPECT_EQ(reinterpret_cast<void*>(7), g_Probe.argument1);
    EXPECT_EQ(reinterpret_cast<void*>(8), g_Probe.argument2);
    EXPECT_EQ(nullptr, g_Probe.nullArgument);
    EXPECT_EQ(-1, g_Probe.lastArgument);

    // A kind without a compiled entry goes to the scripting host as well.
    ExecuteScriptJob(items, 1, kScriptJobExecuteBatch, nullptr, nullptr);
    EXPECT_EQ(2, seen.calls);
    EXPECT_EQ(1, seen.count);
}

TEST_F(ScriptJobsTest, JobDataReceivesTheContextIndexAndResolvedReferences)
{
    struct Target
    {
        void* pointer;
        int32_t count;
    };
    // The alignment keeps the lowest address bit clear, which leaves it free to carry the tag set
    // below.
    alignas(8) static Target target{reinterpret_cast<void*>(0x1234560), 42};
    static const uint32_t indexOffsets[] = {offsetof(JobData, contextIndex)};
    static const uint32_t referenceOffsets[] = {offsetof(JobData, reference)};
    ScriptJobReflectionData reflection = MakeReflection(reinterpret_cast<void*>(&CompiledReturns));
    reflection.contextIndexFieldOffsets = indexOffsets;
    reflection.contextIndexFieldCount = 1;
    reflection.referenceFieldOffsets = referenceOffsets;
    reflection.referenceFieldCount = 1;

    JobData data{};
    data.reference = reinterpret_cast<uintptr_t>(&target) | 1;
    ScriptJobItem item{&data, &reflection};
    ExecuteScriptJob(&item, 1, kScriptJobExecute, nullptr, nullptr);
    // The job data receives the slot number plus one: a job on slot 3 finds 4 in contextIndex.
    EXPECT_EQ(static_cast<int32_t>(g_Probe.contextWord & kJobContextSlotMask) + 1, data.contextIndex);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(target.pointer), data.reference);
    EXPECT_EQ(42, data.count);

    // An untagged reference stays as it is.
    data.reference = 0x5550;
    ExecuteScriptJob(&item, 1, kScriptJobExecute, nullptr, nullptr);
    EXPECT_EQ(0x5550u, data.reference);
}

TEST_F(ScriptJobsTest, RefusesBadCalls)
{
    ScriptJobReflectionData reflection = MakeReflection(reinterpret_cast<void*>(&CompiledReturns));
    JobData data{};
    ScriptJobItem item{&data, &reflection};
    LogCapture capture;
    ExecuteScriptJob(&item, 0, kScriptJobExecute, nullptr, nullptr);
    // Only one item exists behind the pointer, so the count has to be refused before any further
    // item is read.
    ExecuteScriptJob(&item, 4, kScriptJobExecute, nullptr, nullptr);
    ExecuteScriptJob(nullptr, 1, kScriptJobExecute, nullptr, nullptr);
    ExecuteScriptJob(&item, 1, kScriptJobEntryKindCount, nullptr, nullptr);
    ScriptJobItem missing{nullptr, &reflection};
    ExecuteScriptJob(&missing, 1, kScriptJobExecute, nullptr, nullptr);
    EXPECT_EQ(0, g_Probe.calls);
    // One log entry for each of the five refused calls, and the probe shows that none of them
    // reached the compiled entry.
    EXPECT_EQ(5u, capture.Prints().size());
}

TEST_F(ScriptJobsTest, AbortWithoutARecoveryPointIsFatalInsteadOfJumpingElsewhere)
{
    // Another thread holds a compiled call's recovery point meanwhile; the abort must not use it.
    // The fatal entry traps; the console goes to standard error so that its text can be matched.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            AbortCompiledJob("StrayException", "no job is running");
        },
        testing::KilledBySignal(SIGTRAP), "AbortCompiledJob was called outside a natively compiled job");
}

typedef JobSystemTest ScriptJobsOnWorkersTest;
// Runs the suite once with parameter 1 and once with 7, named 1Workers and 7Workers.
INSTANTIATE_TEST_SUITE_P(Workers, ScriptJobsOnWorkersTest, ::testing::Values(1, 7),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

TEST_P(ScriptJobsOnWorkersTest, CompiledJobsAbortSafelyOnManyWorkersAtOnce)
{
    struct Shared
    {
        ScriptJobReflectionData reflection;
        std::atomic<int> finished{0};
        std::atomic<int> slotMismatch{0};
        std::mutex logging;
    } shared;
    shared.reflection = MakeReflection(reinterpret_cast<void*>(
        +[](void*, void*, void*, void*, int) { AbortCompiledJob("ParallelException", "every job gives up"); }));
    LogCapture capture;
    JobFence fence;
    ScheduleJobForEach(
        fence,
        [](void* p, unsigned)
        {
            Shared* s = static_cast<Shared*>(p);
            const uint32_t before = GetJobContextWord();
            JobData data{};
            ScriptJobItem item{&data, &s->reflection};
            // The jobs take turns only because logging from several threads at once is not safe
            // yet; each still aborts on its own worker, into its own slot's recovery point.
            std::lock_guard<std::mutex> turn(s->logging);
            ExecuteScriptJob(&item, 1, kScriptJobExecute, nullptr, nullptr);
            if (GetJobContextWord() != before)
                s->slotMismatch.fetch_add(1);
            s->finished.fetch_add(1);
        },
        &shared, 64, nullptr);
    // shared and capture live on this stack frame and the jobs hold a pointer to shared, so the
    // fence must be waited for before the counters are read or the frame ends.
    SyncFence(fence);
    // A job counts itself only after ExecuteScriptJob has returned, so 64 means that each abort
    // came back to the job that caused it.
    EXPECT_EQ(64, shared.finished.load());
    EXPECT_EQ(0, shared.slotMismatch.load());
}

TEST(NativeJobFunctionRegistry, HoldsTheAbortRoutineAndReplacesRepeatedNames)
{
    NativeJobFunctionRegistry& registry = GetNativeJobFunctionRegistry();
    EXPECT_EQ(reinterpret_cast<void*>(&AbortCompiledJob),
              registry.FindFunction(NativeJobFunctionRegistry::kAbortFunctionName));
    int a = 0, b = 0;
    registry.RegisterFunction("RegistryTest.Function", &a);
    registry.RegisterFunction("RegistryTest.Function", &b);
    EXPECT_EQ(&b, registry.FindFunction("RegistryTest.Function"));
    EXPECT_EQ(nullptr, registry.FindFunction("RegistryTest.Missing"));
    EXPECT_EQ(nullptr, registry.FindFunction(nullptr));
    // Created after the valid registrations, so the two entries counted below come from the empty
    // and the null name alone.
    LogCapture capture;
    registry.RegisterFunction("", &a);
    registry.RegisterFunction(nullptr, &a);
    EXPECT_EQ(2u, capture.Prints().size());
}

TEST(NativeJobFunctionRegistry, SharedFunctionsAreEmptiedBeforeTheDomainUnloads)
{
    GetNativeJobFunctionRegistry();
    int a = 0;
    NativeJobFunctionRegistry::RegisterSharedFunction("RegistryTest.Shared", &a);
    EXPECT_EQ(&a, NativeJobFunctionRegistry::FindSharedFunction("RegistryTest.Shared"));
    // Expects the shared table to hold nothing else, so another test that registers a shared
    // function must not leave it behind.
    EXPECT_EQ(1u, NativeJobFunctionRegistry::GetSharedFunctionCount());
    GlobalCallbacks::Get().beforeDomainUnload.Invoke();
    EXPECT_EQ(0u, NativeJobFunctionRegistry::GetSharedFunctionCount());
    EXPECT_EQ(nullptr, NativeJobFunctionRegistry::FindSharedFunction("RegistryTest.Shared"));
    // The engine's own functions stay.
    EXPECT_NE(nullptr, GetNativeJobFunctionRegistry().FindFunction(NativeJobFunctionRegistry::kAbortFunctionName));
}
} // namespace
