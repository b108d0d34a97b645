#pragma once
// A Game Center player as another player sees them: an identifier and an alias. The players the
// stand-in knows are the local player (while signed in) and those its record names.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GameKit/GKError.h"

class GKPlayer
{
public:
    GKPlayer(std::string playerID, std::string alias);

    const std::string& playerID() const { return m_PlayerID; }
    const std::string& alias() const { return m_Alias; }

    typedef std::vector<std::shared_ptr<GKPlayer>> List;
    // The known players among the identifiers, in the order asked, each once; unknown ones are
    // left out (none known gives an empty list, not an error).
    static void loadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                                          std::function<void(const List& players, const GKError* error)> handler);

    // The player's photo at a size (0 small); the stand-in's photos are PNG bytes, null with an
    // error when the player has none.
    typedef std::function<void(const std::vector<uint8_t>* png, const GKError* error)> PhotoHandler;
    void loadPhotoForSize(int size, PhotoHandler handler) const;

private:
    std::string m_PlayerID;
    std::string m_Alias;
};
