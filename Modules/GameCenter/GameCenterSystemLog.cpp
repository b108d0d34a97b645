#include "Modules/GameCenter/GameCenterSystemLog.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/GameKit/GKError.h"

void GameCenterSystemLog(const std::string& text)
{
    NSLog("%s", text.c_str());
}

std::string GameCenterErrorText(const GKError* error)
{
    return error != nullptr ? error->localizedDescription : std::string("no error");
}
