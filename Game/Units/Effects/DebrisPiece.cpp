/*
 * Holds and moves one piece of debris. Init comes first, since it records the rest pose and
 * direction the other methods use; Restore returns the piece to that pose, Launch gives it
 * velocity and spin, and Step moves it until it lands.
 */
#include "Game/Units/Effects/DebrisPiece.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

void DebrisPiece::Init(te::Transform* piece, Vector3 launchDirection)
{
    transform = piece;
    direction = launchDirection;
    launched = false;
    velocity = Vector3{0.0f, 0.0f, 0.0f};
    spin = te::Quaternion::get_identity();
    // Whatever pose the piece has now becomes its rest pose, so Init belongs before any flight.
    restPosition = te::Transform::get_localPosition(piece);
    restRotation = te::Transform::get_localRotation(piece);
}

void DebrisPiece::Restore()
{
    if (!te::Object::op_Implicit(transform.Get()))
        return;
    te::Transform::set_localPosition(transform, restPosition);
    te::Transform::set_localRotation(transform, restRotation);
}

void DebrisPiece::Launch(float speed)
{
    // The direction is not normalized, so its length scales the speed: length 0.5 at speed 6 gives
    // a velocity of 3.
    velocity = Vector3::op_Multiply(direction, speed);
    // A random vector no longer than speed supplies the Euler angles, so faster pieces can tumble
    // more per step.
    spin = te::Quaternion::EulerVector(Vector3::op_Multiply(te::Random::get_insideUnitSphere(), speed));
    launched = true;
}

void DebrisPiece::Step(Vector3 gravity, float groundHeight, float dt)
{
    if (!launched)
        return;
    // A piece destroyed meanwhile has nothing left to move: it counts as landed.
    if (!te::Object::op_Implicit(transform.Get()) || te::Transform::get_position(transform).y <= groundHeight)
    {
        // The piece stays where it was found, which may be a little below the ground height.
        launched = false;
        return;
    }
    // Velocity changes before position: from y velocity 2 with gravity -9.8 and dt 0.1 it becomes
    // 1.02, and the piece rises 0.102.
    velocity = Vector3::op_Addition(velocity, Vector3::op_Multiply(gravity, dt));
    te::Transform::set_localPosition(
        transform, Vector3::op_Addition(te::Transform::get_localPosition(transform), Vector3::op_Multiply(velocity, dt)));
    te::Transform::set_localRotation(transform,
                                     te::Quaternion::op_Multiply(te::Transform::get_localRotation(transform), spin));
}

OSK_DEFINE_CLASS(DebrisPiece, kGameImageName, kGameNamespace)
{
    OSK_FIELD(transform);
    OSK_FIELD(direction);
    OSK_FIELD(launched);
    OSK_FIELD(velocity);
    OSK_FIELD(spin);
    OSK_FIELD(restPosition);
    OSK_FIELD(restRotation);
    OSK_METHOD(Init, "piece", "launchDirection");
    OSK_METHOD(Restore);
    OSK_METHOD(Launch, "speed");
    OSK_METHOD(Step, "gravity", "groundHeight", "dt");
}
} // namespace Game
