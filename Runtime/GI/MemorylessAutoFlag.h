#pragma once
// Raised by the lighting code while the frame's lights allow depth without backing memory; the
// display surfaces read it when the memoryless depth mode is automatic. Main thread only.

namespace gi_detail
{
inline bool g_MemorylessAutoFlag = false;
}

inline bool GetMemorylessAutoFlag()
{
    return gi_detail::g_MemorylessAutoFlag;
}

inline void SetMemorylessAutoFlag(bool raised)
{
    gi_detail::g_MemorylessAutoFlag = raised;
}
