/*
 * Builds a table from key code to name and a reverse map once, on first use, and answers lookups
 * in both directions from them. Joystick button codes are computed by JoystickButtonToKey, which
 * the table builder also uses, so names and codes cannot drift apart.
 */
#include "Runtime/Input/KeyNames.h"
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
struct KeyNames
{
    std::vector<std::string> table;
    // Sorted name -> code; a repeated name keeps its highest code.
    std::map<std::string, int> codes;
};

// Both ends are included, and the number in the name starts at firstNumber: for 282 to 296 with
// "f%d" and 1, code 282 becomes "f1" and 296 becomes "f15".
void SetRange(std::vector<std::string>& table, int first, int last, const char* format, int firstNumber)
{
    char buffer[48];
    for (int code = first; code <= last; ++code)
    {
        snprintf(buffer, sizeof(buffer), format, code - first + firstNumber);
        table[code] = buffer;
    }
}

KeyNames BuildKeyNames()
{
    KeyNames names;
    std::vector<std::string>& table = names.table;
    // Each slot starts out empty, so codes that no step below fills, such as 0 or 128, keep the
    // empty name.
    table.resize(kKeyCount);
    table[8] = "backspace";
    table[9] = "tab";
    table[12] = "clear";
    table[13] = "return";
    table[19] = "pause";
    table[27] = "escape";
    table[32] = "space";
    table[127] = "delete";
    // Printable ASCII names itself, except the upper-case letters: keys are named in lower case.
    for (int code = 33; code <= 126; ++code)
        if (code < 65 || code > 90)
            table[code] = std::string(1, static_cast<char>(code));
    SetRange(table, 160, 255, "world %d", 0);
    SetRange(table, 256, 265, "[%d]", 0);
    const char* const keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"};
    for (int i = 0; i < 7; ++i)
        table[266 + i] = keypad[i];
    const char* const navigation[] = {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"};
    for (int i = 0; i < 9; ++i)
        table[273 + i] = navigation[i];
    SetRange(table, 282, 296, "f%d", 1);
    const char* const modifiers[] = {"numlock",    "caps lock",    "scroll lock", "right shift", "left shift",
                                     "right ctrl", "left ctrl",    "right alt",   "left alt",    "right cmd",
                                     "left cmd",   "left super",   "right super", "alt gr",      "compose",
                                     "help",       "print screen", "sys req",     "break",       "menu",
                                     "power",      "euro",         "undo"};
    for (int i = 0; i < 23; ++i)
        table[300 + i] = modifiers[i];
    // The mouse takes 323 to 329, directly followed by the buttons of any joystick at 330 to 349.
    SetRange(table, kMouseButtonKeyBase, kMouseButtonKeyBase + kMouseButtonCount - 1, "mouse %d", 0);
    SetRange(table, kJoystickButtonKeyBase, kJoystickButtonKeyBase + kJoystickButtonsPerJoystick - 1,
             "joystick button %d", 0);
    char buffer[48];
    for (int joystick = 1; joystick <= kMaxJoystickNumber; ++joystick)
        for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
        {
            snprintf(buffer, sizeof(buffer), "joystick %d button %d", joystick, button);
            // Joystick 1 starts at 330 + 20 * 1 = 350, and button 19 of joystick 16 lands on 330 +
            // 320 + 19 = 669, the last code in the table.
            table[JoystickButtonToKey(joystick, button)] = buffer;
        }
    // Codes are visited in rising order, so the highest one wins for a repeated name. The empty
    // name is entered as well, but both StringToKey overloads return 0 before they could look it
    // up.
    for (int code = 0; code < kKeyCount; ++code)
        names.codes[table[code]] = code;
    return names;
}

// Built on first use, before any input manager makes its default axes.
const KeyNames& GetKeyNames()
{
    // A local static is built on the first call, so a lookup made during start-up does not depend
    // on the order in which globals are initialised.
    static const KeyNames names = BuildKeyNames();
    return names;
}
} // namespace

int StringToKey(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return 0;
    const KeyNames& names = GetKeyNames();
    const auto found = names.codes.find(std::string(name));
    return found == names.codes.end() ? 0 : found->second;
}

int StringToKey(const core::string& name)
{
    if (name.empty())
        return 0;
    const KeyNames& names = GetKeyNames();
    const auto found = names.codes.find(std::string(name.c_str(), name.size()));
    return found == names.codes.end() ? 0 : found->second;
}

core::string KeyToString(int code)
{
    if (code < 0 || code >= kKeyCount)
        return core::string();
    const std::string& name = GetKeyNames().table[code];
    return core::string(name.c_str(), name.size());
}

// Joystick 0 gives the codes shared by all joysticks: button 3 is 333, while button 3 of joystick
// 2 is 330 + 40 + 3 = 373.
int JoystickButtonToKey(int joystick, int button)
{
    if (joystick < 0 || joystick > kMaxJoystickNumber || button < 0 || button >= kJoystickButtonsPerJoystick)
        return 0;
    return kJoystickButtonKeyBase + kJoystickButtonsPerJoystick * joystick + button;
}
