#pragma once
// The render loop dispatch: one camera's visible items drawn with the loop of its rendering path
// (0 and 1 forward, 2 light pre-pass, 3 deferred shading). Main thread.
class Camera;
class CullResults;

void DoRenderLoop(Camera& camera, int renderingPath, CullResults& cullResults);
