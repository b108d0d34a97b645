#pragma once
// The engine's grab-pass services: the render manager's current camera, the active render
// texture and the temporary render-texture pool. The graphics device set-up installs them when a
// device is installed and removes them with the device.
//
//   SetGrabPassServices(&GetEngineGrabPassServices());
class GrabPassServices;

GrabPassServices& GetEngineGrabPassServices();
