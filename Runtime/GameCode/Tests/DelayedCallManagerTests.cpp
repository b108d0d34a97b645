// Delayed calls: due times, passes by mode, repeats, the object they belong to, cancelling and
// the manager's clean-up.
#include <gtest/gtest.h>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Time that the manager reads through TestClock. It moves when a test sets it, so what is due in a
// pass depends on the test alone.
DelayedCallTime s_Clock;
DelayedCallTime TestClock()
{
    return s_Clock;
}

// What the calls did.
struct CallLog
{
    std::vector<int> calls;    // the tag of each call, in order
    std::vector<int> cleanups; // the tag of each clean-up
};
// Static because the callbacks are plain functions without captured state; SetUp empties it so
// that one test's calls don't show up in the next.
CallLog s_Log;

struct Tagged
{
    int tag;
    // What Record returns to the manager. For a call that doesn't repeat, 0 leaves the user data
    // alone after the run and 1 has the clean-up called on it.
    int result = 0;
    // Optional step run inside the call, used to make or cancel calls while a pass is under way.
    std::function<void()> action;
};

// The tag is logged before the action runs, so anything the action sets off comes later in the log
// than the call itself.
int Record(Object*, void* userData)
{
    Tagged& data = *static_cast<Tagged*>(userData);
    s_Log.calls.push_back(data.tag);
    if (data.action)
        data.action();
    return data.result;
}
// A second function to tell apart from Record when cancelling. It logs the negated tag, so a run
// of it could not be mistaken for one of Record's.
int OtherFunction(Object*, void* userData)
{
    s_Log.calls.push_back(-static_cast<Tagged*>(userData)->tag);
    return 1;
}
void Cleanup(void* userData)
{
    s_Log.cleanups.push_back(static_cast<Tagged*>(userData)->tag);
}
// Predicate for HasDelayedCall and CancelCallDelayed: the cancel data points to an int, and a call
// matches when its tag equals that int.
bool TagEquals(void* userData, void* cancelData)
{
    return static_cast<Tagged*>(userData)->tag == *static_cast<int*>(cancelData);
}

class DelayedCallTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        GameObjectTestBase::SetUp();
        s_Clock = DelayedCallTime{0.0, 0.0, 0.0, 0};
        s_Log = CallLog();
        SetDelayedCallTimeSource(&TestClock);
        // The manager already in the context is kept here and put back by TearDown, since the
        // tests replace it with one of their own.
        m_Previous = GetManagerFromContext(ManagerContext::kDelayedCallManager);
        m_Manager = CreateObjectFromCode<DelayedCallManager>();
        // DestroyObjectDelayed takes no manager argument and finds it through the context, so the
        // test's manager has to be registered there.
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kDelayedCallManager, m_Manager));
        m_Target = &MakeBareGameObject("Target");
    }
    void TearDown() override
    {
        // Null when the test destroyed the manager itself. Destroying it here still runs clean-ups
        // that read m_Data, which is a member and so outlives TearDown.
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        SetManagerInContext(ManagerContext::kDelayedCallManager, m_Previous);
        SetDelayedCallTimeSource(nullptr);
        GameObjectTestBase::TearDown();
    }
    // Sets the three times to one value, so the mode of a call makes no difference to its base
    // time. A test that needs the clocks to differ writes s_Clock directly.
    void At(double time, int frame = 0) { s_Clock = DelayedCallTime{time, time, time, frame}; }
    void Call(Tagged& data, float delay, int mode = DelayedCallManager::kRunDynamicFrameRate, float repeatRate = 0.0f,
              Object* object = nullptr)
    {
        // The target is named by instance ID, not by pointer, which lets a call outlast its
        // object. Without an explicit object the call belongs to m_Target.
        m_Manager->CallDelayed(&Record, (object != nullptr ? object : m_Target)->GetInstanceID(), delay, &data,
                               repeatRate, &Cleanup, mode);
    }

    // The calls' user data outlives the manager, whose clean-up still reads it.
    Tagged& T(int tag)
    {
        m_Data.push_back(Tagged{tag, 0, {}});
        return m_Data.back();
    }

    // A deque, because push_back leaves references to earlier elements valid. The tests hold the
    // references T returns and the manager holds their addresses; a vector would move the elements
    // as it grew.
    std::deque<Tagged> m_Data;
    Object* m_Previous = nullptr;
    DelayedCallManager* m_Manager = nullptr;
    GameObject* m_Target = nullptr;
};
typedef std::vector<int> Tags;
} // namespace

