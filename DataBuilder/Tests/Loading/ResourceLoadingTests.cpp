/*
 * Tests a ResourceManager that is read back from a file and refers to assets in another file. The
 * fixture writes four assets and a manager, destroys the originals, and loads the manager alone,
 * so an asset that is alive afterwards was loaded by the step under test. The tests then check
 * path lookup, the walk over dependency records, and what an unload of unused assets does to an
 * installed manager and its assets.
 */
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "DataBuilder/Tests/Loading/UnloadTestClasses.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Misc/Tests/StoredResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Testing/PersistentTestFiles.h"

namespace
{
// Reads the stored form into the manager as plain data.
bool ReadStored(ResourceManager& manager, StoredResourceManager& stored)
{
    BinaryWrite writer;
    writer.Transfer(stored, "Base");
    BinaryRead read(writer.GetData(), writer.GetSize());
    manager.VirtualTransfer(read);
    return !read.HasError() && read.AtEnd();
}

// Assets in one file, the manager in a "globalgamemanagers"-like file that references them.
class ResourceManagerFileTest : public UnloadTestFixture
{
protected:
    // Writes four assets (local IDs 1..4) and a manager (local ID 1 of its own file) whose tables
    // the callback fills with the assets' in-memory IDs; loads the manager back from its file.
    // ids receives the instance IDs the four stored assets have from then on.
    template <class Fill>
    ResourceManager* WriteAndLoad(Fill fill, std::vector<int32_t>& ids)
    {
        std::vector<UnloadTestAsset*> assets;
        std::vector<TestFileObject> objects;
        for (int i = 0; i < 4; ++i)
        {
            assets.push_back(Make<UnloadTestAsset>(false));
            objects.push_back({assets.back(), i + 1});
        }
        const std::string assetPath = MakeTestFilePath("resources.assets");
        EXPECT_TRUE(WriteTestFile(assetPath, objects));

        StoredResourceManager stored;
        // Runs after the assets exist, because the tables are filled with their in-memory instance
        // IDs.
        fill(stored, assets);
        ResourceManager* manager = Make<ResourceManager>(false);
        EXPECT_TRUE(ReadStored(*manager, stored));
        // Maps each asset's instance ID to its file and local ID, so the manager's references can
        // be written as references into the other file. Asset 2, for example, becomes local ID 3
        // of the asset file.
        std::vector<TestFileExternal> externals;
        for (int i = 0; i < 4; ++i)
            externals.push_back({assets[i]->GetInstanceID(), assetPath, i + 1});
        const std::string managersPath = MakeTestFilePath("globalgamemanagers");
        EXPECT_TRUE(WriteTestFile(managersPath, {{manager, 1}}, externals));
        // The originals go before anything is looked up, so that later loads have to come from the
        // files.
        for (UnloadTestAsset* asset : assets)
            DestroySingleObject(asset);
        DestroySingleObject(manager);

        PersistentManager& persistent = GetPersistentManager();
        // Keeps the order of the assets, so ids[i] names the stored form of assets[i]. Asking for
        // an ID loads nothing, which the first test checks with Alive.
        for (int i = 0; i < 4; ++i)
            ids.push_back(persistent.PathAndLocalIDToInstanceID(assetPath.c_str(), i + 1));
        const int32_t managerID = persistent.PathAndLocalIDToInstanceID(managersPath.c_str(), 1);
        m_Made.push_back(managerID);
        for (int32_t id : ids)
            m_Made.push_back(id);
        // Gives null when the load fails or yields another type; the tests assert on that before
        // using the manager.
        return dynamic_cast<ResourceManager*>(persistent.LoadObject(managerID));
    }
};

TEST_F(ResourceManagerFileTest, AResourceIsFoundByPathAndTypeAndItsDependenciesArePreloaded)
{
    std::vector<int32_t> ids;
    ResourceManager* manager = WriteAndLoad(
        [](StoredResourceManager& stored, std::vector<UnloadTestAsset*>& assets)
        {
            stored.Add("textures/logo", assets[0]->GetInstanceID());
            // The first depends on the second, which depends on the first and the third: a cycle.
            stored.Depends(assets[0]->GetInstanceID(), {assets[1]->GetInstanceID()});
            stored.Depends(assets[1]->GetInstanceID(), {assets[0]->GetInstanceID(), assets[2]->GetInstanceID()});
        },
        ids);
    ASSERT_NE(manager, nullptr);
    // Stored as "textures/logo" and asked for as "Textures/Logo", so the lookup has to ignore
    // letter case.
    const std::vector<int32_t> found = RangeIDs(manager->GetPathRange("Textures/Logo"));
    ASSERT_EQ(found, std::vector<int32_t>{ids[0]}) << "the reference now names the stored asset";
    for (int32_t id : ids)
        EXPECT_FALSE(Alive(id)) << "nothing is loaded by reading the manager";

    // The walk goes from asset 0 to asset 1, and from there to assets 0 and 2. It must end in
    // spite of the cycle, and asset 3 is never reached.
    manager->PreloadDependencies(found[0]);
    EXPECT_TRUE(Alive(ids[1]));
    EXPECT_TRUE(Alive(ids[2])) << "dependencies of dependencies";
    EXPECT_TRUE(Alive(ids[0])) << "reached through the cycle";
    EXPECT_FALSE(Alive(ids[3])) << "not a dependency";
    Object* resource = PPtr<Object>::FromInstanceID(found[0]);
    EXPECT_NE(DynamicObjectCast<UnloadTestAsset>(resource), nullptr);
}

TEST_F(ResourceManagerFileTest, AnObjectWithoutADependencyRecordPreloadsNothing)
{
    std::vector<int32_t> ids;
    ResourceManager* manager =
        WriteAndLoad([](StoredResourceManager& stored, std::vector<UnloadTestAsset*>& assets)
                     { stored.Depends(assets[1]->GetInstanceID(), {assets[2]->GetInstanceID()}); },
                     ids);
    ASSERT_NE(manager, nullptr);
    // The single record belongs to asset 1, so asset 0 has none, and ID 0 names no object. Neither
    // call may load asset 2 through the record of another asset.
    manager->PreloadDependencies(ids[0]);
    manager->PreloadDependencies(0);
    for (int32_t id : ids)
        EXPECT_FALSE(Alive(id));
}

TEST_F(ResourceManagerFileTest, TheInstalledResourceManagerSurvivesButAssetsOnlyItReferencesAreUnloaded)
{
    std::vector<int32_t> ids;
    ResourceManager* manager = WriteAndLoad([](StoredResourceManager& stored, std::vector<UnloadTestAsset*>& assets)
                                            { stored.Add("textures/logo", assets[0]->GetInstanceID()); },
                                            ids);
    ASSERT_NE(manager, nullptr);
    // Installed as the project's resource manager: the managers of the context are roots.
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kResourceManager, manager));
    EXPECT_EQ(GetResourceManager(), manager);
    // Loaded on purpose before the unload: an asset that was never in memory would make the later
    // Alive check pass without proving anything.
    Object* loaded = PPtr<Object>::FromInstanceID(ids[0]);
    ASSERT_NE(loaded, nullptr);

    UnloadUnusedAssets(false, false);
    // Emptied before the expectations, so the context no longer points at this test's manager when
    // the test ends.
    SetManagerInContext(ManagerContext::kResourceManager, nullptr);

    EXPECT_TRUE(Alive(manager->GetInstanceID()));
    EXPECT_FALSE(Alive(ids[0])) << "the manager's references are not followed";
    Object* reloaded = PPtr<Object>::FromInstanceID(ids[0]);
    EXPECT_NE(reloaded, nullptr) << "an unloaded asset loads again from its file";
}
} // namespace
