/*
 * Builds a few engine objects in memory, links them, and has a serialized-file writer store them
 * under fixed local IDs. The objects sit in a guard that destroys them on each way out, so the
 * writer must be done with them before the function returns. One transform joins the hierarchy but
 * is mapped to another file instead of being added, which gives the result a reference that leaves
 * the file.
 */
#include "DataBuilder/SampleSerializedFile.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Destroys what the sample made, whatever happens to the write.
class SampleObjects
{
public:
    ~SampleObjects()
    {
        // Children come before the mech they hang under, so no pointer is used here after its
        // parent has been destroyed.
        for (GameObject* gameObject : {m_Turret, m_Cockpit, m_Mech})
        {
            if (gameObject != nullptr)
                DestroyObjectHighLevel(gameObject);
        }
        if (m_Tags != nullptr)
            DestroySingleObject(m_Tags);
        if (m_Build != nullptr)
            DestroySingleObject(m_Build);
    }

    // Null until created, so the destructor copes with a creation that failed part way.
    GameObject* m_Mech = nullptr;
    GameObject* m_Cockpit = nullptr;
    GameObject* m_Turret = nullptr;
    TagManager* m_Tags = nullptr;
    BuildSettings* m_Build = nullptr;
};
} // namespace

bool WriteSampleSerializedFile(const std::string& path, const SerializedFileWriter::Settings& settings,
                               std::string& error)
{
    SampleObjects objects;
    objects.m_Mech = CreateGameObject("Mech", "Transform", nullptr);
    objects.m_Cockpit = CreateGameObject("Cockpit", "Transform", nullptr);
    objects.m_Turret = CreateGameObject("Turret", "Transform", nullptr);
    objects.m_Tags = CreateObjectFromCode<TagManager>();
    objects.m_Build = CreateObjectFromCode<BuildSettings>();
    // A failed creation gives a null transform, so the one test below covers both the game object
    // and its transform.
    Transform* mech = objects.m_Mech != nullptr ? objects.m_Mech->QueryTransform() : nullptr;
    Transform* cockpit = objects.m_Cockpit != nullptr ? objects.m_Cockpit->QueryTransform() : nullptr;
    Transform* turret = objects.m_Turret != nullptr ? objects.m_Turret->QueryTransform() : nullptr;
    if (mech == nullptr || cockpit == nullptr || turret == nullptr || objects.m_Tags == nullptr ||
        objects.m_Build == nullptr)
    {
        error = "the sample's objects could not be created";
        return false;
    }
    mech->SetLocalPosition(Vector3f(1, 2, 3));
    cockpit->SetParent(mech);
    turret->SetParent(mech);
    objects.m_Tags->RegisterLayer(8, "Mechs");
    objects.m_Build->scenes.push_back(core::string(kSampleScenePath));

    SerializedFileWriter writer(settings);
    FileIdentifier external;
    external.pathName = kSampleExternalPath;
    external.type = 2;
    external.guid.data[0] = 0x5a3e0001;
    const int32_t externalIndex = writer.AddExternal(external);
    // The mech's transform refers to this child, which is not added below; the mapping gives the
    // writer a file and a local ID for that reference.
    writer.MapExternalObject(turret->GetInstanceID(), kSampleExternalPath, 7);
    if (settings.version >= 11) // earlier files store no script references
    {
        LocalSerializedObjectIdentifier script;
        script.localSerializedFileIndex = externalIndex;
        script.localIdentifierInFile = kSampleScriptLocalID;
        writer.AddScriptReference(script);
    }

    // The chain stops at the first object the writer refuses. The IDs are the ones the header
    // lists, so the two change together.
    const bool added = writer.AddObject(*objects.m_Mech, 1) && writer.AddObject(*mech, 2) &&
                       writer.AddObject(*objects.m_Cockpit, 3) && writer.AddObject(*cockpit, 4) &&
                       writer.AddObject(*objects.m_Tags, 5) && writer.AddObject(*objects.m_Build, 6);
    if (!added)
    {
        error = "the sample's objects could not be added";
        return false;
    }
    if (!writer.WriteToFile(path))
    {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}
