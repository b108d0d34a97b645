/*
 * Answers address queries from a table of the program's non-writable loaded segments, gathered
 * through dl_iterate_phdr. Builds for platforms other than Linux gather nothing, so every query
 * there returns false.
 */
#include "Runtime/Utilities/ProgramReadOnlyData.h"
#include <cstdint>
#if defined(__linux__)
#include <link.h>
#endif

namespace
{
struct Segment
{
    uintptr_t begin;
    uintptr_t end;
};

struct ReadOnlySegments
{
    // An executable has a handful of loadable segments; more than this are not looked at.
    static constexpr int kMaxSegments = 16;
    Segment segments[kMaxSegments];
    int count = 0;
};

#if defined(__linux__)
int AddProgramSegments(dl_phdr_info* info, size_t, void* userData)
{
    // The program itself comes first; the libraries after it are left out.
    ReadOnlySegments& found = *static_cast<ReadOnlySegments*>(userData);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && found.count < ReadOnlySegments::kMaxSegments; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0 || header.p_memsz == 0)
            continue;
        const uintptr_t begin = static_cast<uintptr_t>(info->dlpi_addr + header.p_vaddr);
        found.segments[found.count++] = Segment{begin, begin + static_cast<uintptr_t>(header.p_memsz)};
    }
    // A non-zero return ends the iteration after the first object, which keeps libraries out of
    // the table.
    return 1;
}
#endif

ReadOnlySegments FindReadOnlySegments()
{
    ReadOnlySegments found;
#if defined(__linux__)
    dl_iterate_phdr(AddProgramSegments, &found);
#endif
    return found;
}
} // namespace

bool IsProgramReadOnlyData(const void* address, size_t size)
{
    // Gathered on the first call; the language runs this initialisation once even with concurrent
    // callers.
    static const ReadOnlySegments segments = FindReadOnlySegments();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < segments.count; ++i)
    {
        const Segment& segment = segments.segments[i];
        // Comparing size with the room left avoids computing address + size, which could wrap. In
        // a segment from 0x1000 to 0x2000, address 0x1ff0 accepts 16 bytes but not 17.
        if (begin >= segment.begin && begin < segment.end && size <= segment.end - begin)
            return true;
    }
    return false;
}
