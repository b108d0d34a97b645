#pragma once
// The steps the unit spawners share: asking a spawn point for its pose, playing an arrival effect
// there, and taking a pooled copy of a unit prefab. A step that cannot be taken (no spawn point,
// nothing it offers, no prefab) logs why, naming the spawner, and answers null, so that the
// spawner skips the request instead of placing a unit nowhere.
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Spawning/SpawnPoint.h"

namespace Game
{
// The spawn point's answer; null (logged) when there is no spawn point or it offers nothing.
TevraEngine::Transform* AskSpawnTransform(TevraEngine::Component* spawner, SpawnPoint* point);
// A pooled copy of the effect prefab, playing at the spawn point's pose; null (logged) when
// either is missing.
ArrivalEffect* PlayArrival(TevraEngine::Component* spawner, SpawnPoint* point, ArrivalEffect* effectPrefab);
// A pooled, active copy of the mech prefab at the pose; null (logged) without a prefab.
Mech* SpawnMechCopy(TevraEngine::Component* spawner, Mech* prefab, TevraEngine::Vector3 position,
                    TevraEngine::Quaternion rotation);
// The same at the spawn point's pose.
Mech* SpawnMechAtPoint(TevraEngine::Component* spawner, Mech* prefab, SpawnPoint* point);
// An error line "<object name>: <what>" in the engine log.
void LogSpawnerError(TevraEngine::Component* spawner, const char* what);
} // namespace Game
