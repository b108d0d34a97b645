#pragma once
// An observer of the events (CameraEvent) a camera's render reaches, called after the camera's
// own command buffers for the event have run (frame captures, tools). Null: none.
class Camera;

typedef void (*CameraEventExecutor)(Camera& camera, int event);
void SetCameraEventExecutor(CameraEventExecutor executor);
