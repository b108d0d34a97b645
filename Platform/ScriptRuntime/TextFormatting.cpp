/*
 * Turns script values into text and text back into numbers, keeping no state of its own.
 * FormatComposite cuts each item out of a format string and hands its argument to
 * ToInvariantString, which picks a formatter by the value's exact class. The three number
 * formatters split the format the same way and pass values on to one another: integers go to
 * FormatDouble for letters such as F or N, and whole doubles go back to FormatInt64 for D and X.
 * They answer false for a format they cannot apply, and ToInvariantString turns that into a script
 * exception. ParseInt64 also reads the index and alignment of composite items.
 */
#include "Platform/ScriptRuntime/TextFormatting.h"
#include <charconv>
#include <cmath>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace osk
{
namespace
{
// A standard format: its letter (upper-cased) and precision (-1 when absent).
bool SplitFormat(std::string_view format, char& letter, int& precision)
{
    // An empty format leaves these defaults, so it behaves as a plain "G".
    letter = 'G';
    precision = -1;
    if (format.empty())
        return true;
    // Only the copy is upper-cased. Callers that must tell "x" from "X" or "e" from "E" look at
    // format[0] again.
    letter = static_cast<char>(format[0] >= 'a' && format[0] <= 'z' ? format[0] - 32 : format[0]);
    if (format.size() == 1)
        return true;
    int value = 0;
    for (size_t i = 1; i < format.size(); ++i)
    {
        // The limit is tested before the next digit is added, so value cannot overflow: "D100"
        // gives 100, while "D1000" is refused because value is already 100 at the last digit.
        if (format[i] < '0' || format[i] > '9' || value > 99)
            return false;
        value = value * 10 + (format[i] - '0');
    }
    precision = value;
    return true;
}

// Puts a comma after each integer digit that has a multiple of three digits still to its right;
// the decimals are copied untouched. "-1234567.89" becomes "-1,234,567.89". The text must not be
// empty, as its first character is read unchecked.
std::string GroupThousands(const std::string& digits)
{
    std::string out;
    // The sign is copied apart from the digits, so no comma can follow it: "-123" stays as it is.
    const size_t start = digits[0] == '-' ? 1 : 0;
    const size_t dot = digits.find('.');
    const size_t integerEnd = dot == std::string::npos ? digits.size() : dot;
    out.append(digits, 0, start);
    for (size_t i = start; i < integerEnd; ++i)
    {
        out.push_back(digits[i]);
        // Integer digits still to come. For "1234" it is 3 after the "1", which places the comma,
        // and 0 after the "4", which must not get one.
        const size_t left = integerEnd - i - 1;
        if (left != 0 && left % 3 == 0)
            out.push_back(',');
    }
    out.append(digits, integerEnd, std::string::npos);
    return out;
}

// to_chars ignores the locale and writes a plain point, which GroupThousands searches for.
std::string Fixed(double value, int precision)
{
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
    return std::string(buffer, result.ptr);
}

// Returns a narrower view of the same characters, so the result lives no longer than the caller's
// text.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}
} // namespace

// Handles X, D and G on the integer itself and leaves the other letters to FormatDouble. That one
// sends only D and X back, both answered here, so the two cannot call each other endlessly.
bool FormatInt64(int64_t value, std::string_view format, std::string& out, int bits)
{
    char letter;
    int precision;
    if (!SplitFormat(format, letter, precision))
        return false;
    if (letter == 'X')
    {
        char buffer[32];
        // Cuts the sign extension down to the type's own width: -1 with 32 bits prints as
        // FFFFFFFF, not as sixteen digits. A shift by 64 would be undefined, hence the separate
        // case for full width.
        const uint64_t mask = bits >= 64 ? UINT64_MAX : (UINT64_C(1) << bits) - 1;
        auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<uint64_t>(value) & mask, 16);
        std::string digits(buffer, result.ptr);
        for (char& c : digits)
            c = format[0] == 'x' ? c : static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
        // Precision is a minimum digit count: 255 with "X4" gives "00FF", and longer numbers are
        // never cut.
        out = std::string(precision > static_cast<int>(digits.size()) ? precision - digits.size() : 0, '0') + digits;
        return true;
    }
    if (letter == 'D' || letter == 'G')
    {
        // Negated as unsigned, because the smallest int64_t has no positive counterpart and
        // negating it as signed would overflow.
        std::string digits = std::to_string(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
        // The zeros go in before the sign is added, so the sign does not count towards the
        // precision: -42 with "D4" is "-0042".
        if (letter == 'D' && precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        out = (value < 0 ? "-" : "") + digits;
        return true;
    }
    return FormatDouble(static_cast<double>(value), format, false, out);
}

bool FormatUInt64(uint64_t value, std::string_view format, std::string& out)
{
    // Values that fit in int64_t share the signed path; only the upper half of the range is dealt
    // with below.
    if (value <= static_cast<uint64_t>(INT64_MAX))
        return FormatInt64(static_cast<int64_t>(value), format, out);
    char letter;
    int precision;
    if (!SplitFormat(format, letter, precision))
        return false;
    if (letter == 'G' || letter == 'D')
    {
        out = std::to_string(value);
        return true;
    }
    return FormatDouble(static_cast<double>(value), format, false, out);
}

// single says that value was widened from a float, which changes how many digits the shortest text
// needs.
bool FormatDouble(double value, std::string_view format, bool single, std::string& out)
{
    char letter;
    int precision;
    if (!SplitFormat(format, letter, precision))
        return false;
    // NaN and the infinities leave before the switch: their text has no exponent, and the E case
    // below takes one for granted.
    if (std::isnan(value))
    {
        out = "NaN";
        return true;
    }
    if (std::isinf(value))
    {
        out = value > 0 ? "Infinity" : "-Infinity";
        return true;
    }
    char buffer[400];
    switch (letter)
    {
        case 'G':
        case 'R':
        {
            // Shortest text that reads back to the same value, in the type's own precision.
            std::to_chars_result result =
                single && precision < 0 ? std::to_chars(buffer, buffer + sizeof(buffer), static_cast<float>(value))
                : precision < 0         ? std::to_chars(buffer, buffer + sizeof(buffer), value)
                                : std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general,
                                                precision == 0 ? 1 : precision);
            out.assign(buffer, result.ptr);
            const size_t e = out.find('e');
            if (e != std::string::npos)
            {
                // 1e+20 is written 1E+20, with at least two exponent digits.
                std::string exponent = out.substr(e + 2);
                if (exponent.size() < 2)
                    exponent.insert(0, "0");
                out = out.substr(0, e) + "E" + out[e + 1] + exponent;
            }
            return true;
        }
        // F, N and P use two decimals when no precision is given: 1234.5 is "1234.50" with "F" and
        // "1,234.50" with "N", and 0.125 is "12.50 %" with "P".
        case 'F': out = Fixed(value, precision < 0 ? 2 : precision); return true;
        case 'N': out = GroupThousands(Fixed(value, precision < 0 ? 2 : precision)); return true;
        case 'P': out = GroupThousands(Fixed(value * 100.0, precision < 0 ? 2 : precision)) + " %"; return true;
        case 'E':
        {
            auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific,
                                        precision < 0 ? 6 : precision);
            std::string text(buffer, result.ptr);
            const size_t e = text.find('e');
            std::string exponent = text.substr(e + 2);
            // Pads the exponent to three digits: 1234.5 with "E2" comes from to_chars as 1.23e+03
            // and leaves as 1.23E+003. An exponent that already has three digits is kept.
            exponent.insert(0, 3 - std::min<size_t>(3, exponent.size()), '0');
            out = text.substr(0, e) + (format[0] == 'e' ? "e" : "E") + text[e + 1] + exponent;
            return true;
        }
        case 'D':
        case 'X':
            // Only whole numbers have a D or X form. The bound lies just under the int64_t limit
            // of about 9.22e18, so the cast is defined for whatever passes.
            if (std::trunc(value) == value && std::fabs(value) < 9.2e18)
                return FormatInt64(static_cast<int64_t>(value), format, out);
            return false;
        default: return false;
    }
}

