#pragma once
// Game.MinimapWidget: the battlefield from above at a fixed scale. Its local x and y show the
// world's x and z, the world origin at its own origin. It places and turns the icons of moving
// objects, merges the icons of objects that never move into one mesh, and turns touches on itself
// into Pressed, Dragged (always from where the touch began) and Released, in its local space.
#include <cstdint>
#include "Game/Interface/Touch/TouchRecord.h"
#include "Game/Interface/Elements/UiWidget.h"
#include "Game/Units/Battlefield/MinimapIcon.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
struct MinimapWidget : UiWidget
{
    OSK_CLASS(UiWidget);

    osk::Event<MinimapWidget*, TevraEngine::Vector3> Released;
    osk::Event<MinimapWidget*, TevraEngine::Vector3> Pressed;
    // The minimap, where the touch began, and how far it is from there now.
    osk::Event<MinimapWidget*, TevraEngine::Vector3, TevraEngine::Vector3> Dragged;
    float mapSize;
    float worldSize;
    // Local z between two icon layers.
    float depthStep;
    osk::Ref<TevraEngine::MeshFilter> combinedFilter;
    bool dragging;
    TevraEngine::Vector3 dragStart;
    osk::Ref<osk::ListObject> staticIcons; // List<MinimapIcon>

    void Ctor();
    static MinimapWidget* Find();
    // Minimap units per world unit; 0, with an error, while the world size is not above 0.
    float GetScale();
    TevraEngine::Vector3 MapToWorld(float x, float y);
    void PlaceIcon(MinimapIcon* icon, TevraEngine::Vector3 worldPoint);
    static void RotateIcon(MinimapIcon* icon, TevraEngine::Quaternion worldRotation);
    void AddIcon(MinimapIcon* icon, TevraEngine::Vector3 worldPoint, TevraEngine::Quaternion worldRotation);
    // Merges the icon with every static icon before it into the combined mesh and hides its object.
    void AddStaticIcon(MinimapIcon* icon, TevraEngine::Vector3 worldPoint, TevraEngine::Quaternion worldRotation);
    TevraEngine::Rect GetRect();
    // Virtual: the touch in the minimap's local space.
    bool OnTouch(TouchRecord record);
    void OnDrawGizmos();

    int32_t GetTouchDepth();
    bool HitTest(TevraEngine::Ray ray);
    bool HandleTouch(TouchRecord record);
};
} // namespace Game
