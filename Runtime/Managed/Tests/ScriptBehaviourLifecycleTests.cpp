/*
 * Takes scripted behaviours through adding, loading, enabling, frames, rebuilding and destruction,
 * and compares the messages their scripts receive with an expected sequence. The test scripts
 * write entries such as "A.Update" to a shared log, and TakeLog hands it over and empties it, so a
 * check covers what happened since the previous take. Entries from the setup therefore have to be
 * taken before the step under test. RunFrame plays one frame of updates, and SetMessageHook lets a
 * test act from inside a message, for instance by destroying the behaviour that is receiving it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/ScriptingWrapperForPPtrField.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/Tests/LogEntryRecorder.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include <cstring>
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Entries stay in the order they were written, so one equality check covers which messages
// arrived, how often and in what sequence.
typedef std::vector<std::string> Log;

// The entries of the log that start with the prefix (one game object's messages).
Log Only(const Log& log, const std::string& prefix)
{
    Log found;
    for (const std::string& entry : log)
    {
        // compare stops at the end of the entry, so one shorter than the prefix is just unequal.
        // Callers include the dot in the prefix, since "N" alone would also match an object named
        // "New".
        if (entry.compare(0, prefix.size(), prefix) == 0)
            found.push_back(entry);
    }
    return found;
}

// The entries that end with the message.
Log OfMessage(const Log& log, const std::string& message)
{
    Log found;
    // The dot keeps the match to whole message names: ".Update" fits "A.Update" but not
    // "A.LateUpdate" or "A.FixedUpdate".
    const std::string suffix = "." + message;
    for (const std::string& entry : log)
    {
        // The size test must come first. The subtraction is unsigned, so for an entry shorter than
        // the suffix it would wrap to a huge position and compare would throw.
        if (entry.size() >= suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(entry);
    }
    return found;
}

class ScriptBehaviourLifecycleTest : public BehaviourSceneTest
{
};

TEST_F(ScriptBehaviourLifecycleTest, MessagesArriveInTheEngineOrderFromAwakeToOnDestroy)
{
    GameObject& go = MakeGameObject("A");
    AddScript(go, Script("Recorder"));
    EXPECT_EQ(TakeLog(), (Log{"A.Awake", "A.OnEnable"})) << "on being added to an active game object";

    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}))
        << "Start once, before the first update of any kind";
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A.FixedUpdate", "A.Update", "A.LateUpdate"}));

    // Destroying the game object takes its behaviour along. The behaviour is still enabled at this
    // point, so OnDisable comes before OnDestroy.
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(TakeLog(), (Log{"A.OnDisable", "A.OnDestroy"}));
    RunFrame();
    EXPECT_TRUE(TakeLog().empty()) << "nothing after destruction";
}

TEST_F(ScriptBehaviourLifecycleTest, EachPassRunsInAscendingExecutionOrder)
{
    // Made in the order that differs most from the execution order.
    AddScript(MakeGameObject("Late"), Script("Late", 10));
    // This script is given no order and counts as 0, which puts it between -50 and 10.
    AddScript(MakeGameObject("Middle"), Script("Recorder"));
    AddScript(MakeGameObject("Early"), Script("Early", -50));
    // Drops what the three adds logged, so the log below holds one frame and nothing else.
    TakeLog();

    RunFrame();
    const Log log = TakeLog();
    const Log expected = {"Early", "Middle", "Late"};
    for (const char* message : {"FixedUpdate", "Update", "LateUpdate"})
    {
        // Cuts each entry down to its object name, so "Early.Update" becomes "Early" and the three
        // passes can share one expected list.
        Log order;
        for (const std::string& entry : OfMessage(log, message))
            order.push_back(entry.substr(0, entry.find('.')));
        EXPECT_EQ(order, expected) << message;
    }
    // Every Start comes before the first update of the frame.
    const auto firstUpdate = std::find_if(
        log.begin(), log.end(), [](const std::string& entry) { return entry.find("Update") != std::string::npos; });
    // The search above stops at the first entry containing "Update", which includes FixedUpdate
    // and LateUpdate. Three Start entries before that point mean one for each behaviour.
    EXPECT_EQ(3, std::count_if(log.begin(), firstUpdate,
                               [](const std::string& entry) { return entry.find(".Start") != std::string::npos; }));
}

TEST_F(ScriptBehaviourLifecycleTest, DisablingStopsUpdatesAndEnablingResumesThemWithoutASecondAwakeOrStart)
{
    GameObject& go = MakeGameObject("A");
    ScriptBehaviour& behaviour = AddScript(go, Script("Recorder"));
    // The frame before the disable gets Start out of the way; otherwise it would still be pending
    // and show up after the behaviour is enabled again.
    RunFrame();
    TakeLog();

    behaviour.SetEnabled(false);
    EXPECT_EQ(TakeLog(), (Log{"A.OnDisable"}));
    RunFrame();
    EXPECT_TRUE(TakeLog().empty()) << "a disabled behaviour gets no updates";

    behaviour.SetEnabled(true);
    EXPECT_EQ(TakeLog(), (Log{"A.OnEnable"}));
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(ScriptBehaviourLifecycleTest, DeactivatingTheGameObjectDisablesAndReactivatingEnables)
{
    GameObject& go = MakeGameObject("A");
    AddScript(go, Script("Recorder"));
    RunFrame();
    TakeLog();

    // The behaviour's own enabled flag is not touched here. Switching the game object off and on
    // is enough to send OnDisable and OnEnable and to stop the updates between them.
    go.SetActive(false);
    EXPECT_EQ(TakeLog(), (Log{"A.OnDisable"}));
    RunFrame();
    EXPECT_TRUE(TakeLog().empty());
    go.SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"A.OnEnable"}));
}

TEST_F(ScriptBehaviourLifecycleTest, ABehaviourAddedDuringUpdateStartsAfterTheUpdatesAndUpdatesFromTheNextFrame)
{
    GameObject& spawner = MakeGameObject("S");
    AddScript(spawner, Script("Recorder"));
    RunFrame();
    TakeLog();

    ScriptAsset& script = Script("Recorder");
    bool spawned = false;
    behaviourtests::SetMessageHook(
        [&](ScriptBehaviour&, const std::string& message)
        {
            // The flag limits the hook to one new object. The new behaviour runs the same script,
            // so without it each later Update, from either object, would add another.
            if (message == "Update" && !spawned)
            {
                spawned = true;
                AddScript(MakeGameObject("N"), script);
            }
        });
    RunFrame();
    // N misses the FixedUpdate and Update passes of its first frame but joins LateUpdate, because
    // that pass runs after the delayed one that delivers its Start.
    EXPECT_EQ(TakeLog(),
              (Log{"S.FixedUpdate", "S.Update", "N.Awake", "N.OnEnable", "N.Start", "S.LateUpdate", "N.LateUpdate"}))
        << "no Update in the frame that made it; Start in the delayed pass after the updates";
    RunFrame();
    // S keeps updating as well, so its entries are filtered out before the comparison.
    EXPECT_EQ(Only(TakeLog(), "N."), (Log{"N.FixedUpdate", "N.Update", "N.LateUpdate"}));
}

TEST_F(ScriptBehaviourLifecycleTest, DestroyingItselfInsideAMessageStopsEverythingAfterIt)
{
    struct Case
    {
        const char* message;
        Log expected; // from the add through two frames
    };
    // Each row is cut off at the message that destroys: for "FixedUpdate" the log has Start and
    // FixedUpdate but no Update. OnDisable follows even in the "Awake" row, where OnEnable was
    // never sent.
    const Case cases[] = {
        {"Awake", {"A.Awake", "A.OnDisable", "A.OnDestroy"}},
        {"OnEnable", {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}},
        {"Start", {"A.Awake", "A.OnEnable", "A.Start", "A.OnDisable", "A.OnDestroy"}},
        {"FixedUpdate", {"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.OnDisable", "A.OnDestroy"}},
        {"Update", {"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.OnDisable", "A.OnDestroy"}},
    };
    for (const Case& c : cases)
    {
        const std::string target = c.message;
        behaviourtests::SetMessageHook(
            [&](ScriptBehaviour& behaviour, const std::string& message)
            {
                // Destroying the behaviour sends OnDisable and OnDestroy through this same hook.
                // Neither is a target in the table, so the hook does not destroy a second time.
                if (message == target)
                    DestroyObjectHighLevel(&behaviour);
            });
        GameObject& go = MakeGameObject("A");
        AddScript(go, Script("Recorder"));
        RunFrame();
        RunFrame();
        EXPECT_EQ(TakeLog(), c.expected) << "destroyed in " << c.message;
        // The hook refers to target, which lives for one pass of the loop, so it has to be removed
        // before the pass ends.
        behaviourtests::SetMessageHook(nullptr);
        // The hook destroyed the component alone. The game object is still there and has to go
        // before the next case makes another "A".
        DestroyObjectHighLevel(&go);
        TakeLog();
    }
}

TEST_F(ScriptBehaviourLifecycleTest, AnExceptionInAMessageIsLoggedWithTheInstanceIDAndTheFrameGoesOn)
{
    behaviourtests::SetMessageHook(
        [](ScriptBehaviour&, const std::string& message)
        {
            if (message == "Update")
                osk::RaiseInvalidOperationException("update failed");
        });
    GameObject& go = MakeGameObject("T");
    ScriptBehaviour& behaviour = AddScript(go, Script("Recorder"));
    TakeLog();
    LogEntryRecorder recorder;
    // Two frames show that the exception neither disables the behaviour nor is reported just once:
    // both Updates throw, and both frames still reach LateUpdate.
    RunFrame();
    RunFrame();
    EXPECT_EQ(OfMessage(TakeLog(), "LateUpdate"), (Log{"T.LateUpdate", "T.LateUpdate"}))
        << "the behaviour keeps running after an exception in Update";
    const std::vector<LogEntryRecorder::Entry> exceptions = recorder.WithMode(kLogModeException);
    ASSERT_EQ(2u, exceptions.size()) << "one entry per escaped exception";
    for (const LogEntryRecorder::Entry& entry : exceptions)
    {
        // The logged ID is that of the behaviour, not of the game object it sits on.
        EXPECT_EQ(behaviour.GetInstanceID(), entry.instanceID);
        EXPECT_NE(std::string::npos, entry.message.find("update failed")) << entry.message;
    }
}

TEST_F(ScriptBehaviourLifecycleTest, AnAwakeThatThrowsDisablesTheBehaviourBeforeOnEnable)
{
    behaviourtests::SetMessageHook(
        [](ScriptBehaviour&, const std::string& message)
        {
            if (message == "Awake")
                osk::RaiseInvalidOperationException("awake failed");
        });
    LogEntryRecorder recorder;
    GameObject& go = MakeGameObject("A");
    ScriptBehaviour& behaviour = AddScript(go, Script("Recorder"));
    RunFrame();
    // A throwing Awake turns the enabled flag off and sends OnDisable, although OnEnable never
    // ran. Start and the updates of the following frame are left out too.
    EXPECT_EQ(TakeLog(), (Log{"A.Awake", "A.OnDisable"}));
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(1u, recorder.WithMode(kLogModeException).size());
}

TEST_F(ScriptBehaviourLifecycleTest, DisablingItselfInAwakeSendsOnDisableAndNeverOnEnable)
{
    behaviourtests::SetMessageHook(
        [](ScriptBehaviour& behaviour, const std::string& message)
        {
            if (message == "Awake")
                behaviour.SetEnabled(false);
        });
    AddScript(MakeGameObject("A"), Script("Recorder"));
    RunFrame();
    // The log is the same as after a throwing Awake, so a script's OnDisable can run without an
    // OnEnable before it.
    EXPECT_EQ(TakeLog(), (Log{"A.Awake", "A.OnDisable"}));
}

TEST_F(ScriptBehaviourLifecycleTest, AwakeFollowsTheStateTheBehaviourIsLoadedIn)
{
    // A behaviour bound while disabled or on an inactive game object, then awoken as loading does.
    struct Case
    {
        bool enabled;
        bool active;
        // The messages that AwakeFromLoad itself brings, before the test changes the enabled or
        // active state.
        Log atAwake;
        // The messages that follow from SetEnabled(true) and then SetActive(true).
        Log afterEnablingAndActivating;
    };
    // Awake depends on the game object being active, OnEnable on both flags. Disabled but active
    // gives Awake at load and OnEnable later; on an inactive object both wait for the activation,
    // whatever the enabled flag says.
    const Case cases[] = {
        {true, true, {"A.Awake", "A.OnEnable"}, {}},
        {false, true, {"A.Awake"}, {"A.OnEnable"}},
        {true, false, {}, {"A.Awake", "A.OnEnable"}},
        {false, false, {}, {"A.Awake", "A.OnEnable"}},
    };
    for (const Case& c : cases)
    {
        GameObject& go = MakeGameObject("A");
        go.SetActive(c.active);
        Component* component = ProduceComponent(TypeOf<ScriptBehaviour>(), nullptr);
        ASSERT_NE(nullptr, component);
        ScriptBehaviour& behaviour = *static_cast<ScriptBehaviour*>(component);
        // As read from stored data: the script named, the enabled flag set, nothing bound yet.
        behaviour.GetManagedReference().SetScriptInstanceIDRaw(Script("Recorder").GetInstanceID());
        // Set before the component has a game object and before it is awoken, so the flag is
        // stored without sending a message.
        behaviour.SetEnabled(c.enabled);
        go.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeFromLoadFromFile);
        EXPECT_EQ(TakeLog(), c.atAwake) << "enabled " << c.enabled << ", active " << c.active;
        // In the first case both calls change nothing, and the log has to stay empty: setting a
        // state that already holds must not repeat OnEnable.
        behaviour.SetEnabled(true);
        go.SetActive(true);
        EXPECT_EQ(TakeLog(), c.afterEnablingAndActivating) << "enabled " << c.enabled << ", active " << c.active;
        DestroyObjectHighLevel(&go);
        TakeLog();
    }
}

TEST_F(ScriptBehaviourLifecycleTest, AScriptWithStartButNoUpdateStartsInTheFirstDelayedPass)
{
    AddScript(MakeGameObject("A"), Script("StartOnly"));
    // The script is enabled by now, yet Start has not run. It waits for a frame even though the
    // script has no update method to precede.
    EXPECT_EQ(TakeLog(), (Log{"A.Awake"}));
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A.Start"}));
    RunFrame();
    EXPECT_TRUE(TakeLog().empty()) << "Start runs once";
}

TEST_F(ScriptBehaviourLifecycleTest, DisablingBeforeTheFirstFrameDefersStartUntilEnabledAgain)
{
    ScriptBehaviour& behaviour = AddScript(MakeGameObject("A"), Script("StartOnly"));
    // No frame has run yet, so Start is still pending when the behaviour is disabled. Enabling
    // queues it anew, and it arrives with the next frame instead of being lost.
    behaviour.SetEnabled(false);
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A.Awake"})) << "the pending start is cancelled with the disable";
    behaviour.SetEnabled(true);
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A.Start"}));
}

TEST_F(ScriptBehaviourLifecycleTest, DestroyingABehaviourThatNeverAwokeSendsNothing)
{
    GameObject& go = MakeGameObject("A");
    // The object is switched off before the script is added, which holds Awake back. OnDisable and
    // OnDestroy are then withheld as well, since the script never saw the behaviour come alive.
    go.SetActive(false);
    AddScript(go, Script("Recorder"));
    DestroyObjectHighLevel(&go);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScriptBehaviourLifecycleTest, MethodsCalledByNameConvertTheirOneArgument)
{
    ScriptBehaviour& behaviour = AddScript(MakeGameObject("C"), Script("Caller"));
    ScriptingClassPtr klass = behaviour.GetManagedReference().GetClass();
    ASSERT_NE(nullptr, klass);
    // Methods are looked up by name and parameter count; the count given here has to match the
    // declaration for the lookup to succeed.
    ScriptingMethodPtr take = Scripting::GetMethodByName(klass, "Take", 1);
    ScriptingMethodPtr takeText = Scripting::GetMethodByName(klass, "TakeText", 1);
    ScriptingMethodPtr ask = Scripting::GetMethodByName(klass, "Ask", 2);
    ASSERT_TRUE(take != nullptr && takeText != nullptr && ask != nullptr);
    const osk::CorlibClasses& c = osk::Corlib();

    const double real = 2.75;
    const double negative = -2.75;
    const float single = 7.5f;
    const int32_t whole = 5;
    // Take logs a whole number, so the boxed value is converted on the way in. The negative value
    // tells truncation from flooring: -2.75 arrives as -2, where flooring would give -3.
    behaviour.InvokeMethodOrCoroutine(take, osk::Box(c.doubleClass, &real));
    behaviour.InvokeMethodOrCoroutine(take, osk::Box(c.doubleClass, &negative));
    behaviour.InvokeMethodOrCoroutine(take, osk::Box(c.single, &single));
    behaviour.InvokeMethodOrCoroutine(take, osk::Box(c.int32, &whole));
    behaviour.InvokeMethodOrCoroutine(takeText, osk::NewString("hello"));
    EXPECT_EQ(TakeLog(), (Log{"C.Take(2)", "C.Take(-2)", "C.Take(7)", "C.Take(5)", "C.TakeText(hello)"}))
        << "numbers truncate toward zero";

    // Text is not parsed into a number, nor is a number formatted into text. Instead InvokeMember
    // receives the call, and the log shows the method name and the type of the argument.
    behaviour.InvokeMethodOrCoroutine(take, osk::NewString("7"));
    behaviour.InvokeMethodOrCoroutine(takeText, osk::Box(c.int32, &whole));
    EXPECT_EQ(TakeLog(), (Log{"C.InvokeMember(Take, System.String)", "C.InvokeMember(TakeText, System.Int32)"}))
        << "arguments the engine does not convert go to the script side";

    LogCapture capture;
    // With too few arguments the method is not called at all, so the log stays empty and an error
    // gives both counts. Its wording depends on the number passed: "no parameters" for none, "1
    // parameter" for one.
    behaviour.InvokeMethodOrCoroutine(take);
    behaviour.InvokeMethodOrCoroutine(ask, osk::Box(c.int32, &whole));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(capture.Contains("Failed to call function Take of class BehaviourTests.Caller\n"
                                 "Calling function Take with no parameters but the function requires 1."))
        << capture.Text();
    EXPECT_TRUE(capture.Contains("Calling function Ask with 1 parameter but the function requires 2."))
        << capture.Text();
}
} // namespace

namespace
{
// Switches the play state on for a scope and puts the earlier state back at its end, also when a
// failed assertion leaves the test early. It cannot be copied, because a copy would restore the
// state a second time.
class PlayingScope
{
public:
    // The initializer reads the old state before the body overwrites it; the other way round, the
    // destructor would restore the new value.
    PlayingScope() : m_Previous(IsPlaying()) { SetIsPlaying(true); }
    ~PlayingScope() { SetIsPlaying(m_Previous); }
    PlayingScope(const PlayingScope&) = delete;
    PlayingScope& operator=(const PlayingScope&) = delete;

private:
    bool m_Previous;
};

TEST_F(ScriptBehaviourLifecycleTest, AScriptThatCannotBeUsedLeavesTheBehaviourWithoutInstanceAndSaysWhy)
{
    struct Case
    {
        const char* className;
        const char* warning;
    };
    const Case cases[] = {
        {"Missing", "The referenced script on this Behaviour (Game Object 'A') is missing!"},
        {"AbstractRecorder",
         "The class named 'BehaviourTests.AbstractRecorder' is abstract. The script class can't be abstract!"},
        {"NotABehaviour",
         "The class named 'BehaviourTests.NotABehaviour' is not derived from ScriptBehaviour or ScriptableObject!"},
    };
    PlayingScope playing;
    for (const Case& c : cases)
    {
        // A new capture for each case keeps a warning from an earlier one from satisfying this
        // check.
        LogCapture capture;
        GameObject& go = MakeGameObject("A");
        ScriptBehaviour& behaviour = AddScript(go, Script(c.className));
        EXPECT_TRUE(capture.Contains(c.warning)) << c.className << ": " << capture.Text();
        EXPECT_FALSE(behaviour.GetManagedReference().HasInstance(behaviour)) << c.className;
        // The log is not read until the frame and the destruction are over, so the empty result
        // covers adding, updating and destroying a behaviour without an instance.
        RunFrame();
        DestroyObjectHighLevel(&go);
        EXPECT_TRUE(TakeLog().empty()) << c.className << ": no messages";
    }
}

TEST_F(ScriptBehaviourLifecycleTest, AComponentRefusesAScriptableObjectScript)
{
    PlayingScope playing;
    LogCapture capture;
    ScriptBehaviour& behaviour = AddScript(MakeGameObject("A"), Script("Settings"));
    // The reference is cleared as well as left without an instance, so the component does not keep
    // pointing at a script it cannot run. An asset without a game object accepts this same script.
    EXPECT_EQ(0, behaviour.GetManagedReference().GetScriptInstanceID());
    EXPECT_FALSE(behaviour.GetManagedReference().HasInstance(behaviour));
    EXPECT_TRUE(TakeLog().empty()) << "the scriptable object's Awake never runs";
}

TEST_F(ScriptBehaviourLifecycleTest, RebuildingAnEnabledBehaviourDisablesTheOldInstanceAndEnablesTheNewOne)
{
    ScriptBehaviour& behaviour = AddScript(MakeGameObject("A"), Script("Recorder"));
    RunFrame();
    TakeLog();
    ScriptingObjectPtr old = behaviour.GetInstance();
    // Rebuilding swaps the script object under the same behaviour. Having awoken and started is
    // remembered by the behaviour and not by the script object, so the new one gets OnEnable but
    // neither Awake nor Start.
    behaviour.GetManagedReference().Rebuild(behaviour);
    EXPECT_EQ(TakeLog(), (Log{"A.OnDisable", "A.OnEnable"})) << "no second Awake";
    EXPECT_NE(old, behaviour.GetInstance());
    // The old script object no longer leads back to the behaviour, so script code that still holds
    // it cannot reach the engine object through it.
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(old)) << "the old instance is unbound";
    RunFrame();
    EXPECT_EQ(TakeLog(), (Log{"A.FixedUpdate", "A.Update", "A.LateUpdate"})) << "already started";
}

TEST_F(ScriptBehaviourLifecycleTest, DestroyingAgainFromOnDestroyIsRefusedWithAnError)
{
    behaviourtests::SetMessageHook(
        [](ScriptBehaviour& behaviour, const std::string& message)
        {
            // This call comes while the game object's destruction is already under way. It has to
            // be turned down, or the behaviour could receive OnDestroy again and run this hook
            // once more.
            if (message == "OnDestroy")
                DestroyObjectHighLevel(&behaviour);
        });
    GameObject& go = MakeGameObject("A");
    AddScript(go, Script("Recorder"));
    TakeLog();
    LogCapture capture;
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(TakeLog(), (Log{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_TRUE(capture.Contains(
        "DestroyImmediate should not be called on the same game object when destroying a ScriptBehaviour"))
        << capture.Text();
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, EngineMessagesReachTheScriptWithTheirArgument)
{
    GameObject& go = MakeGameObject("L");
    ScriptBehaviour& behaviour = AddScript(go, Script("Listener"));
    MessageData paused;
    // The payload travels with its type. The script's parameter is filled from it, which is why
    // the log shows "true" here and 3 for the layer.
    paused.SetData(true, TypeOf<bool>());
    go.SendMessageAny(kOnApplicationPause, paused);
    MessageData layer;
    layer.SetData(int32_t{3}, TypeOf<int>());
    go.SendMessageAny(kOnAnimatorIK, layer);
    MessageData none;
    go.SendMessageAny(kOnPreRender, none);
    go.SendMessageAny(kOnApplicationQuit, none); // the script has no such method
    EXPECT_EQ(TakeLog(), (Log{"L.OnApplicationPause(true)", "L.OnAnimatorIK(3)", "L.OnPreRender"}));

    // The same messages are sent again to show which of them depend on the enabled flag:
    // OnApplicationPause still arrives, while OnAnimatorIK and OnPreRender do not.
    behaviour.SetEnabled(false);
    go.SendMessageAny(kOnApplicationPause, paused);
    go.SendMessageAny(kOnAnimatorIK, layer);
    go.SendMessageAny(kOnPreRender, none);
    EXPECT_EQ(TakeLog(), (Log{"L.OnApplicationPause(true)"})) << "messages for enabled behaviours only are skipped";
}

TEST_F(ScriptBehaviourLifecycleTest, TheSupportedMessageMaskHasTheMaskMessagesTheScriptImplements)
{
    GameObject& go = MakeGameObject("L");
    ScriptBehaviour& listener = AddScript(go, Script("Listener"));
    // A message takes the bit at the position of its ID; an ID of 3, for example, would give the
    // value 8.
    const uint32_t ik = 1u << kOnAnimatorIK.GetMessageID();
    EXPECT_EQ(ik, listener.GetSupportedMessagesMask()) << "OnApplicationPause and OnPreRender are not mask messages";
    // Compared through the single bit, because other components on the game object may add bits of
    // their own to the combined mask.
    EXPECT_EQ(ik, go.GetSupportedMessages() & ik);
    MessageData data;
    // CanHandleMessage goes by what the script implements and not by the mask: OnPreRender is
    // accepted although its bit is absent. A mask of 0 therefore does not mean that a script
    // handles no messages.
    EXPECT_TRUE(ScriptBehaviour::CanHandleMessage(&listener, kOnPreRender.GetMessageID(), data, kOnPreRender));
    EXPECT_FALSE(
        ScriptBehaviour::CanHandleMessage(&listener, kOnApplicationQuit.GetMessageID(), data, kOnApplicationQuit));

    ScriptBehaviour& recorder = AddScript(MakeGameObject("R"), Script("Recorder"));
    EXPECT_EQ(0u, recorder.GetSupportedMessagesMask());
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, AScriptableAssetAwakesAndEnablesAtLoadAndDisablesWhenDestroyed)
{
    ScriptBehaviour* asset = NewObjectUnregistered<ScriptBehaviour>();
    // The object is created without registration, so it needs this call before it can be found by
    // its instance ID.
    Object::AllocateInstanceIDAndRegister(asset);
    asset->SetName("S");
    // SetScript creates the script object at once but sends nothing. Awake and OnEnable wait for
    // AwakeFromLoad, as the empty log below confirms.
    asset->GetManagedReference().SetScript(*asset, Script("Settings").GetInstanceID());
    ASSERT_TRUE(asset->GetManagedReference().HasInstance(*asset)) << "an asset without game object takes it";
    EXPECT_TRUE(TakeLog().empty());
    asset->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(TakeLog(), (Log{"S.Awake", "S.OnEnable"}));
    DestroyObjectHighLevel(asset);
    EXPECT_EQ(TakeLog(), (Log{"S.OnDisable", "S.OnDestroy"}));
}

TEST_F(ScriptBehaviourLifecycleTest, RenderObjectListsFollowEnablingAndOnGUIIsAnnouncedButNeverCalled)
{
    LogCapture capture;
    ScriptBehaviour& behaviour = AddScript(MakeGameObject("D"), Script("Drawn"));
    EXPECT_TRUE(behaviour.GetRenderObjectNode().IsInList());
    EXPECT_TRUE(capture.Contains(
        "OnGUI function detected on ScriptBehaviour, but not called, because IMGUI module is stripped.\n"));
    // Calls the render callbacks directly. No frame has run, so Start is still pending, and
    // RenderObject must deliver it before OnRenderObject.
    for (ListNode<ScriptBehaviour>& node : GetRenderObjectList())
        node.GetData()->RenderObject();
    EXPECT_EQ(TakeLog(), (Log{"D.Start", "D.OnRenderObject"})) << "started before its first render callback";

    behaviour.SetEnabled(false);
    EXPECT_FALSE(behaviour.GetRenderObjectNode().IsInList());
    // Without this the announcement from the first enable would satisfy the check after the second
    // one.
    capture.Clear();
    behaviour.SetEnabled(true);
    EXPECT_TRUE(behaviour.GetRenderObjectNode().IsInList());
    EXPECT_TRUE(capture.Contains("OnGUI function detected")) << "announced on every enable";
    // A frame played this way does not reach the render callbacks either: the behaviour is back in
    // the list, and still nothing is logged.
    RunFrame();
    EXPECT_TRUE(TakeLog().empty()) << "no update methods, already started, OnGUI never runs";
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, TheExecutionOrderTableTakesABehavioursOrderFromItsScript)
{
    ScriptBehaviour& early = AddScript(MakeGameObject("E"), Script("Early", -50));
    ScriptBehaviour& plain = AddScript(MakeGameObject("P"), Script("Recorder"));
    GameObject& gameObject = MakeGameObject("G");
    const ExecutionOrderManager& orders = GetExecutionOrderManager();
    EXPECT_EQ(-50, orders.GetExecutionOrder(early.GetInstanceID()));
    EXPECT_EQ(0, orders.GetExecutionOrder(plain.GetInstanceID()));
    // Compare tells whether the first object comes before the second. The script at -50 precedes
    // the game object, which has no script, while the one at 0 does not precede the one at -50.
    EXPECT_TRUE(ExecutionOrderManager::Compare(early.GetInstanceID(), gameObject.GetInstanceID()));
    EXPECT_FALSE(ExecutionOrderManager::Compare(plain.GetInstanceID(), early.GetInstanceID()));
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, OnlyScriptableObjectClassesMayBeInstantiatedAsAssets)
{
    struct Case
    {
        const char* className;
        bool allowed;
        const char* error; // null: none
    };
    // Recorder passes although it is a component script. This check turns away abstract classes
    // and unrelated ones; telling an asset from a component is left to IsScriptableObjectBehaviour
    // further down.
    const Case cases[] = {
        {"Settings", true, nullptr},
        {"Recorder", true, nullptr},
        {"AbstractRecorder", false, "Can not create instance of abstract class 'AbstractRecorder'."},
        {"NotABehaviour", false,
         "Instance of NotABehaviour couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    for (const Case& c : cases)
    {
        // The script is made before the capture begins, so output from making it cannot spoil the
        // comparison with an empty text below.
        ScriptAsset& script = Script(c.className);
        LogCapture capture;
        EXPECT_EQ(c.allowed, ManagedScriptBehaviourRef::CanCreateInstance(&script, script.GetClass())) << c.className;
        if (c.error != nullptr)
            EXPECT_TRUE(capture.Contains(c.error)) << capture.Text();
        else
            EXPECT_EQ("", capture.Text());
    }
    ScriptBehaviour* asset = NewObjectUnregistered<ScriptBehaviour>();
    Object::AllocateInstanceIDAndRegister(asset);
    asset->GetManagedReference().SetScript(*asset, Script("Settings").GetInstanceID());
    EXPECT_TRUE(IsScriptableObjectBehaviour(*asset));
    EXPECT_FALSE(IsScriptableObjectBehaviour(AddScript(MakeGameObject("A"), Script("Recorder"))));
    // No game object owns this asset, so the test has to destroy it itself.
    DestroySingleObject(asset);
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, ScriptFieldReferencesResolveToWrappersWithoutLoadingWhenDeferred)
{
    GameObject& go = MakeGameObject("G");
    // The wrapper is made beforehand, so the lookups below can be held to returning this very
    // object and not another one for the same game object.
    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(&go);
    ASSERT_NE(SCRIPTING_NULL, wrapper);
    // A positive ID that no open file holds.
    const int32_t unknown = 2000001;
    // Both modes must agree on the three kinds of ID: 0 gives null, a live object gives its
    // existing wrapper, and an ID that cannot be resolved gives null without failing.
    for (uint32_t options : {0u, static_cast<uint32_t>(kTransferDeferredReferences)})
    {
        EXPECT_EQ(SCRIPTING_NULL, Scripting::GetScriptingWrapperForPPtrField(0, options)) << options;
        EXPECT_EQ(wrapper, Scripting::GetScriptingWrapperForPPtrField(go.GetInstanceID(), options)) << options;
        EXPECT_EQ(SCRIPTING_NULL, Scripting::GetScriptingWrapperForPPtrField(unknown, options)) << options;
    }
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, ResettingCallsTheScriptsResetOnlyOutsidePlay)
{
    GameObject& go = MakeGameObject("C");
    ScriptBehaviour& behaviour = AddScript(go, Script("Caller"));
    EXPECT_TRUE(IsScriptBehaviourObject(&behaviour));
    EXPECT_FALSE(IsScriptBehaviourObject(&go));
    EXPECT_FALSE(IsScriptBehaviourObject(nullptr));

    // The log is checked without being emptied first, which works because adding this script logs
    // nothing.
    ResetObjectAndAwake(behaviour, false);
    EXPECT_TRUE(TakeLog().empty()) << "the world plays";
    // Play is switched off for this one reset and back on before the check, so whatever runs
    // afterwards finds the world playing again.
    SetIsPlaying(false);
    ResetObjectAndAwake(behaviour, false);
    SetIsPlaying(true);
    EXPECT_EQ(TakeLog(), (Log{"C.Reset"}));
}
} // namespace

namespace
{
// What the animation module's cache callback does for classes derived from its state-machine
// behaviour; here, for the class "Machine".
void MarkMachineAsStateMachine(ScriptAssetCache* cache)
{
    // A cache may have no class, so the pointer is tested before its name is read.
    if (cache->klass != nullptr && strcmp(Scripting::GetClassName(cache->klass), "Machine") == 0)
        cache->isStateMachineBehaviour = true;
}

TEST_F(ScriptBehaviourLifecycleTest, AStateMachineScriptAwakesAtLoadAndGetsNoUpdatesOrEnableMessages)
{
    // The callback has to be registered before the script is made, because the flag is set while
    // the script's cache is being created. It is removed straight after, so caches made later do
    // not pass through it.
    GlobalCallbacks::Get().scriptCacheCreated.Register(&MarkMachineAsStateMachine);
    ScriptAsset& script = Script("Machine");
    GlobalCallbacks::Get().scriptCacheCreated.Unregister(&MarkMachineAsStateMachine);

    // Read from stored data (the script named, nothing bound), then awoken.
    GameObject& go = MakeGameObject("M");
    Component* component = ProduceComponent(TypeOf<ScriptBehaviour>(), nullptr);
    ASSERT_NE(nullptr, component);
    ScriptBehaviour& behaviour = *static_cast<ScriptBehaviour*>(component);
    behaviour.GetManagedReference().SetScriptInstanceIDRaw(script.GetInstanceID());
    go.AddComponentInternal(&behaviour);
    behaviour.AwakeFromLoad(kAwakeFromLoadFromFile);
    ASSERT_TRUE(behaviour.GetManagedReference().IsStateMachineScript());
    EXPECT_EQ(TakeLog(), (Log{"M.Awake", "M.OnEnable"})) << "not persistent: awoken and enabled at load";
    // The behaviour counts as added to the manager even though the frame below brings it no
    // messages, so this flag alone does not show that a script receives updates.
    EXPECT_TRUE(behaviour.IsAddedToManager());

    RunFrame();
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_EQ(TakeLog(), Log{}) << "no Start, updates, OnDisable or OnEnable from the managers";
    // Here OnDestroy comes without the OnDisable that an ordinary enabled behaviour gets first.
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(TakeLog(), (Log{"M.OnDestroy"}));
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, RebuildingWithAnExistingScriptObjectBindsThatObject)
{
    ScriptBehaviour& behaviour = AddScript(MakeGameObject("A"), Script("Recorder"));
    TakeLog();
    // Creates a script object of the same class that belongs to no behaviour yet. Passed to
    // Rebuild, it is taken as it is, and no further object is created in its place.
    ScriptingObjectPtr replacement = Scripting::NewObject(behaviour.GetManagedReference().GetClass());
    behaviour.GetManagedReference().Rebuild(behaviour, replacement);
    EXPECT_EQ(replacement, behaviour.GetInstance());
    // The link has to hold in both directions: the behaviour returns the script object, and the
    // script object leads back to the behaviour.
    EXPECT_EQ(&behaviour, Scripting::GetCachedPtrFromScriptingWrapper(replacement));
    EXPECT_EQ(TakeLog(), (Log{"A.OnDisable", "A.OnEnable"}));
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, ABehaviourDestroyedByItsOwnOnDisableDuringARebuildIsLeftAlone)
{
    GameObject& go = MakeGameObject("A");
    ScriptBehaviour& behaviour = AddScript(go, Script("Recorder"));
    // The ID is kept because the rebuild ends with the behaviour destroyed. From then on the
    // reference must not be used, and looking up the ID is how the test can still ask about it.
    const int32_t id = behaviour.GetInstanceID();
    bool destroyed = false;
    behaviourtests::SetMessageHook(
        [&](ScriptBehaviour& self, const std::string& message)
        {
            if (message == "OnDisable" && !destroyed)
            {
                // Set before the destroy call, which may send OnDisable again and re-enter this
                // hook; the flag then stops a second destruction.
                destroyed = true;
                DestroyObjectHighLevel(&self);
            }
        });
    TakeLog();
    behaviour.GetManagedReference().Rebuild(behaviour);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    const Log log = TakeLog();
    // An assertion that ends the test, because calling back on an empty log is undefined. The
    // checks below leave open how many OnDisable entries there are and insist just on OnDestroy
    // coming last and OnEnable being absent.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("A.OnDestroy", log.back());
    EXPECT_EQ(0, std::count(log.begin(), log.end(), "A.OnEnable")) << "the rebuild stopped: " << log.size();
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourLifecycleTest, AConstructorThatDestroysItsBehaviourAtLoadEndsTheAwakening)
{
    // As read from stored data: the script named, nothing bound, then awoken.
    ScriptAsset& script = Script("Constructed");
    ScriptBehaviour* behaviour = NewObjectUnregistered<ScriptBehaviour>();
    Object::AllocateInstanceIDAndRegister(behaviour);
    behaviour->SetName("S");
    // Storing the raw ID names the script without creating its object, unlike SetScript. The
    // constructor therefore runs inside AwakeFromLoad, after the hook below is in place.
    behaviour->GetManagedReference().SetScriptInstanceIDRaw(script.GetInstanceID());
    const int32_t behaviourID = behaviour->GetInstanceID();
    ASSERT_EQ(TakeLog(), Log{}) << "nothing constructed before the awakening";
    behaviourtests::SetMessageHook(
        [](ScriptBehaviour& destroyed, const std::string& message)
        {
            if (message == "ctor")
                DestroyObjectHighLevel(&destroyed);
        });

    // The constructor's hook destroys the behaviour during this call, so the pointer is dead when
    // it returns and the check below goes by the saved ID. No OnDisable or OnDestroy is logged, as
    // the behaviour never awoke.
    behaviour->AwakeFromLoad(kAwakeFromLoadFromFile);

    EXPECT_EQ(Object::IDToPointer(behaviourID), nullptr);
    EXPECT_EQ(TakeLog(), (Log{"S.ctor"})) << "no Awake or OnEnable for a destroyed behaviour";
    // One more frame shows that no update list still holds the destroyed behaviour.
    RunFrame();
    EXPECT_EQ(TakeLog(), Log{});
}
} // namespace
