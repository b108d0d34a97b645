#pragma once
// Particle systems for the bundle and for `DataBuilder particles`: each description of
// `Content/Particles/*.json` (ParticleSystemDescription.h) becomes a prefab, a game object with
// its transform and the particle system, reached by the path "particles/<its name in lower
// case>". Two systems of one path are refused.
//
//   std::vector<GameObject*> prefabs;
//   if (!BuildParticlePrefabFromFile("Content/Particles/Smoke.json", prefab, error)) ...
//   WriteParticlePrefabAsset(prefabs, false, bytes, error);   // local IDs 1, 2, 3, ... per prefab
#include <cstdint>
#include <string>
#include <vector>

class GameObject;
class SerializedFileWriter;

struct BuiltParticleSystem
{
    std::string path; // "particles/smoke"
    std::string name; // the system's
    int32_t instanceID = 0; // of the game object
    int64_t localID = 0;    // of the game object; its transform and system follow
};

// A game object named after the system, with a transform and the described particle system;
// null with the file and the reason (nothing left then).
GameObject* BuildParticlePrefabFromFile(const std::string& path, std::string& error);

// Adds the prefab from localID on: the game object, its transform, its particle system.
bool AddParticlePrefab(GameObject& prefab, SerializedFileWriter& writer, int64_t localID);

// A serialized file holding the prefabs, three objects each from local ID 1 on.
bool WriteParticlePrefabAsset(const std::vector<GameObject*>& prefabs, bool bigEndian, std::vector<uint8_t>& out,
                              std::string& error);

// Every description of contentFolder's Particles (the folder may be absent), in name order,
// added to assets from firstLocalID on. made receives each game object's instance ID (for the
// caller to destroy once written, with its components).
bool AddContentParticles(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                         std::vector<int32_t>& made, std::vector<BuiltParticleSystem>& built, std::string& error);
