#pragma once
// Until cameras cull for real: a camera's cull marks the renderer scene's entries whose layer it
// renders and whose world bounds lie at least partly inside its view, and the scene's culled
// callbacks hear of it as after a culling pass. Renderer visibility (isVisible,
// "OnBecameVisible", "OnBecameInvisible") follows from it. Main thread only.
class Camera;

void CullRendererSceneForCamera(const Camera& camera);
