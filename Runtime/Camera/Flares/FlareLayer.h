#pragma once
// The flare layer: a behaviour without settings on a camera's game object; while it is active and
// enabled, the camera's renders draw the scene's lens flares.
//
//   AddComponent(*cameraObject, "FlareLayer");
//   camera.HasFlareLayer();                       // true
#include "Runtime/GameCode/Behaviour.h"

class FlareLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)
    FlareLayer(MemLabelId label, ObjectCreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}
};
