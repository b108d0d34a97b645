#pragma once
// PlayerTests.DuelProbe (in "PlayerTestScripts.dll"): a duel and two volleys of the game's own
// content in the player, away from the map's units, reported in "DuelProbe ..." lines.
// Blue (a crawler with an autocannon) and Red (a sprinter with an autocannon) each arrive in a
// drop pod from the resources; when the pod has landed, the mech is taken from the pool on the
// ground below it and assembled. The two close in on each other and fire until one dies; the
// probe reports the hits, the dead mech back in the pool whole with its parts, its wreck on the
// ground and the wreck going back to the pool once when it has played. Meanwhile a mech with a
// missile launcher and one with a howitzer each release one volley at a mech standing still,
// and the probe reports the shots and the damage of each hit. For a missile, a shell and a tracer it
// reports that the shot's trail is drawn while it flies and leaves the scene with the shot.
inline constexpr const char* kDuelProbeClassName = "DuelProbe";
