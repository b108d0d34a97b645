// Sprite-atlas requests: the engine asks script listeners for the atlas of a tag, handing them
// the one delivery callback, and tells them of each registered atlas.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/SpriteAtlasManager.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace atlastests
{
namespace te = TevraEngine;

// Follows an atlas request from the engine to script listeners and the delivered atlas back again.
// A Loader subscribes its methods to the events atlasRequested and onAtlasRegistered, and its
// recording methods append to s_Heard, so the order of the strings is the order of the calls.
// Requests start from EngineRequests, which invokes the script method as native code does, from a
// direct call of RequestAtlas, or from the native manager's Update().
std::vector<std::string> s_Heard;

// SpriteAtlasTests.Loader: records the requests and registrations it hears of.
struct Loader : osk::Object
{
    OSK_CLASS(osk::Object);
    // Keeps the callback of the latest request, so that a test can compare the delegates handed
    // out by two requests.
    osk::Ref<osk::Delegate> lastCallback;
    osk::Ref<te::SpriteAtlas> delivered; // what a delivering listener hands back at once

    void OnRequested(osk::String* tag, osk::Delegate* callback)
    {
        s_Heard.push_back("requested " + osk::ToUtf8(tag));
        lastCallback = callback;
    }
    void OnRegistered(te::SpriteAtlas* atlas)
    {
        // A null atlas gets a text of its own, so that it cannot pass for a real registration.
        s_Heard.push_back(atlas != nullptr ? "registered" : "registered null");
    }
    // Delivers from inside the request, before returning to the engine. Whatever the delivery sets
    // off is therefore recorded between "requested" and "delivered".
    void OnRequestedAndDeliver(osk::String* tag, osk::Delegate* callback)
    {
        s_Heard.push_back("requested " + osk::ToUtf8(tag));
        // A delegate takes its arguments as an array of pointers, one for each parameter; an
        // object reference goes in as it is.
        void* arguments[] = {delivered.Get()};
        osk::InvokeDelegate(callback, arguments, nullptr);
        s_Heard.push_back("delivered");
    }
    // Records nothing before raising, so an entry in s_Heard could come only from another
    // listener.
    void OnRequestedAndFail(osk::String*, osk::Delegate*)
    {
        osk::RaiseSystemException("ArgumentException", "no atlas here");
    }
};

OSK_DEFINE_CLASS(Loader, te::kCoreModuleImageName, "SpriteAtlasTests")
{
    OSK_FIELD(lastCallback);
    OSK_FIELD(delivered);
    OSK_METHOD(OnRequested, "tag", "callback");
    OSK_METHOD(OnRegistered, "atlas");
    OSK_METHOD(OnRequestedAndDeliver, "tag", "callback");
    OSK_METHOD(OnRequestedAndFail, "tag", "callback");
}

class SpriteAtlasRequests : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // s_Heard is a global that outlives the fixture, so entries of an earlier test are dropped
        // here.
        s_Heard.clear();
        m_Loader = static_cast<Loader*>(osk::AllocateObject(Loader::GetClass()));
    }
    void TearDown() override
    {
        // The events are static and keep their subscriptions when a test ends. Left in place, a
        // listener of one test would hear the requests of the next, and the test without a
        // listener would fail.
        te::SpriteAtlasManager::atlasRequested.Clear();
        te::SpriteAtlasManager::onAtlasRegistered.Clear();
        EngineObjectsTest::TearDown();
    }

    // The engine's request, by name, as the native atlas manager makes it.
    static bool EngineRequests(const char* tag)
    {
        // The method comes from the engine's table of scripting classes, so this also covers its
        // being found there. The result tells whether a listener was there to ask.
        ScriptingMethodPtr method = GetCoreScriptingClasses().spriteAtlasManagerRequestAtlas;
        // EXPECT_NE and not ASSERT_NE, because the latter returns without a value and so cannot
        // stand in a function that returns bool.
        EXPECT_NE(method, nullptr);
        ScriptingInvocation invocation(method);
        invocation.AddString(tag);
        return invocation.InvokeBool();
    }

    Loader* m_Loader = nullptr;
};

TEST_F(SpriteAtlasRequests, WithoutAListenerARequestIsAnsweredFalse)
{
    EXPECT_FALSE(EngineRequests("hero"));
    // Announcing an atlas that nobody listens for must pass quietly too, even a null one.
    te::SpriteAtlasManager::PostRegisteredAtlas(nullptr);
    EXPECT_TRUE(s_Heard.empty());
}

