#pragma once
// PlayerTests.TutorialProbe (in "PlayerTestScripts.dll"): watches the tutorial scene play in the
// player and reports its course in "TutorialProbe ..." lines; it changes nothing in the scene. On
// its second frame it finds the tutorial, the unit commands, the match rules, the two sides and
// the battle camera ("ready", or "finds no ..." when one is missing). Each later frame it reports
// what changed: the blue side's strength with its units' positions (x, z), the step under way and
// each step completed, the selection's size, the hill's owner, the enemy's structures, the match
// starting and each end of the match ("match ended 1"), and the tutorial's end.
inline constexpr const char* kTutorialProbeClassName = "TutorialProbe";
