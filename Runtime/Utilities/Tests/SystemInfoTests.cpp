/*
 * Compares the processor counts and memory size the code reports with figures parsed from Linux's
 * own files under /sys and /proc. The count of the machine and the count usable by the thread are
 * checked apart: an affinity mask lowers the second and leaves the first. An override replaces
 * both until it is set back to 0.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>
#include "Runtime/Testing/ScopedThreadAffinity.h"
#include "Runtime/Utilities/SystemInfo.h"

// What the kernel itself reports, read from its own files rather than through the calls the
// code makes.
namespace
{
// The online processors: a list of ranges such as "0-3,6,8-11".
int CountOnlineProcessors()
{
    std::ifstream file("/sys/devices/system/cpu/online");
    std::string list;
    // An unreadable file gives -1, which the test's check for a positive count turns into a
    // failure.
    if (!std::getline(file, list))
        return -1;
    int count = 0;
    std::stringstream ranges(list);
    std::string range;
    while (std::getline(ranges, range, ','))
    {
        const size_t dash = range.find('-');
        // Without a dash, find returns npos and substr takes the whole entry, so "6" is read as a
        // range of one.
        const int first = std::stoi(range.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        // Both ends count: "0-3,6,8-11" adds 4, 1 and 4 and gives 9.
        count += last - first + 1;
    }
    return count;
}

long long MemTotalKilobytes()
{
    std::ifstream file("/proc/meminfo");
    std::string name;
    long long kilobytes = -1;
    while (file >> name)
    {
        if (name == "MemTotal:")
        {
            file >> kilobytes;
            break;
        }
        // Drops the rest of the line, so the next read starts at the name on the following line
        // and not at a value or unit.
        file.ignore(1 << 16, '\n');
    }
    return kilobytes;
}
} // namespace

TEST(SystemInfo, ProcessorCountFromSystem)
{
    const int expected = CountOnlineProcessors();
    ASSERT_GT(expected, 0);
    EXPECT_EQ(expected, GetProcessorCount());
    // Asked twice, because a repeated call must give the same answer as the first.
    EXPECT_EQ(expected, GetProcessorCount());
}

TEST(SystemInfo, UsableProcessorsFollowTheAffinityMask)
{
    const int all = GetProcessorCount();
    EXPECT_LE(GetUsableProcessorCount(), all);
    for (int allowed : {1, 2, 3})
    {
        ScopedThreadAffinity affinity(allowed);
        // Where the mask could not be applied, this number of processors is left unchecked and the
        // test goes on.
        if (!affinity.Ok())
            continue;
        EXPECT_EQ(allowed, GetUsableProcessorCount()) << allowed << " processors allowed";
        // The machine's count stays what the kernel reports.
        EXPECT_EQ(all, GetProcessorCount());
    }
}

TEST(SystemInfo, ProcessorCountOverrideAnswersForUsableProcessorsToo)
{
    ScopedThreadAffinity affinity(1);
    // Six is set while the thread may use one processor, which shows that the override wins over
    // the mask.
    SetProcessorCountOverride(6);
    EXPECT_EQ(6, GetProcessorCount());
    EXPECT_EQ(6, GetUsableProcessorCount());
    // Zero ends the override. Without this call the tests that follow would still get 6.
    SetProcessorCountOverride(0);
    EXPECT_EQ(CountOnlineProcessors(), GetProcessorCount());
}

TEST(SystemInfo, PhysicalMemoryInMegabytes)
{
    const long long kilobytes = MemTotalKilobytes();
    ASSERT_GT(kilobytes, 0);
    // The division rounds down, so 2047 kilobytes would count as 1 megabyte.
    EXPECT_EQ(static_cast<int>(kilobytes / 1024), GetPhysicalMemoryMB());
    EXPECT_EQ(GetPhysicalMemoryMB(), GetPhysicalMemoryMB());
}
