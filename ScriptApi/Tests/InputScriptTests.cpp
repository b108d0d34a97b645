// The script-side input class against the engine's input state: mouse buttons held, pressed and
// released across frames, argument checks raised as script exceptions, axes and the mouse
// position, and touches published by the platform layer reaching scripts as records in order.
#include <gtest/gtest.h>
#include <cstring>
#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "PlatformDependent/iPhonePlayer/ShellTouches.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Testing/ShellTouchScreen.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "ScriptApi/InputLegacyModule/Input.h"
#include "ScriptApi/InputLegacyModule/InputLegacyModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
using TevraEngine::Input;
namespace te = TevraEngine;

// Puts an InputManager into the manager slot for the length of one test. The tests change input
// from the engine side, through that manager or through delivered shell touches, and read the
// result back through the static calls of Input.
class ScriptInputTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kInputLegacyModuleImageName}; }
    void SetUp() override
    {
        // The manager is installed last and TearDown removes it first, so the slot is filled only
        // while the base fixture is up.
        EngineObjectsTest::SetUp();
        RegisterModule_InputLegacy();
        m_Input.Install();
    }
    void TearDown() override
    {
        m_Input.Remove();
        EngineObjectsTest::TearDown();
    }
    // The end of one frame and the start of the next: this frame's down and up bits go, then the
    // touches of the new frame are published (and simulate the mouse).
    void NextFrame()
    {
        // The old bits must go before the new touches come in. A touch that simulates the mouse
        // sets the down bit of button 0 while it is published, and clearing afterwards would wipe
        // it before the test could read it.
        m_Input.Get()->InputEndFrame();
        FinishTouchFrame();
    }

    TestManagerSlot<InputManager> m_Input{ManagerContext::kInputManager};
    ShellTouchScreen m_Screen;
};
} // namespace

TEST_F(ScriptInputTest, MouseButtonsAreHeldPressedAndReleasedByFrame)
{
    InputManager& input = *m_Input.Get();
    struct Frame
    {
        int key;    // the button whose state changes this frame, or -1
        bool press; // pressed (else released)
        bool down, held, up;
    };
    // The rows are consecutive frames of one manager, so each depends on the state the rows above
    // it leave. The second row changes nothing and still expects the button held from the first.
    const Frame frames[] = {
        {0, true, true, true, false},                                   // pressed: down and held
        {-1, false, false, true, false},                                // still held, no longer down
        {0, false, false, false, true},                                 // released: up only
        {-1, false, false, false, false}, {6, true, true, true, false}, // the highest button
    };
    int frameNumber = 0;
    for (const Frame& frame : frames)
    {
        if (frame.key >= 0)
            input.SetKeyState(kMouseButtonKeyBase + frame.key, frame.press);
        // A frame without a change asks about button 0, the one the earlier rows pressed or
        // released.
        const int button = frame.key >= 0 ? frame.key : 0;
        EXPECT_EQ(frame.down, Input::GetMouseButtonDown(button)) << "frame " << frameNumber;
        EXPECT_EQ(frame.held, Input::GetMouseButton(button)) << "frame " << frameNumber;
        EXPECT_EQ(frame.up, Input::GetMouseButtonUp(button)) << "frame " << frameNumber;
        // The frame ends after the three reads, because the down and up bits last only until this
        // call. No touches are involved, so NextFrame is not needed.
        input.InputEndFrame();
        ++frameNumber;
    }
}

TEST_F(ScriptInputTest, ButtonsOutsideZeroToSixRaiseAnArgumentException)
{
    using Query = bool (*)(int32_t);
    for (Query query : {&Input::GetMouseButton, &Input::GetMouseButtonDown, &Input::GetMouseButtonUp})
    {
        // -1 and 7 are the nearest values outside the range 0 to 6, and INT32_MIN is the far end.
        // With three queries that makes nine calls, and all must raise the same class and message.
        for (int32_t button : {-1, 7, INT32_MIN})
        {
            const RaisedScriptException raised = CatchScriptException([&] { query(button); });
            EXPECT_EQ("System.ArgumentException", raised.className) << button;
            EXPECT_EQ("Invalid mouse button index.", raised.message) << button;
        }
    }
}

TEST_F(ScriptInputTest, AxesByNameAndTheMousePositionWithZeroDepth)
{
    // The value is written straight into the axis, so no key state or smoothing takes part. Each
    // axis of that name gets it, so the result would not depend on which of several is picked.
    for (InputAxis& axis : m_Input.Get()->GetAxes())
        if (axis.m_Name == core::string("Horizontal"))
            axis.value = -0.5f;
    EXPECT_EQ(-0.5f, Input::GetAxis(osk::NewString("Horizontal")));
    EXPECT_EQ(0.0f, Input::GetAxis(osk::NewString("horizontal"))); // names are exact
    EXPECT_EQ(0.0f, Input::GetAxis(osk::NewString("No such axis")));
    // A null name answers 0 like an unknown one and must not raise an exception.
    EXPECT_EQ(0.0f, Input::GetAxis(nullptr));

    // The half pixel shows that the position is not rounded on its way to the script.
    m_Input.Get()->SetMousePosition(Vector2f(320.5f, 17.0f));
    const te::Vector3 mouse = Input::get_mousePosition();
    EXPECT_EQ(320.5f, mouse.x);
    EXPECT_EQ(17.0f, mouse.y);
    EXPECT_EQ(0.0f, mouse.z);
}

