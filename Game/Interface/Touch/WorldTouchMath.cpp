/*
 * Turns a screen touch into a world ray and a point on a horizontal plane, and applies the shared
 * rules for a slot's start point and tap timer. The functions keep no state of their own; results
 * go back by return value or through the caller's references. ScreenRayOf's result has to be
 * checked before its ray goes on to PointAtHeight.
 */
#include "Game/Interface/Touch/WorldTouchMath.h"
#include <string>
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
bool ScreenRayOf(TevraEngine::Camera* camera, TevraEngine::Vector2 position, const char* who, TevraEngine::Ray& ray)
{
    // On this path ray is left unwritten.
    if (!TevraEngine::Object::op_Implicit(camera))
    {
        TevraEngine::Debug::LogError(
            osk::NewString(std::string(who) + ": there is no main camera to cast touches into the world from"));
        return false;
    }
    ray = TevraEngine::Camera::ScreenPointToRay(camera, TevraEngine::Vector3{position.x, position.y, 0.0f});
    return true;
}

TevraEngine::Vector3 PointAtHeight(const TevraEngine::Ray& ray, float height)
{
    const TevraEngine::Vector3 o = ray.m_Origin;
    const TevraEngine::Vector3 d = ray.m_Direction;
    if (d.y == 0.0f)
        return TevraEngine::Vector3{o.x, height, o.z};
    // Origin height 10, direction y -0.5 and height 0 give along = 20.
    const float along = (height - o.y) / d.y;
    return TevraEngine::Vector3{o.x + along * d.x, height, o.z + along * d.z};
}

bool IsActiveStart(TevraEngine::Vector2 startPosition)
{
    return TevraEngine::Vector2::op_Inequality(startPosition, TevraEngine::Vector2{0.0f, 0.0f});
}

void TickTapTimer(float& tapTimer, int32_t& tapCount)
{
    // An idle timer returns here, so the count is cleared only in the frame the timer runs out.
    if (tapTimer <= 0.0f)
        return;
    tapTimer -= TevraEngine::Time::get_deltaTime();
    if (tapTimer <= 0.0f)
        tapCount = 0;
}
} // namespace Game
