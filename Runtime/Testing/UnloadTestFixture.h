#pragma once
// A fixture for tests that run the unused-asset collection (the object model is started first):
// every object that exists when the
// test starts is protected with hide flag 32 (and given its flags back at the end), so that the
// collection judges only what the test makes; objects the test made and that are still alive are
// destroyed at its end.
#include <gtest/gtest.h>
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

// Protects every object that exists when Protect is called with hide flag 32, and gives each its
// flags back in Restore.
class ExistingObjectsProtection
{
public:
    void Protect()
    {
        dynamic_array<Object*> existing(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<Object>(), existing, false);
        for (Object* object : existing)
        {
            m_Protected.emplace_back(object->GetInstanceID(), object->GetHideFlags());
            object->SetHideFlags(object->GetHideFlags() | 32);
        }
    }
    void Restore()
    {
        for (const auto& entry : m_Protected)
        {
            if (Object* object = Object::IDToPointer(entry.first))
                object->SetHideFlags(entry.second);
        }
        m_Protected.clear();
    }

private:
    std::vector<std::pair<int32_t, uint32_t>> m_Protected;
};

class UnloadTestFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Protection.Protect();
    }

    void TearDown() override
    {
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
        {
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        }
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        {
            if (Object* object = Object::IDToPointer(*it))
                DestroySingleObject(object);
        }
        m_Protection.Restore();
    }

    // Created from code; "persistent" marks it as if it came from a file.
    template <class T>
    T* Make(bool persistent)
    {
        T* object = CreateObjectFromCode<T>();
        object->SetIsPersistent(persistent);
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    // A game object with a transform, created at run time (not persistent).
    GameObject& MakeGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    void Track(Object* object) { m_Made.push_back(object->GetInstanceID()); }

    static bool Alive(int32_t instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    std::vector<int32_t> m_Made;
    std::vector<int32_t> m_GameObjects;
    ExistingObjectsProtection m_Protection;
};
