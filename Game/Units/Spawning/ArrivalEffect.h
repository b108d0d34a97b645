#pragma once
// Game.ArrivalEffect: stages a unit's arrival. Taken from the pool at a spawn point, it plays its
// animated part; when the part finishes it raises Finished (the spawner then places the unit at
// the effect's pose) and goes back to the pool despawnDelay seconds later. Finished is raised
// once per play, however often the part reports.
#include "Game/Units/Mechs/AnimatedPart.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct ArrivalEffect : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Event<ArrivalEffect*> Finished;
    osk::Ref<AnimatedPart> part; // set with the prefab
    float despawnDelay;
    // Between Play and the part's first Finished.
    bool playing;

    void Ctor();

    // A pooled copy of the prefab's game object at the pose, active; its ArrivalEffect, null when
    // the prefab is null.
    static ArrivalEffect* Spawn(ArrivalEffect* prefab, TevraEngine::Vector3 position,
                                TevraEngine::Quaternion rotation);
    // Listens to the part; once, when the behaviour starts.
    void Prepare();
    // Activates the part; each time the effect is activated. A missing part is logged.
    void Play();
    void OnPartFinished(AnimatedPart* finished);
    void Despawn();

    // Engine messages.
    void OnEnable();
    void Start();
};
} // namespace Game
