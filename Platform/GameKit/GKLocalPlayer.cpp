/*
 * Connects the local player to the shared state in GameKitState: the object has no fields of its
 * own, and its getters read the settings at each call. Requests go through
 * gamekit::detail::Answer, so they use the state found when the answer runs. Setting the
 * authenticate handler is what turns a player who signs in into an authenticated one.
 */
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GameKitState.h"

GKLocalPlayer* GKLocalPlayer::localPlayer()
{
    static GKLocalPlayer s_Player;
    return gamekit::IsFrameworkAvailable() ? &s_Player : nullptr;
}

bool GKLocalPlayer::isAuthenticated() const
{
    return gamekit::detail::IsAuthenticated();
}

// Empty until signed in, although the settings may already hold an alias.
std::string GKLocalPlayer::alias() const
{
    return isAuthenticated() ? gamekit::GetPlayer().alias : std::string();
}

std::string GKLocalPlayer::playerID() const
{
    return isAuthenticated() ? gamekit::GetPlayer().playerID : std::string();
}

bool GKLocalPlayer::isUnderage() const
{
    return isAuthenticated() && gamekit::GetPlayer().underage;
}

void GKLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler)
{
    if (!handler)
        return;
    gamekit::detail::Answer(
        [handler]()
        {
            if (gamekit::detail::FailAnswers())
            {
                const GKError error{GKErrorCommunicationsFailure, "The Game Center server could not be reached."};
                handler(false, &error);
                return;
            }
            // A SignsIn player passes this check and is authenticated below, before the handler is
            // called, so the handler can already read the alias and identifier.
            const gamekit::PlayerState state = gamekit::GetPlayer().state;
            if (state == gamekit::PlayerState::SignedOut && !gamekit::detail::IsAuthenticated())
            {
                const GKError error{GKErrorCancelled,
                                    "The requested operation has been cancelled or disabled by the user."};
                handler(false, &error);
                return;
            }
            gamekit::detail::SetAuthenticated(true);
            handler(false, nullptr);
        });
}

void GKLocalPlayer::loadFriendPlayers(std::function<void(const GKPlayer::List&, const GKError*)> handler)
{
    gamekit::detail::Answer(
        [handler]()
        {
            GKError error;
            // The list is empty either way; the error alone tells a refusal from having no
            // friends.
            const bool refused = gamekit::detail::RequestRefused(error);
            if (handler)
                handler(GKPlayer::List(), refused ? &error : nullptr);
        });
}

void GKLocalPlayer::loadPhotoForSize(int /*size*/, GKPlayer::PhotoHandler handler) const
{
    // The identifier is taken now, not when the answer runs, and is empty while signed out.
    gamekit::detail::LoadPhoto(playerID(), std::move(handler));
}
