#pragma once
// The present as the shell sees it: at present time the graphics device hands the shell a record
// of the frame's statistics, and the shell presents its displays (or does nothing while it runs
// frames outside its display link or while the application is resigned).
//
//   SetShellPresentCallback(&ShellPresentCallback);   // the shell, at launch
//   PresentWithStats(m_FrameCount, m_PresentCount);   // the device, in its present
//
// Main thread, or the graphics device's thread when rendering is threaded.
#include <cstdint>

// The statistics record handed to the shell's present callback; the shell passes it through
// without reading it. Nine unsigned 64-bit values, two signed 32-bit, one unsigned 64-bit, three
// signed 32-bit, one unsigned 64-bit and eight signed 32-bit, in this order.
struct TevraFrameStats
{
    // Frames the device ended and presents it made, this one included.
    uint64_t deviceFrameCount;
    uint64_t devicePresentCount;
    uint64_t reserved64[7];
    int32_t reserved32[2];
    uint64_t reserved64b;
    int32_t reserved32b[3];
    uint64_t reserved64c;
    int32_t reserved32c[8];
};

typedef void (*ShellPresentFunction)(const TevraFrameStats* stats);

// The shell's present callback; null (the default) removes it.
void SetShellPresentCallback(ShellPresentFunction callback);
ShellPresentFunction GetShellPresentCallback();

// Fills the record from the device's counters and hands it to the shell's present callback, if
// one is installed.
void PresentWithStats(uint64_t deviceFrameCount, uint64_t devicePresentCount);
