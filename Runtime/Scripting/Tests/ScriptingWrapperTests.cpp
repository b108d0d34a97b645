/*
 * Checks the tie between an engine object and its script wrapper: the wrapper stores the object's
 * address and instance ID, and the object holds the wrapper through a GC handle. The tests follow
 * that tie through creation, lookup, construction, a race between two threads and the destruction
 * of the engine object. Later tests take the parts underneath on their own: tracked references for
 * plain records, strong and weak handles, and the scope that attaches a thread to the runtime.
 * Collections are forced in between, so a wrapper or handle that is not held properly has a chance
 * to fail.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <vector>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Scripting/Tests/HostTestImage.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

// Engine classes that exist only in these tests: a plain one, and one that supplies its own
// script object (as scripted behaviours do).
class HostTestObject : public Object
{
    DECLARE_OBJECT_CLASS(HostTestObject, Object)
    HostTestObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~HostTestObject() override = default;
};

class HostTestScriptedObject : public HostTestObject
{
    DECLARE_OBJECT_CLASS(HostTestScriptedObject, HostTestObject)
    HostTestScriptedObject(MemLabelId label, ObjectCreationMode mode) : HostTestObject(label, mode) {}
    ~HostTestScriptedObject() override = default;
    // This answer is what makes GetOrCreateScriptingWrapper return null for the class instead of
    // making a wrapper.
    bool SuppliesOwnScriptingObject() const override { return true; }
};

// Neither test class has data of its own, so both transfers only pass on to the base.
template <class TransferFunction>
void HostTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
template <class TransferFunction>
void HostTestScriptedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_CLASS(HostTestObject, 940301, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(HostTestObject)
IMPLEMENT_OBJECT_CLASS(HostTestScriptedObject, 940302, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(HostTestScriptedObject)

namespace
{
ScriptingClassPtr WrapperClass()
{
    return hosttests::GetHostClass("Wrapper");
}

// Destroys the engine objects that a test made through Create, then collects, so that wrappers
// detached by the destruction do not pile up into the next test.
class ScriptingWrapperTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        osk::Collect();
    }
    // The object is remembered and destroyed by TearDown, so a test must not destroy it as well. A
    // test about destruction calls CreateObjectFromCode directly.
    template <class T>
    T* Create()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }
    std::vector<Object*> m_Objects;
};

TEST_F(ScriptingWrapperTest, ANewWrapperIsBoundBothWays)
{
    HostTestObject* object = Create<HostTestObject>();
    ScriptingObjectPtr wrapper = Scripting::NewObjectBoundToNative(WrapperClass(), object);
    // A collection straight after the binding: the wrapper must still be intact for the checks
    // that follow.
    osk::Collect();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), object);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), object->GetInstanceID());
    EXPECT_EQ(object->GetCachedScriptingObject(), wrapper);
    // The handle is strong, so the engine object alone keeps its wrapper alive, even when no
    // script refers to it.
    EXPECT_EQ(object->GetScriptingHandle().GetKind(), kGCHandleStrong);
    // Found again through the handle, by object and by instance ID.
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(object), wrapper);
    // An instance ID is enough to reach the same wrapper, with no second one made.
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(object->GetInstanceID()), wrapper);
}

TEST_F(ScriptingWrapperTest, NothingIsMadeForNullOrForObjectsThatSupplyTheirOwn)
{
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(nullptr), nullptr);
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(0), nullptr);
    // The object is real and alive, unlike the null and the ID 0 above; it is refused only because
    // its class supplies its own script object. The refusal must not leave a handle behind either.
    HostTestScriptedObject* scripted = Create<HostTestScriptedObject>();
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(scripted), nullptr);
    EXPECT_FALSE(scripted->HasScriptingHandle());
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(SCRIPTING_NULL), 0);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(SCRIPTING_NULL), nullptr);
}

TEST_F(ScriptingWrapperTest, DestroyingTheEngineObjectDetachesItsWrapper)
{
    // Not made through Create, because the test destroys it itself and TearDown would destroy it a
    // second time.
    HostTestObject* object = CreateObjectFromCode<HostTestObject>();
    ScriptingObjectPtr wrapper = Scripting::NewObjectBoundToNative(WrapperClass(), object);
    // Counted after the binding, so the wrapper's own handle is included and the destruction must
    // bring the number down by exactly one.
    const uint32_t handles = ScriptingGCHandle::GetLiveHandleCount();
    DestroySingleObject(object);
    osk::Collect();
    // Script code may hold a wrapper longer than the engine object lives. Both links then read as
    // empty, null and 0, rather than as a stale address.
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), nullptr);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), 0);
    EXPECT_EQ(ScriptingGCHandle::GetLiveHandleCount(), handles - 1);
    // Only the links were cleared: the script object itself survives and still has its class.
    EXPECT_EQ(static_cast<hosttests::Wrapper*>(wrapper.Get())->klass, WrapperClass());
}

TEST_F(ScriptingWrapperTest, ABoundObjectKeepsItsFirstWrapper)
{
    HostTestObject* object = Create<HostTestObject>();
    ScriptingObjectPtr first = Scripting::NewObjectBoundToNative(WrapperClass(), object);
    ScriptingObjectPtr spare = Scripting::NewObject(WrapperClass());
    // The return value is the wrapper that the object really has, not the one passed in, so a
    // caller must go on with the result. The spare stays unbound, otherwise two wrappers would
    // claim one object.
    EXPECT_EQ(Scripting::ConnectScriptingWrapperToObject(spare, object), first);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(spare), nullptr);
    EXPECT_EQ(Scripting::NewObjectBoundToNative(WrapperClass(), object), first);
    // A null wrapper gives null even though the object already has one: the call does not fall
    // back to a lookup.
    EXPECT_EQ(Scripting::ConnectScriptingWrapperToObject(SCRIPTING_NULL, object), nullptr);
}

TEST_F(ScriptingWrapperTest, ConstructingRunsTheConstructorOnceAndReportsItsException)
{
    HostTestObject* object = Create<HostTestObject>();
    // The count runs on across tests, so only the difference is checked.
    const int constructed = hosttests::GetWrapperConstructorCount();
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr wrapper = Scripting::NewObjectBoundToNativeAndConstruct(WrapperClass(), object, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(wrapper, nullptr);
    // The tag is 7 only once the constructor has run, which tells a constructed wrapper from one
    // that was merely allocated.
    EXPECT_EQ(static_cast<hosttests::Wrapper*>(wrapper.Get())->m_Tag, 7);
    EXPECT_EQ(hosttests::GetWrapperConstructorCount(), constructed + 1);
    // Already bound: the bound wrapper, not constructed again.
    EXPECT_EQ(Scripting::NewObjectBoundToNativeAndConstruct(WrapperClass(), object, &exception), wrapper);
    EXPECT_EQ(hosttests::GetWrapperConstructorCount(), constructed + 1);

    // Needs a fresh object: the first is already bound, so asking for it again would return its
    // wrapper without running any constructor.
    HostTestObject* other = Create<HostTestObject>();
    ScriptingObjectPtr throwing =
        Scripting::NewObjectBoundToNativeAndConstruct(hosttests::GetHostClass("ThrowingWrapper"), other, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(osk::GetExceptionMessage(exception.Get()), "constructor failed");
    // The binding is done before the constructor runs and is not undone when it throws, so the
    // caller gets both an exception and a bound wrapper.
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(throwing), other);
}

TEST_F(ScriptingWrapperTest, TwoThreadsAskingAtOnceGetOneWrapper)
{
    // A race may not show in a single attempt, so it is tried on a new object each round.
    for (int round = 0; round < 20; ++round)
    {
        HostTestObject* object = Create<HostTestObject>();
        // Holds plain addresses, as they are only compared. The start value 0 would reveal a
        // thread that stored no wrapper.
        std::atomic<uintptr_t> results[2] = {0, 0};
        std::atomic<int> ready{0};
        threadtests::RunConcurrently(2,
                                     [&](int index)
                                     {
                                         ScriptingThreadAttachScope attach(Scripting::GetDomain());
                                         // A small barrier: each thread reports in and spins until
                                         // both have, so the two creations start as close together
                                         // as possible. Attaching comes first, so its cost does
                                         // not pull the threads apart again.
                                         ready.fetch_add(1);
                                         while (ready.load() < 2)
                                         {
                                         }
                                         ScriptingObjectPtr wrapper =
                                             Scripting::NewObjectBoundToNative(WrapperClass(), object);
                                         results[index].store(reinterpret_cast<uintptr_t>(wrapper.Get()));
                                     });
        ASSERT_NE(results[0].load(), 0u);
        EXPECT_EQ(results[0].load(), results[1].load()) << round;
        // Equal results are not enough: the winning wrapper must also be the one that the object
        // holds, and it must point back at the object.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object->GetCachedScriptingObject().Get()), results[0].load());
        EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(object->GetCachedScriptingObject()), object);
    }
    osk::Collect();
}

TEST_F(ScriptingWrapperTest, ATrackedReferenceIsMadeOnceAndPointsAtItsRecord)
{
    struct Record
    {
        int value = 5;
    } record;
    // The caller owns the handle here. The record is a plain struct with nowhere to keep a link to
    // its script object, so the handle is what makes the second request find the first.
    ScriptingGCHandle handle;
    ScriptingObjectPtr first = Scripting::GetOrCreateTrackedReference(handle, WrapperClass(), &record);
    osk::Collect();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(handle.GetKind(), kGCHandleStrong);
    EXPECT_EQ(static_cast<hosttests::Wrapper*>(first.Get())->m_CachedPtr, &record);
    EXPECT_EQ(Scripting::GetOrCreateTrackedReference(handle, WrapperClass(), &record), first);
    // A handle whose target is gone gets a new object.
    handle.AcquireWeak(SCRIPTING_NULL);
    // The handle has a kind but resolves to null, so it counts as empty: a new object is made and
    // the handle is pointed at it.
    ScriptingObjectPtr second = Scripting::GetOrCreateTrackedReference(handle, WrapperClass(), &record);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(handle.Resolve(), second);
    // No engine object owns this handle, so the test gives it back itself.
    handle.ReleaseAndClear();
}

TEST(ScriptingGCHandle, AWeakHandleReadsNullOnceItsTargetIsCollected)
{
    ScriptingGCHandle weak;
    ScriptingGCHandle strong;
    // Made on another attached thread, so that no stale copy on this stack keeps it alive.
    threadtests::RunConcurrently(1,
                                 [&](int)
                                 {
                                     ScriptingThreadAttachScope attach(Scripting::GetDomain());
                                     ScriptingObjectPtr kept = Scripting::NewObject(WrapperClass());
                                     // Nothing but the weak handle refers to this object once the
                                     // statement ends, while the other one is passed on to the
                                     // strong handle. The two differ only in the kind of handle
                                     // that is left.
                                     weak.AcquireWeak(Scripting::NewObject(WrapperClass()));
                                     strong.AcquireStrong(kept);
                                 });
    osk::Collect();
    osk::Collect();
    EXPECT_EQ(weak.GetKind(), kGCHandleWeak);
    // HasTarget stays true after the target has been collected, so it cannot be used to ask
    // whether the object is alive. Only Resolve tells, by returning null.
    EXPECT_TRUE(weak.HasTarget());
    EXPECT_EQ(weak.Resolve(), nullptr);
    EXPECT_NE(strong.Resolve(), nullptr);
    // The bare handle number is enough to reach the target, without the ScriptingGCHandle that
    // holds it.
    EXPECT_EQ(ScriptingGCHandle::ResolveTarget(strong.GetHandle()), strong.Resolve());
    weak.ReleaseAndClear();
    strong.ReleaseAndClear();
    // ReleaseAndClear resets both the number and the kind, so the handle reads as one that was
    // never acquired.
    EXPECT_EQ(strong.GetHandle(), ScriptingGCHandle::kInvalidHandle);
    EXPECT_EQ(strong.GetKind(), kGCHandleNone);
    EXPECT_EQ(strong.Resolve(), nullptr);
}

TEST(ScriptingGCHandle, ReleasingTwiceLeavesAReusedHandleAlone)
{
    ScriptingObjectPtr first = Scripting::NewObject(WrapperClass());
    ScriptingObjectPtr second = Scripting::NewObject(WrapperClass());
    ScriptingGCHandle released;
    released.AcquireStrong(first);
    // Release frees the handle but keeps its kind, unlike ReleaseAndClear. HasTarget and Resolve
    // already answer as if it were empty.
    released.Release();
    EXPECT_EQ(released.GetKind(), kGCHandleStrong);
    EXPECT_FALSE(released.HasTarget());
    EXPECT_EQ(released.Resolve(), nullptr);
    ScriptingGCHandle other;
    other.AcquireStrong(second); // may take the number just freed
    // If the freed number now belongs to the other handle, a release that acted on a remembered
    // number would free a handle it does not own. Both further releases must therefore do nothing,
    // and the other handle must still reach its object.
    released.Release();
    released.ReleaseAndClear();
    EXPECT_EQ(ScriptingGCHandle::ResolveTarget(other.GetHandle()), second);
    other.ReleaseAndClear();
}

TEST(ScriptingThreadAttachScope, AttachesOtherThreadsForTheScopeAndOpensAMarshallingScope)
{
    {
        // The main thread is attached already, so the scope has nothing to attach, yet it opens a
        // marshalling scope all the same.
        ScriptingThreadAttachScope onMain(Scripting::GetDomain());
        EXPECT_FALSE(onMain.AttachedThread());
        EXPECT_NE(ManagedTempMemScope::GetCurrent(), nullptr);
    }
    std::atomic<bool> checked{false};
    threadtests::RunConcurrently(1,
                                 [&](int)
                                 {
                                     // A new thread starts unattached, which is what gives the
                                     // outer scope something to do.
                                     EXPECT_FALSE(Scripting::IsThreadAttached());
                                     {
                                         ScriptingThreadAttachScope outer(Scripting::GetDomain());
                                         EXPECT_TRUE(outer.AttachedThread());
                                         EXPECT_TRUE(Scripting::IsThreadAttached());
                                         ManagedTempMemScope* outerMemory = ManagedTempMemScope::GetCurrent();
                                         EXPECT_NE(outerMemory, nullptr);
                                         {
                                             // Nested on a thread that the outer scope attached:
                                             // it attaches nothing, so its end must not detach the
                                             // thread under the outer one. It does open its own
                                             // marshalling scope, linked to the outer one and
                                             // removed again when it closes.
                                             ScriptingThreadAttachScope inner(Scripting::GetDomain());
                                             EXPECT_FALSE(inner.AttachedThread());
                                             EXPECT_EQ(ManagedTempMemScope::GetCurrent()->GetPrevious(), outerMemory);
                                         }
                                         EXPECT_TRUE(Scripting::IsThreadAttached());
                                         EXPECT_EQ(ManagedTempMemScope::GetCurrent(), outerMemory);
                                     }
                                     // The scope that attached the thread also detaches it, and no
                                     // marshalling scope is left current.
                                     EXPECT_FALSE(Scripting::IsThreadAttached());
                                     EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
                                     // Set as the last step, so the check after the threads have
                                     // run proves that the body was executed to its end.
                                     checked = true;
                                 });
    EXPECT_TRUE(checked);
}
} // namespace
