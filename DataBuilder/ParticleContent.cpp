/*
 * Turns particle system descriptions into prefabs and adds them to serialized files.
 * BuildParticlePrefabFromFile makes the game object from one description, and AddParticlePrefab
 * hands its three objects to a writer under consecutive local IDs. WriteParticlePrefabAsset does
 * the latter for a list of finished prefabs in a file of its own, while AddContentParticles runs
 * both steps for a whole folder into a writer the caller owns. The step of three IDs per prefab is
 * shared by all of them.
 */
#include "DataBuilder/ParticleContent.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include "DataBuilder/ParticleSystemDescription.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Lowers byte by byte; the unsigned char parameter matters because std::tolower is undefined for
// negative values.
std::string ParticlePathOf(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return "particles/" + lower;
}
} // namespace

GameObject* BuildParticlePrefabFromFile(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read '" + path + "'";
        return nullptr;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string stem = std::filesystem::path(path).stem().string();
    // Named after the file for now; the name from the description replaces it once reading has
    // succeeded.
    GameObject* gameObject = CreateGameObject(stem.c_str(), "Transform", nullptr);
    ParticleSystem* system =
        gameObject != nullptr ? dynamic_cast<ParticleSystem*>(AddComponent(*gameObject, "ParticleSystem")) : nullptr;
    std::string name;
    if (system == nullptr || !ReadParticleSystemDescription(text, path, stem, *system, name, error))
    {
        // The reader was not called in this case, so the reason has to be set here; otherwise the
        // reader's own message is kept.
        if (system == nullptr)
            error = "'" + path + "': the particle system could not be made";
        if (gameObject != nullptr)
            DestroyObjectHighLevel(gameObject);
        return nullptr;
    }
    gameObject->SetName(name.c_str());
    return gameObject;
}

// Stops at the first refusal, so after false the writer may already hold part of the prefab. Both
// callers then give up.
bool AddParticlePrefab(GameObject& prefab, SerializedFileWriter& writer, int64_t localID)
{
    Transform* transform = prefab.QueryComponent<Transform>();
    ParticleSystem* system = prefab.QueryComponent<ParticleSystem>();
    return transform != nullptr && system != nullptr && writer.AddObject(prefab, localID) &&
           writer.AddObject(*transform, localID + 1) && writer.AddObject(*system, localID + 2);
}

bool WriteParticlePrefabAsset(const std::vector<GameObject*>& prefabs, bool bigEndian, std::vector<uint8_t>& out,
                              std::string& error)
{
    SerializedFileWriter::Settings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    // Prefabs 0, 1 and 2 start at local IDs 1, 4 and 7.
    for (size_t i = 0; i < prefabs.size(); ++i)
        if (!AddParticlePrefab(*prefabs[i], writer, int64_t(i) * 3 + 1))
        {
            error = "the particle system '" + std::string(prefabs[i]->GetName()) + "' could not be added";
            return false;
        }
    if (!writer.Write(out))
    {
        error = "the particle systems could not be written";
        return false;
    }
    return true;
}

bool AddContentParticles(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                         std::vector<int32_t>& made, std::vector<BuiltParticleSystem>& built, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(contentFolder) / "Particles";
    std::vector<fs::path> files;
    std::error_code failure;
    if (fs::is_directory(folder, failure))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting gives the same files the same local IDs on
    // every run.
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> madeBy;
    int64_t localID = firstLocalID;
    for (const fs::path& file : files)
    {
        GameObject* prefab = BuildParticlePrefabFromFile(file.string(), error);
        if (prefab == nullptr)
            return false;
        // Recorded before the checks below, so a prefab that is then refused is still in the
        // caller's list to destroy. After a failure, made can therefore hold one more entry than
        // built.
        made.push_back(prefab->GetInstanceID());
        const std::string name = prefab->GetName();
        const std::string path = ParticlePathOf(name);
        // Maps each path to the file that made it, so the message can name both. Systems called
        // "Smoke" and "smoke" collide, as both become "particles/smoke".
        const auto [at, added] = madeBy.emplace(path, file.string());
        if (!added)
        {
            error = "'" + at->second + "' and '" + file.string() + "' both make the particle system \"" + path + "\"";
            return false;
        }
        if (!AddParticlePrefab(*prefab, assets, localID))
        {
            error = "the particle system '" + name + "' of '" + file.string() + "' could not be added";
            return false;
        }
        built.push_back(BuiltParticleSystem{path, name, prefab->GetInstanceID(), localID});
        // Past the game object, transform and particle system: a first ID of 10 is followed by 13
        // and 16.
        localID += 3;
    }
    return true;
}
