#pragma once
// Facts about the machine the player runs on.

// Number of processors, read once and cached; at least 1.
int GetProcessorCount();
// Makes GetProcessorCount answer `count` (tests of behaviour on smaller machines); 0 or less
// restores the machine's count.
void SetProcessorCountOverride(int count);
// Physical memory in megabytes (bytes shifted right by 20), read once and cached.
int GetPhysicalMemoryMB();
