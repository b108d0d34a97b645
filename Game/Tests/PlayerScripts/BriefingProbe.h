#pragma once
// PlayerTests.BriefingProbe (in "PlayerTestScripts.dll"): the battle screens in the battle scene
// when it is entered from the menu (the briefing's texts stored; a first scene of a run has none
// and the probe does nothing). In Awake it puts up, under an interface camera of its own (one unit
// a pixel of the 1136 x 640 reference screen), a screen navigator over a ready briefing (start
// button at the centre), the HUD (menu button at 400, 200), the pause page (resume at -200, -200,
// give up at 0, -200) and the result page, and the player's controller that answers them. In
// Start it reports what the menu's match start left for the battle ("BriefingProbe
// briefing <title>, <caption>, against <opponent>, picture <path>; match kind <k>, bot level
// <n>"); then, whenever it changes, the page shown, whether game time runs and the match's state
// ("BriefingProbe page <name>, game time running|stopped, match waiting|running|ended <n>", n
// the count of the times the match stopped running, then ", rated|unrated result <title>" once
// the result page shows one).
inline constexpr const char* kBriefingProbeClassName = "BriefingProbe";
