// The script face of sample providers over native ones: the script object the native side
// notifies, the handlers it reaches, and what disposing does with and without a live owner.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/AudioModule/AudioSampleProvider.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace tea = TevraEngine::Experimental::Audio;

// Native sample providers raise overflow and available events, and these tests check which of them
// arrive at script delegates. A test creates a native provider, allocates a script object that
// holds its ID, and links the two with InternalSetScriptingPtr. Frames queued on the native side
// then travel through that link to a delegate bound to the static Record method, which appends to
// one shared vector. The remaining tests follow the ID itself: Dispose and Finalize set it to 0 in
// the script object, and the presence of an owner decides whether Dispose also removes the native
// provider.
struct ProviderScriptCall
{
    tea::AudioSampleProvider* provider;
    uint32_t frames;
};
std::vector<ProviderScriptCall> s_ProviderScriptCalls;
// Stays null until the class definition below has run, so a delegate can be made only after the
// fixture has loaded the class.
osk::Method* s_ProviderScriptRecord = nullptr;
} // namespace

namespace audiosampleproviderscripttests
{
// Outside the anonymous namespace: no test names the class, which its declaration defines.
struct ProviderHandlers : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Record(tea::AudioSampleProvider* provider, uint32_t frames)
    {
        s_ProviderScriptCalls.push_back({provider, frames});
    }
};

OSK_DEFINE_CLASS(ProviderHandlers, TevraEngine::kAudioModuleImageName, "AudioSampleProviderScriptTests")
{
    OSK_METHOD(Record, "provider", "frames");
    // Record is the sole method declared, hence index 0. A method declared ahead of it would shift
    // the index.
    s_ProviderScriptRecord = d.Builder().GetClass()->methods[0];
}
} // namespace audiosampleproviderscripttests

namespace
{
class AudioSampleProviderScriptTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {TevraEngine::kAudioModuleImageName}; }
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        RegisterAudioBindings();
        // The vector outlives a test, and the tests compare exact counts, so leftovers would break
        // them.
        s_ProviderScriptCalls.clear();
    }
    void TearDown() override
    {
        // The list also holds IDs whose provider Dispose or Finalize has already removed, so
        // releasing by ID has to tolerate an ID that no longer exists.
        for (uint32_t id : m_Ids)
            AudioSampleProvider::Release(id);
        EngineObjectsTest::TearDown();
    }
    // A script provider over a new native one.
    tea::AudioSampleProvider* NewProvider(uint32_t& id)
    {
        // The second argument is the capacity in frames: of 130 frames offered to an empty
        // provider, 100 are taken.
        id = AudioSampleProvider::Create(1, 100);
        m_Ids.push_back(id);
        // No constructor runs here. The ID is stored by hand, and the native side knows nothing of
        // this object until a test calls InternalSetScriptingPtr.
        auto* script = static_cast<tea::AudioSampleProvider*>(osk::AllocateObject(tea::AudioSampleProvider::GetClass()));
        script->m_Id = id;
        return script;
    }
    static osk::Delegate* RecordingHandler()
    {
        // The target is null because Record is static; the provider arrives as its first argument
        // instead.
        return osk::NewDelegate(tea::AudioSampleProviderSampleFramesHandler::GetClass(), nullptr,
                                s_ProviderScriptRecord);
    }
    std::vector<uint32_t> m_Ids;
};

TEST_F(AudioSampleProviderScriptTest, TheNativeSideReachesTheScriptHandlers)
{
    uint32_t id = 0;
    tea::AudioSampleProvider* script = NewProvider(id);
    osk::StoreReference(&script->m_SampleFramesOverflow, RecordingHandler());
    osk::StoreReference(&script->m_SampleFramesAvailable, RecordingHandler());
    tea::AudioSampleProvider::InternalSetScriptingPtr(id, script);

    AudioSampleProvider* native = nullptr;
    // Acquire is balanced by the Release at the end of the test; the provider is looked up by ID,
    // not through the script object.
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, native));
    EXPECT_EQ(static_cast<osk::Object*>(script), native->GetScriptObject().Get());
    std::vector<float> samples(130, 0.25f);
    {
        LogCapture capture;
        // 100 of the 130 frames fit, so the overflow handler is told of the other 30.
        EXPECT_EQ(100u, native->QueueSampleFrames(samples.data(), 130));
    }
    ASSERT_EQ(1u, s_ProviderScriptCalls.size()) << "available events are off: the overflow only";
    EXPECT_EQ(script, s_ProviderScriptCalls[0].provider);
    EXPECT_EQ(30u, s_ProviderScriptCalls[0].frames);

    // Available events reach the script once they are enabled.
    s_ProviderScriptCalls.clear();
    native->SetEnableSampleFramesAvailableEvents(true);
    // The event depends on free space. Once the buffer is emptied 100 frames are free; queueing 20
    // leaves 80, which is under 90, so the handler hears of the 20 frames now available.
    native->SetFreeSampleFrameCountLowThreshold(90);
    // Larger than the 100 queued frames, so a single call empties the buffer.
    std::vector<float> block(200);
    native->ConsumeSampleFrames(block.data(), block.size());
    ASSERT_EQ(100u, native->GetFreeSampleFrameCount());
    native->QueueSampleFrames(samples.data(), 20);
    ASSERT_EQ(1u, s_ProviderScriptCalls.size());
    EXPECT_EQ(script, s_ProviderScriptCalls[0].provider);
    EXPECT_EQ(20u, s_ProviderScriptCalls[0].frames);

    // Detached, nothing reaches the script any more.
    tea::AudioSampleProvider::InternalSetScriptingPtr(id, nullptr);
    EXPECT_EQ(nullptr, native->GetScriptObject().Get());
    s_ProviderScriptCalls.clear();
    {
        LogCapture capture;
        // The buffer still holds 20 frames, so 80 of these fit and 50 overflow. The handlers are
        // still set on the script object; only the missing link keeps them from being called.
        native->QueueSampleFrames(samples.data(), 130);
    }
    EXPECT_TRUE(s_ProviderScriptCalls.empty());
    native->Release();
}

