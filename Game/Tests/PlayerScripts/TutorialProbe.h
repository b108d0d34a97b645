#pragma once
// PlayerTests.TutorialProbe (in "PlayerTestScripts.dll"): plays the tutorial scene in the player
// and reports its course in "TutorialProbe ..." lines. On its second frame it puts up what the
// scene does not bring yet: a battle camera looking straight down on the map's centre from 30
// units up at orthographic size 16 (20 pixels a world unit on a 1136 x 640 screen, world +z up
// the screen), the interface camera with an in-match screen whose world picker covers the view,
// the blue side's unit commands, and the player's two starting mechs, assembled at once 2.5
// apart west of the hill (at (-12, -1.25) and (-12, 1.25)). Each later frame it reports what
// changed: the step under way and each step completed, the selection's size, the hill's owner,
// the enemy's structures, the match starting and each end of the match ("match ended 1"), and
// the tutorial's end.
inline constexpr const char* kTutorialProbeClassName = "TutorialProbe";
