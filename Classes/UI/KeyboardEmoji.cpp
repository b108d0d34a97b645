#include <algorithm>
#include <cstdint>
#include <string>
#include "Classes/UI/KeyboardDelegate.h"

namespace
{
bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

uint32_t CodePointAt(const std::u16string& s, size_t i, size_t* units)
{
    if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1]))
    {
        *units = 2;
        return 0x10000u + ((static_cast<uint32_t>(s[i]) - 0xD800u) << 10) + (static_cast<uint32_t>(s[i + 1]) - 0xDC00u);
    }
    *units = 1;
    return s[i];
}

// Marks that join the character before them into one composed sequence.
bool IsExtending(uint32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

bool IsRegionalIndicator(uint32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// The end of the composed sequence that starts at i.
size_t SequenceEnd(const std::u16string& s, size_t i)
{
    size_t units = 0;
    const uint32_t first = CodePointAt(s, i, &units);
    size_t end = i + units;
    if (IsRegionalIndicator(first) && end < s.size())
    {
        const uint32_t next = CodePointAt(s, end, &units);
        if (IsRegionalIndicator(next))
            end += units;
    }
    while (end < s.size())
    {
        const uint32_t c = CodePointAt(s, end, &units);
        if (c == 0x200D && end + 1 < s.size())
        {
            size_t joinedUnits = 0;
            CodePointAt(s, end + 1, &joinedUnits);
            end += 1 + joinedUnits;
            continue;
        }
        if (!IsExtending(c))
            break;
        end += units;
    }
    return end;
}

// The single-unit symbols shown as emoji, as ranges of code points (163 code points).
struct Range
{
    char16_t first, last;
};
constexpr Range kSymbolEmoji[] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
    {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3},
    {0x23F8, 0x23FA}, {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604},
    {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
    {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
    {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B}, {0x267F, 0x267F},
    {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB},
    {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1},
    {0x26D3, 0x26D4}, {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702},
    {0x2705, 0x2705}, {0x2708, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716},
    {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2763, 0x2764}, {0x2795, 0x2797},
    {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
};

bool IsSymbolEmoji(char16_t u)
{
    return std::any_of(std::begin(kSymbolEmoji), std::end(kSymbolEmoji),
                       [u](const Range& r) { return u >= r.first && u <= r.last; });
}

bool IsEmojiSequence(const std::u16string& s, size_t begin, size_t end)
{
    const size_t count = end - begin;
    const char16_t u0 = s[begin];
    const char16_t u1 = count >= 2 ? s[begin + 1] : 0;
    if (IsHighSurrogate(u0))
    {
        if (count < 2 || !IsLowSurrogate(u1))
            return false;
        const uint32_t c =
            0x10000u + ((static_cast<uint32_t>(u0) - 0xD800u) << 10) + (static_cast<uint32_t>(u1) - 0xDC00u);
        return c >= 0x1D000 && c <= 0x1F9FF;
    }
    if (count >= 2 && u1 == 0x20E3)
        return true;
    return IsSymbolEmoji(u0);
}
} // namespace

bool ContainsEmoji(const std::u16string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const size_t end = SequenceEnd(text, i);
        if (IsEmojiSequence(text, i, end))
            return true;
        i = end;
    }
    return false;
}
