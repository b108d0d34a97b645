#pragma once
// Test helper: a table of the engine's screen entries that records what the shell reports and
// answers what the test sets. Installed for its lifetime (one at a time).
#include <string>
#include <vector>
#include "Classes/ScreenEngineEntries.h"

struct ScreenEngineRecorder
{
    ScreenEngineRecorder();
    ~ScreenEngineRecorder();
    ScreenEngineRecorder(const ScreenEngineRecorder&) = delete;
    ScreenEngineRecorder& operator=(const ScreenEngineRecorder&) = delete;

    struct SizeReport
    {
        unsigned width, height;
        int orientation;
    };
    struct Rect
    {
        float x, y, width, height;
    };

    // What the shell reported.
    std::vector<SizeReport> sizes;
    std::vector<Rect> safeAreas;
    std::vector<std::vector<Rect>> cutouts;
    std::vector<TevraDisplaySurfaceBase*> surfaceChanges;
    std::vector<std::pair<void*, void*>> detachedBuffers;
    int orientationRequestsCleared = 0;
    int pendingScreenRequestRuns = 0;

    // What the engine answers.
    int correctedOrientation = -1; // -1: the orientation reported
    int requestedOrientation = 1;
    int allowedMask = 0; // engine bits: orientation o is bit (o - 1)
    bool requestPending = false;
    bool autorotation = false;
    bool maskChanged = false;
    int renderingWidth = -1; // -1: the last reported size
    int renderingHeight = -1;
    float contentScale = -1.0f;
    std::string storyboard;
    int sampleCount = 1;
    int linearColor = 0;
    int wideColor = 0;
    int memorylessDepth = 0;
    int depthDisabled = 0;
    int framebufferOnly = 0;

    ShellScreenEntries table;
};
