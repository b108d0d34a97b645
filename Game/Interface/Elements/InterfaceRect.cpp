/*
 * Does the geometry of interface elements in the xy plane, for hit tests and for the editor's
 * outline.
 */
#include "Game/Interface/Elements/InterfaceRect.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
TevraEngine::Rect CentredRect(TevraEngine::Vector3 centre, float width, float height)
{
    TevraEngine::Rect rect;
    // Rect takes its minimum corner: centre (3, 2) with size 4 × 2 starts at (1, 1) and ends at
    // (5, 3).
    rect.Ctor(centre.x - width / 2.0f, centre.y - height / 2.0f, width, height);
    return rect;
}

bool RectContainsRayPoint(const TevraEngine::Rect& rect, const TevraEngine::Ray& ray)
{
    // The ray's direction and the origin's z play no part.
    return rect.Contains(TevraEngine::Vector2{ray.m_Origin.x, ray.m_Origin.y});
}

void DrawInterfaceBox(TevraEngine::Vector3 centre, float width, float height, TevraEngine::Color colour)
{
    TevraEngine::Gizmos::set_color(colour);
    TevraEngine::Gizmos::DrawWireCube(centre, TevraEngine::Vector3{width, height, 0.0f});
}
} // namespace Game
