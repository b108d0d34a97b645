// The script display list: a placeholder until the engine hands its displays over, rebuilt from
// the engine's handles, and subscribers told when the engine says the list changed.
#include <gtest/gtest.h>
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace displaytests
{
namespace te = TevraEngine;

// DisplayTests.Watcher: counts the list changes it hears of.
struct Watcher : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t heard;
    void OnDisplaysUpdated() { ++heard; }
};

OSK_DEFINE_CLASS(Watcher, te::kCoreModuleImageName, "DisplayTests")
{
    OSK_FIELD(heard);
    OSK_METHOD(OnDisplaysUpdated);
}

void* Handle(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

te::Display* DisplayAt(int64_t index)
{
    return static_cast<te::Display*>(osk::GetArrayElement(te::Display::displays, index));
}

class DisplayListScript : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // Back to the list the static constructor makes, whatever an earlier test left.
        te::Display::ClassConstructor();
    }
    void TearDown() override
    {
        te::Display::ClassConstructor();
        te::Display::onDisplaysUpdated.Clear();
        EngineObjectsTest::TearDown();
    }
};

TEST_F(DisplayListScript, BeforeTheEngineRebuildsItTheListHoldsOnePlaceholder)
{
    te::Display* main = te::Display::get_main();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(te::Display::displays->length, 1u);
    EXPECT_EQ(DisplayAt(0), main);
    EXPECT_EQ(main->nativeDisplay, nullptr);
    // The engine knows no display of a zero handle: its size stays zero.
    EXPECT_EQ(te::Display::get_nativeWidth(main), 0);
    EXPECT_EQ(te::Display::get_nativeHeight(main), 0);
}

TEST_F(DisplayListScript, TheEngineRebuildsTheListFromItsHandlesAndAnEmptyOneKeepsIt)
{
    te::Display* placeholder = te::Display::get_main();
    const void* handles[] = {Handle(0x100), Handle(0x200), Handle(0x300)};
    ASSERT_TRUE(InvokeRecreateDisplayList(handles, 3));
    ASSERT_EQ(te::Display::displays->length, 3u);
    for (int64_t i = 0; i < 3; ++i)
        EXPECT_EQ(DisplayAt(i)->nativeDisplay, handles[i]) << i;
    EXPECT_EQ(te::Display::get_main(), DisplayAt(0));
    // Script references to the old list keep their old handles.
    EXPECT_EQ(placeholder->nativeDisplay, nullptr);
    osk::Collect();
    EXPECT_EQ(DisplayAt(2)->nativeDisplay, handles[2]);

    te::Display* first = DisplayAt(0);
    ASSERT_TRUE(InvokeRecreateDisplayList(handles, 0));
    ASSERT_EQ(te::Display::displays->length, 3u);
    EXPECT_EQ(te::Display::get_main(), first);

    EXPECT_EQ(CatchScriptException([] { te::Display::RecreateDisplayList(nullptr); }).className,
              "System.NullReferenceException");
    EXPECT_EQ(te::Display::get_main(), first);
}

TEST_F(DisplayListScript, SubscribersHearOfEveryChangeTheEngineReports)
{
    // Nobody listening: nothing happens.
    EXPECT_TRUE(InvokeFireDisplaysUpdated());

    auto* watcher = static_cast<Watcher*>(osk::AllocateObject(Watcher::GetClass()));
    te::Display::onDisplaysUpdated.Subscribe<&Watcher::OnDisplaysUpdated>(watcher);
    EXPECT_TRUE(InvokeFireDisplaysUpdated());
    EXPECT_TRUE(InvokeFireDisplaysUpdated());
    EXPECT_EQ(watcher->heard, 2);
    // A rebuild alone tells nobody, and leaves the subscription alone.
    const void* handles[] = {Handle(0x100)};
    ASSERT_TRUE(InvokeRecreateDisplayList(handles, 1));
    EXPECT_EQ(watcher->heard, 2);
    EXPECT_TRUE(InvokeFireDisplaysUpdated());
    EXPECT_EQ(watcher->heard, 3);
}

TEST_F(DisplayListScript, AScreenPositionMapsToTheDisplayTheEngineNames)
{
    // This platform has one display and no relative position: index 0, offsets 0.
    const te::Vector3 at = te::Display::RelativeMouseAt(te::Vector3{10.9f, -3.7f, 99.0f});
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
}
} // namespace displaytests
