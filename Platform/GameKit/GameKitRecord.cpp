/*
 * Converts the Game Center record between its text form and the three maps. Parse takes the text
 * line by line, splits each line at tabs and checks each field before storing it; the first bad
 * line empties the maps and ends the parse with a numbered reason. Format writes the same layout
 * back, with numbers in a form that ParseNumber reads to the same value.
 */
#include "Platform/GameKit/GameKitRecord.h"
#include <charconv>
#include <cmath>
#include <vector>

namespace
{
constexpr std::string_view kHeader = "tevra-gamekit-record 1";

// Empty fields are kept: two tabs in a row give an empty one between them. An empty line gives one
// empty field, so index 0 always exists. The views point into the line and live only as long as
// its text.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t end = line.find('\t', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

template <class T>
bool ParseNumber(std::string_view text, T& value)
{
    if (text.empty())
        return false;
    // The whole text must be used up, so "12x" fails, as do a leading space, a plus sign and a
    // value out of range. from_chars ignores the locale.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

template <class T>
std::string NumberText(T value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same double,
    // and ignores the locale. The buffer has ample room for any int64_t or shortest double.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}
} // namespace

bool GameKitRecord::IsStorableText(std::string_view text)
{
    if (text.empty())
        return false;
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 text, would be
    // negative and be refused as control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool GameKitRecord::Parse(std::string_view text, std::string& error)
{
    achievements.clear();
    scores.clear();
    players.clear();
    int lineNumber = 0;
    bool sawHeader = false;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line break is still parsed; the remaining text then becomes empty
        // and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // Clears what earlier lines have stored, so a failed parse never leaves half a record. It
        // returns false so that callers can return its result directly.
        const auto fail = [&](const char* what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            achievements.clear();
            scores.clear();
            players.clear();
            return false;
        };
        if (!sawHeader)
        {
            // The comparison is exact, so a file with carriage returns before its line breaks is
            // refused here.
            if (line != kHeader)
                return fail("not a Game Center record (unknown header)");
            sawHeader = true;
            continue;
        }
        if (line.empty())
            continue;
        const std::vector<std::string_view> fields = SplitFields(line);
        if (fields[0] == "player")
        {
            if (fields.size() != 3)
                return fail("a player has three tab-separated fields");
            if (!IsStorableText(fields[1]) || !IsStorableText(fields[2]))
                return fail("empty or unprintable player or alias");
            // The emplace fails on an existing key, which is how duplicates are found.
            if (!players.emplace(std::string(fields[1]), std::string(fields[2])).second)
                return fail("the player is listed twice");
            continue;
        }
        if (fields.size() != 5)
            return fail("an entry has five tab-separated fields");
        if (!IsStorableText(fields[1]) || !IsStorableText(fields[2]))
            return fail("empty or unprintable player or identifier");
        Key key{std::string(fields[1]), std::string(fields[2])};
        int64_t date = 0;
        if (!ParseNumber(fields[4], date))
            return fail("bad date");
        if (fields[0] == "achievement")
        {
            double percent = 0.0;
            // from_chars accepts "nan", and NaN would pass both range comparisons, so the finite
            // check is what stops it.
            if (!ParseNumber(fields[3], percent) || !std::isfinite(percent) || percent < 0.0 || percent > 100.0)
                return fail("bad percent (0 to 100)");
            if (!achievements.emplace(std::move(key), GameKitAchievementEntry{percent, date}).second)
                return fail("the achievement is listed twice");
        }
        else if (fields[0] == "score")
        {
            int64_t value = 0;
            if (!ParseNumber(fields[3], value))
                return fail("bad score value");
            if (!scores.emplace(std::move(key), GameKitScoreEntry{value, date}).second)
                return fail("the leaderboard is listed twice");
        }
        else
            return fail("unknown entry kind");
    }
    // Reached only for empty text, since any first line is either the header or a failure.
    if (!sawHeader)
    {
        error = "empty file";
        return false;
    }
    return true;
}

// The maps are ordered, so equal records give equal text. Text fields are written unescaped and
// must already pass IsStorableText: a tab or line break inside one would make Parse refuse the
// file.
std::string GameKitRecord::Format() const
{
    std::string text(kHeader);
    text += '\n';
    for (const auto& [player, alias] : players)
        text += "player\t" + player + "\t" + alias + "\n";
    for (const auto& [key, entry] : achievements)
        text += "achievement\t" + key.first + "\t" + key.second + "\t" + NumberText(entry.percentComplete) + "\t" +
                NumberText(entry.lastReportedDate) + "\n";
    for (const auto& [key, entry] : scores)
        text += "score\t" + key.first + "\t" + key.second + "\t" + NumberText(entry.value) + "\t" +
                NumberText(entry.date) + "\n";
    return text;
}
