/*
 * Looks up players by identifier and passes photo requests on to the shared state. A lookup copies
 * its identifiers into the answer's closure, so the caller's list need not outlive the call.
 */
#include "Platform/GameKit/GKPlayer.h"
#include <set>
#include "Platform/GameKit/GameKitState.h"

GKPlayer::GKPlayer(std::string playerID, std::string alias) : m_PlayerID(std::move(playerID)), m_Alias(std::move(alias))
{
}

void GKPlayer::loadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                                         std::function<void(const List&, const GKError*)> handler)
{
    gamekit::detail::Answer(
        [identifiers, handler]()
        {
            GKError error;
            // Checked when the answer runs, so signing out while it is held refuses the request.
            if (gamekit::detail::RequestRefused(error))
            {
                if (handler)
                    handler(List(), &error);
                return;
            }
            // The known players are the signed-in local player and those the record names: both are
            // read once for the whole list rather than copied again for every identifier.
            const gamekit::PlayerSettings local = gamekit::GetPlayer();
            const GameKitRecord record = gamekit::GetRecord();
            List players;
            std::set<std::string> seen;
            for (const std::string& identifier : identifiers)
            {
                // The set drops repeats while the loop keeps the order asked: b, a, b gives b, a
                // when both are known.
                if (!seen.insert(identifier).second)
                    continue;
                // The local player is matched first, so the alias from the settings wins over one
                // the record gives for the same identifier.
                if (identifier == local.playerID)
                    players.push_back(std::make_shared<GKPlayer>(local.playerID, local.alias));
                else if (auto found = record.players.find(identifier); found != record.players.end())
                    players.push_back(std::make_shared<GKPlayer>(found->first, found->second));
            }
            if (handler)
                handler(players, nullptr);
        });
}

void GKPlayer::loadPhotoForSize(int /*size*/, PhotoHandler handler) const
{
    gamekit::detail::LoadPhoto(m_PlayerID, std::move(handler));
}
