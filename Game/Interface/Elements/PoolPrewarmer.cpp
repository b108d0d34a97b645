/*
 * Fills the object pool at scene start by spawning a batch of copies of each prefab and then
 * handing the whole batch back. One scratch list holds the batch and is reused from prefab to
 * prefab.
 */
#include "Game/Interface/Elements/PoolPrewarmer.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
osk::Class* PrefabArrayClass()
{
    return osk::GetArrayClass(TevraEngine::GameObject::GetClass(), 1);
}
} // namespace

void PoolPrewarmer::Ctor()
{
    BehaviourBase::Ctor();
    // A new component prewarms one copy per prefab until the scene's stored value replaces this.
    copies = 1;
}

void PoolPrewarmer::Prewarm()
{
    if (prefabs == nullptr || copies <= 0)
        return;
    const TevraEngine::Vector3 position = GetPosition();
    const TevraEngine::Quaternion rotation = GetRotation();
    osk::ListObject* spawned = osk::NewList(osk::GetListClass(TevraEngine::GameObject::GetClass()));
    for (int64_t p = 0; p < static_cast<int64_t>(prefabs->length); ++p)
    {
        TevraEngine::GameObject* prefab = osk::ArrayElements<TevraEngine::GameObject*>(prefabs)[p];
        if (!TevraEngine::Object::op_Implicit(prefab))
            continue;
        // Empties the previous prefab's batch; otherwise those copies, already returned, would be
        // despawned a second time.
        osk::ListClear(spawned);
        // Spawning and returning must stay two separate loops. If each copy went back at once, the
        // next Spawn could hand out the same one, and copies = 5 might leave a single object in
        // the pool.
        for (int32_t i = 0; i < copies; ++i)
        {
            TevraEngine::GameObject* copy = ObjectPool::Spawn(prefab, position, rotation);
            osk::ListAdd(spawned, &copy);
        }
        for (int32_t i = 0; i < spawned->size; ++i)
        {
            auto* copy = *static_cast<TevraEngine::GameObject**>(osk::ListElementAddress(spawned, i));
            if (!TevraEngine::Object::op_Implicit(copy))
                continue;
            // Deactivated before it goes back, so the copy does not stay active in the scene while
            // it waits.
            TevraEngine::GameObject::SetActive(copy, false);
            ObjectPool::Despawn(copy);
        }
    }
}

void PoolPrewarmer::Start()
{
    Prewarm();
}

OSK_DEFINE_CLASS(PoolPrewarmer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(prefabs, osk::TypeIs(&PrefabArrayClass));
    OSK_FIELD(copies);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Prewarm);
    OSK_MESSAGE(Start);
}
} // namespace Game
