#pragma once
// Hooks that rendering plug-ins register to follow the camera's per-eye rendering and to answer
// feature queries.
//
//   NotifyRenderHooks(1, eye);  ... render the eye ...  NotifyRenderHooks(0, eye);
//   bool allowed = QueryRenderHooks(feature, 0);   // true unless some hook says true
#include <cstdint>

typedef void (*RenderHookEyePhaseFunc)(int32_t phase, int32_t eye);
typedef bool (*RenderHookQueryFunc)(int32_t feature, int32_t mode);

struct RenderHookRecord
{
    void* owner = nullptr;
    RenderHookEyePhaseFunc eyePhase = nullptr;
    RenderHookQueryFunc query = nullptr;
};

// Calls every hook's eye-phase callback (phase 1 before an eye, 0 after it).
void NotifyRenderHooks(int32_t phase, int32_t eye);
// Mode 1: true when any hook's query says true. Mode 0: true unless some hook's query says
// true. Mode 2: asks every hook and answers false. Any other mode: false.
bool QueryRenderHooks(int32_t feature, int32_t mode);
