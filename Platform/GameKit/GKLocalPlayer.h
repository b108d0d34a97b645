#pragma once
// The signed-in (or not) player of this device. Sign-in starts when a handler is set: the stand-in
// has no sign-in screen, so the handler is called without one, after the player's state has
// changed as the stand-in's settings say (GameKitState.h). A later settings change does not call
// the handler again.
#include <functional>
#include <string>
#include "Platform/GameKit/GKError.h"
#include "Platform/GameKit/GKPlayer.h"

class GKLocalPlayer
{
public:
    // Null when the framework is absent.
    static GKLocalPlayer* localPlayer();

    bool isAuthenticated() const;
    std::string alias() const;
    std::string playerID() const;
    bool isUnderage() const;

    // (whether a sign-in screen came, the error or null)
    typedef std::function<void(bool hasViewController, const GKError* error)> AuthenticateHandler;
    void setAuthenticateHandler(AuthenticateHandler handler);

    // The local player's photo, as GKPlayer's.
    void loadPhotoForSize(int size, GKPlayer::PhotoHandler handler) const;

    // The stand-in's players have no friends: a signed-in player gets an empty list.
    void loadFriendPlayers(std::function<void(const GKPlayer::List& friends, const GKError* error)> handler);
};
