/*
 * Routes the shell's screen calls into the live recorder: reports are appended to its lists, and
 * queries are answered from fields the test sets. The table's functions cannot capture, so they
 * reach the recorder through one global pointer. That pointer is set before the table is installed
 * and cleared after it is removed, so an installed entry always finds a recorder.
 */
#include "Classes/Tests/ScreenEngineRecorder.h"

namespace
{
ScreenEngineRecorder* s_Recorder = nullptr;

ScreenEngineRecorder& R()
{
    return *s_Recorder;
}
} // namespace

ScreenEngineRecorder::ScreenEngineRecorder()
{
    // Filled by position, so the lambdas must follow the field order of ShellScreenEntries.
    // Neighbours with the same signature could be swapped without a compile error.
    table = ShellScreenEntries{
        [](unsigned width, unsigned height, int orientation)
        {
            R().sizes.push_back({width, height, orientation});
            // With -1 a reported 3 is answered with 3; with 1 it is answered with 1, while the
            // list still holds 3.
            return R().correctedOrientation >= 0 ? R().correctedOrientation : orientation;
        },
        [](float x, float y, float width, float height) {
            R().safeAreas.push_back({x, y, width, height});
        },
        [](const float* x, const float* y, const float* width, const float* height, int count)
        {
            std::vector<Rect> rects;
            for (int i = 0; i < count; ++i)
                rects.push_back({x[i], y[i], width[i], height[i]});
            R().cutouts.push_back(rects);
        },
        [] { return R().requestedOrientation; },
        [](int orientation) { return orientation >= 1 && (R().allowedMask & (1 << (orientation - 1))) != 0; },
        [] { return R().requestPending; },
        [] { return R().autorotation; },
        [] { return R().maskChanged; },
        []
        {
            ++R().orientationRequestsCleared;
            R().requestPending = false;
            R().maskChanged = false;
        },
        [](int* width, int* height)
        {
            // Each dimension falls back separately: after a report of 750 by 1334, a
            // renderingWidth of 100 gives 100 by 1334. With no report and no override the answer
            // is 0.
            const bool reported = !R().sizes.empty();
            *width = R().renderingWidth >= 0 ? R().renderingWidth : reported ? int(R().sizes.back().width) : 0;
            *height = R().renderingHeight >= 0 ? R().renderingHeight : reported ? int(R().sizes.back().height) : 0;
        },
        [](float) { return R().contentScale; },
        [](TevraDisplaySurfaceBase* surface) { R().surfaceChanges.push_back(surface); },
        [] { ++R().pendingScreenRequestRuns; },
        [] { return R().storyboard.c_str(); },
        [] { return R().sampleCount; },
        [] { return R().linearColor; },
        [] { return R().wideColor; },
        [] { return R().memorylessDepth; },
        [] { return R().depthDisabled; },
        [] { return R().framebufferOnly; },
        [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
            R().detachedBuffers.push_back({static_cast<void*>(color), static_cast<void*>(depth)});
        },
    };
    s_Recorder = this;
    SetShellScreenEntries(&table);
}

ScreenEngineRecorder::~ScreenEngineRecorder()
{
    SetShellScreenEntries(nullptr);
    s_Recorder = nullptr;
}
