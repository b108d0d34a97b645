#pragma once
// PlayerTests.ParticleProbe (in "PlayerTestScripts.dll"): watches a battle scene of the shipped
// content and reports which particle effects come alive; it changes nothing. Each frame it looks
// at every particle system and reports the first frame each effect (its game object's name,
// without the pool's "(Clone)") has live particles: "ParticleProbe Smoke alive (frame 812, 14)".
inline constexpr const char* kParticleProbeClassName = "ParticleProbe";
