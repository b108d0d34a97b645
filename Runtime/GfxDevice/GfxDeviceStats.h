#pragma once
// What a device counts while it draws a frame: a current record that the draw paths fill and a
// saved copy. Three counter groups are cleared by a reset; a fixed block set at construction is
// never cleared or copied; the measured time accumulates between BeginFrameStats and
// EndFrameStats.
//
//   device.ResetFrameStats();
//   device.BeginFrameStats();  ... draws ...  device.EndFrameStats();
#include <cstdint>

struct GfxDeviceStats
{
    // Counted by the draw paths.
    struct DrawCounters
    {
        uint32_t drawCalls = 0;
        uint32_t batches = 0;
        uint32_t batchedDrawCalls = 0;
        uint32_t dynamicBatches = 0;
        uint32_t dynamicBatchedMeshes = 0;
        uint64_t triangles = 0;
        uint64_t vertices = 0;
        uint64_t dynamicBatchedTriangles = 0;
        uint64_t dynamicBatchedVertices = 0;
        double dynamicBatchingTime = 0.0;
        // Seconds spent in camera clears.
        double clearTime = 0.0;
    };
    // Set-pass, render target and state changes.
    struct StateCounters
    {
        uint32_t setPassCalls = 0;
        uint32_t renderTargetChanges = 0;
        uint32_t shadowCasters = 0;
    };
    // Set once by the constructor; neither a reset nor a save touches it.
    struct FixedBlock
    {
        int32_t limits[5] = {64, 64, 4, 4, 4};
        uint64_t budget = 0xC000;
        uint64_t reserved = 0;
    };
    // Memory traffic of the frame.
    struct TrafficCounters
    {
        uint64_t bufferUploadBytes = 0;
        uint32_t bufferUploads = 0;
        // The uploads above that went to vertex and to index buffers.
        uint32_t vertexBufferUploads = 0;
        uint64_t vertexBufferUploadBytes = 0;
        uint32_t indexBufferUploads = 0;
        uint64_t indexBufferUploadBytes = 0;
        uint64_t textureUploadBytes = 0;
        uint32_t textureUploads = 0;
    };

    DrawCounters draws;
    StateCounters state;
    FixedBlock fixed;
    TrafficCounters traffic;
    // Seconds on the profiler's clock when the running measurement began.
    double startTime = 0.0;
    // Seconds measured between Begin and End, summed.
    float measuredTime = 0.0f;
    // Written by the render thread: its frame time less its idle time.
    float renderThreadTime = 0.0f;
    bool measuring = false;

    // Clears the three counter groups.
    void Reset();
    // Clears the state counters and the measured time (what a threaded client measures itself).
    void ResetClientStats();
    void BeginMeasure();
    void EndMeasure();
    // The render thread's end: the time since the start, less idleSeconds, goes to the
    // render-thread time (the measured time is the main thread's).
    void EndRenderThreadMeasure(double idleSeconds);
    // The counter groups, the render-thread and the measured time of from.
    void CopyCountersFrom(const GfxDeviceStats& from);
};
