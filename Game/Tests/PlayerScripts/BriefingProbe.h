#pragma once
// PlayerTests.BriefingProbe (in "PlayerTestScripts.dll"): in the battle scene's Start, reports
// what the menu's match start left for the battle ("BriefingProbe ..." lines): the briefing's
// four stored texts, the stored match kind and the chosen bot level's number. A battle scene
// entered without a briefing (the first scene of a run) reports nothing.
inline constexpr const char* kBriefingProbeClassName = "BriefingProbe";
