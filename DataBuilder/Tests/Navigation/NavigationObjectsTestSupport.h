#pragma once
// A fixture for the navigation components' tests: the object model and its navigation manager,
// one navigation data asset loaded for a scene handle, and game objects destroyed after the test.
#include <gtest/gtest.h>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

class NavigationObjectsTest : public ::testing::Test
{
protected:
    static constexpr int32_t kOwner = 5;

    void SetUp() override
    {
        StartObjectModelForTests();
        m_Manager = GetNavMeshManager();
        ASSERT_NE(nullptr, m_Manager);
    }
    void TearDown() override
    {
        // Children went with their parents.
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(static_cast<GameObject*>(object));
        if (m_Data != nullptr)
        {
            m_Manager->RemoveDataOfOwner(kOwner);
            DestroySingleObject(m_Data);
        }
    }
    // The described tiles as one asset, loaded for the fixture's scene handle.
    void Load(const std::vector<NavMeshGridTileDescription>& tiles)
    {
        m_Data = CreateNavMeshGridData(tiles);
        m_Manager->AddData(kOwner, m_Data);
        ASSERT_EQ(1u, m_Manager->GetSurfaces().size());
    }
    static NavMeshGridTileDescription Tile(int32_t column, int32_t polygonsPerSide = 4)
    {
        NavMeshGridTileDescription d;
        d.tileX = column;
        d.polygonsPerSide = polygonsPerSide;
        return d;
    }
    GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        gameObject->QueryTransform()->SetPosition(position);
        return *gameObject;
    }

    NavMeshManager* m_Manager = nullptr;
    NavMeshData* m_Data = nullptr;
    std::vector<int32_t> m_Objects;
};
