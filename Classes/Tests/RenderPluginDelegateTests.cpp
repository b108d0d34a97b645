/*
 * Checks how render plugin delegates hear lifecycle notifications and render events, both alone
 * and grouped in an array. A counting delegate tallies what reaches it by name; lifecycle events
 * are posted through the default notification center, while render events are called directly on
 * the array. Observation starts with MainDisplayInited, so tests that expect lifecycle events make
 * that call before posting. The last tests change the array from inside a forwarded event and
 * destroy a delegate that is still observing.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Classes/RenderPluginDelegate.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Counts every event it receives, by name.
class CountingDelegate : public RenderPluginDelegate
{
public:
    // lifecycle: the lifecycle events it responds to; render: the render events it responds to.
    CountingDelegate(std::vector<LifeCycleEvent> lifecycle, std::vector<RenderPluginEvent> render,
                     bool registersItself = true)
        : m_Lifecycle(std::move(lifecycle)), m_Render(std::move(render)), m_RegistersItself(registersItself)
    {
    }

    void MainDisplayInited(TevraDisplaySurfaceBase* surface) override
    {
        ++counts["mainDisplayInited"];
        // A delegate that keeps the surface but does not observe the notifications itself.
        if (m_RegistersItself)
            RenderPluginDelegate::MainDisplayInited(surface);
    }
    bool RespondsTo(LifeCycleEvent event) const override
    {
        // The answer comes from the list given to the constructor, so each test picks which
        // notifications the delegate takes up.
        return std::find(m_Lifecycle.begin(), m_Lifecycle.end(), event) != m_Lifecycle.end();
    }
    void OnLifeCycleEvent(LifeCycleEvent event, const NSNotification&) override
    {
        // Keyed by the notification's own name, which is why the expected maps spell out the UIKit
        // names.
        ++counts[GetLifeCycleNotificationName(event)];
    }
    bool RespondsToRenderEvent(RenderPluginEvent event) const override
    {
        return std::find(m_Render.begin(), m_Render.end(), event) != m_Render.end();
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { ++counts["before"]; }
    void OnAfterMainDisplaySurfaceRecreate() override { ++counts["after"]; }
    void OnFrameResolved() override { ++counts["frameResolved"]; }

    // An entry appears only when its event is first heard. Comparing whole maps therefore also
    // proves that no other event arrived, not just that the listed ones did.
    std::map<std::string, int> counts;

private:
    std::vector<LifeCycleEvent> m_Lifecycle;
    std::vector<RenderPluginEvent> m_Render;
    // When false, the base MainDisplayInited is skipped and with it the observation, so lifecycle
    // events can come only from an array that forwards them.
    bool m_RegistersItself;
};

const std::vector<LifeCycleEvent> kAllLifecycle = {kLifeCycleDidFinishLaunching,  kLifeCycleDidBecomeActive,
                                                   kLifeCycleWillResignActive,    kLifeCycleDidEnterBackground,
                                                   kLifeCycleWillEnterForeground, kLifeCycleWillTerminate};
const std::vector<RenderPluginEvent> kAllRender = {kRenderPluginBeforeMainDisplaySurfaceRecreate,
                                                   kRenderPluginAfterMainDisplaySurfaceRecreate,
                                                   kRenderPluginFrameResolved};

// Posts each lifecycle event once, in the order of kAllLifecycle. The center is shared by the
// process, so every delegate still observing is reached, not just one under test.
void PostAll()
{
    for (LifeCycleEvent event : kAllLifecycle)
        NSNotificationCenter::defaultCenter()->postNotificationName(GetLifeCycleNotificationName(event), nullptr);
}

int s_Surface = 0;
// Only the address matters: the tests compare this pointer, and behind it is an int, so nothing
// may read a surface through it.
TevraDisplaySurfaceBase* const kSurface = reinterpret_cast<TevraDisplaySurfaceBase*>(&s_Surface);

TEST(RenderPluginDelegateTest, ADelegateObservesTheLifecycleEventsItRespondsToOnceTheDisplayIsReady)
{
    CountingDelegate delegate({kLifeCycleDidBecomeActive, kLifeCycleWillTerminate}, {});
    // This first round must leave no trace; otherwise the counts after the second round would be 2
    // instead of 1.
    PostAll();
    EXPECT_TRUE(delegate.counts.empty()) << "nothing is observed before the main display is ready";
    delegate.MainDisplayInited(kSurface);
    EXPECT_EQ(delegate.GetMainDisplaySurface(), kSurface);
    PostAll();
    EXPECT_EQ(delegate.counts, (std::map<std::string, int>{{"mainDisplayInited", 1},
                                                           {"UIApplicationDidBecomeActiveNotification", 1},
                                                           {"UIApplicationWillTerminateNotification", 1}}));
}

// Three elements cover the ways an event can arrive: by own observation, by a render event the
// element claims, and by the array's forwarding alone.
TEST(RenderPluginDelegateTest, ArrayElementsReceiveEachEventOnce)
{
    CountingDelegate everything(kAllLifecycle, kAllRender);
    // Claims one render event of the three, so "before" and "after" must stay out of its map.
    CountingDelegate frameOnly({}, {kRenderPluginFrameResolved});
    CountingDelegate unregistered(kAllLifecycle, {}, false);
    RenderPluginArrayDelegate array;
    ASSERT_TRUE(array.SetDelegateArray({&everything, &frameOnly, &unregistered}));

    array.MainDisplayInited(kSurface);
    EXPECT_EQ(array.GetMainDisplaySurface(), kSurface);
    EXPECT_EQ(everything.GetMainDisplaySurface(), kSurface);
    PostAll();
    // A null parameter block is enough here, because the counting override ignores its argument.
    array.OnBeforeMainDisplaySurfaceRecreate(nullptr);
    array.OnAfterMainDisplaySurfaceRecreate();
    array.OnFrameResolved();

    const std::map<std::string, int> allLifecycleOnce = {
        {"UIApplicationDidFinishLaunchingNotification", 1},  {"UIApplicationDidBecomeActiveNotification", 1},
        {"UIApplicationWillResignActiveNotification", 1},    {"UIApplicationDidEnterBackgroundNotification", 1},
        {"UIApplicationWillEnterForegroundNotification", 1}, {"UIApplicationWillTerminateNotification", 1}};
    // Six lifecycle entries plus four others make ten, all at 1. If the array also forwarded
    // lifecycle events to an element that observes for itself, those would read 2.
    std::map<std::string, int> expectedEverything = allLifecycleOnce;
    expectedEverything.insert({{"mainDisplayInited", 1}, {"before", 1}, {"after", 1}, {"frameResolved", 1}});
    EXPECT_EQ(everything.counts, expectedEverything) << "heard through its own observation, not again from the array";

    // The display's readiness arrives although this element claims no lifecycle event: the array
    // passes it on without asking.
    EXPECT_EQ(frameOnly.counts, (std::map<std::string, int>{{"mainDisplayInited", 1}, {"frameResolved", 1}}));

    // Without its own observation the element hears the lifecycle from the array, which does not
    // forward the end of launching.
    std::map<std::string, int> expectedUnregistered = allLifecycleOnce;
    // Five lifecycle entries remain, and the display's readiness makes six.
    expectedUnregistered.erase("UIApplicationDidFinishLaunchingNotification");
    expectedUnregistered["mainDisplayInited"] = 1;
    EXPECT_EQ(unregistered.counts, expectedUnregistered);
}

TEST(RenderPluginDelegateTest, TheArrayCannotBeReplacedWhileForwarding)
{
    RenderPluginArrayDelegate array;
    // An element that tries to empty the array from inside the event being forwarded to it.
    class Replacing : public CountingDelegate
    {
    public:
        explicit Replacing(RenderPluginArrayDelegate* array) : CountingDelegate({}, kAllRender), m_Array(array) {}
        void OnFrameResolved() override { replaced = m_Array->SetDelegateArray({}); }
        // Starts as true, so a false afterwards shows both that the event arrived and that the
        // change was refused.
        bool replaced = true;

    private:
        RenderPluginArrayDelegate* m_Array;
    };
    Replacing replacing(&array);
    CountingDelegate after({}, kAllRender);
    // The replacing element comes first, so the second one is reached only if the loop survives
    // the attempt.
    ASSERT_TRUE(array.SetDelegateArray({&replacing, &after}));
    LogCapture capture;
    array.OnFrameResolved();
    EXPECT_FALSE(replacing.replaced);
    EXPECT_TRUE(capture.Contains("The render delegate array was changed while an event was forwarded to it"));
    EXPECT_EQ(after.counts["frameResolved"], 1) << "the enumeration went on over the same list";
    EXPECT_EQ(array.GetDelegateArray().size(), 2u);
    // This also empties the list before the elements go: they are declared after the array and so
    // are destroyed before it.
    EXPECT_TRUE(array.SetDelegateArray({})) << "allowed again once forwarding ended";
}

TEST(RenderPluginDelegateTest, ADestroyedDelegateIsNoLongerCalled)
{
    auto delegate = std::make_unique<CountingDelegate>(kAllLifecycle, kAllRender);
    delegate->MainDisplayInited(kSurface);
    // Confirms the observation exists, without which the later false would prove nothing.
    EXPECT_TRUE(IsLifeCycleListenerObserving(delegate.get(), kLifeCycleWillTerminate));
    // Taken before the reset, since the smart pointer gives null afterwards. It serves only as a
    // lookup key.
    const LifeCycleListener* address = delegate.get();
    delegate.reset();
    EXPECT_FALSE(IsLifeCycleListenerObserving(address, kLifeCycleWillTerminate));
    PostAll(); // would reach freed memory if the observation stayed
}
} // namespace
