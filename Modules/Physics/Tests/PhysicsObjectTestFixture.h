#pragma once
// Physics tests with game objects: the module up, a physics manager installed, and every game
// object a test makes destroyed before the module shuts down.
#include <vector>
#include "Modules/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

class PhysicsObjectTest : public PhysicsModuleTest
{
protected:
    void SetUp() override
    {
        PhysicsModuleTest::SetUp();
        InstallManager();
    }
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        PhysicsModuleTest::TearDown();
    }
    // A new game object with a transform and a T.
    template <class T>
    T& Make(const char* name, bool active = true)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, active, 0, "Transform", nullptr);
        m_Made.push_back(gameObject->GetInstanceID());
        return Add<T>(*gameObject);
    }
    template <class T>
    T& Add(GameObject& gameObject)
    {
        Component* component = AddComponent(gameObject, T::GetTypeStatic());
        EXPECT_NE(nullptr, component);
        return *static_cast<T*>(component);
    }
    std::vector<int32_t> m_Made;
};
