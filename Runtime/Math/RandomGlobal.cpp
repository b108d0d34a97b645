/*
 * Owns the process-wide generator and fills its state. A static node registers the creation and
 * cleanup functions; creation asks the system source first and falls back to a hash of six values
 * taken from clocks, build, call counter, process and device. The counter and the device query are
 * accessed atomically, while the generator pointer is a plain variable.
 */
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/RandomEntropy.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Utilities/BuildInfo.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/RandomSeedBytes.h"
#include "Runtime/Utilities/SpookyV2.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
Rand* s_GlobalRandom = nullptr;
int32_t s_EntropyCounter = 0;
DeviceIdentifierQuery s_DeviceIdentifierQuery = nullptr;

// Folds the 128-bit hash to 64 bits by XOR, so that data of any length fills one record field. The
// zero seeds make equal bytes give equal results.
uint64_t FoldedSpookyHash(const void* data, size_t length)
{
    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash::Hash128(data, length, &first, &second);
    return first ^ second;
}

void InitializeGlobalRandom(void*)
{
    if (s_GlobalRandom != nullptr)
        return;
    Rand* random = static_cast<Rand*>(TEVRA_MALLOC_ALIGNED(kMemUtility, sizeof(Rand), 4));
    // The state from seed 0 is only a placeholder: FillRandomState replaces it before the pointer
    // is published below.
    new (random) Rand(0);
    FillRandomState(*random, true);
    s_GlobalRandom = random;
}

void CleanupGlobalRandom(void*)
{
    if (s_GlobalRandom == nullptr)
        return;
    // Rand holds four plain words and has no destructor to run, so releasing the memory is enough.
    // Nulling the pointer afterwards lets a later initialization create a new generator.
    TEVRA_FREE(kMemUtility, s_GlobalRandom);
    s_GlobalRandom = nullptr;
}

StaticCallbackNode s_GlobalRandomNode(InitializeGlobalRandom, CleanupGlobalRandom, kStaticCallbackOrderDefault);
} // namespace

void FillRandomStateFromEntropy(Rand& random)
{
    // Six 64-bit fields that differ between processes, runs and calls.
    uint64_t record[6];
    record[0] = static_cast<uint64_t>(GetCurrentTicks());
    record[1] = GetHighPrecisionTicks();

    char versionText[128];
    const int versionLength =
        snprintf(versionText, sizeof(versionText), "%s_%s", kEngineVersionText, kBuildRevisionText);
    record[2] = FoldedSpookyHash(versionText, versionLength > 0 ? static_cast<size_t>(versionLength) : 0);

    // The atomic increment gives concurrent calls distinct values, so two calls within the same
    // clock tick still hash different records.
    record[3] = static_cast<uint64_t>(static_cast<int64_t>(__atomic_add_fetch(&s_EntropyCounter, 1, __ATOMIC_SEQ_CST)));
    record[4] = static_cast<uint64_t>(static_cast<int64_t>(getpid()));

    // Acquire pairs with the release store in SetEntropyDeviceIdentifierQuery: whatever the
    // installing thread wrote before that store is visible when the query runs.
    const DeviceIdentifierQuery query = __atomic_load_n(&s_DeviceIdentifierQuery, __ATOMIC_ACQUIRE);
    const char* vendor = query != nullptr ? query() : nullptr;
    record[5] = FoldedSpookyHash(vendor != nullptr ? vendor : "", vendor != nullptr ? strlen(vendor) : 0);

    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash::Hash128(record, sizeof(record), &first, &second);
    uint32_t words[4];
    memcpy(words, &first, 8);
    memcpy(words + 2, &second, 8);
    random.x = words[0];
    random.y = words[1];
    random.z = words[2];
    random.w = words[3];
}

void SetEntropyDeviceIdentifierQuery(DeviceIdentifierQuery query)
{
    __atomic_store_n(&s_DeviceIdentifierQuery, query, __ATOMIC_RELEASE);
}

void FillRandomState(Rand& random, bool useSystemSource)
{
    uint32_t words[4];
    if (useSystemSource && GetRandomSeedBytes(words, sizeof(words)))
    {
        random.x = words[0];
        random.y = words[1];
        random.z = words[2];
        random.w = words[3];
    }
    else
    {
        FillRandomStateFromEntropy(random);
    }
    // xorshift128 never leaves the all-zero state; such a state would yield only zeros.
    if ((random.x | random.y | random.z | random.w) == 0)
        random.SetSeed(0);
}

Rand* GetGlobalRandom()
{
    return s_GlobalRandom;
}
