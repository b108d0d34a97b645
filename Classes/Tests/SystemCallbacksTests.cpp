/*
 * Calls a controller's system callbacks directly, with no engine running, and checks the places
 * where their effects come out: notifications on the default centre, the deep link stored in the
 * player settings, and the script callback for deep links. A watcher records each post while it is
 * being delivered, since the payload may not outlive the call. The script callback and the manager
 * slots are process-wide, so the fixture saves what it replaces and puts it back. The last tests
 * cover the orientation mask, which depends on the window's root controller and on the last
 * accepted status bar change.
 */
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Classes/TevraAppController.h"
#include "Platform/Foundation/NSMutableDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUserActivity.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// The system's calls that carry input do not reach the engine's launch entries.
const TevraEngineEntries kNoEngine = {
    [](const char*) { ADD_FAILURE() << "launchNoGraphics"; },
    [] { ADD_FAILURE() << "launchGraphics"; },
    [] { ADD_FAILURE() << "loadFirstScene"; },
    [] { return false; },
    [](bool) { ADD_FAILURE() << "pause"; },
    [] { ADD_FAILURE() << "prepareToPause"; },
    [] { ADD_FAILURE() << "prepareToResume"; },
    [](bool) { ADD_FAILURE() << "setFocus"; },
    [] { ADD_FAILURE() << "lowMemory"; },
    [] { ADD_FAILURE() << "cleanup"; },
    [] { ADD_FAILURE() << "frame"; },
    [] { return false; },
};

// What one post carried; the observer copies out what the user info held while it was alive.
struct Post
{
    std::string name;
    // The two raw pointers serve only to compare identity after the post; they are not followed
    // once delivery is over. What a test needs from the contents is copied into the members below,
    // and the shared pointers keep those objects alive.
    void* object = nullptr;
    void* userInfo = nullptr;
    std::vector<std::string> keys;
    std::shared_ptr<NSURL> url;
    std::shared_ptr<std::string> sourceApplication;
    NSMutableDictionary::AnyObject annotation;
    std::shared_ptr<std::function<void()>> completion;
    std::string alertBody;
};

// Watches every notification posted on the default centre while it lives.
class PostWatcher
{
public:
    PostWatcher()
    {
        // The centre keeps this object's address as user data, so a watcher has to stay where it
        // was built until its destructor removes the token.
        m_Token = NSNotificationCenter::defaultCenter()->addObserver(nullptr, &PostWatcher::Observe, this);
    }
    ~PostWatcher() { NSNotificationCenter::defaultCenter()->removeObserver(m_Token); }
    // The dictionary's key whose handler to keep (the session identifier).
    std::string sessionIdentifier;
    std::vector<Post> posts;

private:
    static void Observe(const NSNotification& notification, void* userData)
    {
        PostWatcher* self = static_cast<PostWatcher*>(userData);
        Post post;
        post.name = notification.name;
        post.object = notification.object;
        post.userInfo = notification.userInfo;
        // The user info is an untyped pointer, so the name decides the cast: these two posts carry
        // a dictionary, while a local notification's post carries the notification itself.
        if (post.name == "kTevraOnOpenURL" || post.name == "kTevraHandleEventsForBackgroundURLSession")
        {
            const NSMutableDictionary* info = static_cast<const NSMutableDictionary*>(notification.userInfo);
            post.keys = info->allKeys();
            post.url = info->objectForKey<NSURL>("url");
            post.sourceApplication = info->objectForKey<std::string>("sourceApplication");
            if (const NSMutableDictionary::AnyObject* annotation = info->anyObjectForKey("annotation"))
                post.annotation = *annotation;
            // Looked up under the identifier the test set on the watcher beforehand, because the
            // session's name is itself the dictionary key.
            post.completion = info->objectForKey<std::function<void()>>(self->sessionIdentifier);
        }
        if (post.name == "kTevraDidReceiveLocalNotification")
            post.alertBody = static_cast<const UILocalNotification*>(notification.userInfo)->alertBody();
        self->posts.push_back(post);
    }
    uint64_t m_Token = 0;
};

// Records the deep links handed to the scripts.
std::vector<std::string> s_ScriptDeepLinks;

class SystemCallbacksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_SavedInvokers = GetCoreScriptMethodInvokers();
        CoreScriptMethodInvokers invokers = {};
        invokers.deepLinkActivated = [](const core::string& url) { s_ScriptDeepLinks.push_back(url.c_str()); };
        SetCoreScriptMethodInvokers(invokers);
        s_ScriptDeepLinks.clear();
    }
    void TearDown() override
    {
        ScriptsLoaded(false);
        SetCoreScriptMethodInvokers(m_SavedInvokers);
    }

    // Scripts count as loaded while the scripting manager's slot holds an object; any object
    // stands in for the manager here.
    void ScriptsLoaded(bool loaded)
    {
        Object*& slot = GetManagerContext().m_Managers[ManagerContext::kManagedCodeManager];
        if (loaded && !m_ScriptsLoaded)
        {
            m_SavedManager = slot;
            // The player settings have to be installed before scripts are marked as loaded, since
            // the object put into the slot is theirs.
            slot = m_Settings.Get();
        }
        else if (!loaded && m_ScriptsLoaded)
            slot = m_SavedManager;
        m_ScriptsLoaded = loaded;
    }

    TestManagerSlot<PlayerSettings> m_Settings{ManagerContext::kPlayerSettings};
    // Each test gets a controller of its own, built with entries that fail the test when called,
    // apart from two queries that answer false.
    TevraAppController m_Controller{kNoEngine};
    CoreScriptMethodInvokers m_SavedInvokers = {};
    Object* m_SavedManager = nullptr;
    bool m_ScriptsLoaded = false;
};
} // namespace

TEST_F(SystemCallbacksTest, TheLaunchOptionsArePostedBeforeLaunchingFinishes)
{
    PostWatcher watcher;
    NSMutableDictionary options;
    // The notification is reference counted, so the shared pointer gives its reference back
    // through release instead of deleting the object.
    options.setObject(std::shared_ptr<UILocalNotification>(new UILocalNotification(),
                                                           [](UILocalNotification* shared) { shared->release(); }),
                      "UIApplicationLaunchOptionsLocalNotificationKey");
    EXPECT_TRUE(m_Controller.WillFinishLaunching(&options));
    EXPECT_TRUE(m_Controller.WillFinishLaunching(nullptr));
    ASSERT_EQ(2u, watcher.posts.size());
    EXPECT_EQ("kTevraWillFinishLaunchingWithOptions", watcher.posts[0].name);
    EXPECT_EQ(&m_Controller, watcher.posts[0].object);
    // The very dictionary passed in is posted, not a copy, and a launch without options is posted
    // too, with null user info.
    EXPECT_EQ(&options, watcher.posts[0].userInfo);
    EXPECT_EQ(nullptr, watcher.posts[1].userInfo);
}

TEST_F(SystemCallbacksTest, ALocalNotificationIsPostedWithTheControllerAndItselfAsUserInfo)
{
    PostWatcher watcher;
    UILocalNotification* notification = new UILocalNotification();
    notification->setAlertBody("Your hangar is ready");
    m_Controller.DidReceiveLocalNotification(notification);
    ASSERT_EQ(1u, watcher.posts.size());
    EXPECT_EQ("kTevraDidReceiveLocalNotification", watcher.posts[0].name);
    EXPECT_EQ(&m_Controller, watcher.posts[0].object);
    EXPECT_EQ(notification, watcher.posts[0].userInfo);
    EXPECT_EQ("Your hangar is ready", watcher.posts[0].alertBody);
    notification->release();
}

