/*
 * Seeds and steps the module's shared random generator and gives its millisecond clock. A static
 * callback node creates and seeds the one shared state and frees it again. Code that asks for it
 * outside that span gets null. PradlinkNextRandom works on whichever state it is handed and takes
 * no lock.
 */
#include "Modules/Pradlink/PradlinkUtility.h"
#include <atomic>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
PradlinkRandomState* s_PradlinkRandom = nullptr;

// Spreads each input bit over the whole word, so clock values that differ by little give unlike
// seeds. Zero stays zero.
uint64_t PradlinkMix(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDULL;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ULL;
    value ^= value >> 33;
    return value;
}

void PradlinkCreateRandom(void*)
{
    s_PradlinkRandom = static_cast<PradlinkRandomState*>(TEVRA_MALLOC(kMemNetwork, sizeof(PradlinkRandomState)));
    PradlinkSeedRandom(*s_PradlinkRandom);
}

void PradlinkFreeRandom(void*)
{
    if (s_PradlinkRandom != nullptr)
        TEVRA_FREE(kMemNetwork, s_PradlinkRandom);
    s_PradlinkRandom = nullptr;
}

StaticCallbackNode s_PradlinkRandomNode(&PradlinkCreateRandom, &PradlinkFreeRandom, -5000);
} // namespace

uint32_t PradlinkNextRandom(PradlinkRandomState& state)
{
    // From {1, 2, 3, 4}: t is 1 ^ 2048 = 2049, and the new w is 4 ^ 0 ^ 2049 ^ 8 = 2061.
    const uint32_t t = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
    return state.w;
}

PradlinkRandomState* GetPradlinkRandomState()
{
    return s_PradlinkRandom;
}

uint32_t PradlinkMillisecondsNow()
{
    // Goes through 64 bits because converting a double too large for uint32_t directly is
    // undefined. 4294968 seconds wraps to 704.
    return static_cast<uint32_t>(static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0));
}

void PradlinkSeedRandom(PradlinkRandomState& state)
{
    uint32_t words[4] = {0, 0, 0, 0};
    if (getrandom(words, sizeof(words), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(words)))
    {
        static std::atomic<uint64_t> counter{0};
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const uint64_t a = PradlinkMix(static_cast<uint64_t>(now.tv_sec) * 1000000007ULL ^ static_cast<uint64_t>(now.tv_nsec));
        // The counter keeps two seedings within one clock tick apart.
        const uint64_t b = PradlinkMix(a ^ (static_cast<uint64_t>(getpid()) << 32) ^ counter.fetch_add(1));
        words[0] = static_cast<uint32_t>(a);
        words[1] = static_cast<uint32_t>(a >> 32);
        words[2] = static_cast<uint32_t>(b);
        words[3] = static_cast<uint32_t>(b >> 32);
    }
    // xorshift128 never leaves the all-zero state.
    if ((words[0] | words[1] | words[2] | words[3]) == 0)
        words[3] = 1;
    state = PradlinkRandomState{words[0], words[1], words[2], words[3]};
}
