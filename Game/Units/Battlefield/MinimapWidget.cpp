/*
 * Converts between world and minimap coordinates and keeps two kinds of icon on the map. Placement
 * goes through GetScale, so a world size that is not above 0 gathers icons at the centre instead
 * of dividing by zero. Moving icons become children of the minimap and are placed again one by
 * one, while static icons are collected in a list that is merged anew at each addition. Touches
 * arrive through HandleTouch, and the dragging flag with dragStart links the phases of one
 * gesture.
 */
#include "Game/Units/Battlefield/MinimapWidget.h"
#include <string>
#include "Game/Interface/Touch/ITouchHandler.h"
#include "Game/Interface/Elements/InterfaceRect.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* IconListClass()
{
    return osk::GetListClass(MinimapIcon::GetClass());
}
} // namespace

void MinimapWidget::Ctor()
{
    BehaviourBase::Ctor();
    mapSize = 200.0f;
    worldSize = 400.0f;
    depthStep = 0.1f;
    staticIcons = osk::NewList(IconListClass());
}

MinimapWidget* MinimapWidget::Find()
{
    return te::Object::FindObjectOfType<MinimapWidget>();
}

float MinimapWidget::GetScale()
{
    // The negated comparison refuses NaN too. With the constructor's values the result is 200 /
    // 400 = 0.5.
    if (!(worldSize > 0.0f))
    {
        te::Debug::LogError(osk::NewString("MinimapWidget: the world size must be above 0, not " +
                                           std::to_string(worldSize) + "; nothing is placed"));
        return 0.0f;
    }
    return mapSize / worldSize;
}

te::Vector3 MinimapWidget::MapToWorld(float x, float y)
{
    const float scale = GetScale();
    // A zero scale has no inverse, so each point then maps to the world origin. At scale 0.5 the
    // local point (50, -20) becomes the world point (100, 0, -40).
    if (scale == 0.0f)
        return te::Vector3{0.0f, 0.0f, 0.0f};
    return te::Vector3{x / scale, 0.0f, y / scale};
}

void MinimapWidget::PlaceIcon(MinimapIcon* icon, te::Vector3 worldPoint)
{
    // World height is dropped, and local z comes from the layer alone. At scale 0.5 and depth step
    // 0.1, world (100, 7, -40) on layer 3 lands at (50, -20, 0.3).
    const float scale = GetScale();
    icon->SetLocalPosition(
        te::Vector3{worldPoint.x * scale, worldPoint.z * scale, depthStep * static_cast<float>(icon->layerIndex)});
}

void MinimapWidget::RotateIcon(MinimapIcon* icon, te::Quaternion worldRotation)
{
    // The factor on the left is applied after the world rotation and tips the ground plane into
    // the minimap's x-y plane, so a turn about the world's vertical becomes a turn within the map.
    te::Transform::set_localRotation(
        icon->GetTransform(), te::Quaternion::op_Multiply(te::Quaternion::Euler(-90.0f, 0.0f, 0.0f), worldRotation));
}

void MinimapWidget::AddIcon(MinimapIcon* icon, te::Vector3 worldPoint, te::Quaternion worldRotation)
{
    // The parent comes first because the position and rotation set below are local to it.
    icon->SetParent(GetTransform());
    icon->SetScale(GetScale());
    PlaceIcon(icon, worldPoint);
    RotateIcon(icon, worldRotation);
    // An icon added while the minimap is hidden starts hidden too.
    osk::CallVirtual<&UiElement::SetVisible>(icon, osk::CallVirtual<&UiElement::IsVisible>(this));
}

void MinimapWidget::AddStaticIcon(MinimapIcon* icon, te::Vector3 worldPoint, te::Quaternion worldRotation)
{
    icon->SetScale(GetScale());
    PlaceIcon(icon, worldPoint);
    RotateIcon(icon, worldRotation);
    if (staticIcons == nullptr)
        staticIcons = osk::NewList(IconListClass());
    // Icons stay in the list, since each later call reads their meshes and matrices again: adding
    // four icons one by one merges 1 + 2 + 3 + 4 = 10 parts in all.
    osk::ListAdd(staticIcons, &icon);

    auto* merged = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
    te::Mesh::Ctor(merged);
    const int32_t count = staticIcons->size;
    osk::Array* parts = osk::NewArray(te::CombineInstance::GetClass(), count);
    for (int32_t i = 0; i < count; ++i)
    {
        MinimapIcon* each = *static_cast<MinimapIcon**>(osk::ListElementAddress(staticIcons, i));
        te::CombineInstance& part = osk::ArrayElements<te::CombineInstance>(parts)[i];
        te::CombineInstance::set_mesh(&part, each->GetMesh());
        te::CombineInstance::set_transform(&part, each->GetLocalToWorld());
    }
    te::Mesh::CombineMeshesImpl(merged, parts, true, true, false);
    if (te::Object::op_Implicit(combinedFilter))
        te::MeshFilter::set_mesh(combinedFilter, merged);
    else
        te::Debug::LogError(osk::NewString("MinimapWidget: there is no filter to show the static icons with"));
    icon->Hide();
}

