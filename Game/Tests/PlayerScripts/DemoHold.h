#pragma once
// The probes look at the battle map as it stands, without the battle that it runs by itself: on
// waking, before anything of the map starts, the probe holds the map's demonstration (its
// producer, commanders, loadouts and camera rig) and the match rules that would start it.
namespace PlayerTests
{
void HoldDemonstration();
} // namespace PlayerTests
