#pragma once
// PlayerTests.AnimationProbe (in "PlayerTestScripts.dll"): watches a battle scene of the shipped
// content and reports which kinds of animated part play; it changes nothing. Each frame it looks
// at every active legacy animation component and the children with renderers it animates (a structure's "Body",
// a chassis's "Legs" or "Tracks", a wreck's "Wreck", a drop pod's "Pod"): those rest at their
// parent's origin, unturned and unscaled, and nothing but their clips moves them, so a child away
// from that rest pose was written by the animation. The first frame each kind (the child's
// name) is seen so is reported: "AnimationProbe Pod moves (frame 93, Arrival(Clone))". The first
// frame a state whose name ends in "Walk" is enabled with at least half the weight is reported as
// well: "AnimationProbe SprinterWalk walks (frame 240, Sprinter(Clone))".
inline constexpr const char* kAnimationProbeClassName = "AnimationProbe";
