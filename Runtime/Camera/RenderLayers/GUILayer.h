#pragma once
// The legacy GUI layer: a component beside a camera that draws the scene's GUI elements after the
// camera's scene, in ascending z of their positions, and answers which element lies under a
// screen point. GUIElement is the abstract base of the elements; no element kind exists here, so
// the set stays empty and both operations find nothing until one does.
//
//   GUIElement* hit = layer.HitTest(Vector3f(x, y, 0));   // pixels from the bottom left
//
// Main thread only.
#include <cstdint>
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
struct ShaderPassContext;

class GUIElement : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUIElement, Behaviour)
    GUIElement(MemLabelId label, ObjectCreationMode mode);

    // Draws the element into the camera's screen rectangle.
    virtual void RenderGUIElement(const Rectf& cameraRect, ShaderPassContext& passContext) = 0;
    // The element's rectangle in pixels for the camera's screen rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    void AddToManager() override;
    void RemoveFromManager() override;
};

class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
    GUILayer(MemLabelId label, ObjectCreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the queued set changes, then draws the elements whose layer is in the mask, in
    // ascending z of their transforms.
    void Render(uint32_t cullingMask, ShaderPassContext& passContext, const Rectf& viewport);
    // The element under the screen point with the greatest z, on a layer of the camera's culling
    // mask (never layer 2); null outside the camera's viewport or when none is hit.
    GUIElement* HitTest(const Vector2f& screenPoint);
};

// The camera's viewport coordinates of the screen point times the screen's size in pixels;
// false unless both viewport coordinates lie in [0, 1).
bool GUILayerScreenToPixel(const Camera& camera, const Vector2f& screenPoint, Vector2f& pixel);
