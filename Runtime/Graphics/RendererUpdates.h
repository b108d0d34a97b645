#pragma once
// The renderers' per-frame bookkeeping as the player loop drives it: the visibility messages of
// renderers that left every camera's view, the per-frame update of the renderers' bounds and
// transforms, and the clearing of renderers drawn for one frame only. This build has no renderer
// components yet, so each step finds nothing to do; the meshes-and-renderers subsystem takes its
// place with the same entry points. Main thread only.
//
//   NotifyRenderersInvisible();   // "EarlyUpdate/RendererNotifyInvisible"
//   UpdateAllRenderers();         // "PostLateUpdate/UpdateAllRenderers"
//   ClearImmediateRenderers();    // "PostLateUpdate/ClearImmediateRenderers"

void NotifyRenderersInvisible();
void UpdateAllRenderers();
void ClearImmediateRenderers();
