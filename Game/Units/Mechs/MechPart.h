#pragma once
// Game.MechPart: one of the two parts a mech is assembled from (a chassis or a weapon). It knows
// its index in its factory's catalogue, its price and its rating, comes out of the object pool as
// a copy of its prefab and goes back there when its mech is released. SetShown switches its looks
// between shown and hidden; the base has nothing to switch.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
struct MechPart : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    int32_t catalogueIndex;
    // A design costs the sum of its two parts' costs.
    int32_t cost;
    // A mech's rating is the mean of its two parts' ratings.
    float rating;
    // What the build screen shows of the part: its name, the part built in its place once the
    // side has it unlocked (of the same catalogue, or none), and its stats in icons: a weapon
    // shows the first, a chassis both.
    osk::Ref<osk::String> displayName;
    osk::Ref<MechPart> upgradedVersion;
    int32_t stat1;
    int32_t stat2;

    void Ctor();

    // A pooled copy of this part's game object at the pose, activated; null when the pool gave none.
    TevraEngine::GameObject* SpawnCopy(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    // The copy's component of the wanted part type (null when it has none): the mech spawns its
    // first part as a chassis and its second as a weapon.
    template <class T>
    T* Spawn(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation)
    {
        TevraEngine::GameObject* copy = SpawnCopy(position, rotation);
        return copy != nullptr ? TevraEngine::GameObject::GetComponent<T>(copy) : nullptr;
    }

    // Virtual, in this order after those of BehaviourBase.
    // Detaches (keeping the world pose), deactivates and returns the game object to the pool.
    void Release();
    void SetShown(bool shown);
};

// The layers the show switches move objects between.
inline constexpr int32_t kShownLayer = 0;
inline constexpr int32_t kHiddenLayer = 15;

// Every game object of the array (GameObject[], null allowed, null entries skipped) gets the shown
// or the hidden layer.
void SetObjectsShown(osk::Array* objects, bool shown);
} // namespace Game
