#pragma once
// Restricts the calling thread to the first `count` processors of its current affinity mask
// and gives the old mask back when it goes out of scope. Threads started meanwhile keep the
// restricted mask. Ok() is false when the thread has fewer processors or the mask is refused.
#include <sched.h>

class ScopedThreadAffinity
{
public:
    explicit ScopedThreadAffinity(int count)
    {
        CPU_ZERO(&m_Previous);
        if (sched_getaffinity(0, sizeof(m_Previous), &m_Previous) != 0 || CPU_COUNT(&m_Previous) < count)
            return;
        cpu_set_t restricted;
        CPU_ZERO(&restricted);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        {
            if (CPU_ISSET(cpu, &m_Previous))
            {
                CPU_SET(cpu, &restricted);
                ++taken;
            }
        }
        m_Applied = sched_setaffinity(0, sizeof(restricted), &restricted) == 0;
    }
    ~ScopedThreadAffinity()
    {
        if (m_Applied)
            sched_setaffinity(0, sizeof(m_Previous), &m_Previous);
    }
    ScopedThreadAffinity(const ScopedThreadAffinity&) = delete;
    ScopedThreadAffinity& operator=(const ScopedThreadAffinity&) = delete;

    bool Ok() const { return m_Applied; }

private:
    cpu_set_t m_Previous;
    bool m_Applied = false;
};
