// Game objects and their transforms loaded from a serialized file through the persistent manager.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class TransformLoadingTest : public GameObjectTestBase
{
};
} // namespace

TEST_F(TransformLoadingTest, AHierarchyLoadsWithItsComponentsAndLinks)
{
    GameObject& parent = MakeGameObject("parent");
    GameObject& child = MakeGameObject("child");
    Parent(child, parent);
    const std::string path = MakeTestFilePath("hierarchy.assets");
    ASSERT_TRUE(
        WriteTestFile(path, {{&parent, 1}, {parent.QueryTransform(), 2}, {&child, 3}, {child.QueryTransform(), 4}}));
    TearDown(); // the originals go; only the file is left

    PersistentManager& manager = GetPersistentManager();
    const core::string file(path.c_str());
    ASSERT_EQ(0, manager.LoadWholeFile(file));
    GameObject* loadedParent =
        DynamicObjectCast<GameObject>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, 1)));
    GameObject* loadedChild =
        DynamicObjectCast<GameObject>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, 3)));
    ASSERT_NE(nullptr, loadedParent);
    ASSERT_NE(nullptr, loadedChild);
    Track(loadedParent);
    Transform* parentTransform = loadedParent->QueryTransform();
    Transform* childTransform = loadedChild->QueryTransform();
    ASSERT_NE(nullptr, parentTransform);
    ASSERT_NE(nullptr, childTransform);
    EXPECT_EQ(manager.PathAndLocalIDToInstanceID(file, 2), parentTransform->GetInstanceID());
    EXPECT_EQ(parentTransform, Object::IDToPointer(parentTransform->GetInstanceID())) << "registered";
    EXPECT_EQ(parentTransform, childTransform->GetParent());
    ASSERT_EQ(1, parentTransform->GetChildCount());
    EXPECT_EQ(childTransform, parentTransform->GetChild(0));
    EXPECT_STREQ("child", loadedChild->GetName());
    EXPECT_TRUE(loadedChild->IsSelfActive());
    EXPECT_FALSE(loadedChild->IsActive()) << "objects of asset files are never active";
    EXPECT_EQ(0u, manager.GetPendingObjectCount());

    // The same file loaded as a scene: objects that are not persistent, active once woken.
    dynamic_array<int32_t> before(kMemTempAlloc);
    Object::FindAllInstanceIDsOfType(TypeOf<GameObject>(), before, true);
    LoadProgress progress;
    ASSERT_EQ(0, manager.LoadFileObjects(file, nullptr, nullptr, -1, PersistentManager::kLoadFlagSceneFile, progress,
                                         PersistentManager::kLockFlagNone));
    ASSERT_EQ(4u, manager.GetPendingObjectCount());
    manager.AwakePendingObjects();
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameObject>(), gameObjects, true);
    int sceneObjects = 0;
    for (Object* object : gameObjects)
    {
        if (std::binary_search(before.begin(), before.end(), object->GetInstanceID()))
            continue;
        GameObject* gameObject = static_cast<GameObject*>(object);
        ++sceneObjects;
        Track(gameObject);
        EXPECT_FALSE(gameObject->IsPersistent());
        EXPECT_TRUE(gameObject->IsActive()) << gameObject->GetName();
        EXPECT_NE(nullptr, gameObject->QueryTransform());
    }
    EXPECT_EQ(2, sceneObjects);
}
