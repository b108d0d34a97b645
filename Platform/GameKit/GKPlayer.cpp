#include "Platform/GameKit/GKPlayer.h"
#include <set>
#include "Platform/GameKit/GameKitState.h"

GKPlayer::GKPlayer(std::string playerID, std::string alias) : m_PlayerID(std::move(playerID)), m_Alias(std::move(alias))
{
}

void GKPlayer::loadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                                         std::function<void(const List&, const GKError*)> handler)
{
    gamekit::detail::Answer([identifiers, handler]() {
        GKError error;
        if (gamekit::detail::RequestRefused(error))
        {
            if (handler)
                handler(List(), &error);
            return;
        }
        List players;
        std::set<std::string> seen;
        for (const std::string& identifier : identifiers)
            if (seen.insert(identifier).second)
                if (std::shared_ptr<GKPlayer> player = gamekit::detail::FindPlayer(identifier))
                    players.push_back(std::move(player));
        if (handler)
            handler(players, nullptr);
    });
}

namespace gamekit::detail
{
std::shared_ptr<GKPlayer> FindPlayer(const std::string& playerID)
{
    const PlayerSettings local = GetPlayer();
    if (IsAuthenticated() && playerID == local.playerID)
        return std::make_shared<GKPlayer>(local.playerID, local.alias);
    const GameKitRecord record = GetRecord();
    auto found = record.players.find(playerID);
    return found != record.players.end() ? std::make_shared<GKPlayer>(found->first, found->second) : nullptr;
}
} // namespace gamekit::detail
