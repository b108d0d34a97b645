#pragma once
// The platform's own log of what Game Center answered (the system log, not the engine's log).
#include <string>

struct GKError;

void GameCenterSystemLog(const std::string& text);
// The error's localized description, "no error" for none.
std::string GameCenterErrorText(const GKError* error);