TEST_F(DelayedCallTest, DueCallsRunInDueTimeOrderInMatchingPasses)
{
    Tagged& late = T(2);
    Tagged& early = T(1);
    Tagged& fixed = T(3);
    // Queued before the earlier call, so the expected order 1, 2 can come from the due times and
    // not from the order of queueing.
    Call(late, 2.0f);
    Call(early, 1.0f);
    Call(fixed, 0.5f, DelayedCallManager::kRunFixedFrameRate);
    At(0.9);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_TRUE(s_Log.calls.empty());
    At(2.0);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1, 2}));
    // This call was due at 0.5, before both others, yet it runs last: a pass picks up the calls of
    // its own mode and leaves the rest queued.
    m_Manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1, 2, 3}));
    // Record returned 0 for these calls, so a call without a repeat rate leaves the queue after
    // its run whatever it returned.
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, CallsRunInsideAMarshallingScopeOfThePass)
{
    // Temporary memory a call takes for script code is the pass's, freed when the pass ends.
    ManagedTempMemScope* seen = nullptr;
    Tagged& call = T(1);
    call.action = [&seen] { seen = ManagedTempMemScope::GetCurrent(); };
    Call(call, 0.0f);
    // Shows that no scope is open beforehand, so the one the call sees must have been opened by
    // Update.
    ASSERT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}

TEST_F(DelayedCallTest, BaseTimeComesFromTheModesClock)
{
    // The clocks disagree on purpose: a zero delay gives due time 10 for the fixed-rate call and 5
    // for the other two. The combined pass compares with 5, so the first one stays queued.
    s_Clock = DelayedCallTime{10.0, 5.0, 5.0, 0};
    Tagged& fixed = T(1);
    Tagged& frame = T(2);
    Tagged& plain = T(3);
    Call(fixed, 0.0f, DelayedCallManager::kRunFixedFrameRate);
    Call(frame, 0.0f, DelayedCallManager::kRunDynamicFrameRate);
    Call(plain, 0.0f, DelayedCallManager::kRunStartupFrame);
    m_Manager->Update(DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                      DelayedCallManager::kRunStartupFrame);
    EXPECT_EQ(s_Log.calls, Tags({2, 3})); // the fixed-rate call is due at 10
}

TEST_F(DelayedCallTest, CallMadeDuringAPassWaitsForTheNextMatchingPass)
{
    Tagged& inner = T(2);
    Tagged& outer = T(1);
    // The inner call is due at once, as its delay is 0, but the pass already running must not pick
    // it up. Otherwise a call that queues itself again could keep a pass from ending.
    outer.action = [&] { Call(inner, 0.0f); };
    Call(outer, 0.0f);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1}));
    m_Manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1}));
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1, 2}));
}

TEST_F(DelayedCallTest, CallOfADestroyedObjectIsDroppedWithOneCleanup)
{
    GameObject& doomed = MakeBareGameObject("Doomed");
    Tagged& data = T(7);
    Call(data, 1.0f, DelayedCallManager::kRunDynamicFrameRate, 0.0f, &doomed);
    DestroyObjectHighLevel(&doomed);
    At(5.0);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    // The second pass checks that the dropped record is really gone: were it still queued, tag 7
    // would be cleaned up twice.
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_TRUE(s_Log.calls.empty());
    EXPECT_EQ(s_Log.cleanups, Tags({7}));
}

