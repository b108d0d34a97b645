/*
 * Keeps points inside a square that moves and turns with this object. Clamp and the gizmo outline
 * both work through the object's transform, so the drawn square is the one points are held in.
 * Start passes the size on to the minimap just once, if there is a minimap.
 */
#include "Game/Units/Battlefield/MapBounds.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Battlefield/MinimapWidget.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// World units the minimap shows beyond the playable square, all sides together.
constexpr float kMinimapMargin = 60.0f;
} // namespace

void MapBounds::Ctor()
{
    BehaviourBase::Ctor();
    size = 420.0f;
}

void MapBounds::Start()
{
    // With the default size the minimap gets 420 + 60 = 480.
    if (MinimapWidget* minimap = MinimapWidget::Find())
        minimap->worldSize = size + kMinimapMargin;
}

te::Vector3 MapBounds::Clamp(te::Vector3 point)
{
    // Clamping in local space lets the map be rotated: at size 420 a local x of 250 becomes 210
    // before the point goes back to world space.
    te::Vector3 local = te::Transform::InverseTransformPoint(GetTransform(), point);
    const float half = size / 2.0f;
    local.x = te::Mathf::ClampFloat(local.x, -half, half);
    local.z = te::Mathf::ClampFloat(local.z, -half, half);
    return te::Transform::TransformPoint(GetTransform(), local);
}

void MapBounds::OnDrawGizmos()
{
    const float half = size / 2.0f;
    const te::Vector3 corners[4] = {{half, 0.0f, half}, {half, 0.0f, -half}, {-half, 0.0f, -half}, {-half, 0.0f, half}};
    te::Gizmos::set_color(te::Color{0.0f, 1.0f, 0.0f, 1.0f});
    // The remainder joins corner 3 back to corner 0 and closes the square.
    for (int i = 0; i < 4; ++i)
        te::Gizmos::DrawLine(te::Transform::TransformPoint(GetTransform(), corners[i]),
                             te::Transform::TransformPoint(GetTransform(), corners[(i + 1) % 4]));
}

OSK_DEFINE_CLASS(MapBounds, kGameImageName, kGameNamespace)
{
    OSK_FIELD(size);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Clamp, "point");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
