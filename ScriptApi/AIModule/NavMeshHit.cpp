/*
 * Reads single fields out of a hit record that the engine has filled, and declares the record's
 * layout and getters to the script runtime. The getters compute nothing, so a record no query has
 * filled yields whatever it holds.
 */
#include "ScriptApi/AIModule/NavMeshHit.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/AIModule/AIModuleImage.h"

namespace TevraEngine::AI
{
Vector3 NavMeshHit::get_position(const NavMeshHit* self)
{
    return self->m_Position;
}

float NavMeshHit::get_distance(const NavMeshHit* self)
{
    return self->m_Distance;
}

int32_t NavMeshHit::get_mask(const NavMeshHit* self)
{
    return self->m_Mask;
}

bool NavMeshHit::get_hit(const NavMeshHit* self)
{
    return self->m_Hit != 0;
}

OSK_DEFINE_CLASS(NavMeshHit, kAIModuleImageName, kAINamespace)
{
    d.Sealed();
    OSK_FIELD(m_Position, osk::kPrivate);
    OSK_FIELD(m_Normal, osk::kPrivate);
    OSK_FIELD(m_Distance, osk::kPrivate);
    OSK_FIELD(m_Mask, osk::kPrivate);
    OSK_FIELD(m_Hit, osk::kPrivate);
    // Scripts can read the position under two names, and both run the same C++ function.
    OSK_METHOD_NAMED("get_hitPosition", get_position, osk::kReceiverFirst);
    OSK_METHOD(get_position, osk::kReceiverFirst);
    OSK_METHOD(get_distance, osk::kReceiverFirst);
    OSK_METHOD(get_mask, osk::kReceiverFirst);
    OSK_METHOD(get_hit, osk::kReceiverFirst);
}
} // namespace TevraEngine::AI
