#pragma once
// Game.ObjectPool: the scene's store of game objects that left play, filed by object name, so
// that the next Spawn of a prefab of that name reuses the oldest waiting one (first in, first
// out) instead of instantiating a copy. It never activates, deactivates or destroys anything:
// callers activate what they take and deactivate what they give back. Its operations are static
// and work on the pool that woke last.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct ObjectPool : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static ObjectPool* instance;
    // Object name to the list of objects waiting under it, oldest first.
    osk::Ref<osk::DictionaryObject> queues;

    void Ctor();
    void Awake();
    void Register();

    static TevraEngine::GameObject* Spawn(TevraEngine::GameObject* prefab, TevraEngine::Vector3 position,
                                          TevraEngine::Quaternion rotation);
    static TevraEngine::GameObject* CreateCopy(TevraEngine::GameObject* prefab, TevraEngine::Vector3 position,
                                               TevraEngine::Quaternion rotation);
    static void Despawn(TevraEngine::GameObject* object);
    // Objects waiting under the name (0 when none), for debugging and tests.
    static int32_t CountWaiting(osk::String* name);
};

// The object of a component deactivated and given back to the pool (the way pooled things leave
// play; SpawnPooled in SceneLookups.h brings them back).
void DespawnInactive(TevraEngine::Component* component);
} // namespace Game
