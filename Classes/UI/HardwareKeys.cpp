/*
 * Turns key commands, which report presses and repeats but no release, into engine key-down and
 * key-up states. keyCommands offers the list of commands, handleCommand presses a key or renews
 * its time, and processKeyboard releases the keys whose commands have stopped. The last two share
 * the HeldKeys map and the ShellInputNow clock, and processKeyboard has to be called regularly or
 * keys stay down.
 */
#include "Classes/UI/HardwareKeys.h"
#include <map>
#include <string>
#include "Classes/Devices/ShellInputClock.h"
#include "Classes/InputEngineEntries.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
// A key is held while its commands repeat; this long after the last one it is released.
constexpr double kKeyReleaseDelay = 0.5;

// Engine key code to the time of its last command, ordered by key code.
std::map<int, double>& HeldKeys()
{
    static std::map<int, double> held;
    return held;
}

std::string ToUtf8(const std::u16string& text)
{
    // Four bytes a unit is more than enough: one UTF-16 unit needs at most three bytes, and a
    // surrogate pair four for its two units. The string is then cut to the bytes written, so a
    // lone U+00E9 takes 2 of its 4.
    std::string utf8(text.size() * 4, '\0');
    size_t bytes = 0;
    ConvertUTF16toUTF8(text.data(), text.size(), utf8.data(), &bytes);
    utf8.resize(bytes);
    return utf8;
}

std::vector<UIKeyCommand> BuildKeyCommands()
{
    std::vector<UIKeyCommand> commands;
    static const std::u16string kPlain =
        u"1234567890-=qwertyuiop[]asdfghjkl;'\\`zxcvbnm,./!@#$%^&*()_+{}:\"|<>?~ \t\r\b\\";
    for (char16_t c : kPlain)
        commands.push_back(UIKeyCommand{std::u16string(1, c), 0});
    // These characters are also in the plain list; the numeric pad flag is what lets handleCommand
    // tell the two keys apart.
    static const std::u16string kNumericPad = u"1234567890-=*+/.\r";
    for (char16_t c : kNumericPad)
        commands.push_back(UIKeyCommand{std::u16string(1, c), UIKeyModifierNumericPad});
    static const std::u16string kShifted = u"QWERTYUIOPASDFGHJKLZXCVBNM";
    for (char16_t c : kShifted)
        commands.push_back(UIKeyCommand{std::u16string(1, c), UIKeyModifierShift});
    for (const std::u16string* special :
         {&UIKeyInputUpArrow, &UIKeyInputDownArrow, &UIKeyInputLeftArrow, &UIKeyInputRightArrow, &UIKeyInputEscape})
        commands.push_back(UIKeyCommand{*special, 0});
    // A modifier pressed alone has no character, so its command has an empty input and is known by
    // its flag.
    for (int modifier : {UIKeyModifierAlphaShift, UIKeyModifierShift, UIKeyModifierControl, UIKeyModifierAlternate,
                         UIKeyModifierCommand})
        commands.push_back(UIKeyCommand{std::u16string(), modifier});
    return commands;
}

const char* NumericPadName(char16_t c)
{
    switch (c)
    {
        case u'\r': return "enter";
        case u'*': return "[*]";
        case u'+': return "[+]";
        case u'-': return "[-]";
        case u'.': return "[.]";
        case u'/': return "[/]";
        case u'=': return "equals";
        default: break;
    }
    static const char* const kDigits[] = {"[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]"};
    if (c >= u'0' && c <= u'9')
        return kDigits[c - u'0'];
    // Null tells handleCommand to keep the code it already has.
    return nullptr;
}
} // namespace

const std::vector<UIKeyCommand>& createKeyboard()
{
    static const std::vector<UIKeyCommand> commands = BuildKeyCommands();
    return commands;
}

// Answers null while KeyboardStatus is 0; otherwise a pointer to the one static list, which
// callers do not free.
const std::vector<UIKeyCommand>* keyCommands()
{
    if (KeyboardStatus() == 0)
        return nullptr;
    return &createKeyboard();
}

bool isValidCodeForButton(int code)
{
    return code >= 1 && code <= 127;
}

void handleCommand(const UIKeyCommand& command)
{
    const char16_t first = command.input.empty() ? 0 : command.input[0];
    // The low byte is read as signed, so 0x80 to 0xFF turn negative and fail the range check:
    // U+00E9 becomes -23 and then code 0. An empty input gives 0 as well.
    int code = static_cast<signed char>(static_cast<unsigned char>(first & 0xFF));
    // Sent before the check for a held key, so each repeat delivers its text again although the
    // key is pressed only once.
    TevraSendHardwareKeyText(ToUtf8(command.input).c_str());
    if (!isValidCodeForButton(code))
        code = 0;

    const int flags = command.modifierFlags;
    // These tests are not exclusive and the last match wins: "Q" with the shift flag starts as 81
    // and ends as the code of left shift.
    if (flags & UIKeyModifierAlphaShift)
        code = TevraKeyCodeForName("caps lock");
    if (flags & UIKeyModifierShift)
        code = TevraKeyCodeForName("left shift");
    if (flags & UIKeyModifierControl)
        code = TevraKeyCodeForName("left ctrl");
    if (flags & UIKeyModifierAlternate)
        code = TevraKeyCodeForName("left alt");
    if (flags & UIKeyModifierCommand)
        code = TevraKeyCodeForName("left cmd");
    // Runs after the modifiers, so a pad key's name overrides them: "7" with the pad flag starts
    // as 55 and ends as the code for "[7]".
    if ((flags & UIKeyModifierNumericPad) && command.input.size() == 1)
    {
        if (const char* name = NumericPadName(first))
            code = TevraKeyCodeForName(name);
    }

    // Compared last and by the whole input, so a special key's code replaces the one taken from
    // its first character.
    if (command.input == UIKeyInputUpArrow)
        code = TevraKeyCodeForName("up");
    else if (command.input == UIKeyInputDownArrow)
        code = TevraKeyCodeForName("down");
    else if (command.input == UIKeyInputRightArrow)
        code = TevraKeyCodeForName("right");
    else if (command.input == UIKeyInputLeftArrow)
        code = TevraKeyCodeForName("left");
    else if (command.input == UIKeyInputEscape)
        code = TevraKeyCodeForName("escape");

    const double now = ShellInputNow();
    auto held = HeldKeys().find(code);
    if (held != HeldKeys().end())
    {
        // A repeat only renews the time. With commands at 10.0 and 10.3, the key is released by
        // the first processKeyboard call after 10.8.
        held->second = now;
        return;
    }
    TevraSetHardwareKeyState(code, true);
    HeldKeys().emplace(code, now);
}

void processKeyboard()
{
    std::map<int, double>& held = HeldKeys();
    if (held.empty())
        return;
    const double now = ShellInputNow();
    for (auto it = held.begin(); it != held.end();)
    {
        if (now - it->second > kKeyReleaseDelay)
        {
            // Copied first, since erase destroys the entry; erase also returns the next one, which
            // keeps the loop valid.
            const int code = it->first;
            it = held.erase(it);
            TevraSetHardwareKeyState(code, false);
        }
        else
        {
            ++it;
        }
    }
}

size_t HeldHardwareKeyCount()
{
    return HeldKeys().size();
}

// Sends no key-up to the engine, and processKeyboard will not release these keys later, as their
// entries are gone.
void ResetHardwareKeys()
{
    HeldKeys().clear();
}
