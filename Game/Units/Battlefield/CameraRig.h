#pragma once
// Game.CameraRig: carries the battle's orthographic camera. Drags on the map (ground and build
// sites) pan it by the dragged pixels at the current zoom, and a fast drag keeps it drifting
// after release until the drift dies away; pinches zoom it between two orthographic sizes, the
// zoom level kept as a player preference; touches on the minimap move it smoothly to the snapped
// place. Every position it takes is clamped into the map bounds.
#include <cstdint>
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Interface/Touch/IPickable.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Battlefield/MapBounds.h"
#include "Game/Units/Battlefield/MinimapWidget.h"
#include "Game/Units/Battlefield/SnapPoint.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
struct CameraRig : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    // The preference the zoom level is kept under.
    static constexpr const char* kZoomKey = "CameraZoom";
    static constexpr float kDefaultZoom = 0.5f;
    // Smooth time of a minimap move, in seconds.
    static constexpr float kMoveSmoothTime = 0.1f;

    osk::Ref<MapBounds> bounds;
    osk::Ref<SnapPoint> focus;
    osk::Ref<TevraEngine::Camera> camera;
    osk::Ref<FloatRange> zoomRange; // orthographic size at zoom 0 and at zoom 1
    float pinchFactor;
    bool panEnabled;
    float coastDamping;   // frames: the coast decay's smooth time is the frame time times this
    float coastThreshold; // world units per frame a release must exceed to coast
    float coastFactor;
    bool coasting;
    TevraEngine::Vector3 coastVelocity; // world step per frame
    TevraEngine::Vector3 coastDampVelocity;
    bool moving;
    TevraEngine::Vector3 moveTarget;
    TevraEngine::Vector3 moveDampVelocity;
    float unitsPerPixel;
    float zoom; // 0 the closest view, 1 the farthest

    void Ctor();
    float GetZoom();
    // Stores the level without applying it.
    void SetZoomRaw(float value);
    void Initialise();
    // Clamps the level into 0..1, sizes the camera and stores the value as given.
    void SetZoom(float value);
    void MoveTo(TevraEngine::Vector3 point);
    void Tick();

    void OnPicked(IPickable* pickable);
    void OnDragged(IPickable* pickable, TevraEngine::Vector2 delta);
    void OnReleased(IPickable* pickable);
    void OnPinched(float amount);
    void OnMinimapPressed(MinimapWidget* minimap, TevraEngine::Vector3 point);
    void OnMinimapDragged(MinimapWidget* minimap, TevraEngine::Vector3 start, TevraEngine::Vector3 delta);

    // Engine messages.
    void Start();
    void LateUpdate();
};
} // namespace Game
