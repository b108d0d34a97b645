#pragma once
// After a load that replaced the loaded scenes, the renderers' bookkeeping catches up with the
// renderer scene: the particle systems, the renderer update lists and the cameras let go of what
// they held of the replaced scenes. This build has no renderer component, particle system or
// camera yet (the renderer updates keep no state), so there is nothing to bring up to date; the
// cameras-and-render-loops subsystem takes its place with the same entry point. Main thread.
//
//   ResyncRenderersAfterSceneReplaced();   // CleanupAfterSceneLoad, after the script collection

void ResyncRenderersAfterSceneReplaced();