TEST_F(ScriptInputTest, TouchesReachScriptsAsRecordsInPublishedOrder)
{
    // Without touches a script gets an empty array of the touch class, not null, so it can loop
    // over the result without a check.
    osk::Array* none = Input::GetAllTouches();
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0u, none->length);
    EXPECT_EQ(osk::GetArrayClass(te::Touch::GetClass(), 1), none->klass);

    // Points of a 375 x 667 view on a 750 x 1334 screen: twice the size, y from the bottom.
    DeliverShellTouch(kTouchBegan, 1, 10, 600, 1.0);
    DeliverShellTouch(kTouchBegan, 2, 300, 100, 1.0);
    // Delivered touches are read only after this call, which publishes them for the new frame.
    NextFrame();
    ASSERT_EQ(2, Input::get_touchCount());
    osk::Array* touches = Input::GetAllTouches();
    ASSERT_EQ(2u, touches->length);
    // The same touch is fetched in three ways: from the script array, through the script's
    // GetTouch and from the engine.
    for (int32_t i = 0; i < 2; ++i)
    {
        const te::Touch record = osk::ArrayElements<te::Touch>(touches)[i];
        const te::Touch single = Input::GetTouch(i);
        ::Touch engine;
        ASSERT_TRUE(GetTouch(i, engine));
        // The comparison is byte by byte, so the script record must keep the engine touch's field
        // order and sizes. A field added or moved on one side alone would break it.
        EXPECT_EQ(0, std::memcmp(&engine, &record, sizeof(record))) << i;
        EXPECT_EQ(0, std::memcmp(&single, &record, sizeof(record))) << i;
        EXPECT_EQ(te::kTouchPhaseBegan, record.get_touchPhase());
    }
    const te::Touch first = osk::ArrayElements<te::Touch>(touches)[0];
    const te::Touch second = osk::ArrayElements<te::Touch>(touches)[1];
    EXPECT_NE(first.get_touchId(), second.get_touchId());
    // The point (10, 600) becomes x = 10 * 2 = 20 and y = (667 - 600) * 2 = 134. The point (300,
    // 100) becomes 600 and (667 - 100) * 2 = 1134.
    EXPECT_EQ(20.0f, first.get_screenPosition().x);
    EXPECT_EQ(134.0f, first.get_screenPosition().y);
    EXPECT_EQ(600.0f, second.get_screenPosition().x);
    EXPECT_EQ(1134.0f, second.get_screenPosition().y);
    EXPECT_EQ(1.0f, first.get_touchPressure());

    // The first finger moves 5 points right; the second stays.
    DeliverShellTouch(kTouchMoved, 1, 15, 600, 1.1);
    NextFrame();
    // The first finger keeps index 0 and its id from the frame before. Its 5 points are 10 pixels,
    // and the change in y stays 0.
    const te::Touch moved = Input::GetTouch(0);
    EXPECT_EQ(first.get_touchId(), moved.get_touchId());
    EXPECT_EQ(te::kTouchPhaseMoved, moved.get_touchPhase());
    EXPECT_EQ(10.0f, moved.get_positionChange().x);
    EXPECT_EQ(0.0f, moved.get_positionChange().y);
    // Nothing was delivered for the second finger in this frame, so publishing alone turns its
    // phase from began to stationary.
    EXPECT_EQ(te::kTouchPhaseStationary, Input::GetTouch(1).get_touchPhase());

    // With two touches, 2 is the first index past the end. It and -1 are refused with the same
    // message.
    const RaisedScriptException raised = CatchScriptException([] { Input::GetTouch(2); });
    EXPECT_EQ("System.ArgumentException", raised.className);
    EXPECT_EQ("Index out of bounds.", raised.message);
    EXPECT_EQ("Index out of bounds.", CatchScriptException([] { Input::GetTouch(-1); }).message);
}

TEST_F(ScriptInputTest, OneFingerHoldsMouseButtonZero)
{
    m_Input.Get()->SetSimulateMouseWithTouches(true);
    DeliverShellTouch(kTouchBegan, 1, 100, 100, 1.0);
    NextFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(200.0f, Input::get_mousePosition().x);

    // No touch event arrives in this frame: the down bit goes, but the finger still rests on the
    // screen and the button stays held.
    NextFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    // The end of the touch releases the button in the frame that publishes it, so held is already
    // false while up is true.
    DeliverShellTouch(kTouchEnded, 1, 100, 100, 1.2);
    NextFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}
