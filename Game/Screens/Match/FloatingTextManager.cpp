/*
 * Static calls look up the scene's manager and forward to it; the manager picks one of its two
 * prefabs and a position, and a local helper spawns the pooled text and writes the string into it.
 * The static calls share one remembered manager, so the scene is searched only when that reference
 * is empty or its object has been destroyed.
 */
#include "Game/Screens/Match/FloatingTextManager.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
void Spawn(FloatingText* prefab, osk::String* text, te::Vector3 position)
{
    // Without a prefab the spawn gives null, so an unassigned prefab shows nothing and SetText is
    // not reached.
    if (FloatingText* shown = FloatingText::Spawn(prefab, position))
        shown->SetText(text);
}
} // namespace

FloatingTextManager* FloatingTextManager::instance = nullptr;

void FloatingTextManager::Ctor()
{
    BehaviourBase::Ctor();
}

FloatingTextManager* FloatingTextManager::Instance()
{
    if (!te::Object::op_Implicit(instance))
        osk::StoreReference(&instance, te::Object::FindObjectOfType<FloatingTextManager>());
    // Tested again because the search may have found nothing; callers then get a plain null that
    // an ordinary pointer test catches.
    return te::Object::op_Implicit(instance) ? instance : nullptr;
}

void FloatingTextManager::Show(osk::String* text, te::Vector3 position)
{
    if (FloatingTextManager* manager = Instance())
        manager->ShowAt(text, position);
}

void FloatingTextManager::ShowAt(osk::String* text, te::Vector3 position)
{
    Spawn(firstPrefab, text, position);
}

void FloatingTextManager::ShowNear(osk::String* text, float dx, float dy)
{
    if (FloatingTextManager* manager = Instance())
        manager->ShowNearAt(text, dx, dy);
}

void FloatingTextManager::ShowNearAt(osk::String* text, float dx, float dy)
{
    // The offset is added along the world axes and leaves the depth alone: a manager at (10, 5, 3)
    // with dx 1 and dy 2 spawns the text at (11, 7, 3).
    Spawn(secondPrefab, text, te::Vector3::op_Addition(GetPosition(), te::Vector3{dx, dy, 0.0f}));
}

OSK_DEFINE_CLASS(FloatingTextManager, kGameImageName, kGameNamespace)
{
    OSK_FIELD(instance, osk::kPrivate);
    OSK_FIELD(firstPrefab);
    OSK_FIELD(secondPrefab);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Instance);
    OSK_METHOD(Show, "text", "position");
    OSK_METHOD(ShowAt, "text", "position");
    OSK_METHOD(ShowNear, "text", "dx", "dy");
    OSK_METHOD(ShowNearAt, "text", "dx", "dy");
}
} // namespace Game
