#pragma once
// Backoff for spin loops: 99 processor yield hints, then one yield of the time slice, and again.
#include <sched.h>

class SpinWait
{
public:
    void Spin()
    {
        if (++m_Count < 100)
        {
            CpuRelax();
            return;
        }
        m_Count = 0;
        sched_yield();
    }

    static void CpuRelax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        __asm__ __volatile__("yield");
#endif
    }

private:
    int m_Count = 0;
};
