#pragma once
// The scripting runtime's side of the player loop while it runs: the script classes of the
// phases and systems, and the calls of script delegates that script-defined systems make.
void InstallPlayerLoopScripting();
void RemovePlayerLoopScripting();
