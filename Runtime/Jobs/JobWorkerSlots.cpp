/*
 * Hands out slot numbers from an atomic bitmap, two 64-bit words with one bit per slot, and keeps
 * the recovery buffers and each thread's context word beside it.
 */
#include "Runtime/Jobs/JobWorkerSlots.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
constexpr int kSlotWords = kMaxJobWorkerSlots / 64;
uint64_t s_UsedSlots[kSlotWords];
jmp_buf s_RecoveryBuffers[kMaxJobWorkerSlots];
thread_local uint32_t t_JobContextWord = 0;
} // namespace

int AcquireJobWorkerSlot()
{
    for (int word = 0; word < kSlotWords; ++word)
    {
        uint64_t used = AtomicLoadRelaxed(&s_UsedSlots[word]);
        // A full word is skipped, which also keeps __builtin_ctzll from seeing 0, for which its
        // result is undefined.
        while (used != ~0ull)
        {
            // Lowest free bit first: with bits 0 to 2 taken in word 1, bit is 3 and the slot is
            // 67.
            int bit = __builtin_ctzll(~used);
            if (AtomicCompareExchange(&s_UsedSlots[word], &used, used | (1ull << bit)))
                return word * 64 + bit;
        }
    }
    return -1;
}

void ReleaseJobWorkerSlot(int slot)
{
    if (slot < 0 || slot >= kMaxJobWorkerSlots)
        return;
    AtomicFetchAnd(&s_UsedSlots[slot / 64], ~(1ull << (slot % 64)));
}

int GetUsedJobWorkerSlotCount()
{
    int count = 0;
    for (int word = 0; word < kSlotWords; ++word)
        count += __builtin_popcountll(AtomicLoadRelaxed(&s_UsedSlots[word]));
    return count;
}

uint32_t GetJobContextWord()
{
    return t_JobContextWord;
}

void SetJobContextWord(uint32_t word)
{
    t_JobContextWord = word;
}

jmp_buf* GetJobWorkerSlotRecoveryBuffer(int slot)
{
    if (slot < 0 || slot >= kMaxJobWorkerSlots)
        return nullptr;
    return &s_RecoveryBuffers[slot];
}