TEST_F(SystemCallbacksTest, OpeningAURLPostsOnlyTheEntriesThatArePresent)
{
    m_Settings.Install();
    struct Case
    {
        const char* url; // null: no URL
        const char* sourceApplication;
        bool annotation;
        std::vector<std::string> keys;
    };
    // Each row lists the expected keys in the order the dictionary gives them, and the comparison
    // includes that order. In the last row nothing is passed that the delegate hands on, and the
    // notification still goes out with an empty dictionary.
    const Case cases[] = {
        {"mechs://arena/2", "com.example.launcher", true, {"url", "sourceApplication", "annotation"}},
        {"mechs://arena/3", nullptr, false, {"url"}},
        {"mechs://arena/4", nullptr, true, {"url", "annotation"}},
        {nullptr, "com.example.launcher", false, {"sourceApplication"}},
        {nullptr, nullptr, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url != nullptr ? c.url : "no URL");
        const std::shared_ptr<NSURL> url = c.url != nullptr ? NSURL::URLWithString(c.url) : nullptr;
        NSMutableDictionary options;
        if (c.sourceApplication != nullptr)
            options.setObject(std::make_shared<std::string>(c.sourceApplication),
                              UIApplicationOpenURLOptionsSourceApplicationKey);
        // The value is of no interest; the shared pointer is compared by address, which shows that
        // the annotation is passed through untouched whatever its type.
        const std::shared_ptr<int> annotation = std::make_shared<int>(42);
        if (c.annotation)
            options.setObject(annotation, UIApplicationOpenURLOptionsAnnotationKey);
        // Options the delegate does not hand on stay out.
        options.setObject(std::make_shared<std::string>("yes"), "UIApplicationOpenURLOptionsOpenInPlaceKey");

        PostWatcher watcher;
        EXPECT_TRUE(m_Controller.OpenURL(url, &options));
        ASSERT_EQ(1u, watcher.posts.size());
        const Post& post = watcher.posts[0];
        EXPECT_EQ("kTevraOnOpenURL", post.name);
        EXPECT_EQ(&m_Controller, post.object);
        EXPECT_EQ(c.keys, post.keys);
        EXPECT_EQ(url, post.url) << "the URL itself";
        if (c.sourceApplication != nullptr)
        {
            ASSERT_NE(nullptr, post.sourceApplication);
            EXPECT_EQ(c.sourceApplication, *post.sourceApplication);
        }
        EXPECT_EQ(c.annotation ? annotation : nullptr, post.annotation.pointer) << "the annotation as given";
    }
    // Without options the dictionary holds the URL alone.
    PostWatcher watcher;
    EXPECT_TRUE(m_Controller.OpenURL(NSURL::URLWithString("mechs://bay"), nullptr));
    ASSERT_EQ(1u, watcher.posts.size());
    EXPECT_EQ(std::vector<std::string>{"url"}, watcher.posts[0].keys);
}

TEST_F(SystemCallbacksTest, AnOpenedURLBecomesTheDeepLinkAndReachesScriptsOnceTheyAreLoaded)
{
    PlayerSettings& settings = m_Settings.Install();
    m_Controller.OpenURL(NSURL::URLWithString("mechs://battle?map=2"), nullptr);
    EXPECT_STREQ("mechs://battle?map=2", settings.GetDeepLinkURL().c_str());
    EXPECT_TRUE(s_ScriptDeepLinks.empty()) << "before the scripts are loaded the URL is only stored";

    ScriptsLoaded(true);
    m_Controller.OpenURL(NSURL::URLWithString("mechs://hangar/7"), nullptr);
    EXPECT_STREQ("mechs://hangar/7", settings.GetDeepLinkURL().c_str());
    // One entry only: the URL stored before the scripts were loaded is not delivered later along
    // with the second one.
    EXPECT_EQ(std::vector<std::string>{"mechs://hangar/7"}, s_ScriptDeepLinks);

    // A call without a URL leaves the deep link alone.
    m_Controller.OpenURL(nullptr, nullptr);
    EXPECT_STREQ("mechs://hangar/7", settings.GetDeepLinkURL().c_str());
    EXPECT_EQ(1u, s_ScriptDeepLinks.size());
}

TEST_F(SystemCallbacksTest, AURLBeforeThePlayerSettingsIsDroppedWithAWarningAndStillPosted)
{
    PostWatcher watcher;
    // No settings are installed in this test, so there is nowhere to store the URL. The callback
    // still answers true and the post still goes out.
    LogCapture capture;
    EXPECT_TRUE(m_Controller.OpenURL(NSURL::URLWithString("mechs://early"), nullptr));
    EXPECT_TRUE(capture.Contains("mechs://early")) << capture.Text();
    ASSERT_EQ(1u, watcher.posts.size());
    EXPECT_EQ("kTevraOnOpenURL", watcher.posts[0].name);
}

TEST_F(SystemCallbacksTest, AContinuedWebPageBecomesTheDeepLinkWithoutANotification)
{
    PlayerSettings& settings = m_Settings.Install();
    ScriptsLoaded(true);
    PostWatcher watcher;
    NSUserActivity other;
    EXPECT_TRUE(m_Controller.ContinueUserActivity(&other));
    EXPECT_TRUE(m_Controller.ContinueUserActivity(nullptr));
    EXPECT_STREQ("", settings.GetDeepLinkURL().c_str()) << "an activity without a web page changes nothing";
    EXPECT_TRUE(s_ScriptDeepLinks.empty());

    NSUserActivity page;
    page.setWebpageURL(NSURL::URLWithString("https://mechs.example/arena/5"));
    EXPECT_TRUE(m_Controller.ContinueUserActivity(&page));
    EXPECT_STREQ("https://mechs.example/arena/5", settings.GetDeepLinkURL().c_str());
    EXPECT_EQ(std::vector<std::string>{"https://mechs.example/arena/5"}, s_ScriptDeepLinks);
    EXPECT_TRUE(watcher.posts.empty());
}

