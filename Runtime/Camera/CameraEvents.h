#pragma once
// Where a camera's render hands its events (CameraEvent) to the command buffers attached to
// them: the command-buffer code installs the executor; without one an event runs nothing.
class Camera;

typedef void (*CameraEventExecutor)(Camera& camera, int event);
void SetCameraEventExecutor(CameraEventExecutor executor);