TEST_F(DelayedCallTest, RepeatingCallKeepsItsPhase)
{
    Tagged& data = T(1);
    Call(data, 1.0f, DelayedCallManager::kRunDynamicFrameRate, 1.0f);
    // The call is due at 1 and runs late, at 1.5. The next due time is 1 + 1 = 2, counted from the
    // old due time and not from the run, which would give 2.5. So 1.99 is too early and 2.0 is
    // enough.
    At(1.5);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls.size(), 1u);
    At(1.99);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls.size(), 1u);
    At(2.0);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls.size(), 2u);
    // A repeating call still needs its user data, so no clean-up may run between repeats.
    EXPECT_TRUE(s_Log.cleanups.empty());
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record));
}

TEST_F(DelayedCallTest, RepeatRateThatDoesNotMoveTheCallForwardRunsOncePerPass)
{
    // A negative rate, and one too small to change the due time, keep the call due; each pass
    // runs it once and ends.
    Tagged& negative = T(1);
    Tagged& tiny = T(2);
    // The due time starts at 1000. Rate -1 moves it back to 999, and 1000 + 1e-30 rounds to 1000
    // in a double, so neither call ever gets past the current time.
    At(1000.0);
    Call(negative, 0.0f, DelayedCallManager::kRunDynamicFrameRate, -1.0f);
    Call(tiny, 0.0f, DelayedCallManager::kRunDynamicFrameRate, 1e-30f);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1, 2}));
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls.size(), 4u);
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
}

TEST_F(DelayedCallTest, NextFrameCallWaitsForTheNextFrameEvenWhenOverdue)
{
    Tagged& data = T(1);
    At(10.0, 3);
    // The due time is 10 - 5 = 5, long past, but the call was made in frame 3 and must not run in
    // that frame.
    Call(data, -5.0f, DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_TRUE(s_Log.calls.empty());
    // The time stays the same and the frame number alone moves on, so the frame is what releases
    // the call.
    At(10.0, 4);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1}));
}

TEST_F(DelayedCallTest, CleanupRunsOnlyWhenTheCallReportsItIsFinished)
{
    Tagged& unfinished = T(1);
    unfinished.result = 0;
    Tagged& finished = T(2);
    finished.result = 1;
    Call(unfinished, 0.0f);
    Call(finished, 0.0f);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1, 2}));
    EXPECT_EQ(s_Log.cleanups, Tags({2}));
}

TEST_F(DelayedCallTest, CancellingTheNextRecordFromACallbackIsSafe)
{
    Tagged& first = T(1);
    Tagged& second = T(2);
    Tagged& third = T(3);
    // Removes the record the pass would visit next while the pass is still walking the queue. The
    // walk has to carry on with the third call instead of following the removed one.
    first.action = [&]
    {
        int tag = 2;
        m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, &TagEquals, &tag);
    };
    Call(first, 0.0f);
    Call(second, 0.0f);
    Call(third, 0.0f);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.calls, Tags({1, 3}));
    EXPECT_EQ(s_Log.cleanups, Tags({2}));
}

TEST_F(DelayedCallTest, CancellingByFunctionPredicateAndPairOfFunctions)
{
    Tagged& a = T(1);
    Tagged& b = T(2);
    Tagged& c = T(3);
    Call(a, 1.0f);
    Call(b, 1.0f);
    m_Manager->CallDelayed(&OtherFunction, m_Target->GetInstanceID(), 1.0f, &c, 0.0f, &Cleanup,
                           DelayedCallManager::kRunDynamicFrameRate);
    int tag = 2;
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, &TagEquals, &tag));
    // A cancelled call does not run, but its user data is still cleaned up: tag 2 is in cleanups.
    m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, &TagEquals, &tag);
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, &TagEquals, &tag));
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record));
    EXPECT_EQ(s_Log.cleanups, Tags({2}));
    // Calls of another object are left alone.
    m_Manager->CancelCallDelayed(0, &Record, &OtherFunction);
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
    // The pair form removes calls of either function in one go, here tag 1 made with Record and
    // tag 3 made with OtherFunction.
    m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, &OtherFunction);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    EXPECT_EQ(s_Log.cleanups, Tags({2, 1, 3}));
}