// The whole trimmed text has to be a decimal number within both inclusive bounds; "12a" fails
// because parsing stops before the end. value is written only on success.
bool ParseInt64(std::string_view text, int64_t minimum, int64_t maximum, int64_t& value)
{
    text = Trim(text);
    // from_chars accepts a minus but no plus, so a plus is dropped first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    int64_t parsed = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

// value counts only when the result is true: for "1.5x" it has already received 1.5 when the
// trailing text makes the call fail.
bool ParseDouble(std::string_view text, double& value)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // The same case-sensitive spellings FormatDouble writes, so these values survive a round trip.
    if (text == "NaN")
    {
        value = NAN;
        return true;
    }
    if (text == "Infinity" || text == "-Infinity")
    {
        value = text[0] == '-' ? -INFINITY : INFINITY;
        return true;
    }
    if (text.empty())
        return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Null gives empty text rather than an error, so a null argument of a composite format prints as
// nothing. The format matters for numbers only; strings, enums, booleans, characters and other
// objects ignore it.
std::string ToInvariantString(Object* value, std::string_view format)
{
    if (value == nullptr)
        return std::string();
    const CorlibClasses& c = Corlib();
    Class* klass = value->klass;
    if (klass == c.string)
        return ToUtf8(static_cast<String*>(value));
    std::string out;
    bool known = true;
    const void* data = Unbox(value);
    if (klass->enumType)
        return FormatEnumValue(klass, ReadEnumValue(klass, data));
    if (klass == c.boolean)
        return *static_cast<const bool*>(data) ? "True" : "False";
    if (klass == c.charClass)
        return ToUtf8(NewStringUtf16(static_cast<const char16_t*>(data), 1));
    // Signed types narrower than 64 bits pass their width, so an sbyte of -1 with "X" is "FF".
    // Unsigned ones never widen to a negative value and can keep the default.
    if (klass == c.int32)
        known = FormatInt64(*static_cast<const int32_t*>(data), format, out, 32);
    else if (klass == c.int64)
        known = FormatInt64(*static_cast<const int64_t*>(data), format, out);
    else if (klass == c.int16)
        known = FormatInt64(*static_cast<const int16_t*>(data), format, out, 16);
    else if (klass == c.sbyte)
        known = FormatInt64(*static_cast<const int8_t*>(data), format, out, 8);
    else if (klass == c.byte)
        known = FormatInt64(*static_cast<const uint8_t*>(data), format, out);
    else if (klass == c.uint16)
        known = FormatInt64(*static_cast<const uint16_t*>(data), format, out);
    else if (klass == c.uint32)
        known = FormatInt64(*static_cast<const uint32_t*>(data), format, out);
    else if (klass == c.uint64)
        known = FormatUInt64(*static_cast<const uint64_t*>(data), format, out);
    else if (klass == c.single)
        known = FormatDouble(*static_cast<const float*>(data), format, true, out);
    else if (klass == c.doubleClass)
        known = FormatDouble(*static_cast<const double*>(data), format, false, out);
    else
    {
        // Anything else speaks for itself through its ToString.
        for (const Class* current = klass; current != nullptr; current = current->parent)
        {
            for (const Method* method : current->methods)
            {
                if (strcmp(method->name, "ToString") == 0 && method->parameters.empty())
                    return ToUtf8(static_cast<String*>(Invoke(method, value, nullptr, nullptr)));
            }
        }
        return GetFullName(klass);
    }
    if (!known)
        RaiseFormatException("Format specifier was invalid.");
    return out;
}

// Copies plain text and replaces each item in a single pass. Inserted text is not scanned again,
// so braces inside an argument stay literal. A null array counts as empty: text without items
// still works, and any item raises.
std::string FormatComposite(std::string_view format, Array* arguments)
{
    std::string out;
    const int64_t count = arguments != nullptr ? static_cast<int64_t>(arguments->length) : 0;
    for (size_t i = 0; i < format.size(); ++i)
    {
        const char c = format[i];
        // A closing brace met here belongs to no item, since items skip past their own, so it must
        // be one of a doubled pair.
        if (c == '}')
        {
            if (i + 1 < format.size() && format[i + 1] == '}')
            {
                out.push_back('}');
                ++i;
                continue;
            }
            RaiseFormatException("Input string was not in a correct format.");
        }
        if (c != '{')
        {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{')
        {
            out.push_back('{');
            ++i;
            continue;
        }
        const size_t close = format.find('}', i);
        // The raise must not return: with close at npos, the assignment at the end of the loop
        // would wrap i round and start the format over.
        if (close == std::string_view::npos)
            RaiseFormatException("Input string was not in a correct format.");
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view itemFormat;
        // The colon is split off before the comma, so a comma after the colon stays part of the
        // format. "1,8:F2" yields format "F2", alignment 8 and index 1.
        const size_t colon = item.find(':');
        if (colon != std::string_view::npos)
        {
            itemFormat = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int64_t alignment = 0;
        const size_t comma = item.find(',');
        if (comma != std::string_view::npos)
        {
            if (!ParseInt64(item.substr(comma + 1), -1000000, 1000000, alignment))
                RaiseFormatException("Input string was not in a correct format.");
            item = item.substr(0, comma);
        }
        int64_t index = 0;
        if (!ParseInt64(item, 0, 1000000, index))
            RaiseFormatException("Input string was not in a correct format.");
        if (index >= count)
            RaiseFormatException("Index (zero based) must be greater than or equal to zero and less than the size of "
                                 "the argument list.");
        std::string text = ToInvariantString(ArrayElements<Object*>(arguments)[index], itemFormat);
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        // Positive alignment pads on the left, negative on the right: "3.50" with 8 gets four
        // spaces in front, with -8 four behind. Longer text is not cut.
        if (text.size() < width)
            text.insert(alignment < 0 ? text.size() : 0, width - text.size(), ' ');
        out += text;
        // Lands on the closing brace; the loop's own increment then steps past it.
        i = close;
    }
    return out;
}
} // namespace osk
