/*
 * Checks the input manager from key names up to stored settings. Raw state goes in through setters
 * such as SetKeyState and SetJoystickAxis, Process or an axis's own Update turns it into axis
 * values, and the queries by name read those back. InputEndFrame marks the frame boundary, so many
 * tests depend on whether a check stands before or after it. The last tests write axes out and
 * read them in again, including data laid out as older versions stored it.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"

using namespace settings_tests;

namespace
{
class InputManagerTest : public SettingsTest
{
protected:
    InputManager* Make() { return CreateReset<InputManager>(); }

    // Finds the first axis with this name and type. The type is needed because a name such as
    // "Horizontal" belongs to both a key axis and a joystick axis. The pointer goes into the
    // manager's own list, so a write through it changes the manager, and it must not be kept
    // across a change to that list. Gives null when nothing matches.
    static InputAxis* FindAxis(InputManager& input, const char* name, int type)
    {
        for (InputAxis& axis : input.GetAxes())
            if (Str(axis.m_Name) == name && axis.type == type)
                return &axis;
        return nullptr;
    }
};

core::string S(const char* text)
{
    return core::string(text);
}
} // namespace

TEST(KeyNamesTest, NamesAndCodesConvertBothWays)
{
    struct Case
    {
        const char* name;
        int code;
    };
    // The cases sit mostly at the ends of each run of codes, where an offset slip would show.
    // Joystick buttons take 20 codes per joystick from 330, with joystick 0 standing for the name
    // without a number: joystick 3 button 7 is 330 + 3 * 20 + 7 = 397.
    const Case cases[] = {
        {"backspace", 8},
        {"tab", 9},
        {"return", 13},
        {"escape", 27},
        {"space", 32},
        {"!", 33},
        {"0", 48},
        {"@", 64},
        {"[", 91},
        {"a", 97},
        {"~", 126},
        {"delete", 127},
        {"world 0", 160},
        {"world 95", 255},
        {"[0]", 256},
        {"[9]", 265},
        {"[.]", 266},
        {"[+]", 270},
        {"enter", 271},
        {"equals", 272},
        {"up", 273},
        {"page down", 281},
        {"f1", 282},
        {"f15", 296},
        {"numlock", 300},
        {"left shift", 304},
        {"right cmd", 309},
        {"alt gr", 313},
        {"undo", 322},
        {"mouse 0", 323},
        {"mouse 6", 329},
        {"joystick button 0", 330},
        {"joystick button 19", 349},
        {"joystick 1 button 0", 350},
        {"joystick 3 button 7", 350 + 40 + 7},
        {"joystick 16 button 19", 669},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.code, StringToKey(c.name)) << c.name;
        // StringToKey has an overload for C strings and one for core::string; both must agree on
        // each name.
        EXPECT_EQ(c.code, StringToKey(S(c.name))) << c.name;
        EXPECT_EQ(c.name, Str(KeyToString(c.code))) << c.code;
    }
}

TEST(KeyNamesTest, NamesThatAreNoKeyGiveZeroAndCodesWithoutNameGiveEmpty)
{
    // Each name just misses a real one: wrong case, a leading space, or a number one past the last
    // button, joystick or function key.
    for (const char* name : {"Return", "", "A", "mouse 7", "joystick 17 button 0", "f16", " space"})
        EXPECT_EQ(0, StringToKey(S(name))) << name;
    EXPECT_EQ(0, StringToKey(static_cast<const char*>(nullptr)));
    // These codes fall outside the table or in its gaps: 65 and 90 are the upper-case letters, 128
    // to 159 lie between "delete" and "world 0", 297 to 299 between "f15" and "numlock", and 670
    // is one past the last joystick button.
    for (int code : {-1, 0, 65, 90, 128, 159, 297, 299, 670, 100000})
        EXPECT_EQ("", Str(KeyToString(code))) << code;
}

TEST(KeyNamesTest, JoystickButtonsMapIntoTheTableOnly)
{
    struct Case
    {
        int joystick, button, code;
    };
    // Without the range check, button 20 of joystick 0 would give 330 + 20 = 350, which is button
    // 0 of joystick 1. Bad input must give 0 instead of another joystick's key.
    const Case cases[] = {{0, 0, 330}, {0, 19, 349}, {1, 0, 350}, {16, 19, 669},
                          {17, 0, 0},  {0, 20, 0},   {0, -1, 0},  {-1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.code, JoystickButtonToKey(c.joystick, c.button)) << c.joystick << " " << c.button;
}

TEST_F(InputManagerTest, TheDefaultAxesAreTheEighteenStandardOnes)
{
    InputManager* input = Make();
    // The order matters, since the checks below pick axes by index: 0 to 8 are the keyboard and
    // mouse axes, 9 to 14 repeat the first six names for the joystick, and 15 to 17 are the UI
    // axes.
    const char* const names[] = {
        "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
        "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Submit",  "Submit",  "Cancel"};
    ASSERT_EQ(18u, input->GetAxes().size());
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ(names[i], Str(input->GetAxes()[i].m_Name)) << i;

    const InputAxis& horizontal = input->GetAxes()[0];
    EXPECT_EQ(275, horizontal.positiveButton);
    EXPECT_EQ(276, horizontal.negativeButton);
    EXPECT_EQ(StringToKey("d"), horizontal.altPositiveButton);
    EXPECT_EQ(StringToKey("a"), horizontal.altNegativeButton);
    EXPECT_TRUE(horizontal.snap);
    EXPECT_EQ(3.0f, horizontal.gravity);

    const InputAxis& stickVertical = input->GetAxes()[10];
    EXPECT_EQ(InputAxis::kJoystickAxis, stickVertical.type);
    EXPECT_TRUE(stickVertical.invert);
    EXPECT_EQ(1, stickVertical.axis);
    EXPECT_FLOAT_EQ(0.19f, stickVertical.dead);

    // The two "Submit" axes differ in their buttons, so either the joystick or the keyboard can
    // submit.
    EXPECT_EQ(StringToKey("joystick button 0"), input->GetAxes()[15].altPositiveButton);
    EXPECT_EQ(StringToKey("space"), input->GetAxes()[16].altPositiveButton);
    EXPECT_EQ(2, input->GetAxes()[8].axis);
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());
    EXPECT_FALSE(input->GetTextFieldInput());
}

TEST_F(InputManagerTest, ResetRebuildsTheDefaultsButKeepsKeyState)
{
    InputManager* input = Make();
    // Emptying the list first shows that Reset builds the axes anew and does not append to what is
    // there.
    input->GetAxes().clear();
    input->SetKeyState(32, true);
    input->Reset();
    EXPECT_EQ(18u, input->GetAxes().size());
    EXPECT_TRUE(input->GetKey(32));
}

// Walks one key through its three bits. Held lasts from press to release; down and up are set by a
// change of state and last until InputEndFrame.
TEST_F(InputManagerTest, KeyStateKeepsHeldDownAndUpBits)
{
    InputManager* input = Make();
    input->SetKeyState(97, true);
    EXPECT_TRUE(input->GetKey(97));
    EXPECT_TRUE(input->GetKeyDown(97));
    input->SetKeyState(97, true); // a repeat is no new press
    input->InputEndFrame();
    // The key is still held from the previous frame, so this call changes no state and must not
    // set the down bit again.
    input->SetKeyState(97, true);
    EXPECT_TRUE(input->GetKey(97));
    EXPECT_FALSE(input->GetKeyDown(97));
    input->SetKeyState(97, false);
    EXPECT_FALSE(input->GetKey(97));
    EXPECT_TRUE(input->GetKeyUp(97));
    input->InputEndFrame();
    EXPECT_FALSE(input->GetKeyUp(97));
    input->SetKeyState(98, false); // releasing a key not held is no release
    EXPECT_FALSE(input->GetKeyUp(98));

    // Pressed and released within one frame.
    input->SetKeyState(32, true);
    // The release clears the held bit but leaves the down bit, so a tap shorter than a frame is
    // still seen by code that asks once per frame.
    input->SetKeyState(32, false);
    EXPECT_FALSE(input->GetKey(32));
    EXPECT_TRUE(input->GetKeyDown(32));
    EXPECT_TRUE(input->GetKeyUp(32));
}

TEST_F(InputManagerTest, KeyCodesOutsideTheTableChangeNothing)
{
    InputManager* input = Make();
    for (int code : {-1, -330, 670, 1 << 20})
    {
        input->SetKeyState(code, true);
        EXPECT_FALSE(input->GetKey(code)) << code;
        EXPECT_FALSE(input->GetKeyDown(code)) << code;
    }
    // Looks through the whole table, so that a bad code which landed on some other key would be
    // noticed.
    for (int code = 0; code < kKeyCount; ++code)
        EXPECT_FALSE(input->GetKey(code) || input->GetKeyDown(code)) << code;
}

TEST_F(InputManagerTest, JoystickValuesOutsideTheTableAreIgnored)
{
    InputManager* input = Make();
    // Rows run from 0 to 16 and axes from 0 to 27. Each pair leaves the table on at least one
    // side, and the cell written after the loop is the very last valid one.
    const int cells[][2] = {{-1, 0}, {17, 0}, {0, -1}, {0, 28}, {-5, -5}, {100, 100}};
    for (const auto& cell : cells)
    {
        input->SetJoystickAxis(cell[0], cell[1], 0.75f);
        EXPECT_EQ(0.0f, input->GetJoystickAxis(cell[0], cell[1])) << cell[0] << " " << cell[1];
    }
    input->SetJoystickAxis(16, 27, 0.75f);
    EXPECT_EQ(0.75f, input->GetJoystickAxis(16, 27));
}

// Row 0 holds, for each axis, the value of greatest magnitude among the numbered joysticks, with
// its sign kept: 0.5 and -0.8 give -0.8. Process overwrites the whole row, so a value set there
// directly is lost.
TEST_F(InputManagerTest, ProcessCombinesTheStrongestJoystickValues)
{
    InputManager* input = Make();
    input->SetJoystickAxis(0, 5, 0.9f); // stale: row 0 is rebuilt every frame
    input->SetJoystickAxis(2, 0, 0.5f);
    input->SetJoystickAxis(3, 0, -0.8f);
    input->SetJoystickAxis(1, 1, 0.4f);
    input->SetJoystickAxis(4, 1, -0.4f); // equal magnitude: the earlier joystick stays
    input->Process();
    EXPECT_EQ(-0.8f, input->GetJoystickAxis(0, 0));
    EXPECT_EQ(0.4f, input->GetJoystickAxis(0, 1));
    EXPECT_EQ(0.0f, input->GetJoystickAxis(0, 5));
}

// Runs one Update per case and compares it with a value worked out by hand. The raw value depends
// on the buttons alone: 1, -1, or 0 when both or neither are down.
TEST(InputAxisTest, KeyAxesFollowTheirButtons)
{
    struct Case
    {
        const char* what;
        bool positive, negative;
        bool snap;
        float start, sensitivity, gravity, dt;
        float value, raw;
    };
    // A held button moves the value by sensitivity * dt, and gravity is added while the value is
    // still on the other side of zero: -0.5 + (1 + 2) * 0.1 = -0.2. With snap the value goes to 0
    // instead. With no button held, gravity alone pulls towards 0 and stops there: 0.2 - 3 * 0.1
    // would pass zero, so the result is 0.
    const Case cases[] = {
        {"both held keep the value", true, true, true, 0.3f, 3, 3, 0.1f, 0.3f, 0},
        {"positive rises", true, false, false, 0, 3, 3, 0.1f, 0.3f, 1},
        {"positive clamps at 1", true, false, false, 0.9f, 3, 3, 0.1f, 1, 1},
        {"positive from below adds gravity", true, false, false, -0.5f, 1, 2, 0.1f, -0.2f, 1},
        {"snap jumps to 0 first", true, false, true, -0.5f, 3, 3, 0.1f, 0, 1},
        {"negative snaps a positive value", false, true, true, 0.5f, 3, 3, 0.1f, 0, -1},
        {"negative falls and clamps", false, true, false, -0.9f, 3, 3, 0.1f, -1, -1},
        {"negative from above adds gravity", false, true, false, 0.5f, 1, 2, 0.1f, 0.2f, -1},
        {"released falls back to 0", false, false, false, 0.5f, 3, 3, 0.1f, 0.2f, 0},
        {"gravity stops at 0", false, false, false, 0.2f, 3, 3, 0.1f, 0, 0},
        {"gravity from below", false, false, false, -0.5f, 3, 3, 0.1f, -0.2f, 0},
        {"no gravity keeps the value", false, false, false, 0.5f, 3, 0, 0.1f, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new manager for each case keeps keys held in one case from leaking into the next.
        InputManager* input = CreateObjectFromCode<InputManager>();
        InputAxis axis;
        axis.positiveButton = StringToKey("right");
        axis.negativeButton = StringToKey("left");
        axis.snap = c.snap;
        axis.sensitivity = c.sensitivity;
        axis.gravity = c.gravity;
        // Sets the starting point directly; the axis is a local that is not in the manager's list,
        // so nothing but the Update below changes it.
        axis.value = c.start;
        input->SetKeyState(axis.positiveButton, c.positive);
        input->SetKeyState(axis.negativeButton, c.negative);
        axis.Update(*input, c.dt);
        EXPECT_NEAR(c.value, axis.value, 1e-6f);
        EXPECT_EQ(c.raw, axis.rawValue);
        DestroySingleObject(input);
    }
}

TEST_F(InputManagerTest, SnappingToZeroWaitsAFrameBeforeMoving)
{
    InputManager* input = Make();
    // Works on a copy, so the manager's own "Horizontal" stays as it was.
    InputAxis axis = *FindAxis(*input, "Horizontal", InputAxis::kKeyOrMouseButton);
    axis.value = 0.6f;
    input->SetKeyState(StringToKey("left"), true);
    axis.Update(*input, 0.1f);
    // The snap uses up the whole first step: 0.6 becomes 0 and no movement is added. The second
    // step then starts from 0 and gives 0 - 3 * 0.1 = -0.3.
    EXPECT_EQ(0.0f, axis.value);
    axis.Update(*input, 0.1f);
    EXPECT_NEAR(-0.3f, axis.value, 1e-6f);
}

TEST_F(InputManagerTest, AKeyPressedAndReleasedInOneFrameMovesItsAxis)
{
    InputManager* input = Make();
    InputAxis axis = *FindAxis(*input, "Jump", InputAxis::kKeyOrMouseButton);
    input->SetKeyState(StringToKey("space"), true);
    input->SetKeyState(StringToKey("space"), false);
    // The key is no longer held here, so the axis must also count the down bit; otherwise a quick
    // tap would be lost. A single step of 0.1 seconds already takes this axis to its limit of 1.
    axis.Update(*input, 0.1f);
    EXPECT_EQ(1.0f, axis.value);
    EXPECT_EQ(1.0f, axis.rawValue);
}

TEST_F(InputManagerTest, ButtonsAnswerForEveryAxisOfTheirName)
{
    struct Case
    {
        const char* key;
        const char* button;
    };
    // "Fire1" is named by two axes: the keyboard's and the joystick's.
    const Case cases[] = {{"left ctrl", "Fire1"},          {"mouse 0", "Fire1"}, {"joystick button 0", "Fire1"},
                          {"joystick button 0", "Submit"}, {"space", "Submit"},  {"a", "Horizontal"}};
    // Each case follows one key through press, next frame and release, and asks by button name, so
    // any axis of that name may answer.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " / " + c.button);
        InputManager* input = Make();
        EXPECT_FALSE(input->GetButton(S(c.button)));
        input->SetKeyState(StringToKey(c.key), true);
        EXPECT_TRUE(input->GetButton(S(c.button)));
        EXPECT_TRUE(input->GetButtonDown(S(c.button)));
        // Ends the frame with the key still down: the button stays held, but its down bit is gone.
        input->InputEndFrame();
        EXPECT_TRUE(input->GetButton(S(c.button)));
        EXPECT_FALSE(input->GetButtonDown(S(c.button)));
        input->SetKeyState(StringToKey(c.key), false);
        EXPECT_FALSE(input->GetButton(S(c.button)));
        EXPECT_TRUE(input->GetButtonUp(S(c.button)));
        // No key of "Cancel" has changed, so the release must not show up under a name that does
        // not use this key.
        EXPECT_FALSE(input->GetButtonUp(S("Cancel")));
    }
    InputManager* input = Make();
    // Code 0 is a valid table slot, and it is also the value of a button that is not set. A lookup
    // that did not skip 0 would report every axis with an unset button as pressed.
    input->SetKeyState(0, true);
    EXPECT_FALSE(input->GetButton(S("Jump"))) << "code 0 is no button";
    EXPECT_FALSE(input->GetButton(S("No Such Button")));
}

TEST_F(InputManagerTest, KeyZeroPressesNoAxisThatLacksAButton)
{
    InputManager* input = Make();
    // The same trap as for buttons, seen through Update: with slot 0 held, unset buttons must
    // still count as released, or the axes below would move.
    input->SetKeyState(0, true);
    InputAxis axis = *FindAxis(*input, "Jump", InputAxis::kKeyOrMouseButton);
    axis.Update(*input, 0.1f);
    EXPECT_EQ(0.0f, axis.rawValue) << "its negative and alternative buttons are none";
    InputAxis fire = *FindAxis(*input, "Fire1", InputAxis::kKeyOrMouseButton);
    fire.Update(*input, 0.1f);
    EXPECT_EQ(0.0f, fire.rawValue);
}

TEST_F(InputManagerTest, JoystickAxesApplyTheDeadZoneAfterClamping)
{
    struct Case
    {
        float input, dead, value;
    };
    // The input is clamped to -1..1, then the dead zone is cut off and the rest stretched to full
    // range: (0.595 - 0.19) / (1 - 0.19) = 0.5. A dead zone of 1 would make that divisor 0; there
    // full deflection still gives 1 or -1 and anything less gives 0.
    const Case cases[] = {{0.1f, 0.19f, 0}, {0.595f, 0.19f, 0.5f}, {-0.595f, 0.19f, -0.5f},
                          {1.5f, 0.19f, 1}, {-3, 0.19f, -1},       {0.19f, 0.19f, 0},
                          {1, 1, 1},        {-1, 1, -1},           {0.5f, 1, 0}};
    InputManager* input = Make();
    for (const Case& c : cases)
    {
        InputAxis axis;
        axis.type = InputAxis::kJoystickAxis;
        axis.joyNum = 2;
        axis.axis = 4;
        axis.sensitivity = 1;
        axis.dead = c.dead;
        // Writes the very cell that joyNum and axis name. Process is not called, so the combined
        // row 0 plays no part.
        input->SetJoystickAxis(2, 4, c.input);
        axis.Update(*input, 0.1f);
        EXPECT_NEAR(c.value, axis.value, 1e-5f) << c.input << " dead " << c.dead;
        // The raw value is the input as set, before clamping and dead zone: 1.5 stays 1.5 although
        // the value is 1.
        EXPECT_EQ(c.input, axis.rawValue);
    }
}

TEST_F(InputManagerTest, TheInvertedStickAxisNegatesValueAndRaw)
{
    InputManager* input = Make();
    input->SetJoystickAxis(1, 1, 0.595f);
    input->Process();
    // The stick gives (0.595 - 0.19) / 0.81 = 0.5, which the inversion turns into -0.5. The raw
    // value skips the dead zone but is negated as well. No key is held, so the keyboard's
    // "Vertical" stays at 0 and the stick wins.
    EXPECT_NEAR(-0.5f, input->GetAxis(S("Vertical")), 1e-5f);
    EXPECT_NEAR(-0.595f, input->GetAxisRaw(S("Vertical")), 1e-6f);
    // The next frame starts from the stored value, not the negated output.
    input->Process();
    EXPECT_NEAR(-0.5f, input->GetAxis(S("Vertical")), 1e-5f);
}

TEST_F(InputManagerTest, MouseAxesReadTheirComponentOfTheMovement)
{
    InputManager* input = Make();
    // Four different numbers show which component each axis reads. The default axes scale the
    // movement by 0.1, while the raw value is left unscaled.
    input->SetMouseDelta(Vector4f(2, -3, 4, 5));
    input->Process();
    EXPECT_NEAR(0.2f, input->GetAxis(S("Mouse X")), 1e-6f);
    EXPECT_NEAR(-0.3f, input->GetAxis(S("Mouse Y")), 1e-6f);
    EXPECT_NEAR(0.5f, input->GetAxis(S("Mouse ScrollWheel")), 1e-6f);
    EXPECT_EQ(5.0f, input->GetAxisRaw(S("Mouse ScrollWheel")));

    InputAxis wheelX;
    wheelX.type = InputAxis::kMouseMovement;
    // The last two components are crossed: axis 2, the scroll wheel above, reads the fourth one,
    // and axis 3 reads the third.
    wheelX.axis = 3;
    wheelX.Update(*input, 0.1f);
    EXPECT_EQ(4.0f, wheelX.rawValue);
}

TEST_F(InputManagerTest, GetAxisTakesTheStrongestAxisOfTheName)
{
    struct Case
    {
        float keyboard, stick, expected;
    };
    // The greater magnitude wins and keeps its sign. On a tie, as with 0.7 and -0.7, the axis that
    // comes first in the list is kept, here the keyboard's.
    const Case cases[] = {{0.4f, -0.7f, -0.7f}, {0.7f, -0.7f, 0.7f}, {-0.2f, 0.1f, -0.2f}, {0, 0, 0}};
    InputManager* input = Make();
    for (const Case& c : cases)
    {
        // Values are put straight into the axes and read without Process, which would compute them
        // again from the key and joystick state.
        FindAxis(*input, "Horizontal", InputAxis::kKeyOrMouseButton)->value = c.keyboard;
        FindAxis(*input, "Horizontal", InputAxis::kJoystickAxis)->value = c.stick;
        EXPECT_EQ(c.expected, input->GetAxis(S("Horizontal"))) << c.keyboard << " " << c.stick;
    }
    EXPECT_EQ(0.0f, input->GetAxis(S("No Such Axis")));
    // Axis names are compared with their case, so this is an unknown name and gives 0 like any
    // other.
    EXPECT_EQ(0.0f, input->GetAxis(S("horizontal")));
}

// Compares the two ways of clearing. InputEndFrame drops what belongs to one frame: down and up
// bits, mouse movement and typed text. ResetInputAxes also drops held keys, joystick values and
// axis values. Neither touches the mouse position.
TEST_F(InputManagerTest, EndFrameAndResetClearWhatTheyOwn)
{
    InputManager* input = Make();
    input->SetKeyState(97, true);
    input->SetKeyState(98, true);
    input->SetKeyState(98, false);
    input->SetMouseDelta(Vector4f(1, 2, 3, 4));
    input->SetMousePosition(Vector2f(10, 20));
    input->AppendInputString(S("ab"));
    input->InputEndFrame();
    EXPECT_TRUE(input->GetKey(97));
    EXPECT_FALSE(input->GetKeyDown(97));
    EXPECT_FALSE(input->GetKeyUp(98));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), input->GetMouseDelta());
    EXPECT_EQ(Vector2f(10, 20), input->GetMousePosition());
    EXPECT_TRUE(input->GetInputString().empty());

    // Sets fresh state after the frame's end, so that the checks below test ResetInputAxes and not
    // what InputEndFrame has already cleared.
    input->SetKeyState(99, true);
    input->SetJoystickAxis(3, 3, 0.5f);
    input->SetMouseDelta(Vector4f(1, 2, 3, 4));
    FindAxis(*input, "Jump", InputAxis::kKeyOrMouseButton)->value = 1;
    FindAxis(*input, "Jump", InputAxis::kKeyOrMouseButton)->rawValue = 1;
    input->ResetInputAxes();
    EXPECT_FALSE(input->GetKey(97));
    EXPECT_FALSE(input->GetKeyDown(99));
    EXPECT_EQ(0.0f, input->GetJoystickAxis(3, 3));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), input->GetMouseDelta());
    EXPECT_EQ(Vector2f(10, 20), input->GetMousePosition());
    EXPECT_EQ(0.0f, input->GetAxis(S("Jump")));
    EXPECT_EQ(0.0f, input->GetAxisRaw(S("Jump")));
}

// Pins the serialized layout. Stored data relies on the versions and on the order of the fields,
// so a change to either must be deliberate and come with handling for older data.
TEST_F(InputManagerTest, TheStoredFormCarriesTheClassVersionsAndTheFieldOrder)
{
    InputManager* input = Make();
    TypeTree tree;
    GenerateTree(*input, tree);
    EXPECT_EQ(2, tree.GetNode(0).m_Version);
    std::vector<std::string> axisFields;
    int axisLevel = -1;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        const std::string type = tree.GetTypeName(i);
        if (type == "InputAxis")
        {
            EXPECT_EQ(3, tree.GetNode(i).m_Version);
            // Remembers the depth of the axis node. Its fields are the nodes exactly one level
            // deeper; nodes nested further down, such as the parts of a string, are passed over.
            axisLevel = tree.GetNode(i).m_Level;
        }
        else if (axisLevel >= 0 && tree.GetNode(i).m_Level == axisLevel + 1)
            axisFields.push_back(type);
    }
    // Seven strings come first: three names and the four buttons, which are stored by name and not
    // as codes. Then come three floats, two bools and three ints.
    const std::vector<std::string> expected = {"string", "string", "string", "string", "string",
                                               "string", "string", "float",  "float",  "float",
                                               "bool",   "bool",   "int",    "int",    "int"};
    EXPECT_EQ(expected, axisFields);
}

TEST_F(InputManagerTest, AxesSurviveAWriteAndReadWithButtonsByName)
{
    InputManager* source = Make();
    InputAxis& jump = *FindAxis(*source, "Jump", InputAxis::kKeyOrMouseButton);
    // Goes through SetName so that the hash used for lookups changes together with the text.
    jump.SetName(S("Leap"));
    // This is code 330 + 4 * 20 + 2 = 412; it is written as a name and must come back as the same
    // number.
    jump.negativeButton = StringToKey("joystick 4 button 2");
    jump.joyNum = 4;
    jump.invert = true;
    jump.gravity = 7.5f;

    // One copy is read directly from the binary data and the other through a type tree, because
    // the two are separate read paths and must give the same result.
    InputManager* plain = Construct<InputManager>();
    ASSERT_TRUE(ReadPlain(*plain, WritePlain(*source)));
    InputManager* viaTree = Construct<InputManager>();
    ASSERT_TRUE(RoundTripWithTree(*source, *viaTree));
    for (InputManager* read : {plain, viaTree})
    {
        ASSERT_EQ(18u, read->GetAxes().size());
        const InputAxis* leap = FindAxis(*read, "Leap", InputAxis::kKeyOrMouseButton);
        ASSERT_NE(nullptr, leap);
        EXPECT_EQ(StringToKey("space"), leap->positiveButton);
        EXPECT_EQ(StringToKey("joystick 4 button 2"), leap->negativeButton);
        EXPECT_EQ(4, leap->joyNum);
        EXPECT_TRUE(leap->invert);
        EXPECT_EQ(7.5f, leap->gravity);
        // The cached hash came back with the name: lookups find it.
        read->SetKeyState(StringToKey("space"), true);
        read->Process();
        // Looks only for a value other than 0, as the axis is also inverted and its sign is not
        // what this test is about.
        EXPECT_NE(0.0f, read->GetAxisRaw(S("Leap")));
    }
}

namespace
{
// Stored input settings as older data has them: buttons by name, any number of axes.
struct StoredAxis
{
    core::string m_Name, descriptiveName, descriptiveNegativeName;
    // These are strings here but key codes in InputAxis, so reading this data takes the conversion
    // from name to code.
    core::string negativeButton, positiveButton, altNegativeButton, altPositiveButton;
    float gravity = 1000, dead = 0.001f, sensitivity = 1000;
    bool snap = false, invert = false;
    int32_t type = 0, axis = 0, joyNum = 0;

    // The type tree takes the type's name from here; it has to be that of the real axis for the
    // stored data to pass as one.
    static const char* GetTypeString() { return "InputAxis"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(descriptiveName, "descriptiveName");
        transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
        transfer.Transfer(negativeButton, "negativeButton");
        transfer.Transfer(positiveButton, "positiveButton");
        transfer.Transfer(altNegativeButton, "altNegativeButton");
        transfer.Transfer(altPositiveButton, "altPositiveButton");
        transfer.Transfer(gravity, "gravity");
        transfer.Transfer(dead, "dead");
        transfer.Transfer(sensitivity, "sensitivity");
        transfer.Transfer(snap, "snap");
        transfer.Transfer(invert, "invert");
        // The two bools before this leave the position unaligned. The padding has to be written at
        // the same point where the reader skips it, or the ints after it would be read from the
        // wrong bytes.
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(axis, "axis");
        transfer.Transfer(joyNum, "joyNum");
    }
};

struct StoredInputManager
{
    dynamic_array<StoredAxis> m_Axes;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_Axes, "m_Axes");
    }
};
} // namespace

namespace core
{
template <>
struct is_trivially_relocatable<StoredAxis> : std::true_type
{
};
} // namespace core

TEST_F(InputManagerTest, OlderSettingsGainTheUIAxesAndUnknownButtonsReadAsNone)
{
    // The same data is read under both versions, so any difference in the result comes from the
    // version number alone.
    for (int16_t version : {1, 2})
    {
        StoredInputManager stored;
        StoredAxis fly;
        fly.m_Name = S("Fly");
        fly.positiveButton = S("Return"); // not a key name: names are lower case
        // "f2" is a valid name and gives 283, one after "f1". It shows that one unknown button
        // does not spoil the others.
        fly.altPositiveButton = S("f2");
        stored.m_Axes.push_back(fly);

        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.TransferRoot(stored, TypeOf<InputManager>());
        // Overwrites the version at the root, which is what the manager sees as the version of the
        // data being read.
        tree.GetNode(0).m_Version = version;
        BinaryWrite writer;
        writer.Transfer(stored, "Base");
        InputManager* input = Construct<InputManager>();
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
        input->VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());

        std::vector<std::string> names;
        for (const InputAxis& axis : input->GetAxes())
            names.push_back(Str(axis.m_Name));
        // Data of version 1 gets the two "Submit" axes and "Cancel" appended after its own.
        // Version 2 data is taken as it is, so a project that removed those axes does not get them
        // back.
        if (version == 1)
            EXPECT_EQ((std::vector<std::string>{"Fly", "Submit", "Submit", "Cancel"}), names);
        else
            EXPECT_EQ((std::vector<std::string>{"Fly"}), names);
        EXPECT_EQ(0, input->GetAxes()[0].positiveButton);
        EXPECT_EQ(283, input->GetAxes()[0].altPositiveButton);
    }
}
