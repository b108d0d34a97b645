#include <gtest/gtest.h>
#include <unistd.h>
#include "Runtime/Utilities/SystemInfo.h"

TEST(SystemInfo, ProcessorCountFromSystem)
{
    int count = GetProcessorCount();
    EXPECT_GE(count, 1);
    EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), count);
    EXPECT_EQ(count, GetProcessorCount());
}

TEST(SystemInfo, PhysicalMemoryInMegabytes)
{
    unsigned long long bytes = static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) *
                               static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    int megabytes = GetPhysicalMemoryMB();
    EXPECT_GT(megabytes, 0);
    EXPECT_EQ(static_cast<int>(bytes >> 20), megabytes);
    EXPECT_EQ(megabytes, GetPhysicalMemoryMB());
}
