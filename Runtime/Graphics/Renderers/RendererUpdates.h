#pragma once
// The renderers' per-frame bookkeeping as the player loop drives it: the visibility messages of
// renderers that left every camera's view (the renderer scene), the per-frame update of the
// renderers' bounds and transforms (the renderer update manager), and the clearing of the
// intermediate renderers (the scene's list and every camera's) drawn for one frame only. Main thread only.
//
//   NotifyRenderersInvisible();   // "EarlyUpdate/RendererNotifyInvisible"
//   UpdateAllRenderers();         // "PostLateUpdate/UpdateAllRenderers"
//   ClearImmediateRenderers();    // "PostLateUpdate/ClearImmediateRenderers"

void NotifyRenderersInvisible();
void UpdateAllRenderers();
void ClearImmediateRenderers();
