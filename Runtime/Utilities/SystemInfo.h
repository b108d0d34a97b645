#pragma once
// Facts about the machine the player runs on.

// Number of processors, read once and cached; at least 1.
int GetProcessorCount();
// Processors this process may run on: those of the calling thread's affinity mask (taskset,
// cgroup cpusets), at most GetProcessorCount, at least 1. Read on every call, since the mask can
// change. The override below answers for both.
int GetUsableProcessorCount();
// Makes GetProcessorCount answer `count` (tests of behaviour on smaller machines); 0 or less
// restores the machine's count.
void SetProcessorCountOverride(int count);
// Physical memory in megabytes (bytes shifted right by 20), read once and cached.
int GetPhysicalMemoryMB();
