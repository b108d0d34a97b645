/*
 * Tracks GUI elements by instance ID in one set shared by all layers, and lets a layer draw them
 * or find the one under a point. Elements joining or leaving only append to a queue; Render and
 * HitTest replay that queue before they read the set. Both then resolve the IDs to objects, filter
 * by game object layer and use the transform's z as depth. The set and the queue live from the
 * GUILayer class's initialize callback to its cleanup callback.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include <algorithm>
#include <set>
#include <utility>
#include <vector>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The scene's elements by instance ID, and the changes queued since the last draw (true: add).
std::set<int32_t>* s_GUIElementSet = nullptr;
std::vector<std::pair<bool, int32_t>>* s_GUIElementChanges = nullptr;

void CreateGUIElementSet()
{
    s_GUIElementSet = new std::set<int32_t>();
    s_GUIElementChanges = new std::vector<std::pair<bool, int32_t>>();
}

void DestroyGUIElementSet()
{
    delete s_GUIElementSet;
    delete s_GUIElementChanges;
    s_GUIElementSet = nullptr;
    s_GUIElementChanges = nullptr;
}

void ApplyGUIElementChanges()
{
    if (s_GUIElementSet == nullptr)
        return;
    // Replayed in the order queued, because the last change for an ID decides: add then remove
    // leaves it out, remove then add leaves it in. Adding a present ID or removing an absent one
    // changes nothing.
    for (const std::pair<bool, int32_t>& change : *s_GUIElementChanges)
    {
        if (change.first)
            s_GUIElementSet->insert(change.second);
        else
            s_GUIElementSet->erase(change.second);
    }
    s_GUIElementChanges->clear();
}

float GUIElementDepth(GUIElement& element)
{
    Transform* transform = element.GetGameObject().QueryComponent<Transform>();
    // An element without a transform sorts and hits as if it lay at z 0.
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

bool GUIElementOnLayer(GUIElement& element, uint32_t mask)
{
    const uint32_t layer = element.GetGameObject().GetLayer();
    // Shifting a 32-bit value by 32 or more is undefined, hence the range test first. Layer 5
    // gives bit 32, so a mask of 0x21 lets it through and a mask of 1 does not.
    return layer < 32 && (mask & (1u << layer)) != 0;
}
} // namespace

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// Queues the ID, not the pointer, so an entry that outlives its element leaves nothing dangling.
// Outside the lifetime of the queue the change is dropped.
void GUIElement::AddToManager()
{
    if (s_GUIElementChanges != nullptr)
        s_GUIElementChanges->push_back({true, GetInstanceID()});
}

void GUIElement::RemoveFromManager()
{
    if (s_GUIElementChanges != nullptr)
        s_GUIElementChanges->push_back({false, GetInstanceID()});
}

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void GUILayer::Render(uint32_t cullingMask, ShaderPassContext& passContext, const Rectf& viewport)
{
    ApplyGUIElementChanges();
    if (s_GUIElementSet == nullptr || s_GUIElementSet->empty())
        return;
    std::vector<GUIElement*> elements;
    // An ID that does not resolve to a GUIElement is passed over; it stays in the set until its
    // removal is replayed.
    for (int32_t id : *s_GUIElementSet)
        if (GUIElement* element = dynamic_cast<GUIElement*>(Object::IDToPointer(id)))
            elements.push_back(element);
    // The set yields ascending IDs and the sort is stable, so elements of equal depth are drawn in
    // ascending ID order, the same in each frame.
    std::stable_sort(elements.begin(), elements.end(),
                     [](GUIElement* a, GUIElement* b) { return GUIElementDepth(*a) < GUIElementDepth(*b); });
    for (GUIElement* element : elements)
        if (GUIElementOnLayer(*element, cullingMask))
            element->RenderGUIElement(viewport, passContext);
}

bool GUILayerScreenToPixel(const Camera& camera, const Vector2f& screenPoint, Vector2f& pixel)
{
    const Vector3f viewport = camera.ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, 0.0f));
    // Written as a negated "inside" test so that NaN coordinates are rejected too; the output
    // pixel is left untouched on failure.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return false;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return false;
    // On an 800 by 600 screen, viewport (0.5, 0.25) becomes pixel (400, 150).
    pixel = Vector2f(viewport.x * float(screen->GetWidth()), viewport.y * float(screen->GetHeight()));
    return true;
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = GetGameObject().QueryComponent<Camera>();
    Vector2f pixel;
    if (camera == nullptr || !GUILayerScreenToPixel(*camera, screenPoint, pixel))
        return nullptr;
    // Needed here as well as in Render, or elements added or removed since the last draw would be
    // missed or still hit.
    ApplyGUIElementChanges();
    if (s_GUIElementSet == nullptr)
        return nullptr;
    // Layer 2 ignores rays and hit tests.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);
    const Rectf cameraRect = camera->GetScreenViewportRect();
    GUIElement* best = nullptr;
    float bestDepth = 0.0f;
    for (int32_t id : *s_GUIElementSet)
    {
        GUIElement* element = dynamic_cast<GUIElement*>(Object::IDToPointer(id));
        if (element == nullptr || !GUIElementOnLayer(*element, mask))
            continue;
        const Rectf rect = element->GetScreenRect(cameraRect);
        // The right and upper edges are excluded: x 10 with width 20 covers 10 up to but not
        // including 30, so two elements sharing an edge are not both hit there. A rectangle of
        // zero width or height cannot be hit.
        if (!(pixel.x >= rect.x && pixel.y >= rect.y && pixel.x < rect.x + rect.width && pixel.y < rect.y + rect.height))
            continue;
        const float depth = GUIElementDepth(*element);
        // The comparison is strict, so among hits of equal depth the first visited, the one with
        // the lowest ID, is kept.
        if (best == nullptr || depth > bestDepth)
        {
            best = element;
            bestDepth = depth;
        }
    }
    return best;
}

template <class TransferFunction>
void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

namespace
{
// These callbacks are attached to GUILayer alone, yet GUIElement depends on them too: its changes
// are recorded only after this has run.
void InitializeGUILayerClass()
{
    CreateGUIElementSet();
}

void CleanupGUILayerClass()
{
    DestroyGUIElementSet();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(GUIElement, kClassIDGUIElement, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(GUIElement)
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(GUILayer, kClassIDGUILayer, kTypeIsSealed, &InitializeGUILayerClass, nullptr,
                                      &CleanupGUILayerClass)
IMPLEMENT_OBJECT_SERIALIZE(GUILayer)
