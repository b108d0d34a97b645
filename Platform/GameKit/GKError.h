#pragma once
// An error that a Game Center request answers with: a code of the framework's error domain and
// the text shown to the player.
#include <string>

enum GKErrorCode
{
    GKErrorUnknown = 1,
    GKErrorCancelled = 2,
    GKErrorCommunicationsFailure = 3,
    GKErrorNotAuthenticated = 6,
    GKErrorInvalidParameter = 17,
};

struct GKError
{
    GKErrorCode code = GKErrorUnknown;
    std::string localizedDescription;
};
