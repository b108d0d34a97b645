/*
 * Fills a mech factory, and optionally a unit factory, with prefabs named by resource paths. Start
 * calls Apply, which loads everything into local variables, collecting the first failure in one
 * error text, and assigns the results only if that text stayed empty. The factories therefore
 * receive either the whole loadout or none of it.
 */
#include "Game/Units/Spawning/FactoryLoadout.h"
#include <string>
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* TextArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().string, 1);
}

te::GameObject* LoadPrefab(osk::String* path)
{
    if (path == nullptr)
        return nullptr;
    auto* prefab = static_cast<te::GameObject*>(
        te::Resources::Load(path, te::TypeObjectFromHandle(te::GameObject::GetClass())));
    // Turns an object the engine counts as missing into a plain null, so callers can compare with
    // nullptr.
    return te::Object::op_Implicit(prefab) ? prefab : nullptr;
}

template <class T>
T* ComponentAt(osk::String* path, const char* what, std::string& error)
{
    te::GameObject* prefab = LoadPrefab(path);
    T* component = prefab != nullptr ? te::GameObject::GetComponent<T>(prefab) : nullptr;
    // Only the first failure is kept, since later ones find error already filled. A missing prefab
    // and a prefab lacking the component read the same, for example: no mech body at "path".
    if (component == nullptr && error.empty())
        error = std::string("no ") + what + " at \"" + (path != nullptr ? osk::ToUtf8(path) : std::string()) + "\"";
    return component;
}

// An array of the T at each path, null where a path holds none (the first such noted in error as
// a missing what).
template <class T>
osk::Array* ComponentsAt(osk::Array* paths, const char* what, std::string& error)
{
    const uint64_t count = paths != nullptr ? paths->length : 0;
    // Sized by the paths, so entry i belongs to path i. A null path array gives an empty array and
    // no error.
    osk::Array* components = osk::NewArray(T::GetClass(), count);
    for (uint64_t i = 0; i < count; ++i)
    {
        T* component = ComponentAt<T>(osk::ArrayElements<osk::String*>(paths)[i], what, error);
        osk::StoreReference(&osk::ArrayElements<T*>(components)[i], component);
    }
    return components;
}

} // namespace

void FactoryLoadout::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void FactoryLoadout::Start()
{
    Apply();
}

// Answers whether the loadout was assigned; on false no field of either factory has been changed.
bool FactoryLoadout::Apply()
{
    // The factory is tested first because the spawner is read through it.
    if (!te::Object::op_Implicit(factory.Get()) || !te::Object::op_Implicit(factory->spawner.Get()))
    {
        te::Debug::LogWarning(osk::NewString(osk::ToUtf8(te::Object::get_name(this)) +
                                             ": no mech factory with a production line to fill"));
        return false;
    }
    // The results are dropped, so a preload path that finds nothing is not reported and does not
    // stop the loadout.
    for (uint64_t i = 0; preload != nullptr && i < preload->length; ++i)
        LoadPrefab(osk::ArrayElements<osk::String*>(preload.Get())[i]);
    std::string error;
    osk::Array* chassis = ComponentsAt<MechPart>(partsA, "mech part", error);
    osk::Array* weapons = ComponentsAt<MechPart>(partsB, "mech part", error);
    // Unlike an absent parts list, an absent path here is an error, because ComponentAt finds no
    // prefab for null.
    Mech* body = ComponentAt<Mech>(mechBody, "mech body", error);
    ArrivalEffect* arrival = ComponentAt<ArrivalEffect>(arrivalEffect, "arrival effect", error);
    // The unit factory is optional: without it the structure paths are not even loaded, so bad
    // ones among them cannot fail the loadout.
    const bool fillsStructures = te::Object::op_Implicit(unitFactory.Get());
    osk::Array* products = fillsStructures ? ComponentsAt<TunedBehaviour>(structures, "structure", error) : nullptr;
    if (!error.empty())
    {
        te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(this)) + ": " + error +
                                           "; the factory is left as it was"));
        return false;
    }
    // From here on nothing can fail, which keeps the factory from ending up half filled.
    factory->partsA = chassis;
    factory->partsB = weapons;
    factory->spawner->mechPrefab = body;
    factory->spawner->arrivalEffect = arrival;
    if (fillsStructures)
        unitFactory->prefabs = products;
    return true;
}

OSK_DEFINE_CLASS(FactoryLoadout, kGameImageName, kGameNamespace)
{
    OSK_FIELD(factory);
    OSK_FIELD(preload, osk::TypeIs(&TextArrayClass));
    OSK_FIELD(partsA, osk::TypeIs(&TextArrayClass));
    OSK_FIELD(partsB, osk::TypeIs(&TextArrayClass));
    OSK_FIELD(mechBody);
    OSK_FIELD(arrivalEffect);
    OSK_FIELD(unitFactory);
    OSK_FIELD(structures, osk::TypeIs(&TextArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Apply);
}
} // namespace Game
