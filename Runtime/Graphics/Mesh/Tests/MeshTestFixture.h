/*
 * Tests derive from the fixture, whose NewMesh overloads record the instance ID of each mesh they
 * create. TearDown resolves those IDs and destroys the meshes while the device still exists, and
 * only then destroys the device. The static helpers read results back into plain vectors, from the
 * mesh's CPU data or from the bytes held by the null device, so a test can compare them directly.
 */
#pragma once
// Meshes on the null device: the object model is up, the device records every buffer with its
// bytes, and meshes made through the fixture are destroyed after the test.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

class MeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        ASSERT_TRUE(CreateNullGfxDevice());
        m_Device = static_cast<NullGfxDevice*>(&GetRealGfxDevice());
    }
    void TearDown() override
    {
        // A test that destroys a mesh itself must clear m_Meshes, or its stale ID is looked up
        // here.
        for (int32_t id : m_Meshes)
            DestroySingleObject(Object::IDToPointer(id));
        m_Meshes.clear();
        DestroyGfxDevice();
    }

    Mesh* NewMesh(const char* name = "Test Mesh")
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
        mesh->SetName(name);
        m_Meshes.push_back(mesh->GetInstanceID());
        return mesh;
    }
    // A mesh of the positions with one triangle-list sub-mesh of the indices.
    Mesh* NewMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                  MeshTopology topology = kMeshTopologyTriangles, const char* name = "Test Mesh")
    {
        Mesh* mesh = NewMesh(name);
        // Vertices go in before indices because SetIndices with flags 0 checks the indices against
        // the vertex count.
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, topology, 0, 0));
        return mesh;
    }
    static std::vector<Vector3f> Quad()
    {
        return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    }
    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> out(mesh.GetVertexCount());
        if (!out.empty())
            mesh.GetVertices(out.data());
        return out;
    }
    static std::vector<uint32_t> Indices(const Mesh& mesh, int subMesh)
    {
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh.GetIndices(out, subMesh, false);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
    template <class T>
    static std::vector<T> BufferAs(const GfxBuffer* buffer)
    {
        // The division drops a trailing remainder smaller than T, so check GetSize() separately
        // when the exact size matters.
        std::vector<T> out(buffer->GetSize() / sizeof(T));
        std::memcpy(out.data(), NullGfxDevice::GetBufferBytes(buffer), out.size() * sizeof(T));
        return out;
    }

    NullGfxDevice* m_Device = nullptr;
    std::vector<int32_t> m_Meshes;
};
