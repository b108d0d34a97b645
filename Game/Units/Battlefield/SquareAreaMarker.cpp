/*
 * Draws a flat square outline around the object's position from the gizmo callback.
 */
#include "Game/Units/Battlefield/SquareAreaMarker.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Gizmos.h"

namespace Game
{
namespace te = TevraEngine;

void SquareAreaMarker::Ctor()
{
    BehaviourBase::Ctor();
    size = 360.0f;
}

void SquareAreaMarker::OnDrawGizmos()
{
    te::Gizmos::set_color(te::Color{0.0f, 0.0f, 1.0f, 1.0f});
    // The vector holds full side lengths: the default 360 reaches 180 units each way from the
    // centre.
    te::Gizmos::DrawWireCube(GetPosition(), te::Vector3{size, 0.0f, size});
}

OSK_DEFINE_CLASS(SquareAreaMarker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(size);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
