#pragma once
// Game.FactoryLoadout: fills a side's mech factory from the resources when it starts (before the
// first frame's updates, so before anything orders): its two part catalogues, the body its mechs
// are assembled on and the arrival effect its production line plays, each named by its
// resources path. Prefabs that the parts refer to (projectiles) are named in preload and loaded
// first, so the parts find them. When it names the side's unit factory too, it fills that
// factory's structure products from the resources in the same way.
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct FactoryLoadout : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<MechFactory> factory;
    osk::Ref<osk::Array> preload; // String[]
    osk::Ref<osk::Array> partsA;  // String[]: the chassis catalogue, in order
    osk::Ref<osk::Array> partsB;  // String[]: the weapon catalogue, in order
    osk::Ref<osk::String> mechBody;
    osk::Ref<osk::String> arrivalEffect;
    osk::Ref<UnitFactory> unitFactory; // may be absent
    osk::Ref<osk::Array> structures;   // String[]: the unit factory's products

    void Ctor();
    void Start();
    // Fills the factory; false (logged) when a path names nothing of the right kind, in which
    // case the factory is left as it was.
    bool Apply();
};
} // namespace Game