TEST_F(SystemCallbacksTest, BackgroundSessionEventsPostTheIdentifierWithACopyOfTheHandler)
{
    PostWatcher watcher;
    watcher.sessionIdentifier = "com.example.mechs.downloads";
    int calls = 0;
    {
        // The handler lives only in this block and is gone before it is called through the post,
        // so the call below works only with a copy. The counter it refers to is declared outside
        // and outlives both.
        std::function<void()> completion = [&calls] { ++calls; };
        m_Controller.HandleEventsForBackgroundURLSession("com.example.mechs.downloads", completion);
    }
    ASSERT_EQ(1u, watcher.posts.size());
    const Post& post = watcher.posts[0];
    EXPECT_EQ("kTevraHandleEventsForBackgroundURLSession", post.name);
    EXPECT_EQ(&m_Controller, post.object);
    EXPECT_EQ(std::vector<std::string>{"com.example.mechs.downloads"}, post.keys);
    ASSERT_NE(nullptr, post.completion);
    // The observer may finish the events after the call has returned.
    (*post.completion)();
    EXPECT_EQ(1, calls);

    // Without a handler the session is still announced; its entry names nothing.
    m_Controller.HandleEventsForBackgroundURLSession("com.example.mechs.uploads", std::function<void()>());
    ASSERT_EQ(2u, watcher.posts.size());
    EXPECT_EQ("kTevraHandleEventsForBackgroundURLSession", watcher.posts[1].name);
    EXPECT_TRUE(watcher.posts[1].keys.empty());
}

TEST_F(SystemCallbacksTest, AWindowWithoutARootControllerTakesEveryOrientation)
{
    UIWindow window;
    // 30 is the sum of the bits 1 to 4, one for each interface orientation: 2 + 4 + 8 + 16. With
    // no root controller to ask, a status bar change makes no difference to it.
    EXPECT_EQ(30, m_Controller.SupportedInterfaceOrientationsForWindow(&window));
    EXPECT_EQ(30, m_Controller.SupportedInterfaceOrientationsForWindow(nullptr));
    m_Controller.WillChangeStatusBarOrientation(1, 0.3);
    EXPECT_EQ(30, m_Controller.SupportedInterfaceOrientationsForWindow(&window));
}

TEST_F(SystemCallbacksTest, TheRootControllersOrientationsGainTheStatusBarsOrientation)
{
    UIWindow window;
    UIViewController root; // all but upside down
    window.setRootViewController(&root);
    EXPECT_EQ(0, m_Controller.GetStatusBarOrientationMask()) << "no change yet";
    EXPECT_EQ(UIInterfaceOrientationMaskAllButUpsideDown,
              m_Controller.SupportedInterfaceOrientationsForWindow(&window));

    struct Case
    {
        int64_t orientation;
        int mask;
        int supported;
    };
    // The mask is 1 shifted by the orientation, and it is joined to the root controller's 26.
    // Orientation 2 gives 4 and 26 | 4 = 30; orientation 3 gives 8, which 26 already contains;
    // orientation 0 gives 1 and so 27. The mask is replaced at every accepted change, so the bit
    // from one row does not linger in the next. The refused rows come last and keep the mask 1 of
    // the row before them.
    const Case cases[] = {
        {2, 4, 30},
        {3, 8, 26},
        {1, 2, 26},
        {0, 1, 27},
        // Out of range: refused, the mask stays.
        {-1, 1, 27},
        {5, 1, 27},
        {64, 1, 27},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        // A capture for each row, so that a refusal logged earlier is not found again. The message
        // is expected exactly for values outside 0 to 4.
        LogCapture capture;
        m_Controller.WillChangeStatusBarOrientation(c.orientation, 0.25);
        EXPECT_EQ(c.mask, m_Controller.GetStatusBarOrientationMask());
        EXPECT_EQ(c.supported, m_Controller.SupportedInterfaceOrientationsForWindow(&window));
        EXPECT_EQ(c.orientation < 0 || c.orientation > 4, capture.Contains("cannot turn to orientation"));
    }
    // The root controller is destroyed before the window because it was declared later, so the
    // window lets go of it first.
    window.setRootViewController(nullptr);
}
