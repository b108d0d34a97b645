#pragma once
// A hardware keyboard command: an input (UTF-16 text; the arrows and escape are the constants
// below) and the modifier flags held with it. The shell's events file and tests deliver them.
#include <string>

enum UIKeyModifierFlags
{
    UIKeyModifierAlphaShift = 0x10000,
    UIKeyModifierShift = 0x20000,
    UIKeyModifierControl = 0x40000,
    UIKeyModifierAlternate = 0x80000,
    UIKeyModifierCommand = 0x100000,
    UIKeyModifierNumericPad = 0x200000,
};

extern const std::u16string UIKeyInputUpArrow;
extern const std::u16string UIKeyInputDownArrow;
extern const std::u16string UIKeyInputLeftArrow;
extern const std::u16string UIKeyInputRightArrow;
extern const std::u16string UIKeyInputEscape;

struct UIKeyCommand
{
    std::u16string input;
    int modifierFlags = 0;
};
