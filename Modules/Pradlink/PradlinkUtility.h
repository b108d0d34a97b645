#pragma once
// Small routines of the low-level networking module: its random generator (Marsaglia's
// xorshift128 over four words, seeded at start-up) and its millisecond clock.
#include <cstdint>

struct PradlinkRandomState
{
    uint32_t x, y, z, w;
};

// One xorshift128 step on the state; the new last word.
uint32_t PradlinkNextRandom(PradlinkRandomState& state);
// The module's own state (seeded at start-up, freed at shutdown); null outside that time.
PradlinkRandomState* GetPradlinkRandomState();
// Seconds since start-up as whole milliseconds, wrapping at 32 bits.
uint32_t PradlinkMillisecondsNow();
// Fills the state from the system's random source, or failing that from the clock, the process
// and a counter; never all zero.
void PradlinkSeedRandom(PradlinkRandomState& state);
