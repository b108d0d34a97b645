/*
 * Turns one stored entry into one emitted particle. EmitAt takes the effect's position, adds the
 * entry's own offset and hands everything to the shared ParticleEmitters, which looks up the
 * system by index.
 */
#include "Game/Units/Effects/EmissionEntry.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void EmissionEntry::EmitAt(TevraEngine::Vector3 point)
{
    // The reference is filled at run time, so an entry used before that emits nothing.
    if (!TevraEngine::Object::op_Implicit(emitters.Get()))
        return;
    // A point of (2, 0, 1) with an offset of (0, 1.5, 0) emits at (2, 1.5, 1). This overload takes
    // size, lifetime and colour from the entry, so none comes from the system's main module.
    emitters->Emit(systemIndex, TevraEngine::Vector3::op_Addition(point, offset), velocity, size, particleLifetime,
                   colour);
}

OSK_DEFINE_CLASS(EmissionEntry, kGameImageName, kGameNamespace)
{
    OSK_FIELD(systemIndex);
    OSK_FIELD(particleLifetime);
    OSK_FIELD(velocity);
    OSK_FIELD(size);
    OSK_FIELD(offset);
    OSK_FIELD(colour);
    OSK_FIELD(emitters, osk::kNotSerialized);
    OSK_METHOD(EmitAt, "point");
}
} // namespace Game
