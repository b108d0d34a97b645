/*
 * Flings an object's children away from blast centres and drives their fall. Start builds one
 * piece per child and fixes its rest pose and direction; Explode puts the pieces back and launches
 * each at a random speed, and Tick steps those in flight. When loop is set, a frame that finds
 * none in flight sets off the next blast. The engine messages forward to the named methods, and a
 * null pieces array tells those that need it that Prepare has not run yet.
 */
#include "Game/Units/Effects/DebrisScatter.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
osk::Class* Vector3ArrayClass()
{
    return osk::GetArrayClass(Vector3::GetClass(), 1);
}

osk::Class* PieceArrayClass()
{
    return osk::GetArrayClass(DebrisPiece::GetClass(), 1);
}

Vector3 Push(Vector3 offset, float radius)
{
    // The push fades evenly from 1 at the centre to 0 at the radius: a distance of 1 with radius 5
    // gives 1 - 1/5 = 0.8. A radius of zero or less gives no push and avoids the division.
    const float reach = radius > 0.0f ? te::Mathf::Clamp01(1.0f - Vector3::Magnitude(offset) / radius) : 0.0f;
    return Vector3::op_Multiply(Vector3::Normalize(offset), reach);
}
} // namespace

void DebrisScatter::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    gravity = Vector3{0.0f, -9.8f, 0.0f};
    minSpeed = 2.0f;
    maxSpeed = 6.0f;
    blastRadius = 5.0f;
    groundHeight = 0.0f;
    blastCentres = osk::NewArray(Vector3::GetClass(), 1);
    // One centre just below the object throws its pieces upwards: a child at the origin gets (0,
    // 0.8, 0) with the default radius of 5.
    osk::ArrayElements<Vector3>(blastCentres)[0] = Vector3{0.0f, -1.0f, 0.0f};
}

void DebrisScatter::Prepare()
{
    te::Transform* self = te::Component::get_transform(this);
    const int32_t count = te::Transform::get_childCount(self);
    // Running this again while pieces fly would record their poses in the air as rest poses.
    pieces = osk::NewArray(DebrisPiece::GetClass(), count);
    for (int32_t i = 0; i < count; ++i)
    {
        te::Transform* child = te::Transform::GetChild(self, i);
        osk::ArrayElements<DebrisPiece>(pieces)[i].Init(child, BlastDirection(te::Transform::get_localPosition(child)));
    }
    // An enable that comes before Start finds no pieces and Rearm does nothing, so the first blast
    // is set off here.
    if (explodeOnEnable)
        Explode();
}

void DebrisScatter::Rearm()
{
    if (explodeOnEnable && pieces != nullptr)
        Explode();
}

Vector3 DebrisScatter::BlastDirection(Vector3 p)
{
    // Without centres the object's own origin serves as the one centre.
    if (blastCentres == nullptr || blastCentres->length == 0)
        return Push(p, blastRadius);
    // Pushes add up without a cap: centres on opposite sides can cancel out, and several on one
    // side can give a length above 1.
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (uint64_t i = 0; i < blastCentres->length; ++i)
        sum = Vector3::op_Addition(sum, Push(Vector3::op_Subtraction(p, osk::ArrayElements<Vector3>(blastCentres)[i]),
                                             blastRadius));
    return sum;
}

void DebrisScatter::Explode()
{
    if (pieces == nullptr)
        return;
    for (uint64_t i = 0; i < pieces->length; ++i)
    {
        // Taken by reference because the pieces are values stored in the array; changes to a copy
        // would be lost.
        DebrisPiece& piece = osk::ArrayElements<DebrisPiece>(pieces)[i];
        // Restoring first starts each flight at the rest pose, and also pulls back pieces that are
        // still in the air.
        piece.Restore();
        piece.Launch(RandomSpeed());
    }
}

float DebrisScatter::RandomSpeed()
{
    return te::Random::Range(minSpeed, maxSpeed);
}

void DebrisScatter::Tick()
{
    if (pieces == nullptr)
        return;
    const float dt = te::Time::get_deltaTime();
    // Counts the pieces in flight as the frame begins. One that lands in this frame's Step is
    // still counted, so a looping blast follows one frame after the last landing.
    int32_t flying = 0;
    for (uint64_t i = 0; i < pieces->length; ++i)
    {
        DebrisPiece& piece = osk::ArrayElements<DebrisPiece>(pieces)[i];
        if (!piece.launched)
            continue;
        piece.Step(gravity, groundHeight, dt);
        ++flying;
    }
    if (flying == 0 && loop)
        Explode();
}

void DebrisScatter::DrawGizmos()
{
    te::Gizmos::set_color(te::Color{1.0f, 0.0f, 0.0f, 1.0f});
    const Vector3 position = te::Transform::get_position(te::Component::get_transform(this));
    const uint64_t count = blastCentres != nullptr ? blastCentres->length : 0;
    // The markers fall back to the object's position just as BlastDirection falls back to its
    // origin.
    if (count == 0)
    {
        te::Gizmos::DrawSphere(position, 0.25f);
        te::Gizmos::DrawWireSphere(position, blastRadius);
        return;
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        const Vector3 centre = Vector3::op_Addition(position, osk::ArrayElements<Vector3>(blastCentres)[i]);
        te::Gizmos::DrawSphere(centre, 0.25f);
        te::Gizmos::DrawWireSphere(centre, blastRadius);
    }
}

void DebrisScatter::Start()
{
    Prepare();
}

void DebrisScatter::OnEnable()
{
    Rearm();
}

void DebrisScatter::Update()
{
    Tick();
}

void DebrisScatter::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(DebrisScatter, kGameImageName, kGameNamespace)
{
    OSK_FIELD(gravity);
    OSK_FIELD(minSpeed);
    OSK_FIELD(maxSpeed);
    OSK_FIELD(blastRadius);
    OSK_FIELD(groundHeight);
    OSK_FIELD(blastCentres, osk::TypeIs(&Vector3ArrayClass));
    OSK_FIELD(loop);
    OSK_FIELD(explodeOnEnable);
    OSK_FIELD(pieces, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&PieceArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Prepare);
    OSK_METHOD(Rearm);
    OSK_METHOD(BlastDirection, "p");
    OSK_METHOD(Explode);
    OSK_METHOD(RandomSpeed);
    OSK_METHOD(Tick);
    OSK_METHOD(DrawGizmos);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
