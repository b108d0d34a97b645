#pragma once

// The game time particle systems stamp their stops and culls with: the time manager's current
// time, or 0 while no time manager exists (tests that make systems without a player). Main thread.
double ParticleClockNow();
