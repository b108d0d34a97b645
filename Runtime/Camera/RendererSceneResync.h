#pragma once
// After a load that replaced the loaded scenes, the renderers' bookkeeping catches up with the
// renderer scene. Renderers, particle systems and cameras leave the renderer scene, the particle
// update list and the render manager's lists themselves when the replaced scenes' objects are
// deactivated and destroyed, and the renderer updates keep no state of their own, so there is
// nothing left to bring up to date; a component that keeps per-scene state adds its step here.
// Main thread.
//
//   ResyncRenderersAfterSceneReplaced();   // CleanupAfterSceneLoad, after the script collection

void ResyncRenderersAfterSceneReplaced();