TEST_F(SpriteAtlasRequests, ListenersGetTheTagAndTheOneDeliveryCallback)
{
    te::SpriteAtlasManager::atlasRequested.Subscribe<&Loader::OnRequested>(m_Loader);
    EXPECT_TRUE(EngineRequests("hero"));
    osk::Delegate* first = m_Loader->lastCallback.Get();
    ASSERT_NE(first, nullptr);
    // The collection between the requests would expose a callback that nothing kept alive or that
    // is made anew each time: "villain" has to arrive with the very delegate that came with
    // "hero".
    osk::Collect();
    EXPECT_TRUE(EngineRequests("villain"));
    EXPECT_EQ(m_Loader->lastCallback.Get(), first);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"requested hero", "requested villain"}));
}

TEST_F(SpriteAtlasRequests, RegisteredAtlasesReachTheirListeners)
{
    te::SpriteAtlasManager::onAtlasRegistered.Subscribe<&Loader::OnRegistered>(m_Loader);
    auto* atlas = static_cast<te::SpriteAtlas*>(osk::AllocateObject(te::SpriteAtlas::GetClass()));
    ScriptingInvocation invocation(GetCoreScriptingClasses().spriteAtlasManagerPostRegisteredAtlas);
    invocation.AddObject(atlas);
    // The invocation puts a script exception into this variable, so a failing listener shows in
    // the null check below.
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"registered"}));
}

TEST_F(SpriteAtlasRequests, AListenersExceptionLeavesTheRequest)
{
    // The order of the subscriptions matters. The failing listener is asked first and its
    // exception ends the request, so the second never records "requested hero"; the other way
    // round s_Heard would not be empty.
    te::SpriteAtlasManager::atlasRequested.Subscribe<&Loader::OnRequestedAndFail>(m_Loader);
    te::SpriteAtlasManager::atlasRequested.Subscribe<&Loader::OnRequested>(m_Loader);
    EXPECT_EQ(CatchScriptException([] { te::SpriteAtlasManager::RequestAtlas(osk::NewString("hero")); }).className,
              "System.ArgumentException");
    EXPECT_TRUE(s_Heard.empty());
}
TEST_F(SpriteAtlasRequests, AnAtlasDeliveredAtOnceIsRegisteredLinkedAndAnnouncedBeforeTheRequestReturns)
{
    ::SpriteAtlas* atlas = CreateObjectFromCode<::SpriteAtlas>();
    // The atlas and the sprite carry the same tag, and this is what lets the delivered atlas be
    // matched to the waiting sprite.
    atlas->SetTag("delivered-ui");
    ::Sprite* sprite = CreateObjectFromCode<::Sprite>();
    sprite->GetAtlasTags().push_back(core::string("delivered-ui"));
    SpriteAtlasRenderData region;
    region.downscaleMultiplier = 0.5f;
    // The region is stored under the sprite's own key. Its multiplier of 0.5 serves as a marker:
    // reading it back from the sprite shows that the render data comes from the atlas.
    atlas->AddRenderData(sprite->GetRenderDataKey(), region);
    m_Loader->delivered = Wrap<te::SpriteAtlas>(atlas);
    te::SpriteAtlasManager::atlasRequested.Subscribe<&Loader::OnRequestedAndDeliver>(m_Loader);
    te::SpriteAtlasManager::onAtlasRegistered.Subscribe<&Loader::OnRegistered>(m_Loader);

    // Nothing has been delivered yet, so the lookup gives null; the link found after Update() is
    // thus the work of the delivery.
    EXPECT_EQ(nullptr, GetSpriteAtlasManager().FindAtlasForSprite(sprite->GetInstanceID()));
    LogCapture capture;
    // The whole exchange happens within this call: the listener is asked for the tag, calls back
    // with the atlas, and the manager registers, links and announces it.
    GetSpriteAtlasManager().Update();
    EXPECT_FALSE(capture.Contains("wasn't listened to")) << capture.Text();
    // "registered" stands before "delivered", so the announcement was made while the callback was
    // still running.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"requested delivered-ui", "registered", "delivered"}));
    EXPECT_EQ(atlas->GetInstanceID(), sprite->GetSpriteAtlas().GetInstanceID());
    EXPECT_EQ(0.5f, sprite->GetRenderData().downscaleMultiplier);
    EXPECT_TRUE(GetSpriteAtlasManager().GetRequestedTags().empty()) << "every tag was answered";

    te::SpriteAtlasManager::Register(nullptr); // a null atlas changes nothing
    // These two were not recorded in m_Created, so the test destroys them itself.
    DestroySingleObject(sprite);
    DestroySingleObject(atlas);
}
} // namespace atlastests
