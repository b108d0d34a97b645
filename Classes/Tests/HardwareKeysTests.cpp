/*
 * Feeds key commands to the hardware keyboard code and compares the calls that reach a recording
 * engine sink. Time comes from g_Now through a clock function the fixture installs, so a test lets
 * a key age by adding seconds and calling processKeyboard. Held keys and the clock outlive a
 * single test, so the fixture resets the keys on both sides of it and puts the earlier clock back.
 * Further tests cover when the command list exists and which codes count as buttons.
 */
#include <gtest/gtest.h>
#include "Classes/Devices/ShellInputClock.h"
#include "Classes/UI/HardwareKeys.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "InputEngineRecorder.h"

namespace
{
double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}

class HardwareKeysTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetHardwareKeys();
        g_Now = 100.0;
        m_PreviousClock = SetShellInputClock(&TestClock);
    }
    void TearDown() override
    {
        SetShellInputClock(m_PreviousClock);
        ResetHardwareKeys();
        KeyboardDelegate::Destroy();
    }
    // at() throws for a name the recorder does not list, so a misspelled name fails the test
    // instead of being compared as 0.
    int Code(const char* name) { return m_Recorder.keyCodes.at(name); }
    static std::string Down(int code) { return "hwkey " + std::to_string(code) + " down"; }
    static std::string Up(int code) { return "hwkey " + std::to_string(code) + " up"; }

    InputEngineRecorder m_Recorder;
    ShellInputClockFunction m_PreviousClock = nullptr;
};
} // namespace

TEST_F(HardwareKeysTest, CommandsPressTheKeysTheyName)
{
    struct Case
    {
        std::u16string input;
        int modifiers;
        int expected; // -1: look the name up
        const char* name;
    };
    const Case cases[] = {
        {u"a", UIKeyModifierShift, -1, "left shift"},
        {u"w", 0, 'w', nullptr},
        {u"\r", 0, 13, nullptr},
        {u"\r", UIKeyModifierNumericPad, -1, "enter"},
        {u"=", UIKeyModifierNumericPad, -1, "equals"},
        {u"7", UIKeyModifierNumericPad, -1, "[7]"},
        {u"*", UIKeyModifierNumericPad, -1, "[*]"},
        {u"", UIKeyModifierAlphaShift, -1, "caps lock"},
        {u"", UIKeyModifierCommand, -1, "left cmd"},
        {UIKeyInputUpArrow, 0, -1, "up"},
        {UIKeyInputLeftArrow, 0, -1, "left"},
        {UIKeyInputEscape, 0, -1, "escape"},
        {u"\u00E9", 0, 0, nullptr}, // not 1..127 as a signed byte, no name: key code 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "plain");
        // A key still held from an earlier row would count as a repeat and give no new press.
        ResetHardwareKeys();
        m_Recorder.calls.clear();
        handleCommand(UIKeyCommand{c.input, c.modifiers});
        // 0 is a real expectation here, not "unset": the last row wants key code 0 to go down.
        // Only -1 leads to the name lookup.
        const int expected = c.expected >= 0 ? c.expected : Code(c.name);
        // Comparing the whole list also proves that nothing else was pressed: "a" with shift gives
        // left shift down and no press of 'a' itself.
        EXPECT_EQ(std::vector<std::string>{Down(expected)}, m_Recorder.Matching("hwkey"));
        EXPECT_EQ(1u, m_Recorder.Matching("text").size());
    }
}

TEST_F(HardwareKeysTest, AHeldKeyRepeatsWithoutNewPressesAndIsReleasedHalfASecondAfterItsLastRepeat)
{
    const UIKeyCommand w{u"w", 0};
    handleCommand(w);
    // The clock moves from 100.0 to about 100.5, and each repeat renews the hold. The release is
    // therefore due after about 101.0, not after 100.5.
    for (int repeat = 0; repeat < 5; ++repeat)
    {
        g_Now += 0.1;
        handleCommand(w);
        processKeyboard();
    }
    EXPECT_EQ(std::vector<std::string>{Down('w')}, m_Recorder.Matching("hwkey"));
    EXPECT_EQ(6u, m_Recorder.Matching("text w").size()); // every repeat's text still goes in

    g_Now += 0.5; // exactly half a second: still held
    processKeyboard();
    EXPECT_EQ(1u, HeldHardwareKeyCount());
    g_Now += 0.01;
    processKeyboard();
    EXPECT_EQ((std::vector<std::string>{Down('w'), Up('w')}), m_Recorder.Matching("hwkey"));
    EXPECT_EQ(0u, HeldHardwareKeyCount());
}

TEST_F(HardwareKeysTest, KeysReleaseIndependently)
{
    handleCommand(UIKeyCommand{u"a", 0});
    g_Now += 0.4;
    handleCommand(UIKeyCommand{u"b", 0});
    g_Now += 0.2;
    processKeyboard();
    // At 100.6 'a' is 0.6 s old and goes up, while 'b', pressed at 100.4, is only 0.2 s old and
    // stays down.
    EXPECT_EQ((std::vector<std::string>{Down('a'), Down('b'), Up('a')}), m_Recorder.Matching("hwkey"));
}

TEST_F(HardwareKeysTest, CommandsExistOnlyOnceTheKeyboardStatusLeftVisible)
{
    EXPECT_EQ(nullptr, keyCommands()); // no keyboard yet: status 0
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    keyboard->setKeyboardParams(KeyboardParam{});
    EXPECT_EQ(nullptr, keyCommands());
    keyboard->textInputDone();
    const std::vector<UIKeyCommand>* commands = keyCommands();
    ASSERT_NE(nullptr, commands);
    EXPECT_EQ(73u + 17u + 26u + 5u + 5u, commands->size());
    // Compares addresses, not contents: both functions must hand out the same vector.
    EXPECT_EQ(commands, &createKeyboard()); // built once
    EXPECT_EQ(u"1", commands->front().input);
    EXPECT_EQ(UIKeyModifierCommand, commands->back().modifierFlags);
}

TEST(HardwareKeyCodes, OnlyOneToOneHundredTwentySevenAreButtons)
{
    EXPECT_FALSE(isValidCodeForButton(0));
    EXPECT_TRUE(isValidCodeForButton(1));
    EXPECT_TRUE(isValidCodeForButton(127));
    EXPECT_FALSE(isValidCodeForButton(128));
    // Codes arrive as signed bytes, so U+00E9 (0xE9) reads as -23 and falls on this side of the
    // range.
    EXPECT_FALSE(isValidCodeForButton(-1));
}
