/*
 * Runs a pooled trail through two phases: carried along by a parent, then left behind to fade.
 * SpawnAttached takes a copy, parents it and switches its renderer on; Detach unparents it and
 * restarts the clock, after which Update counts up and gives the copy back. Having no parent is
 * what marks a trail as detached, so no separate flag has to be kept in step.
 */
#include "Game/Units/Weapons/AttachedTrail.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// How long past the trail's own time a detached trail waits, so its last segment is gone.
constexpr float kFadeMargin = 0.2f;
} // namespace

void AttachedTrail::Ctor()
{
    PooledEffect::Ctor();
    elapsed = 0.0f;
}

void AttachedTrail::Update()
{
    if (te::Object::op_Inequality(GetParent(), nullptr))
        return;
    elapsed += te::Time::get_deltaTime();
    const bool hasTrail = te::Object::op_Inequality(trail, nullptr);
    // A trail time of 0.5 keeps the copy for 0.7 s; a copy without a renderer waits just the 0.2 s
    // margin.
    const float fade = (hasTrail ? te::TrailRenderer::get_time(trail) : 0.0f) + kFadeMargin;
    if (elapsed <= fade)
        return;
    if (hasTrail)
        te::Renderer::set_enabled(trail, false);
    Despawn();
}

AttachedTrail* AttachedTrail::SpawnAttached(AttachedTrail* prefab, te::Transform* parent)
{
    if (!te::Object::op_Inequality(parent, nullptr))
        return nullptr;
    auto* copy = static_cast<AttachedTrail*>(
        PooledEffect::Spawn(prefab, te::Transform::get_position(parent), te::Transform::get_rotation(parent)));
    if (copy == nullptr)
        return nullptr;
    copy->SetParent(parent);
    // Update switches the renderer off before despawning, so a reused copy has to be switched on
    // again here.
    if (te::Object::op_Inequality(copy->trail, nullptr))
        te::Renderer::set_enabled(copy->trail, true);
    return copy;
}

void AttachedTrail::Detach()
{
    SetParent(nullptr);
    elapsed = 0.0f;
}

OSK_DEFINE_CLASS(AttachedTrail, kGameImageName, kGameNamespace)
{
    OSK_FIELD(trail);
    OSK_FIELD(elapsed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_METHOD(SpawnAttached, "prefab", "parent");
    OSK_METHOD(Detach);
}
} // namespace Game
