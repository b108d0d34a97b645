#pragma once
// Whether bytes lie in the read-only segments of the program's own image (its code, string
// literals and other constant data). Such bytes never change and never move while the program
// runs, so a pointer to them names the same contents for good: a text found equal once may be
// recognised by its address afterwards. Libraries loaded later are not counted (they may be
// unloaded and their addresses reused), nor is any memory the program can write.
#include <cstddef>

// True when [address, address + size) lies wholly inside one read-only segment of the program.
bool IsProgramReadOnlyData(const void* address, size_t size);