te::Rect MinimapWidget::GetRect()
{
    return CentredRect(GetPosition(), mapSize, mapSize);
}

bool MinimapWidget::OnTouch(TouchRecord record)
{
    const te::Vector3 p = te::Transform::InverseTransformPoint(GetTransform(), record.ray.m_Origin);
    switch (record.phase)
    {
        case kTouchBegan:
            dragging = true;
            dragStart = p;
            Pressed.Raise(this, p);
            break;
        case kTouchMoved:
            // A move counts only after a touch began here. From a start at (10, 5) to (14, 2) the
            // event carries (10, 5) and the offset (4, -3).
            if (dragging)
                Dragged.Raise(this, dragStart, te::Vector3::op_Subtraction(p, dragStart));
            break;
        case kTouchEnded:
        case kTouchCancelled:
            if (dragging)
            {
                Released.Raise(this, p);
                // Cleared after the event, so handlers of Released still see dragging as true; an
                // end without a beginning raises nothing.
                dragging = false;
            }
            break;
        default: break;
    }
    return true;
}

void MinimapWidget::OnDrawGizmos()
{
    if (osk::CallVirtual<&UiElement::IsVisible>(this))
        DrawInterfaceBox(GetPosition(), mapSize, mapSize, te::Color{0.0f, 0.0f, 1.0f, 1.0f});
    // The world square it shows, at the world origin.
    te::Gizmos::set_color(te::Color{1.0f, 0.0f, 0.0f, 1.0f});
    te::Gizmos::DrawWireCube(te::Vector3{0.0f, 0.0f, 0.0f}, te::Vector3{worldSize, 0.0f, worldSize});
}

int32_t MinimapWidget::GetTouchDepth()
{
    return osk::CallVirtual<&UiElement::GetDepth>(this);
}

bool MinimapWidget::HitTest(te::Ray ray)
{
    return osk::CallVirtual<&UiElement::IsVisible>(this) && RectContainsRayPoint(GetRect(), ray);
}

bool MinimapWidget::HandleTouch(TouchRecord record)
{
    // Virtual dispatch lets a derived class take over by replacing OnTouch alone.
    return osk::CallVirtual<&MinimapWidget::OnTouch>(this, record);
}

OSK_DEFINE_CLASS(MinimapWidget, kGameImageName, kGameNamespace)
{
    d.Implements<ITouchHandler>();
    OSK_FIELD(Released);
    OSK_FIELD(Pressed);
    OSK_FIELD(Dragged);
    OSK_FIELD(mapSize);
    OSK_FIELD(worldSize);
    OSK_FIELD(depthStep);
    OSK_FIELD(combinedFilter);
    OSK_FIELD(dragging, osk::kNotSerialized);
    OSK_FIELD(dragStart, osk::kNotSerialized);
    OSK_FIELD(staticIcons, osk::kNotSerialized, osk::TypeIs(&IconListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_METHOD(GetScale);
    OSK_METHOD(MapToWorld, "x", "y");
    OSK_METHOD(PlaceIcon, "icon", "worldPoint");
    OSK_METHOD(RotateIcon, "icon", "worldRotation");
    OSK_METHOD(AddIcon, "icon", "worldPoint", "worldRotation");
    OSK_METHOD(AddStaticIcon, "icon", "worldPoint", "worldRotation");
    OSK_METHOD(GetRect);
    OSK_METHOD(OnTouch, "record", osk::kVirtual);
    OSK_METHOD(GetTouchDepth, osk::kVirtual);
    OSK_METHOD(HitTest, "ray", osk::kVirtual);
    OSK_METHOD(HandleTouch, "record", osk::kVirtual);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
