#pragma once
// TevraEngine.SendMouseEvents: the per-frame mouse-event dispatch of scripts. For the mouse
// position it finds what lies under the pointer in three slots (0 a legacy GUI element, 1 a 3D
// collider, 2 a 2D collider), each remembering its own last and pressed targets, and sends the
// targets' behaviours OnMousePressed, OnMouseDragged, OnMouseClicked, OnMouseReleased,
// OnMouseEntered, OnMouseHovered and OnMouseExited. The engine calls DoSendMouseEvents once a
// frame from the player loop. Main thread only.
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
// SendMouseEvents/HitInfo: what a camera found under the pointer; valid when both are alive.
struct SendMouseEventsHitInfo
{
    OSK_STRUCT;
    osk::Ref<GameObject> target;
    osk::Ref<Camera> camera;

    bool IsValid() const;
    // Sends the message to the target's behaviours; one without it is passed over.
    void Notify(const char* message) const;
    static bool SameAs(SendMouseEventsHitInfo a, SendMouseEventsHitInfo b);
};

struct SendMouseEvents : osk::Object
{
    OSK_CLASS(osk::Object);
    using HitInfo = SendMouseEventsHitInfo;

    static constexpr int32_t kSlotCount = 3;

    static bool s_SkipNextHitTests;
    static osk::Array* m_PreviousHits; // HitInfo[3]: the previous dispatch's records
    static osk::Array* m_PressHits;    // HitInfo[3]: what the button went down over
    static osk::Array* m_FrameHits;    // HitInfo[3]: this dispatch's records
    static osk::Array* m_CameraList;   // Camera[], reused while the camera count stays

    static void ClassConstructor();
    // Non-zero: cameras that render into a texture are skipped.
    static void DoSendMouseEvents(int32_t skipRenderTargetCameras);
    // The next dispatch finds nothing under the pointer.
    static void SetMouseMoved();
    static void HitTestGuiLayer(Camera* camera, Vector3 position, HitInfo& hit);
    static void DispatchSlotMessages(int32_t slot, HitInfo hit);

    static HitInfo* Slots(osk::Array* hits);
};
} // namespace TevraEngine