TEST_F(AudioSampleProviderScriptTest, EntryPointsWithoutAHandlerDoNothing)
{
    uint32_t id = 0;
    tea::AudioSampleProvider* script = NewProvider(id);
    // An empty class name means that nothing was raised.
    EXPECT_TRUE(CatchScriptException([&] {
                    tea::AudioSampleProvider::InvokeSampleFramesAvailable(script, 5);
                    tea::AudioSampleProvider::InvokeSampleFramesOverflow(script, 5);
                }).className.empty());
    // The object still holds a live ID, and its finaliser would remove the native provider at
    // whatever moment a collection came. Suppressing it leaves the removal to TearDown.
    osk::SuppressFinalize(script);
}

TEST_F(AudioSampleProviderScriptTest, DisposingAnOrphanRemovesTheNativeSideOnceAndAnOwnedOneKeepsIt)
{
    uint32_t orphanId = 0;
    tea::AudioSampleProvider* orphan = NewProvider(orphanId);
    tea::AudioSampleProvider::InternalSetScriptingPtr(orphanId, orphan);
    // No owner was ever stored, which is what makes this provider an orphan.
    tea::AudioSampleProvider::Dispose(orphan);
    EXPECT_EQ(0u, orphan->m_Id);
    EXPECT_FALSE(AudioSampleProvider::Exists(orphanId));
    // A second dispose finds no ID and touches nothing, not even a provider that took the ID.
    const uint32_t reused = AudioSampleProvider::Create(1, 10);
    m_Ids.push_back(reused);
    // The first Dispose already left 0 here, the value that marks a script object without a native
    // side.
    orphan->m_Id = 0;
    tea::AudioSampleProvider::Dispose(orphan);
    EXPECT_TRUE(AudioSampleProvider::Exists(reused));

    uint32_t ownedId = 0;
    tea::AudioSampleProvider* owned = NewProvider(ownedId);
    ::GameObject* owner = MakeGameObject("Player");
    osk::StoreReference(&owned->m_Owner, Wrap<TevraEngine::Object>(owner));
    tea::AudioSampleProvider::InternalSetScriptingPtr(ownedId, owned);
    tea::AudioSampleProvider::Dispose(owned);
    EXPECT_EQ(0u, owned->m_Id);
    EXPECT_TRUE(AudioSampleProvider::Exists(ownedId)) << "the live owner keeps the native side";
    AudioSampleProvider* native = nullptr;
    // Found through the saved ID, since Dispose has cleared the one in the script object.
    ASSERT_TRUE(AudioSampleProvider::Acquire(ownedId, native));
    EXPECT_EQ(nullptr, native->GetScriptObject().Get()) << "but the script object is detached";
    native->Release();
}

TEST_F(AudioSampleProviderScriptTest, TheFinaliserRemovesTheNativeSideEvenWithAnOwner)
{
    uint32_t id = 0;
    tea::AudioSampleProvider* script = NewProvider(id);
    osk::StoreReference(&script->m_Owner, Wrap<TevraEngine::Object>(MakeGameObject("Owner")));
    // Called directly, so the test does not depend on when a collection happens. Unlike Dispose,
    // it ignores the live owner.
    tea::AudioSampleProvider::Finalize(script);
    EXPECT_EQ(0u, script->m_Id);
    EXPECT_FALSE(AudioSampleProvider::Exists(id));
}
} // namespace
