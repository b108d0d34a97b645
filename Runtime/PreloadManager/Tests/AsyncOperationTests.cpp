/*
 * Exercises the reference count, the coroutine callbacks and the script-held references of
 * AsyncOperation through a minimal subclass whose destructor sets a flag. The fixture gives a test
 * one operation with the creator's reference and releases it afterwards, unless the test has
 * already brought the count to zero. The callbacks append to one shared list that is cleared
 * before a test starts, so exact call sequences can be compared. The queue of script releases lies
 * outside the fixture, so the tests that fill it also drain it before they end.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The callbacks are plain functions with no access to the fixture, so they write here.
std::vector<std::string> s_Calls;

// The destructor reports through a flag the test owns, so a test can ask whether the operation is
// gone without touching its memory.
class PlainOperation : public AsyncOperation
{
public:
    explicit PlainOperation(bool* destroyed) : AsyncOperation(kMemDefault), m_Destroyed(destroyed) {}
    ~PlainOperation() override { *m_Destroyed = true; }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }

private:
    bool* m_Destroyed;
};

// Dereferences the owner without a check, so it relies on the operation not calling it once the
// owner is gone. The user data is read as a terminated string: owner "owner" with "co" gives
// "resume owner co".
void Resume(Object* owner, void* userData)
{
    s_Calls.push_back(std::string("resume ") + owner->GetName() + " " + static_cast<const char*>(userData));
}

void ReleaseCoroutine(void* userData)
{
    s_Calls.push_back(std::string("release ") + static_cast<const char*>(userData));
}

class AsyncOperationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        s_Calls.clear();
        m_Operation = TEVRA_NEW(PlainOperation, kMemDefault)(&m_Destroyed);
    }
    void TearDown() override
    {
        // Once a test has dropped the last reference, m_Operation points to a destroyed object and
        // must not be released again. The single Release suffices only if a test that leaves the
        // flag false also leaves exactly one reference.
        if (!m_Destroyed)
            m_Operation->Release();
    }

    // The caller has to destroy the result. A named object is needed because Resume puts the
    // owner's name into its entry.
    PreloadData* MakeOwner(const char* name)
    {
        PreloadData* owner = CreateObjectFromCode<PreloadData>();
        owner->SetName(name);
        return owner;
    }

    bool m_Destroyed = false;
    PlainOperation* m_Operation = nullptr;
};
} // namespace

TEST_F(AsyncOperationTest, CompletionResumesTheCoroutineOnlyWhileItsOwnerExists)
{
    struct Case
    {
        const char* name;
        bool hasOwner;
        bool destroyOwner;
        // The expected entries in order: the resume comes before the release, so the user data is
        // still there when the coroutine runs.
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"alive", true, false, {"resume owner co", "release co"}},
        {"destroyed", true, true, {"release co"}},
        {"none", false, false, {"release co"}},
    };
    for (const Case& c : cases)
    {
        s_Calls.clear();
        bool destroyed = false;
        PlainOperation* operation = TEVRA_NEW(PlainOperation, kMemDefault)(&destroyed);
        PreloadData* owner = c.hasOwner ? MakeOwner("owner") : nullptr;
        // A writable array, because the callback takes a void pointer, to which a string literal
        // does not convert. It lives through both completions below.
        char userData[] = "co";
        operation->SetCoroutineCallback(&Resume, owner, userData, &ReleaseCoroutine);
        // Has to come before the owner is destroyed, since it reads the owner's ID. An operation
        // without an owner answers 0.
        EXPECT_EQ(owner != nullptr ? owner->GetInstanceID() : 0, operation->GetOwnerInstanceID()) << c.name;
        // Destroying the owner between registration and completion leaves the operation with the
        // ID of an object that no longer exists. The resume is then skipped, but the user data
        // still gets its release.
        if (c.destroyOwner)
            DestroySingleObject(owner);

        operation->InvokeCompletion();
        EXPECT_EQ(c.calls, s_Calls) << c.name;
        EXPECT_FALSE(operation->HasCoroutineCallback()) << c.name;
        // In the "alive" row the list must stay at two entries instead of growing to four.
        operation->InvokeCompletion();
        EXPECT_EQ(c.calls, s_Calls) << c.name << ": the callbacks run once";

        // In the "destroyed" row the pointer is not null but its object is already gone, hence the
        // second condition.
        if (owner != nullptr && !c.destroyOwner)
            DestroySingleObject(owner);
        operation->Release();
        EXPECT_TRUE(destroyed) << c.name;
    }
}

TEST_F(AsyncOperationTest, ClearingTheCoroutineRunsOnlyItsReleaseCallback)
{
    PreloadData* owner = MakeOwner("owner");
    char userData[] = "co";
    m_Operation->SetCoroutineCallback(&Resume, owner, userData, &ReleaseCoroutine);
    // The owner is still alive here, so the missing resume entry comes from the clearing and not
    // from a lost owner.
    m_Operation->ClearCoroutineCallback();
    EXPECT_EQ(std::vector<std::string>{"release co"}, s_Calls);
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    m_Operation->ClearCoroutineCallback();
    m_Operation->InvokeCompletion();
    EXPECT_EQ(std::vector<std::string>{"release co"}, s_Calls) << "nothing is left to call";
    DestroySingleObject(owner);
}

TEST_F(AsyncOperationTest, TheOwnerIsKeptAsItsInstanceID)
{
    PreloadData* owner = MakeOwner("owner");
    m_Operation->SetOwner(owner);
    EXPECT_EQ(owner->GetInstanceID(), m_Operation->GetOwnerInstanceID());
    m_Operation->SetOwner(nullptr);
    EXPECT_EQ(0, m_Operation->GetOwnerInstanceID());
    DestroySingleObject(owner);
}

TEST_F(AsyncOperationTest, TheLastReferenceDestroysTheOperation)
{
    // The creator's reference and two more make 3. Two releases leave 1, and the third destroys
    // the operation, after which only the flag may be read.
    m_Operation->Retain();
    m_Operation->Retain();
    EXPECT_EQ(3, m_Operation->GetRefCount());
    m_Operation->Release();
    m_Operation->Release();
    EXPECT_FALSE(m_Destroyed);
    EXPECT_FALSE(m_Operation->HasScriptObject());
    m_Operation->Release();
    EXPECT_TRUE(m_Destroyed);
}

TEST_F(AsyncOperationTest, TheBaseAnswersOfAnOperation)
{
    EXPECT_EQ(0, m_Operation->GetPriority());
    // The base accepts the setter calls without effect: 7 is set and 0 is still read, and the same
    // holds for scene activation below.
    m_Operation->SetPriority(7);
    EXPECT_EQ(0, m_Operation->GetPriority()) << "a plain operation has no priority";
    EXPECT_TRUE(m_Operation->GetAllowSceneActivation());
    m_Operation->SetAllowSceneActivation(false);
    EXPECT_TRUE(m_Operation->GetAllowSceneActivation());
}

// What a script object's release does: at once on the main thread; from another thread (the
// collector's finaliser) only queued, and finished by the main thread's next drain (the preload
// manager's per-frame pump drains too). Only a reference a script object holds is released, once.
TEST_F(AsyncOperationTest, AReleaseFromAnotherThreadWaitsForTheMainThread)
{
    AsyncOperation::ReleaseFromScripts(nullptr);
    // Shows that null queued nothing, and also that the queue starts empty, so the 2 counted
    // further down belongs to this test alone.
    EXPECT_EQ(0, AsyncOperation::ProcessPendingScriptReleases());

    // HoldForScripts takes over a reference that already exists and adds none. The count goes 1, 2
    // with this call, and back to 1 when the script's reference is released.
    m_Operation->Retain();
    AsyncOperation::HoldForScripts(m_Operation);
    AsyncOperation::ReleaseFromScripts(m_Operation);
    EXPECT_EQ(1, m_Operation->GetRefCount()) << "the main thread releases at once";
    AsyncOperation::ReleaseFromScripts(m_Operation);
    EXPECT_EQ(1, m_Operation->GetRefCount()) << "a second release finds no reference held";

    bool otherDestroyed = false;
    PlainOperation* other = TEVRA_NEW(PlainOperation, kMemDefault)(&otherDestroyed);
    // No Retain this time: the creator's own reference is handed to the scripts, so the drain
    // destroys both operations.
    AsyncOperation::HoldForScripts(m_Operation);
    AsyncOperation::HoldForScripts(other);
    // Joined at once, so the release has been requested before the checks run and an unchanged
    // count means it was deferred.
    std::thread([&] { AsyncOperation::ReleaseFromScripts(m_Operation); }).join();
    std::thread([&] { AsyncOperation::ReleaseFromScripts(other); }).join();
    EXPECT_FALSE(m_Destroyed);
    EXPECT_FALSE(otherDestroyed);
    EXPECT_EQ(1, m_Operation->GetRefCount());

    EXPECT_EQ(2, AsyncOperation::ProcessPendingScriptReleases());
    EXPECT_TRUE(m_Destroyed);
    EXPECT_TRUE(otherDestroyed);
    EXPECT_EQ(0, AsyncOperation::ProcessPendingScriptReleases());
}

TEST_F(AsyncOperationTest, ThePreloadManagersFramePumpFinishesQueuedReleases)
{
    AsyncOperation::HoldForScripts(m_Operation);
    std::thread([&] { AsyncOperation::ReleaseFromScripts(m_Operation); }).join();
    EXPECT_FALSE(m_Destroyed);
    // With no operation queued the pump starts no loading thread, so this fixture has no manager
    // to stop.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(m_Destroyed);
}

// At the end, the references of script objects never finalised are released, queued ones too,
// and a late finalisation finds nothing more to release.
TEST_F(AsyncOperationTest, ReferencesStillHeldByScriptsAreReleasedAtTheEnd)
{
    bool otherDestroyed = false;
    PlainOperation* other = TEVRA_NEW(PlainOperation, kMemDefault)(&otherDestroyed);
    AsyncOperation::HoldForScripts(m_Operation);
    AsyncOperation::HoldForScripts(other);
    // One reference is queued for release and the other is still held; the 2 below counts both.
    std::thread([&] { AsyncOperation::ReleaseFromScripts(other); }).join();
    EXPECT_EQ(2, AsyncOperation::ReleaseScriptHeldOperations());
    EXPECT_TRUE(m_Destroyed);
    EXPECT_TRUE(otherDestroyed);
    // The object behind this pointer is destroyed by now and only its address is passed. The 0
    // that follows shows nothing was left to release for it.
    std::thread([&] { AsyncOperation::ReleaseFromScripts(m_Operation); }).join();
    EXPECT_EQ(0, AsyncOperation::ReleaseScriptHeldOperations());
}
