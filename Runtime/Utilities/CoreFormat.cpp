/*
 * Expands format texts with {index} or {name} placeholders, each with an optional ",alignment" and
 * ":format". Format scans the text once, copies literal runs and hands the content of each
 * placeholder to FormatPlaceholder, which finds the argument and calls its type's formatter
 * through a function pointer. The formatters append straight to the output, and the integer ones
 * share AppendInteger. Output is never scanned again, so braces inside an argument's text stay as
 * they are. A placeholder that can't be resolved is copied unchanged instead of raising an error.
 */
#include "Runtime/Utilities/CoreFormat.h"
#include <cstring>
#include "Runtime/Utilities/HexDigits.h"
#include "Runtime/Utilities/Word.h"

namespace core
{
namespace
{
// Widths and digit counts come from format texts; beyond this they would only exhaust memory.
constexpr uint32_t kMaxFormatWidth = 1u << 16;

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void AppendDecimal(core::string& out, uint64_t value)
{
    // A 64-bit value has at most 20 digits. They come out lowest first and are appended in
    // reverse; the do loop makes 0 give one digit.
    char buffer[24];
    int length = 0;
    do
    {
        buffer[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (length > 0)
        out += buffer[--length];
}

core::string DecimalDigits(uint64_t value)
{
    core::string digits(kMemTempAlloc);
    AppendDecimal(digits, value);
    return digits;
}

void AppendZeroPadded(core::string& out, const core::string& digits, uint32_t width)
{
    // Width is a minimum and never cuts digits: 42 with width 5 gives "00042". Callers write the
    // sign beforehand, so it isn't counted.
    if (digits.size() < width)
        out.append(width - digits.size(), '0');
    out.append(digits);
}

// d.ddd with `fraction` digits after the point, 'e' or 'E', '+' and an exponent of at least
// `exponentDigits` digits. Digits beyond the kept ones are dropped; a first dropped digit of 5
// or more rounds the kept digits up, carrying as far as needed.
void AppendExponentForm(core::string& out, bool negative, uint64_t magnitude, uint32_t fraction, char letter,
                        uint32_t exponentDigits)
{
    // 123456 with fraction 2 keeps "123", drops from the '4' on and gives 1.23 with exponent 5.
    // The magnitude is an integer, so the exponent is never negative and the '+' below is fixed.
    const core::string digits = DecimalDigits(magnitude);
    uint32_t exponent = static_cast<uint32_t>(digits.size()) - 1;
    const size_t keep = static_cast<size_t>(fraction) + 1;

    core::string kept(kMemTempAlloc);
    if (digits.size() > keep)
    {
        kept.assign(digits.data(), keep);
        if (digits[keep] >= '5')
        {
            // Walks left from the last kept digit, turning each 9 into 0 until some digit can take
            // the carry. 99950 with fraction 2 keeps "999", rounds to "000" with the carry left
            // over, and ends as 1.00 with exponent 5.
            size_t i = keep;
            bool carry = true;
            while (carry && i > 0)
            {
                --i;
                if (kept[i] == '9')
                {
                    kept[i] = '0';
                }
                else
                {
                    ++kept[i];
                    carry = false;
                }
            }
            if (carry)
            {
                // All kept digits were 9: 9.99 becomes 1.00 with the next exponent.
                kept[0] = '1';
                ++exponent;
            }
        }
    }
    else
    {
        kept.assign(digits);
        // Fills up with zeros, so kept holds exactly fraction + 1 digits on both paths.
        kept.append(keep - digits.size(), '0');
    }

    if (negative)
        out += '-';
    out += kept[0];
    if (fraction >= 1)
    {
        out += '.';
        out.append(kept.data() + 1, kept.size() - 1);
    }
    out += letter;
    out += '+';
    AppendZeroPadded(out, DecimalDigits(exponent), exponentDigits);
}

// Hexadecimal digits of value in whole bytes (at least one pair), zero-padded to width.
void AppendHex(core::string& out, uint64_t value, bool upper, uint32_t width, int minimumDigits)
{
    const char* digitsTable = upper ? kUpperHexDigits : kLowerHexDigits;
    char buffer[16];
    int length = 0;
    do
    {
        buffer[length++] = digitsTable[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // Makes the count even as well as large enough: 0xABC becomes "0ABC". A value has at most 16
    // digits and callers ask for a minimum of 2 or 8, so the buffer suffices.
    while (length < minimumDigits || (length & 1) != 0)
        buffer[length++] = '0';
    // Zeros for a larger width go directly to the output, because width can far exceed the buffer.
    if (static_cast<uint32_t>(length) < width)
        out.append(width - static_cast<uint32_t>(length), '0');
    while (length > 0)
        out += buffer[--length];
}

bool PowerOfTenAtLeast(uint64_t value, uint32_t exponent)
{
    // value <= 10^exponent, without overflowing the power.
    uint64_t power = 1;
    for (uint32_t i = 0; i < exponent; ++i)
    {
        // The next power would not fit in 64 bits, so it exceeds any value. This is reached from
        // exponent 20 on.
        if (power > UINT64_MAX / 10)
            return true;
        power *= 10;
    }
    // Equality counts: 1000 passes for exponent 3 although it has four digits.
    return value <= power;
}

void AppendInteger(core::string& out, core::string_ref formatSpec, bool negative, uint64_t magnitude, bool is32Bit,
                   uint32_t raw32)
{
    if (formatSpec.empty())
    {
        if (negative)
            out += '-';
        AppendDecimal(out, magnitude);
        return;
    }

    const char form = formatSpec[0];
    // The count has to follow the letter directly; otherwise the form's own default applies.
    bool hasDigits = formatSpec.size() > 1 && IsDigit(formatSpec[1]);
    uint32_t n = 0;
    if (hasDigits)
    {
        n = StringToUInt(formatSpec.substr(1));
        if (n > kMaxFormatWidth)
            n = kMaxFormatWidth;
    }

    switch (form)
    {
        case 'd':
        case 'D':
            if (negative)
                out += '-';
            AppendZeroPadded(out, DecimalDigits(magnitude), hasDigits ? n : 0);
            return;
        case 'f':
        case 'F':
        {
            // The value is an integer, so the decimals are all zeros: 42 gives "42.00" with "F"
            // and "42" with "F0".
            const uint32_t decimals = hasDigits ? n : 2;
            if (negative)
                out += '-';
            AppendDecimal(out, magnitude);
            if (decimals >= 1)
            {
                out += '.';
                out.append(decimals, '0');
            }
            return;
        }
        case 'e':
        // Without a count there are six decimals: 42 with "E" gives "4.200000E+001".
        case 'E': AppendExponentForm(out, negative, magnitude, hasDigits ? n : 6, form, 3); return;
        case 'x':
        case 'X':
        {
            const bool upper = form == 'X';
            if (is32Bit && negative)
            {
                // The 32-bit two's complement, always eight digits.
                AppendHex(out, raw32, upper, n >= 9 ? n : 0, 8);
                return;
            }
            AppendHex(out, magnitude, upper, n, 2);
            return;
        }
        default:
        {
            // Takes 'G', 'g' and every letter not handled above. The defaults of 10 and 20 cover
            // all 32-bit and 64-bit magnitudes, so without a count the result is plain decimal, as
            // it is for negative values.
            const uint32_t digits = hasDigits ? n : (is32Bit ? 10 : 20);
            if (negative || PowerOfTenAtLeast(magnitude, digits))
            {
                if (negative)
                    out += '-';
                AppendDecimal(out, magnitude);
                return;
            }
            AppendExponentForm(out, false, magnitude, digits, form == 'G' ? 'E' : 'e', 2);
            return;
        }
    }
}

// Parses one placeholder's content (doubled braces already reduced) and writes its argument.
// False when no argument matches: the caller then copies the placeholder unchanged.
bool FormatPlaceholder(core::string& out, core::string_ref content, const FormatArgs& args)
{
    size_t selectorEnd = 0;
    while (selectorEnd < content.size() && content[selectorEnd] != ',' && content[selectorEnd] != ':')
        ++selectorEnd;
    const core::string_ref selector = content.substr(0, selectorEnd);

    const FormatArg* arg = nullptr;
    // A leading digit selects by position, anything else by name.
    if (!selector.empty() && IsDigit(selector[0]))
    {
        const int32_t index = StringToInt(selector);
        if (index >= 0 && static_cast<uint32_t>(index) < args.count)
            arg = &args.args[index];
    }
    else
    {
        // namedMask has 32 bits, so only the first 32 arguments can be found by name; the limit
        // also keeps the shift below in range.
        for (uint32_t i = 0; i < args.count && i < 32; ++i)
        {
            if ((args.namedMask & (1u << i)) == 0 || args.args[i].name == nullptr)
                continue;
            if (core::string_ref(args.args[i].name) == selector)
            {
                arg = &args.args[i];
                break;
            }
        }
    }
    // Must come before anything is written, because the caller then copies the placeholder's own
    // text in place of a result.
    if (arg == nullptr || arg->format == nullptr)
        return false;

    int32_t alignment = 0;
    size_t position = selectorEnd;
    if (position < content.size() && content[position] == ',')
    {
        size_t alignmentEnd = position + 1;
        while (alignmentEnd < content.size() && content[alignmentEnd] != ':')
            ++alignmentEnd;
        alignment = StringToInt(content.substr(position + 1, alignmentEnd - position - 1));
        position = alignmentEnd;
    }
    // Everything after the first colon belongs to the format, further colons included.
    core::string_ref formatSpec;
    if (position < content.size() && content[position] == ':')
        formatSpec = content.substr(position + 1);

    // The formatter appends directly to out, so the start is noted to measure the text and to
    // place padding before it.
    const size_t start = out.size();
    arg->format(out, formatSpec, arg->value);
    const size_t written = out.size() - start;

    // Widened to 64 bits before the negation, so that the smallest int32_t doesn't overflow.
    uint64_t width =
        alignment < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(alignment)) : static_cast<uint64_t>(alignment);
    if (width > kMaxFormatWidth)
        width = kMaxFormatWidth;
    if (width > written)
    {
        const size_t padding = static_cast<size_t>(width) - written;
        // A positive alignment pads on the left, a negative one on the right: 42 with "{0,6:D3}"
        // gives three spaces and "042", with -6 "042" and three spaces.
        if (alignment > 0)
        {
            core::string spaces(kMemTempAlloc);
            spaces.append(padding, ' ');
            out.insert(start, spaces);
        }
        else
        {
            out.append(padding, ' ');
        }
    }
    return true;
}
} // namespace

namespace format_detail
{
void FormatInt32(core::string& out, core::string_ref formatSpec, const void* value)
{
    const int32_t v = *static_cast<const int32_t*>(value);
    const bool negative = v < 0;
    // Negated in 64 bits, since the smallest int32_t has no positive 32-bit counterpart; it gives
    // 2147483648. The original bits go along separately for the hexadecimal form.
    const uint64_t magnitude =
        negative ? 0u - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
    AppendInteger(out, formatSpec, negative, magnitude, true, static_cast<uint32_t>(v));
}

void FormatUInt64(core::string& out, core::string_ref formatSpec, const void* value)
{
    AppendInteger(out, formatSpec, false, *static_cast<const uint64_t*>(value), false, 0);
}

void FormatStringRef(core::string& out, core::string_ref, const void* value)
{
    out.append(*static_cast<const core::string_ref*>(value));
}

void FormatCoreString(core::string& out, core::string_ref, const void* value)
{
    out.append(*static_cast<const core::string*>(value));
}

void FormatCString(core::string& out, core::string_ref, const void* value)
{
    // The value is the address of the char pointer, not of the text. A null text writes nothing.
    const char* text = *static_cast<const char* const*>(value);
    if (text != nullptr)
        out.append(text);
}

core::string FormatValues(core::string_ref format, const FormatValue* values, uint32_t count)
{
    FormatArg args[32];
    uint32_t namedMask = 0;
    // Arguments after the 32nd are left out, and a placeholder naming one by index is copied
    // unchanged.
    for (uint32_t i = 0; i < count && i < 32; ++i)
    {
        args[i] = values[i].GetArg();
        if (args[i].name != nullptr)
            namedMask |= 1u << i;
    }
    return Format(format, FormatArgs{args, count < 32 ? count : 32, namedMask});
}
} // namespace format_detail

void FormatValue::CopyFrom(const FormatValue& other)
{
    m_Arg = other.m_Arg;
    m_Storage = other.m_Storage;
    // An argument that points into its own storage must be pointed at the copy's storage, or it
    // would refer to the other object and dangle once that is gone. A pointer to anything else is
    // kept.
    if (other.m_Arg.value == &other.m_Storage)
        m_Arg.value = &m_Storage;
}

core::string Format(core::string_ref format, const FormatArgs& args)
{
    core::string out(kMemTempAlloc);
    out.reserve(format.size());

    const size_t n = format.size();
    size_t i = 0;
    while (i < n)
    {
        const char c = format[i];
        if (c == '}')
        {
            // "}}" gives one brace; a lone '}' is copied.
            out += '}';
            i += (i + 1 < n && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{')
        {
            // Plain text up to the next brace is copied in one append.
            size_t run = i + 1;
            while (run < n && format[run] != '{' && format[run] != '}')
                ++run;
            out.append(format.data() + i, run - i);
            i = run;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }

        // A placeholder: up to the first single '}', doubled braces inside reduced to one.
        core::string content(kMemTempAlloc);
        size_t j = i + 1;
        bool closed = false;
        while (j < n)
        {
            const char d = format[j];
            // Pairs are tested before the closing brace, so in "{0}}" the two braces count as one
            // literal and the placeholder stays open.
            if ((d == '{' || d == '}') && j + 1 < n && format[j + 1] == d)
            {
                content += d;
                j += 2;
                continue;
            }
            if (d == '}')
            {
                closed = true;
                break;
            }
            content += d;
            ++j;
        }
        if (!closed)
        {
            // With no closing brace, the rest of the text is copied as it stands, doubled braces
            // included, and the scan ends.
            out.append(format.data() + i, n - i);
            break;
        }
        // Copies from the format text rather than from content, so both outer braces and any
        // doubled ones inside come out as written.
        if (!FormatPlaceholder(out, content, args))
            out.append(format.data() + i, j - i + 1);
        i = j + 1;
    }
    return out;
}
} // namespace core
