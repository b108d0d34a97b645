#pragma once
// What Game Center remembers for each player on this platform: achievement progress and the best
// score of each leaderboard, kept in a text file so that it outlives the process (tests and the
// shell can read it back). The scores of every player in the file make up the leaderboards; the
// players named in it are those Game Center can look up by identifier. One line per entry,
// tab-separated:
//
//   tevra-gamekit-record 1
//   player <player id> <alias>
//   achievement <player id> <identifier> <percent 0..100> <seconds since 1970>
//   score <player id> <leaderboard> <value> <seconds since 1970>
//
// Numbers are written in one invariant form. A file that does not read back whole (unknown
// line, missing or bad field, duplicate entry, no header) is refused: the error is logged, the
// record stays empty and is never written, so the bad file is kept as it is.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

struct GameKitAchievementEntry
{
    double percentComplete = 0.0;
    int64_t lastReportedDate = 0;
};

struct GameKitScoreEntry
{
    int64_t value = 0;
    int64_t date = 0;
};

class GameKitRecord
{
public:
    typedef std::pair<std::string, std::string> Key; // player id, identifier

    // Reads text into this record; false (with the reason in error) leaves it empty.
    bool Parse(std::string_view text, std::string& error);
    std::string Format() const;

    std::map<Key, GameKitAchievementEntry> achievements;
    std::map<Key, GameKitScoreEntry> scores;
    std::map<std::string, std::string> players; // player id -> alias

    // Whether a text can be one field of the file: not empty, no tab, line break or other
    // control character.
    static bool IsStorableText(std::string_view text);
};
