/*
 * Keeps two queues of unsent reports as text in the preferences, one key for achievement progress
 * and one for scores, with the same templates serving both (double and int64_t values). A change
 * reads the whole text through Load and Parse, edits the resulting list and writes it back through
 * Format and Store, so nothing is cached between calls. Put adds a record or replaces its value,
 * and Remove takes a record out only while its value still matches. A queue that becomes empty has
 * its key deleted.
 */
#include "Game/Screens/Services/OfflineReportQueue.h"
#include <charconv>
#include <cmath>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
using TevraEngine::PlayerPrefs;

namespace
{
constexpr const char* kAchievementQueueKey = "offlineAchievementReports";
constexpr const char* kScoreQueueKey = "offlineScoreReports";

std::string_view Trim(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A leading '+' is accepted as well as '-'; the whole text must be the number.
template <class T>
bool ParseNumber(std::string_view text, T& value)
{
    text = Trim(text);
    // std::from_chars reads a leading '-' but not a '+', so the plus has to go before the call.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars stops without an error at the first character it cannot use, so the end
    // pointer is compared too: "12.5" read as int64_t stops at the '.' and is refused. A number
    // out of range for T fails through ec.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    // std::from_chars also reads "inf" and "nan" as doubles; neither is a usable progress value.
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    return true;
}

template <class T>
std::string NumberText(T value)
{
    // 64 characters hold the shortest text of a double or an int64_t with room to spare, so ec is
    // not checked.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Splits at every separator, empty pieces included.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    // The pieces are views into text, which must outlive them. Splitting "a&1;" at ';' gives "a&1"
    // and an empty piece; an empty text gives one empty piece.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// Builds the list in text order. If an identifier occurs twice, the later value wins but keeps the
// earlier place: "a&1;b&2;a&3" gives a=3, b=2.
template <class T>
std::vector<std::pair<std::string, T>> Parse(std::string_view text)
{
    std::vector<std::pair<std::string, T>> map;
    for (std::string_view piece : Split(text, ';'))
    {
        const std::vector<std::string_view> fields = Split(piece, '&');
        T value{};
        // The empty piece after the last ';' has a single field and is dropped here, as are
        // records with no identifier or an unreadable number; the records around them are still
        // kept.
        if (fields.size() != 2 || fields[0].empty() || !ParseNumber(fields[1], value))
            continue;
        bool replaced = false;
        for (auto& entry : map)
            if (entry.first == fields[0])
            {
                entry.second = value;
                replaced = true;
            }
        if (!replaced)
            map.emplace_back(std::string(fields[0]), value);
    }
    return map;
}

// Ends each record with ';', the last one included: a=1 and b=2 become "a&1;b&2;". Parse skips the
// empty piece this leaves at the end.
template <class T>
std::string Format(const std::vector<std::pair<std::string, T>>& map)
{
    std::string text;
    for (const auto& entry : map)
        text += entry.first + "&" + NumberText(entry.second) + ";";
    return text;
}

template <class T>
std::vector<std::pair<std::string, T>> Load(const char* key)
{
    osk::String* keyString = osk::NewString(key);
    if (!PlayerPrefs::HasKey(keyString))
        return {};
    return Parse<T>(osk::ToUtf8(PlayerPrefs::GetString(keyString)));
}

// An empty list deletes the key instead of storing an empty text, so Load finds no key and returns
// an empty list.
template <class T>
void Store(const char* key, const std::vector<std::pair<std::string, T>>& map)
{
    if (map.empty())
        PlayerPrefs::DeleteKey(osk::NewString(key));
    else
        PlayerPrefs::SetString(osk::NewString(key), osk::NewString(Format(map)));
}

template <class T>
bool Put(const char* key, osk::String* identifier, T value)
{
    // A null identifier becomes an empty text, which the check below refuses like an empty one.
    const std::string id = identifier != nullptr ? osk::ToUtf8(identifier) : std::string();
    if (!OfflineReportQueue::IsStorableIdentifier(id))
    {
        TevraEngine::Debug::LogError(
            osk::NewString("OfflineReportQueue: cannot queue a report for \"" + id +
                           "\": an identifier must be non-empty and hold neither ';' nor '&'"));
        return false;
    }
    // The full list is read and written back for one record, so the other queued reports survive
    // the change.
    std::vector<std::pair<std::string, T>> map = Load<T>(key);
    bool replaced = false;
    for (auto& entry : map)
        if (entry.first == id)
        {
            entry.second = value;
            replaced = true;
        }
    if (!replaced)
        map.emplace_back(id, value);
    Store(key, map);
    return true;
}

template <class T>
void Remove(const char* key, osk::String* identifier, T value)
{
    const std::string id = identifier != nullptr ? osk::ToUtf8(identifier) : std::string();
    std::vector<std::pair<std::string, T>> map = Load<T>(key);
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->first == id)
        {
            // The exact comparison works for doubles because NumberText writes text that reads
            // back to the same value. If 40 was sent and 55 has been queued since, removing 40
            // leaves the 55 in place.
            if (it->second != value)
                return;
            map.erase(it);
            Store(key, map);
            return;
        }
}

void Clear(const char* key)
{
    osk::String* keyString = osk::NewString(key);
    if (PlayerPrefs::HasKey(keyString))
        PlayerPrefs::DeleteKey(keyString);
}
} // namespace

// Either separator inside an identifier would break the stored text: "a;b" with the value 5 would
// be written as "a;b&5;" and read back as a record for "b", with "a" lost.
bool OfflineReportQueue::IsStorableIdentifier(std::string_view identifier)
{
    return !identifier.empty() && identifier.find_first_of(";&") == std::string_view::npos;
}

OfflineReportQueue::AchievementMap OfflineReportQueue::LoadAchievements()
{
    return Load<double>(kAchievementQueueKey);
}

OfflineReportQueue::AchievementMap OfflineReportQueue::ParseAchievements(std::string_view text)
{
    return Parse<double>(text);
}

std::string OfflineReportQueue::FormatAchievements(const AchievementMap& map)
{
    return Format(map);
}

bool OfflineReportQueue::PutAchievement(osk::String* identifier, double percent)
{
    // An infinite or NaN progress is refused before it is written, because ParseNumber would drop
    // such a record on the next read.
    if (!std::isfinite(percent))
    {
        TevraEngine::Debug::LogError(osk::NewString("OfflineReportQueue: cannot queue a progress that is not a number"));
        return false;
    }
    return Put(kAchievementQueueKey, identifier, percent);
}

void OfflineReportQueue::ClearAchievements()
{
    Clear(kAchievementQueueKey);
}

void OfflineReportQueue::RemoveAchievement(osk::String* identifier, double percent)
{
    Remove(kAchievementQueueKey, identifier, percent);
}

OfflineReportQueue::ScoreMap OfflineReportQueue::LoadScores()
{
    return Load<int64_t>(kScoreQueueKey);
}

OfflineReportQueue::ScoreMap OfflineReportQueue::ParseScores(std::string_view text)
{
    return Parse<int64_t>(text);
}

std::string OfflineReportQueue::FormatScores(const ScoreMap& map)
{
    return Format(map);
}

bool OfflineReportQueue::PutScore(osk::String* identifier, int64_t score)
{
    return Put(kScoreQueueKey, identifier, score);
}

void OfflineReportQueue::ClearScores()
{
    Clear(kScoreQueueKey);
}

void OfflineReportQueue::RemoveScore(osk::String* identifier, int64_t score)
{
    Remove(kScoreQueueKey, identifier, score);
}

OSK_DEFINE_CLASS(OfflineReportQueue, kGameImageName, kGameNamespace)
{
    d.StaticClass();
    // Only putting and clearing are registered with the script runtime here; loading, parsing,
    // formatting and removing are left to C++ callers.
    OSK_METHOD(PutAchievement, "identifier", "percent");
    OSK_METHOD(ClearAchievements);
    OSK_METHOD(PutScore, "identifier", "score");
    OSK_METHOD(ClearScores);
}
} // namespace Game
