#pragma once
// The platform's OpenGL ES contexts as the OpenGL ES device uses them: one main context, made
// once for the chosen API, made current on the thread that owns the device and cleared from it
// when another thread takes the device over; and the frame hand-over at present. Headless: the
// contexts are Mesa's surfaceless ones (Platform/EGL) and presenting draws nowhere.
//
//   if (!CreateMasterGraphicsContextGLES(3)) ...    // current on this thread afterwards
//   ClearCurrentContextGLES();                       // before another thread takes the device
//   MakeMainContextCurrentGLES();                    // on the thread that takes it
#include <cstdint>
#include <vector>

// api: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 a core desktop context (the desktop levels). Makes the
// main context, makes it current on the calling thread and forgets the surface records. False
// (logged) when the driver refuses or a main context exists already.
bool CreateMasterGraphicsContextGLES(int api);
// A context (EAGLContext*) whose share group the main context joins when its API is the main
// context's (the shell's, so its display buffers are the device's too); null for none.
void SetMainContextShareGroupGLES(void* context);
// Makes the main context current on the calling thread; false (logged) without one.
bool MakeMainContextCurrentGLES();
// No context is current on the calling thread afterwards.
void ClearCurrentContextGLES();
// Forgets the platform's GL surface records (device shutdown).
void ReleaseSurfacesGLES();
// The calling thread's current context handle, or null.
void* GetCurrentGLContext();
// The main context's handle, or null.
void* GetMainGLContext();
// Ends the main context (clearing it where current); shutdown and tests.
void DestroyMasterGraphicsContextGLES();

// The device's statistics of the frame being presented, for the frame report.
struct FrameStatsGLES
{
    int drawCalls = 0;
    int batches = 0;
    int64_t primitives = 0;
    int64_t vertices = 0;
    int64_t uploads = 0;
};
// Hands the finished frame over: the main context's work is flushed and the statistics kept for
// the frame report.
void PresentGLES(const FrameStatsGLES& stats);
uint64_t GetPresentCountGLES();
const FrameStatsGLES& GetLastPresentedStatsGLES();

// Whether the presented-frame sink (PresentedFrameSink.h) wants the frame that the next
// PresentGLES presents; the present reads its view back only then.
bool IsPresentedFrameWantedGLES();
// Hands the view's pixels of the frame about to be presented (RGBA, top row first) to the sink,
// before PresentGLES; nothing when no sink wants the frame.
void HandPresentedFrameGLES(uint32_t width, uint32_t height, std::vector<uint8_t>&& pixels);
