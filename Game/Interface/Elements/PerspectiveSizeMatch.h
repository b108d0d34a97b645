#pragma once
// Game.PerspectiveSizeMatch: sizes a mesh element seen by a perspective camera so that it covers
// the same share of the screen as a rectangle of the interface (width × height interface units)
// does on the interface camera. The element lies at this object's local z in front of the
// perspective camera.
#include "Game/Interface/Meshes/UiMeshElement.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace Game
{
struct PerspectiveSizeMatch : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::Camera> perspectiveCamera;
    osk::Ref<TevraEngine::Camera> interfaceCamera;
    osk::Ref<UiMeshElement> target;
    float width;
    float height;

    // Refused, with an error logged, while a camera or the target is missing or the interface
    // camera shows no area.
    void Fit();

    // Runs the fit once every scene object has woken, so the cameras and target are set.
    void Start();
};
} // namespace Game