TEST_F(DelayedCallTest, CallsThatAreNotNumbersAreRefused)
{
    Tagged& data = T(1);
    LogCapture capture;
    Call(data, std::numeric_limits<float>::quiet_NaN());
    Call(data, 0.0f, DelayedCallManager::kRunDynamicFrameRate, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    // One clean-up for the refused delay and one for the refused repeat rate. The user data was
    // handed over with the call, so refusing the call has to release it as well.
    EXPECT_EQ(s_Log.cleanups, Tags({1, 1}));
    EXPECT_TRUE(capture.Contains("the call is dropped"));
}

TEST_F(DelayedCallTest, CleaningUpTheManagerRunsOnlyClearAllCallsOfLiveObjects)
{
    GameObject& doomed = MakeBareGameObject("Doomed");
    Tagged& runs = T(1);
    Tagged& skipped = T(2);
    Tagged& orphan = T(3);
    // The clock stays at 0, so nothing is due at 100; what runs does so because the manager is
    // destroyed.
    Call(runs, 100.0f, DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunOnClearAll);
    Call(skipped, 100.0f);
    Call(orphan, 100.0f, DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunOnClearAll, 0.0f, &doomed);
    DestroyObjectHighLevel(&doomed);
    DestroySingleObject(m_Manager);
    // Keeps TearDown from destroying the manager a second time.
    m_Manager = nullptr;
    EXPECT_EQ(s_Log.calls, Tags({1}));
    // Each record is cleaned up here, whether it ran or not. Tag 1 is included although Record
    // returned 0, which in an ordinary pass would leave its data alone.
    EXPECT_EQ(s_Log.cleanups, Tags({1, 2, 3}));
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kDelayedCallManager), nullptr);
}

TEST_F(DelayedCallTest, DestroyObjectDelayedDestroysAtTheNextFrameOrFixedPass)
{
    GameObject& victim = MakeGameObject("Victim");
    // Taken now because the pointer dangles once the object is destroyed; ObjectExists needs just
    // the ID.
    const int32_t id = victim.GetInstanceID();
    DestroyObjectDelayed(&victim, -100.0f);
    // The delay of -100 makes the call overdue from the start, yet a startup pass leaves it alone.
    // The fixed-rate pass then destroys the object although the frame number is still 0.
    m_Manager->Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_TRUE(ObjectExists(id));
    m_Manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_FALSE(ObjectExists(id));
}

TEST_F(DelayedCallTest, DestroyObjectDelayedOfAnObjectDestroyedEarlierIsASilentDrop)
{
    GameObject& victim = MakeGameObject("Victim");
    DestroyObjectDelayed(&victim, 1.0f);
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    DestroyObjectHighLevel(&victim);
    // Destroying the object does not remove its record. The record stays queued until a pass finds
    // it due at 1 and drops it without a log line.
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    LogCapture capture;
    At(2.0);
    m_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    EXPECT_TRUE(capture.Text().empty());
}

TEST_F(DelayedCallTest, DestroyObjectDelayedRunsAtTheLatestWhenTheManagerIsCleanedUp)
{
    GameObject& victim = MakeGameObject("Victim");
    const int32_t id = victim.GetInstanceID();
    // Due at 1000 while the clock stays at 0, so the manager's clean-up is what destroys the
    // object.
    DestroyObjectDelayed(&victim, 1000.0f);
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
    EXPECT_FALSE(ObjectExists(id));
}
