#pragma once
// PlayerTests.CommandProbe (in "PlayerTestScripts.dll"): the player's commands and the battle
// camera in the player, west of the map's floor, reported in "CommandProbe ..." lines. It sleeps
// until a finger touches the screen on or after its 15th frame (so runs that only touch the
// interface see nothing of it); that touch wakes it. It then puts up a ground, two blue units
// 2.5 apart and a red unit, a camera rig over them whose camera looks straight down, an
// in-match screen whose world picker and minimap sit under the interface camera in front of
// everything, the blue side's unit commands and the battle's display settings. Each later frame
// it reports what changed: the selection, where the selected units are sent, the attack target,
// the zoom level and the camera's size, and where the rig is.
inline constexpr const char* kCommandProbeClassName = "CommandProbe";
