#pragma once
// The render manager as the player loop drives it in batch mode: without rendering, the cameras
// still run their per-frame bookkeeping. This build has no cameras yet, so the update finds none;
// the cameras-and-render-loops subsystem takes its place with the same entry points. Main thread
// only.
//
//   GetRenderManager().UpdateBatchMode();   // "PostLateUpdate/BatchModeUpdate"

class RenderManager
{
public:
    void UpdateBatchMode();
};

RenderManager& GetRenderManager();
