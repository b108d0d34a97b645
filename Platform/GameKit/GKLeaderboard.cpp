/*
 * Answers a leaderboard request from the scores in the record. The load marks the object as
 * loading and passes a closure to gamekit::detail::Answer, which runs it at once or keeps it until
 * held answers are delivered. The closure calls the member Answer, which checks the settings,
 * filters and sorts the scores and cuts out the range. Settings are read when the closure runs, so
 * a change made while it is held still takes effect.
 */
#include "Platform/GameKit/GKLeaderboard.h"
#include <algorithm>
#include <set>
#include "Platform/GameKit/GameKitState.h"

namespace
{
constexpr int64_t kDaySeconds = 86400;

struct Entry
{
    std::string player;
    int64_t value;
    int64_t date;
};
} // namespace

void GKLeaderboard::loadScoresWithCompletionHandler(std::function<void(const GKScore::List&, const GKError*)> handler)
{
    m_Loading.store(true);
    // The closure shares ownership, so a held answer may outlive the caller's pointer. This needs
    // the object to be owned by a shared_ptr already.
    std::shared_ptr<GKLeaderboard> self = shared_from_this();
    gamekit::detail::Answer([self, handler]() {
        GKScore::List scores;
        GKError error;
        const bool ok = self->Answer(scores, error);
        // Cleared before the handler runs, so the handler sees a finished request and can start
        // another load on this object.
        self->m_Loading.store(false);
        if (handler)
            handler(scores, ok ? nullptr : &error);
    });
}

bool GKLeaderboard::Answer(GKScore::List& scores, GKError& error)
{
    // Each early return leaves the local score, maximum range and title of the last successful
    // load in place.
    if (gamekit::detail::RequestRefused(error))
        return false;
    // An empty player list still counts as given: it chooses nobody and the range is ignored.
    const bool rangeUsed = !m_HasPlayers;
    if (!GameKitRecord::IsStorableText(m_Identifier) || m_TimeScope < GKLeaderboardTimeScopeToday ||
        m_TimeScope > GKLeaderboardTimeScopeAllTime || m_PlayerScope < GKLeaderboardPlayerScopeGlobal ||
        m_PlayerScope > GKLeaderboardPlayerScopeFriendsOnly ||
        (rangeUsed && (m_RangeLocation < 1 || m_RangeLength < 1 || m_RangeLength > kMaxRangeLength)))
    {
        error = {GKErrorInvalidParameter, "The leaderboard request is not valid."};
        return false;
    }

    const gamekit::PlayerSettings localPlayer = gamekit::GetPlayer();
    const std::string& local = localPlayer.playerID;
    const GameKitRecord record = gamekit::GetRecord();
    std::set<std::string> wanted;
    for (const auto& player : m_Players)
        if (player)
            wanted.insert(player->playerID());
    const int64_t now = gamekit::detail::Now();
    // With now at 1000000, today starts at 913600 and the week at 395200. An entry dated exactly
    // at the start is kept.
    const int64_t since = m_TimeScope == GKLeaderboardTimeScopeToday  ? now - kDaySeconds
                          : m_TimeScope == GKLeaderboardTimeScopeWeek ? now - 7 * kDaySeconds
                                                                      : INT64_MIN;
    std::vector<Entry> chosen;
    // The record's map is ordered by player identifier, which the stable sort keeps among equals.
    for (const auto& [key, entry] : record.scores)
    {
        if (key.second != m_Identifier || entry.date < since)
            continue;
        if (m_PlayerScope == GKLeaderboardPlayerScopeFriendsOnly && key.first != local)
            continue;
        if (m_HasPlayers && wanted.count(key.first) == 0)
            continue;
        chosen.push_back({key.first, entry.value, entry.date});
    }
    // For example, 50 set at time 20, 70, and 50 set at time 10 sort to 70, the 50 from time 10,
    // then the other 50.
    std::stable_sort(chosen.begin(), chosen.end(), [](const Entry& a, const Entry& b) {
        return a.value != b.value ? a.value > b.value : a.date < b.date;
    });

    const auto makeScore = [&](const Entry& entry, size_t place) {
        auto score = std::make_shared<GKScore>(m_Identifier);
        score->setValue(entry.value);
        score->m_Date = entry.date;
        score->m_FormattedValue = std::to_string(entry.value);
        // A player the record does not name has no alias.
        auto named = record.players.find(entry.player);
        score->m_Player = std::make_shared<GKPlayer>(
            entry.player, entry.player == local ? localPlayer.alias
                                                : (named != record.players.end() ? named->second : std::string()));
        score->m_Rank = static_cast<int32_t>(std::min<size_t>(place, INT32_MAX));
        return score;
    };
    // Reset first, so a reload that no longer chooses the local player does not keep the old
    // score. The search covers all chosen scores, even those outside the range.
    m_LocalPlayerScore.reset();
    for (size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i].player == local)
            m_LocalPlayerScore = makeScore(chosen[i], i + 1);
    m_MaxRange = static_cast<uint32_t>(std::min<size_t>(chosen.size(), UINT32_MAX));
    m_Title = m_Identifier;

    size_t first = 0;
    size_t end = chosen.size();
    if (rangeUsed)
    {
        // Location 11 and length 25 with 30 scores chosen give first 10 and end 30, so places 11
        // to 30. A location past the last score gives an empty list.
        first = std::min(chosen.size(), static_cast<size_t>(m_RangeLocation - 1));
        end = std::min(chosen.size(), first + static_cast<size_t>(m_RangeLength));
    }
    for (size_t i = first; i < end; ++i)
        scores.push_back(makeScore(chosen[i], i + 1));
    return true;
}
