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

// The player's record of the current frame's timing: seven 64-bit values and one 32-bit value,
// written by the device's present before it hands the statistics record to the shell. Times are
// 100-nanosecond ticks since 1970 (0 where the device keeps no frame timing).
struct FrameTimeRecord
{
    // Frames the device ended and presents it made, this one included.
    uint64_t frameCount;
    uint64_t presentCount;
    uint64_t frameStartTime;
    uint64_t previousFrameStartTime;
    uint64_t previousFrameEndTime;
    uint64_t firstFrameTime;
    // The previous frame's CPU time, end to end.
    uint64_t previousCpuFrameTime;
    int32_t syncInterval;
};

// The process-wide record (the present's thread writes it).
FrameTimeRecord& GetFrameTimeRecord();

// The statistics record handed to the shell's present callback; the shell passes it through
// without reading it. Nine unsigned 64-bit values, two signed 32-bit, one unsigned 64-bit, three
// signed 32-bit, one unsigned 64-bit and eight signed 32-bit, in this order: the frame-time
// record's seven 64-bit values and its 32-bit value, and the device's frame counters (64-bit
// counters narrowed where the field is 32-bit).
struct TevraFrameStats
{
    uint64_t frameCount;
    uint64_t presentCount;
    uint64_t frameStartTime;
    uint64_t previousFrameStartTime;
    uint64_t previousFrameEndTime;
    uint64_t firstFrameTime;
    uint64_t previousCpuFrameTime;
    // Primitives drawn, kept twice (as triangles and as primitives).
    uint64_t triangles;
    uint64_t primitives;
    int32_t syncInterval;
    int32_t drawCalls;
    uint64_t vertices;
    int32_t batches;
    int32_t renderTargetChanges;
    int32_t setPassCalls;
    uint64_t bufferUploadBytes;
    int32_t vertexBufferUploads;
    int32_t vertexBufferUploadBytes;
    int32_t indexBufferUploads;
    int32_t indexBufferUploadBytes;
    int32_t bufferUploads;
    int32_t textureUploads;
    int32_t textureUploadBytes;
    int32_t batchedDrawCalls;
};
static_assert(sizeof(TevraFrameStats) == 9 * 8 + 2 * 4 + 8 + 3 * 4 + 4 /*padding*/ + 8 + 8 * 4,
              "TevraFrameStats keeps the shell's layout");

typedef void (*ShellPresentFunction)(const TevraFrameStats* stats);

// The shell's present callback; null (the default) removes it.
void SetShellPresentCallback(ShellPresentFunction callback);
ShellPresentFunction GetShellPresentCallback();

// Copies the frame-time record into the start of a statistics record.
void CopyFrameTimeRecord(const FrameTimeRecord& record, TevraFrameStats& stats);

// Stores the device's counts in the frame-time record and hands the shell a record carrying it
// (no frame counters), if a callback is installed.
void PresentWithStats(uint64_t deviceFrameCount, uint64_t devicePresentCount);
