#pragma once
// Worker slots and the per-thread job context word.
//
// A thread that runs jobs holds one of a fixed pool of slots: job workers for their whole life,
// other threads for the duration of a script job call. The context word of the thread records
// the slot and what the current call runs:
//   bit 28 (kJobContextHasSlot)  the thread holds a slot
//   bit 29 (kJobContextScript)   the current script job call runs script code
//   bit 30 (kJobContextCompiled) the current script job call runs natively compiled code
//   word & kJobContextSlotMask   the slot number
// 0 means no slot. Each slot owns a recovery buffer that a compiled job's abort jumps back to.
#include <csetjmp>
#include <cstdint>

enum JobContextBits : uint32_t
{
    kJobContextHasSlot = 0x10000000u,
    kJobContextScript = 0x20000000u,
    kJobContextCompiled = 0x40000000u,
    kJobContextSlotMask = 0x8FFFFFFFu,
};

constexpr int kMaxJobWorkerSlots = 128;

// A free slot number, or -1 when all are taken.
int AcquireJobWorkerSlot();
void ReleaseJobWorkerSlot(int slot);
int GetUsedJobWorkerSlotCount();

uint32_t GetJobContextWord();
void SetJobContextWord(uint32_t word);

// The slot's recovery buffer; null for a number outside the pool.
jmp_buf* GetJobWorkerSlotRecoveryBuffer(int slot);
