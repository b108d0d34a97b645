#pragma once
// PlayerTests.MenuProbe (in "PlayerTestScripts.dll"): watches the menu scene of the shipped
// content and reports in "MenuProbe ..." lines what the player's preferences hold; it changes
// nothing. On its second frame (the services have started by then) and whenever it changes: the
// matches played, the last result, the win streak, the rating and rank and whether the
// introduction is done; each achievement and score of the settings service with its stored
// value; whether Game Center has signed the player in, and the reports waiting in the offline
// queue.
inline constexpr const char* kMenuProbeClassName = "MenuProbe";
