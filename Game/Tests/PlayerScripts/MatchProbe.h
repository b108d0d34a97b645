#pragma once
// PlayerTests.MatchProbe (in "PlayerTestScripts.dll"): watches a battle scene of the shipped
// content, entered from the menu, and reports what a player would see in "MatchProbe ..." lines;
// it changes nothing. At start: the briefing's texts, the match kind and the bot level the menu
// left. Each frame, whatever changed: the page shown with the game time running or stopped and
// the match waiting, running or ended; the selection's size; the player's money and supply; the
// player's structures and mechs and the enemy's, the units with their places on the ground; each
// pad's occupant; and the result screen's title, time and counts.
inline constexpr const char* kMatchProbeClassName = "MatchProbe";
