#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Modules/InputLegacy/InputLegacyBindings.h"
#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "PlatformDependent/iPhonePlayer/ShellTouches.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/ShellTouchScreen.h"

namespace
{
class InputLegacyModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Input = CreateObjectFromCode<InputManager>();
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kInputManager, m_Input));
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
    }

    // The message of the script exception the call raises, or "" when it raises none.
    template <class Call>
    static std::string RaisedMessage(Call call)
    {
        try
        {
            call();
        }
        catch (const osk::ScriptException& raised)
        {
            return osk::GetExceptionMessage(raised.GetException());
        }
        return "";
    }

    InputManager* m_Input = nullptr;
};
} // namespace

TEST_F(InputLegacyModuleTest, RegistersOnceWithItsCallsUnderTheirScriptSignatures)
{
    RegisterModule_InputLegacy();
    const size_t modules = GetModuleRegistry().GetModules().size();
    RegisterModule_InputLegacy();
    EXPECT_EQ(modules, GetModuleRegistry().GetModules().size());

    struct Case
    {
        const char* signature;
        const void* function;
    };
    const Case cases[] = {
        {"TevraEngine.Input::GetAxis(System.String)", reinterpret_cast<const void*>(&Input_CUSTOM_GetAxis)},
        {"TevraEngine.Input::GetMouseButton(System.Int32)",
         reinterpret_cast<const void*>(&Input_CUSTOM_GetMouseButton)},
        {"TevraEngine.Input::GetMouseButtonDown(System.Int32)",
         reinterpret_cast<const void*>(&Input_CUSTOM_GetMouseButtonDown)},
        {"TevraEngine.Input::GetMouseButtonUp(System.Int32)",
         reinterpret_cast<const void*>(&Input_CUSTOM_GetMouseButtonUp)},
        {"TevraEngine.Input::get_mousePosition_Injected(TevraEngine.Vector3&)",
         reinterpret_cast<const void*>(&Input_CUSTOM_get_mousePosition_Injected)},
        {"TevraEngine.Input::get_touchCount()", reinterpret_cast<const void*>(&Input_CUSTOM_get_touchCount)},
        {"TevraEngine.Input::GetTouch_Injected(System.Int32,TevraEngine.Touch&)",
         reinterpret_cast<const void*>(&Input_CUSTOM_GetTouch_Injected)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.function, osk::FindInternalCall(c.signature)) << c.signature;
}

TEST_F(InputLegacyModuleTest, InitialisationInstallsTheMouseEventStepOnce)
{
    const int slot = FindPlayerLoopSystemSlot("PreUpdate/SendMouseEvents");
    ASSERT_GE(slot, 0);
    SetPlayerLoopSystemFunction("PreUpdate/SendMouseEvents", nullptr);
    InputLegacyModuleCleanup();
    InputLegacyModuleInitialize();
    EXPECT_TRUE(IsSendMouseEventsStepInstalled());
    EXPECT_EQ(&SendMouseEventsStep, GetPlayerLoopSystemFunction(static_cast<size_t>(slot)));

    SetPlayerLoopSystemFunction("PreUpdate/SendMouseEvents", nullptr);
    InputLegacyModuleInitialize(); // already done: nothing
    EXPECT_EQ(nullptr, GetPlayerLoopSystemFunction(static_cast<size_t>(slot)));

    InputLegacyModuleCleanup();
    EXPECT_FALSE(IsSendMouseEventsStepInstalled());
    InputLegacyModuleInitialize();
    EXPECT_EQ(&SendMouseEventsStep, GetPlayerLoopSystemFunction(static_cast<size_t>(slot)));
}

TEST_F(InputLegacyModuleTest, MouseButtonsOutsideZeroToSixRaise)
{
    for (int32_t button : {-1, 7, 100, INT32_MIN})
    {
        EXPECT_EQ("Invalid mouse button index.", RaisedMessage([&] { Input_CUSTOM_GetMouseButton(button); })) << button;
        EXPECT_EQ("Invalid mouse button index.", RaisedMessage([&] { Input_CUSTOM_GetMouseButtonDown(button); }));
        EXPECT_EQ("Invalid mouse button index.", RaisedMessage([&] { Input_CUSTOM_GetMouseButtonUp(button); }));
    }
    for (int32_t button = 0; button <= 6; ++button)
        EXPECT_EQ("", RaisedMessage([&] { Input_CUSTOM_GetMouseButton(button); })) << button;
}

TEST_F(InputLegacyModuleTest, MouseButtonsFollowTheirKeysAcrossFrames)
{
    m_Input->SetKeyState(kMouseButtonKeyBase + 0, true);
    EXPECT_TRUE(Input_CUSTOM_GetMouseButtonDown(0));
    EXPECT_TRUE(Input_CUSTOM_GetMouseButton(0));
    EXPECT_FALSE(Input_CUSTOM_GetMouseButton(1));
    m_Input->InputEndFrame();
    EXPECT_FALSE(Input_CUSTOM_GetMouseButtonDown(0));
    EXPECT_TRUE(Input_CUSTOM_GetMouseButton(0));
    m_Input->SetKeyState(kMouseButtonKeyBase + 0, false);
    EXPECT_TRUE(Input_CUSTOM_GetMouseButtonUp(0));
    EXPECT_FALSE(Input_CUSTOM_GetMouseButton(0));

    // Pressed and released within one frame still counts as held for that frame.
    m_Input->InputEndFrame();
    m_Input->SetKeyState(kMouseButtonKeyBase + 6, true);
    m_Input->SetKeyState(kMouseButtonKeyBase + 6, false);
    EXPECT_TRUE(Input_CUSTOM_GetMouseButton(6));
}

TEST_F(InputLegacyModuleTest, AxesAndTheMousePositionReadTheInputManager)
{
    EXPECT_EQ(0.0f, Input_CUSTOM_GetAxis(nullptr));
    for (InputAxis& axis : m_Input->GetAxes())
        if (axis.m_Name == core::string("Jump"))
            axis.value = 0.75f;
    EXPECT_EQ(0.75f, Input_CUSTOM_GetAxis(Scripting::NewStringUtf8("Jump").Get()));
    EXPECT_EQ(0.0f, Input_CUSTOM_GetAxis(Scripting::NewStringUtf8("jump").Get()));

    m_Input->SetMousePosition(Vector2f(12.5f, 40));
    Vector3f position(9, 9, 9);
    Input_CUSTOM_get_mousePosition_Injected(&position);
    EXPECT_EQ(Vector3f(12.5f, 40, 0), position);
}

TEST_F(InputLegacyModuleTest, TouchesAreCountedAndCopiedWithinTheirBounds)
{
    ShellTouchScreen screen;
    EXPECT_EQ(0, Input_CUSTOM_get_touchCount());

    DeliverShellTouch(kTouchBegan, 7, 10, 10, 1.0);
    DeliverShellTouch(kTouchBegan, 8, 20, 20, 1.0);
    FinishTouchFrame();
    ASSERT_EQ(2, Input_CUSTOM_get_touchCount());
    Touch first;
    Input_CUSTOM_GetTouch_Injected(0, &first);
    Touch expected;
    ASSERT_TRUE(GetTouch(0, expected));
    EXPECT_EQ(0, std::memcmp(&expected, &first, sizeof(Touch)));
    EXPECT_EQ(kTouchBegan, first.phase);

    Touch untouched;
    for (int32_t index : {-1, 2, 1000})
        EXPECT_EQ("Index out of bounds.", RaisedMessage([&] { Input_CUSTOM_GetTouch_Injected(index, &untouched); }))
            << index;
}
