#pragma once
// PlayerTests.BuildMenuProbe (in "PlayerTestScripts.dll"): the build menu in the player, north-east
// of the map's floor, reported in "BuildMenuProbe ..." lines. It sleeps until three fingers touch
// the screen at once before its 15th frame (so the runs of the other probes never wake it). Woken,
// it gives the blue side 130 to spend, a structure factory making a bunker (100) and a beacon
// (200), a registry, two unit pads of its own 10 units apart under a camera that looks straight
// down, the blue side's unit commands on a world picker, and a build menu with a slot for each
// product on a panel in front of the picker. Each later frame it reports what changed: whether
// the menu is shown and for which pad, the slots that can be pressed, the money, and what stands
// on each pad.
inline constexpr const char* kBuildMenuProbeClassName = "BuildMenuProbe";
