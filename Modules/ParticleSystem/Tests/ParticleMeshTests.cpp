// Mesh particles: the per-particle transform, the vertex writer (normals, colours, texture-sheet
// tiles), the generator's vertex and instance paths, and the renderer's strip conversion.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleMeshGeometry.h"
#include "Modules/ParticleSystem/ParticleMeshInfo.h"
#include "Modules/ParticleSystem/ParticleMeshTransform.h"
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/RestingParticles.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Feeds small hand-built particle buffers to the mesh particle code and compares what it writes.
// Most tests follow one path: EntryOf describes a mesh inside a ParticleMeshInfo, a
// ParticleRenderScratch carries the colours and sheet frames, and GenerateMeshParticles writes
// vertices with indices or, with gpuInstancing set, one record per particle. The transform tests
// call the maths beneath that path directly, while the last two tests work on the renderer's strip
// lists and on PrepareMeshGeometry. Mesh entries hold plain pointers into the mesh's data, so a
// mesh must stay alive and unchanged until the generator has run.
struct MeshParticles : RestingParticles
{
    explicit MeshParticles(size_t count) : RestingParticles(count, 77, 10.0f) {}
};

// With identity matrices and unit scale, world, view and system space coincide and the camera sits
// at the origin, so expected positions can be read straight from the particle buffer.
ParticleFrameParams MeshFrame()
{
    ParticleFrameParams frame{};
    frame.viewMatrix = frame.cameraMatrix = frame.particleToWorld = Matrix4x4f::identity;
    frame.cameraRotation = frame.systemRotation = Quaternionf::identity();
    frame.systemScale = Vector3f(1.0f, 1.0f, 1.0f);
    // The low bits hold the sheet's columns and the shifted field its rows: a 1 x 1 sheet, with
    // the sheet animation flag left out.
    frame.flags = 1u | (1u << kParticleFrameTilesYShift);
    frame.frameCount = 1.0f;
    return frame;
}

void ExpectMeshNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The basis has to be set up before the particle's transform is computed from it. The setup comes
// in by value, so what is filled in here does not reach the caller's copy, and the single Kind
// keeps both calls on the same alignment.
template <ParticleMeshAlignmentKind Kind>
ParticleMeshTransform MeshTransformOf(const ParticleBuffer& p, size_t i, const ParticleFrameParams& frame,
                                  ParticleMeshTransformSetup setup)
{
    SetupMeshParticleBasis(Kind, frame, setup);
    ParticleMeshTransform t;
    ComputeMeshParticleTransform<Kind>(p, i, frame, setup, t);
    return t;
}

TEST(ParticleMeshTransform, BasesSizesFlipsAndPivot)
{
    MeshParticles p(3);
    p.buffer.position[0][0] = 2.0f;
    p.buffer.startSize[0][0] = 3.0f;
    const ParticleFrameParams frame = MeshFrame();
    // At rest, velocity alignment keeps the world axes; the size scales every column.
    ParticleMeshTransform t = MeshTransformOf<kMeshAlignVelocity>(p.buffer, 0, frame, {});
    // In the result, L holds the three scaled axes of the mesh as columns, N the basis for normals
    // and T the position.
    ExpectMeshNear(Vector3f(3, 0, 0), t.L[0]);
    ExpectMeshNear(Vector3f(0, 3, 0), t.L[1]);
    ExpectMeshNear(Vector3f(0, 0, 3), t.L[2]);
    ExpectMeshNear(Vector3f(2, 0, 0), t.T);
    // Moving along +x: the mesh's +z points along the motion, +y stays world up.
    p.buffer.velocity[0][0] = 5.0f;
    t = MeshTransformOf<kMeshAlignVelocity>(p.buffer, 0, frame, {});
    ExpectMeshNear(Vector3f(3, 0, 0), t.L[2]);
    ExpectMeshNear(Vector3f(0, 3, 0), t.L[1]);
    // The x axis is y cross z: (0, 1, 0) x (1, 0, 0) = (0, 0, -1), times the size 3.
    ExpectMeshNear(Vector3f(0, 0, -3), t.L[0]);

    // At the end of its life a particle collapses onto its position.
    p.buffer.agePercent[1] = 100.0f;
    p.buffer.position[1][1] = 4.0f;
    t = MeshTransformOf<kMeshAlignWorld>(p.buffer, 1, frame, {});
    for (const Vector3f& column : t.L)
        ExpectMeshNear(Vector3f(0, 0, 0), column);
    ExpectMeshNear(Vector3f(0, 4, 0), t.T);

    // Flip 1 on x always mirrors along the particle's own x; the normal basis is unchanged.
    ParticleMeshTransformSetup flipped;
    flipped.flip = Vector3f(1.0f, 0.0f, 0.0f);
    t = MeshTransformOf<kMeshAlignWorld>(p.buffer, 2, frame, flipped);
    ExpectMeshNear(Vector3f(-1, 0, 0), t.L[0]);
    ExpectMeshNear(Vector3f(0, 1, 0), t.L[1]);
    ExpectMeshNear(Vector3f(1, 0, 0), t.N[0]);
    // The two end values must not depend on the seed: 1 mirrors and 0 leaves the axis alone even
    // for the lowest and the highest seed.
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(Vector3f(-1, -1, -1), ComputeMeshParticleFlipSigns(seed, Vector3f(1, 1, 1)));
        EXPECT_EQ(Vector3f(1, 1, 1), ComputeMeshParticleFlipSigns(seed, Vector3f(0, 0, 0)));
    }

    // Without 3D rotation and without an axis, rot.z turns the mesh about y.
    p.buffer.rotation[2][2] = 1.5707964f;
    t = MeshTransformOf<kMeshAlignWorld>(p.buffer, 2, frame, {});
    // A quarter turn about y takes +x to -z and leaves y where it was.
    ExpectMeshNear(Vector3f(0, 0, -1), t.L[0]);
    ExpectMeshNear(Vector3f(0, 1, 0), t.L[1]);

    // A pivot of (0, 0, 1) on 2-unit-deep bounds moves the mesh -2 along its own z.
    ParticleMeshTransformSetup pivoted;
    pivoted.pivotOffset = Vector3f(0.0f, 0.0f, -1.0f * 2.0f);
    // The offset runs along the mesh's own z, so the quarter turn is cleared first. With it still
    // in place z would point along +x and the result would be (-2, 0, 0).
    p.buffer.rotation[2][2] = 0.0f;
    t = MeshTransformOf<kMeshAlignWorld>(p.buffer, 2, frame, pivoted);
    ExpectMeshNear(Vector3f(0, 0, -2), t.T);
}

TEST(ParticleMeshTransform, FacingTurnsTowardsTheCameraAndFallsBackWhenUpIsAlongTheView)
{
    MeshParticles p(1);
    p.buffer.position[2][0] = 10.0f;
    ParticleFrameParams frame = MeshFrame();
    ParticleMeshTransform t = MeshTransformOf<kMeshAlignFacing>(p.buffer, 0, frame, {});
    // The particle lies straight ahead of the camera at the origin, so the direction to it is +z
    // and the axes stay those of the world.
    ExpectMeshNear(Vector3f(0, 0, 1), t.L[2]);
    ExpectMeshNear(Vector3f(1, 0, 0), t.L[0]);
    // The camera's up along the direction to the particle.
    p.buffer.position[2][0] = 0.0f;
    p.buffer.position[1][0] = 10.0f;
    // Here up and the view direction are both (0, 1, 0), so their cross product is zero and gives
    // no x axis. The expected result takes +x instead and still points the mesh's z at the
    // particle.
    t = MeshTransformOf<kMeshAlignFacing>(p.buffer, 0, frame, {});
    ExpectMeshNear(Vector3f(1, 0, 0), t.L[0]);
    ExpectMeshNear(Vector3f(0, 1, 0), t.L[2]);
}

class ParticleMeshTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // The capability is shared by the whole process and some tests overwrite it. Putting it
        // back here also covers a test that an ASSERT ends early.
        GetGraphicsCaps().has32BitIndexBuffer = m_Wide;
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    // A mesh of n vertices along x (vertex i at (i, 0, 0), normal +z) with the given triangles.
    Mesh& MakeMesh(uint32_t n, const std::vector<uint32_t>& triangles, MeshTopology topology = kMeshTopologyTriangles)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
        m_Objects.push_back(mesh);
        std::vector<Vector3f> positions(n), normals(n, Vector3f(0, 0, 1));
        for (uint32_t i = 0; i < n; ++i)
            positions[i] = Vector3f(float(i), 0.0f, 0.0f);
        mesh->SetVertices(positions.data(), n);
        mesh->SetNormals(normals.data(), n);
        mesh->SetSubMeshCount(1, true);
        mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, topology, Mesh::kSetIndicesKeepPhysics, 0);
        return *mesh;
    }
    // The vertex layout depends on the mesh: the stride is 28 bytes without UV sets and 52 with
    // two. UVs and colours are therefore set on the mesh before this is called, and the streams
    // are updated after the mesh is assigned. Instancing is off so that the settings describe
    // copied vertices.
    ParticleSystemRenderer& MakeRenderer(Mesh& mesh)
    {
        ParticleSystemRenderer* renderer = CreateObjectFromCode<ParticleSystemRenderer>();
        m_Objects.push_back(renderer);
        renderer->SetRenderMode(kParticleRenderMesh);
        renderer->SetRenderAlignment(kParticleAlignWorld);
        renderer->SetEnableGPUInstancing(false);
        renderer->SetMeshReference(0, PPtr<Mesh>(&mesh));
        renderer->UpdateVertexStreams(true);
        return *renderer;
    }
    // Describes sub-mesh 0 without taking a reference: the vertex data and indices are pointers
    // into the mesh, valid only while the mesh lives and its data is not replaced.
    static ParticleMeshEntry EntryOf(const Mesh& mesh)
    {
        const SharedMeshData& data = mesh.GetSharedMeshData();
        ParticleMeshEntry entry;
        entry.vertexData = &data.m_VertexData;
        entry.vertexCount = data.m_VertexData.GetVertexCount();
        entry.indices = data.m_IndexBuffer.data();
        entry.sourceIndexFormat = data.m_IndexFormat == kIndexFormatUInt32 ? 1 : 0;
        // The count comes from the size in bytes, so it holds for either index width: 72 bytes of
        // 16-bit indices are 36 indices.
        entry.indexCount = data.GetSubMeshIndexBytes(data.m_SubMeshes[0]) / data.GetIndexSize();
        return entry;
    }
    // One mesh copied vertex by vertex into ranges of the given totals.
    static ParticleMeshInfo CopiedInfo(const Mesh& mesh, uint32_t totalVertices, uint32_t totalIndices)
    {
        ParticleMeshInfo info;
        info.meshCount = 1;
        info.meshes[0] = EntryOf(mesh);
        // The totals are the caller's and are not checked against the mesh here; the vertex limit
        // test passes ones that are too large and too small on purpose.
        info.totalVertexCount = totalVertices;
        info.totalIndexCount = totalIndices;
        return info;
    }
    // One mesh drawn instanced, for one particle, with records of the given size.
    static ParticleMeshInfo InstancedInfo(const Mesh& mesh, uint32_t stride)
    {
        ParticleMeshInfo info;
        info.gpuInstancing = true;
        info.meshCount = 1;
        info.meshes[0] = EntryOf(mesh);
        // The instance count has to match the particles that use this mesh, so the helper suits
        // only buffers of one particle.
        info.meshes[0].instanceCount = 1;
        info.instanceStride = stride;
        return info;
    }
    std::vector<Object*> m_Objects;
    // Read when the fixture is constructed, before a test body can change the capability.
    bool m_Wide = GetGraphicsCaps().has32BitIndexBuffer;
};

// Wraps the running index so that it stays inside the mesh: 24 vertices and 36 indices give 0 to
// 23, then 0 to 11. The triangles' shapes do not matter to the tests; vertices must not be 0.
std::vector<uint32_t> MeshTriangles(uint32_t vertices, uint32_t indexCount)
{
    std::vector<uint32_t> out(indexCount);
    for (uint32_t i = 0; i < indexCount; ++i)
        out[i] = i % vertices;
    return out;
}

TEST_F(ParticleMeshTest, EachParticleCopiesTheMeshAndRebasesItsIndices)
{
    Mesh& mesh = MakeMesh(24, MeshTriangles(24, 36));
    ParticleSystemRenderer& renderer = MakeRenderer(mesh);
    const ParticleRendererSettings& s = renderer.GetSettings();
    // Position, normal and colour: no UV sets.
    ASSERT_EQ(28, s.stride);
    MeshParticles p(3);
    for (size_t i = 0; i < 3; ++i)
        p.buffer.position[1][i] = float(10 * i);
    const ParticleMeshInfo info = CopiedInfo(mesh, 72, 108);
    ParticleRenderScratch scratch(3, false, false);
    const uint32_t colours[3] = {0xFF0080FFu, 0x80FFFFFFu, 0xFFFFFFFFu};
    for (size_t i = 0; i < 3; ++i)
        scratch.colors[i] = colours[i];
    // One spare vertex and one spare index, filled with a pattern, show whether the writer runs
    // past its range.
    std::vector<uint8_t> vertices(72 * 28 + 28, 0xCD);
    std::vector<uint16_t> indices(108 + 1, 0xCDCD);
    // Without a sprite sheet to read, the UV module argument is null.
    GenerateMeshParticles(info, MeshFrame(), p.buffer, scratch, s, nullptr, vertices.data(), indices.data());
    // Reads one vertex of the 28-byte layout: position at byte 0, normal at 12, packed colour at
    // 24.
    auto vertexAt = [&](size_t v) {
        Vector3f pos, normal;
        uint32_t colour;
        std::memcpy(&pos, &vertices[v * 28], 12);
        std::memcpy(&normal, &vertices[v * 28 + 12], 12);
        std::memcpy(&colour, &vertices[v * 28 + 24], 4);
        return std::make_tuple(pos, normal, colour);
    };
    // Vertex 5 of the third particle sits at (5, 20, 0); normals stay unit length; a mesh
    // without colours gives every vertex the particle's colour exactly.
    const auto [pos, normal, colour] = vertexAt(48 + 5);
    ExpectMeshNear(Vector3f(5, 20, 0), pos);
    ExpectMeshNear(Vector3f(0, 0, 1), normal);
    EXPECT_EQ(0xFFFFFFFFu, colour);
    // Each particle owns 24 vertices in a row, so vertex 3 belongs to the first particle and
    // vertex 30 to the second.
    EXPECT_EQ(0xFF0080FFu, std::get<2>(vertexAt(3)));
    EXPECT_EQ(0x80FFFFFFu, std::get<2>(vertexAt(30)));
    // Nothing past the 72 vertices and 108 indices.
    EXPECT_EQ(0xCD, vertices[72 * 28]);
    EXPECT_EQ(0xCDCD, indices[108]);
    // The third particle's indices start at 2 x 36 = 72 and are moved up by its first vertex, 2 x
    // 24 = 48. For k = 25 the mesh index 1 becomes 49.
    for (uint32_t k = 0; k < 36; ++k)
        EXPECT_EQ(uint16_t(k % 24 + 48), indices[72 + k]);
}

TEST_F(ParticleMeshTest, TheVertexLimitEndsTheWalkAtTheLastWholeParticle)
{
    // Without 32-bit indices the output must stay within 65535 vertices, which is 65 whole copies
    // of a 1000-vertex mesh.
    GetGraphicsCaps().has32BitIndexBuffer = false;
    Mesh& mesh = MakeMesh(1000, MeshTriangles(1000, 3));
    ParticleSystemRenderer& renderer = MakeRenderer(mesh);
    MeshParticles p(70);
    // Sized for more than fits: the limit, not the sizes, stops the walk after 65 particles.
    ParticleMeshInfo info = CopiedInfo(mesh, 70000, 210);
    ParticleRenderScratch scratch(70, false, false);
    // count4 is the particle count rounded up to a multiple of four, 72 for 70 particles, so the
    // colours of the last group are filled in as well.
    for (size_t i = 0; i < scratch.count4; ++i)
        scratch.colors[i] = 0xFFFFFFFFu;
    std::vector<uint8_t> vertices(70000 * size_t(renderer.GetSettings().stride), 0);
    std::vector<uint16_t> indices(210, 0xFFFF);
    GenerateMeshParticles(info, MeshFrame(), p.buffer, scratch, renderer.GetSettings(), nullptr, vertices.data(),
                          indices.data());
    // Particle 64 is the last one to fit: its first index is 64 x 1000 = 64000. The next
    // particle's slot still holds the fill value.
    EXPECT_EQ(uint16_t(64000), indices[64 * 3]);
    EXPECT_EQ(uint16_t(0xFFFF), indices[65 * 3]);

    // Sizes smaller than the draw order needs bound the walk too (never past the range).
    info.totalVertexCount = 2500;
    // The first run has written this array, so it is filled again; otherwise old indices would
    // look like output of the second run.
    std::fill(indices.begin(), indices.end(), uint16_t(0xFFFF));
    GenerateMeshParticles(info, MeshFrame(), p.buffer, scratch, renderer.GetSettings(), nullptr, vertices.data(),
                          indices.data());
    // 2500 vertices hold two whole copies. The second starts at vertex 1000, and the third, which
    // would need vertices up to 2999, is left out entirely.
    EXPECT_EQ(uint16_t(1000), indices[3]);
    EXPECT_EQ(uint16_t(0xFFFF), indices[6]);
}

TEST_F(ParticleMeshTest, MeshColoursTintTheParticleColourAndIndicesOutsideTheMeshAreKeptInside)
{
    // Vertex 0 of a coloured mesh; index 9 names no vertex of the three.
    Mesh& mesh = MakeMesh(3, {0, 1, 2});
    const uint32_t bad[3] = {0, 1, 9};
    // The range check is switched off for this call so that index 9 gets into the mesh and the
    // generator has to deal with it.
    mesh.SetIndices(bad, 3, 0, kMeshTopologyTriangles, Mesh::kSetIndicesKeepPhysics | Mesh::kSetIndicesDontCheckRange, 0);
    const ColorRGBA32 meshColours[3] = {ColorRGBA32(127, 255, 0, 255), ColorRGBA32(0, 0, 0, 0),
                                        ColorRGBA32(255, 255, 255, 255)};
    // The colours have to be on the mesh before the renderer is made from it and before its vertex
    // data is described.
    mesh.SetColors32(meshColours, 3);
    ParticleSystemRenderer& renderer = MakeRenderer(mesh);
    MeshParticles p(1);
    const ParticleMeshInfo info = CopiedInfo(mesh, 3, 3);
    ParticleRenderScratch scratch(1, false, false);
    scratch.colors[0] = 0x80FFFFFFu; // (255, 255, 255, 128)
    const uint32_t stride = renderer.GetSettings().stride;
    std::vector<uint8_t> vertices(3 * stride);
    std::vector<uint16_t> indices(3);
    GenerateMeshParticles(info, MeshFrame(), p.buffer, scratch, renderer.GetSettings(), nullptr, vertices.data(),
                          indices.data());
    uint32_t c0, c1;
    std::memcpy(&c0, &vertices[24], 4);
    std::memcpy(&c1, &vertices[stride + 24], 4);
    // Each channel is the product of the two colours over 255: 127 x 255 / 255 = 127 and 255 x 128
    // / 255 = 128. Red is in the lowest byte, so the word reads 80 00 FF 7F from the top.
    EXPECT_EQ(0x8000FF7Fu, c0); // (127, 255, 0, 128)
    EXPECT_EQ(0u, c1);
    // The index out of range becomes the particle's first vertex, not the nearest valid index,
    // which would be 2.
    EXPECT_EQ(0, indices[2]);
}

TEST_F(ParticleMeshTest, TheTextureSheetRemapsEachUVSetOntoItsTile)
{
    Mesh& mesh = MakeMesh(3, {0, 1, 2});
    const float uv[6] = {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f};
    mesh.SetUV(0, uv, 2, 3);
    mesh.SetUV(1, uv, 2, 3);
    ParticleSystemRenderer& renderer = MakeRenderer(mesh);
    const ParticleRendererSettings& s = renderer.GetSettings();
    // Position, normal, colour, UV0 (2 floats), UV1 (4 floats).
    ASSERT_EQ(28 + 8 + 16, s.stride);
    ASSERT_EQ(2, s.uvChannelCount);
    MeshParticles p(2);
    ParticleFrameParams frame = MeshFrame();
    // Four columns and two rows, with both UV sets in the mask and sheet animation on. The frame
    // count below, 4 x 2 = 8, has to agree with the grid.
    frame.flags = 4u | (2u << kParticleFrameTilesYShift) | (3u << kParticleFrameUVMaskShift) | kParticleFrameSheetFrames;
    frame.frameCount = 8.0f;
    const ParticleMeshInfo info = CopiedInfo(mesh, 6, 6);
    ParticleRenderScratch scratch(2, true, false);
    scratch.colors[0] = scratch.colors[1] = 0xFFFFFFFFu;
    // 0.7 of 8 frames is 5.6: frame 5 now, blending 0.6 of the way to frame 6.
    scratch.frames[0] = 0.7f;
    scratch.frames[1] = 1.0f; // the whole sheet: the last frame, never one past it
    std::vector<uint8_t> vertices(6 * s.stride);
    std::vector<uint16_t> indices(6);
    GenerateMeshParticles(info, frame, p.buffer, scratch, s, nullptr, vertices.data(), indices.data());
    auto floats = [&](size_t vertex, size_t at, int n) {
        std::vector<float> out(static_cast<size_t>(n));
        std::memcpy(out.data(), &vertices[vertex * s.stride + at], size_t(n) * 4);
        return out;
    };
    // f = 5.6: UV set 0 on tile 5 (column 1, row 1), set 1 on tile 6 with blend 0.6, frame 5.6.
    const std::vector<float> set0 = floats(1, 28, 2);
    // Vertex 1 has uv (1, 1), the far corner of a tile 0.25 wide and 0.5 high. Column 1 starts at
    // u = 0.25. Rows are counted from the top, so row 1 is the lower half and starts at v = 0.
    EXPECT_NEAR(0.25f + 0.25f, set0[0], 1e-6f);
    EXPECT_NEAR(0.0f + 0.5f, set0[1], 1e-6f);
    const std::vector<float> set1 = floats(0, 36, 4);
    // Vertex 0 has uv (0, 0), so this is the corner of tile 6 itself: column 2 of 4 starts at 0.5.
    EXPECT_NEAR(0.5f, set1[0], 1e-6f);
    EXPECT_NEAR(0.0f, set1[1], 1e-6f);
    EXPECT_NEAR(0.6f, set1[2], 1e-5f);
    EXPECT_NEAR(5.6f, set1[3], 1e-5f);
    // Frame value 1: both sets on tile 7 (column 3, row 1).
    const std::vector<float> last0 = floats(3, 28, 2), last1 = floats(3, 36, 2);
    // Vertex 3 is the second particle's first vertex. Its frame, 1 x 8 = 8, is held at 7, so
    // column 3 starts at 0.75 and the next frame stays there too.
    EXPECT_NEAR(0.75f, last0[0], 1e-6f);
    EXPECT_NEAR(0.0f, last0[1], 1e-6f);
    EXPECT_NEAR(0.75f, last1[0], 1e-6f);
}

TEST_F(ParticleMeshTest, SpriteModeMapsTheMeshUVsOntoTheSpritesRectangle)
{
    Mesh& mesh = MakeMesh(3, {0, 1, 2});
    const float uv[6] = {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f};
    mesh.SetUV(0, uv, 2, 3);
    mesh.SetUV(1, uv, 2, 3);
    ParticleSystemRenderer& renderer = MakeRenderer(mesh);
    const ParticleRendererSettings& s = renderer.GetSettings();
    UVModule sheet;
    sheet.enabled = true;
    sheet.mode = 1;
    // The new entries hold no defined values until both are assigned below.
    sheet.spriteEntries.resize_uninitialized(2);
    // The first member is the sprite's rectangle in the texture as minimum x, minimum y, maximum
    // x, maximum y.
    sheet.spriteEntries[0] = UVModule::SpriteEntry{Vector4f(0.0f, 0.0f, 0.25f, 0.5f), Vector2f(0, 0), Vector2f(1, 1)};
    sheet.spriteEntries[1] = UVModule::SpriteEntry{Vector4f(0.5f, 0.5f, 1.0f, 1.0f), Vector2f(0, 0), Vector2f(1, 1)};
    MeshParticles p(2);
    ParticleFrameParams frame = MeshFrame();
    // The grid is 1 x 1 here, since the rectangles come from the sprite entries; the frame count
    // is the number of sprites.
    frame.flags = 1u | (1u << kParticleFrameTilesYShift) | (3u << kParticleFrameUVMaskShift) | kParticleFrameSheetFrames;
    frame.frameCount = 2.0f;
    const ParticleMeshInfo info = CopiedInfo(mesh, 6, 6);
    ParticleRenderScratch scratch(2, true, false);
    scratch.colors[0] = scratch.colors[1] = 0xFFFFFFFFu;
    // Over two sprites the frames are 0.25 x 2 = 0.5 and 0.75 x 2 = 1.5, so the whole parts choose
    // sprite 0 and sprite 1.
    scratch.frames[0] = 0.25f; // sprite 0, the next one sprite 1
    scratch.frames[1] = 0.75f; // the last sprite: its next frame stays on it
    std::vector<uint8_t> vertices(6 * s.stride);
    std::vector<uint16_t> indices(6);
    GenerateMeshParticles(info, frame, p.buffer, scratch, s, &sheet, vertices.data(), indices.data());
    auto uvAt = [&](size_t vertex, size_t at) {
        float out[2];
        std::memcpy(out, &vertices[vertex * s.stride + at], sizeof out);
        return Vector2f(out[0], out[1]);
    };
    // Mesh vertex 1 has uv (1, 1): the rectangle's far corner.
    EXPECT_EQ(Vector2f(0.25f, 0.5f), uvAt(1, 28));
    EXPECT_EQ(Vector2f(1.0f, 1.0f), uvAt(1, 36));
    // Halfway across the rectangle from 0.5 to 1 is 0.5 + 0.5 x 0.5 = 0.75. These fractions are
    // exact in binary, so plain equality works.
    EXPECT_EQ(Vector2f(0.75f, 0.75f), uvAt(5, 28)) << "vertex 2 (0.5, 0.5) of sprite 1";
    EXPECT_EQ(Vector2f(0.75f, 0.75f), uvAt(5, 36));
}

TEST_F(ParticleMeshTest, InstanceRecordsFollowTheMeshOrder)
{
    // The size computation gets no length; the end marker closes the list.
    const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamFrameIndex,
                               kParticleVertexStreamEnd};
    uint32_t size = 0, custom = 0;
    ComputeMeshInstanceRecordSize(streams, size, custom);
    // Twelve floats of transform take 48 bytes, then 4 for the colour and 4 for the frame. The
    // second result counts only what follows the colour.
    EXPECT_EQ(56u, size);
    EXPECT_EQ(4u, custom);

    Mesh& a = MakeMesh(3, {0, 1, 2});
    Mesh& b = MakeMesh(4, {0, 1, 2, 0, 2, 3});
    MeshParticles p(4);
    // The mesh index array has to be enabled before the loop writes to it.
    p.buffer.EnableMeshIndex();
    const int32_t chosen[4] = {1, 0, 7, 0}; // 7 is clamped to the last mesh
    for (size_t i = 0; i < 4; ++i)
    {
        p.buffer.meshIndex[i] = chosen[i];
        p.buffer.position[0][i] = float(i);
    }
    ParticleRendererSettings s;
    s.renderAlignment = kParticleAlignWorld;
    std::memcpy(s.streams, streams, sizeof(streams));
    ParticleMeshInfo info;
    info.gpuInstancing = true;
    info.meshCount = 2;
    info.meshes[0] = EntryOf(a);
    info.meshes[1] = EntryOf(b);
    // The counts must agree with the choices after clamping: 1, 0, 1, 0 gives two particles to
    // each mesh. Mesh 1's records then start after mesh 0's two, at byte 112.
    info.meshes[0].instanceCount = 2;
    info.meshes[1].instanceCount = 2;
    info.instanceStride = 56;
    ParticleRenderScratch scratch(4, false, false);
    // Each colour names its particle, so a record with the wrong particle's colour shows up below.
    for (size_t i = 0; i < 4; ++i)
        scratch.colors[i] = uint32_t(0x10 + i);
    std::vector<uint8_t> records(4 * 56, 0xAB);
    // Instances draw with the mesh's own indices, so there is no index output and the pointer is
    // null.
    GenerateMeshParticles(info, MeshFrame(), p.buffer, scratch, s, nullptr, records.data(), nullptr);
    auto word = [&](size_t record, size_t w) {
        float f;
        std::memcpy(&f, &records[record * 56 + w * 4], 4);
        return f;
    };
    // Mesh 0's instances (particles 1 and 3) first, then mesh 1's (particles 0 and 2).
    const float expectedX[4] = {1.0f, 3.0f, 0.0f, 2.0f};
    for (size_t r = 0; r < 4; ++r)
    {
        EXPECT_EQ(1.0f, word(r, 0));
        // Words 0 to 8 are the three columns of the basis, so word 9 is the x of the position.
        EXPECT_EQ(expectedX[r], word(r, 9)) << r;
        uint32_t colour;
        std::memcpy(&colour, &records[r * 56 + 48], 4);
        // Particle i stands at x = i, so the expected x also serves as the particle number.
        EXPECT_EQ(uint32_t(0x10 + expectedX[r]), colour);
        // No sheet animation: the frame word is 0.
        EXPECT_EQ(0.0f, word(r, 13));
    }
}

// An instance record's Velocity and Speed words take the particle's speed multiplier, as the
// vertex path's do: velocity (2, 0, 0) with animated velocity (0, 1, 0), multiplied by 3.
TEST_F(ParticleMeshTest, InstanceRecordsVelocityTakesTheSpeedMultiplier)
{
    const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamVelocity, kParticleStreamSpeed,
                               kParticleVertexStreamEnd};
    uint32_t size = 0, custom = 0;
    ComputeMeshInstanceRecordSize(streams, size, custom);
    // 48 bytes of transform, 12 of velocity and 4 of speed; no colour stream is in the list, so no
    // colour word is written.
    ASSERT_EQ(64u, size);
    Mesh& a = MakeMesh(3, {0, 1, 2});
    MeshParticles p(1);
    p.buffer.velocity[0][0] = 2.0f;
    p.buffer.animatedVelocity[1][0] = 1.0f;
    ParticleRendererSettings s;
    s.renderAlignment = kParticleAlignWorld;
    s.useCustomVertexStreams = true;
    s.customBytes = uint16_t(custom);
    std::memcpy(s.streams, streams, sizeof(streams));
    const ParticleMeshInfo info = InstancedInfo(a, size);
    ParticleRenderScratch scratch(1, false, false);
    // The buffer is shared by both passes and the multiplier array is not switched off again, so
    // the pass without one has to come first.
    for (const float multiplier : {1.0f, 3.0f})
    {
        SCOPED_TRACE(multiplier);
        if (multiplier != 1.0f)
        {
            p.buffer.EnableSpeedModifier();
            p.buffer.speedModifier[0] = multiplier;
        }
        std::vector<uint8_t> record(size, 0xAB);
        GenerateMeshParticles(info, MeshFrame(), p.buffer, scratch, s, nullptr, record.data(), nullptr);
        float words[4];
        // The velocity's three words follow the 48 bytes of transform directly, with the speed as
        // the fourth.
        std::memcpy(words, &record[48], sizeof(words));
        ExpectMeshNear(Vector3f(2.0f, 1.0f, 0.0f) * multiplier, Vector3f(words[0], words[1], words[2]));
        // The speed is the length of the combined velocity (2, 1, 0), about 2.236, or about 6.708
        // when multiplied by 3.
        EXPECT_NEAR(std::sqrt(5.0f) * multiplier, words[3], 1e-4f);
    }
}

// The records the instanced draw's shader reads, for stream lists with and without custom streams:
// the size the list asks for, the transform and position first, then the colour when the list
// has it, then the frame (custom streams off) or the particle's stream values in list order.
TEST_F(ParticleMeshTest, InstanceRecordsHoldTheStreamsTheirListAsksFor)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> streams;
        bool custom;
        // customBytes counts what follows the transform and the optional colour: 76 = 48 + 4 + 24
        // for velocity with centre, and 52 = 48 + 4 for speed alone. Normals and UVs add nothing,
        // as they stay with the mesh.
        uint32_t size, customBytes;
        // Words from 12 on: the colour word is checked as bits, the others as floats.
        bool colour;
        std::vector<float> rest;
    };
    // Particle: at (1, 2, 3), moving (0, 3, 4) (speed 5), sheet frame 0.5 of 4 frames.
    const Case cases[] = {
        {"default", {kParticleStreamPosition, kParticleStreamColor, kParticleStreamFrameIndex}, false, 56, 4, true, {2.0f}},
        {"velocity and centre",
         {kParticleStreamPosition, kParticleStreamColor, kParticleStreamVelocity, kParticleStreamCenter},
         true, 76, 24, true, {0.0f, 3.0f, 4.0f, 1.0f, 2.0f, 3.0f}},
        {"speed without colour",
         {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamUV0, kParticleStreamSpeed},
         true, 52, 4, false, {5.0f}},
    };
    Mesh& mesh = MakeMesh(3, {0, 1, 2});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> list = c.streams;
        // The marker is part of the list from here on: the size computation stops at it, and the
        // copy into the settings below includes it.
        list.push_back(kParticleVertexStreamEnd);
        uint32_t size = 0, custom = 0;
        ComputeMeshInstanceRecordSize(list.data(), size, custom);
        EXPECT_EQ(c.size, size);
        EXPECT_EQ(c.customBytes, custom);

        MeshParticles p(1);
        const float position[3] = {1.0f, 2.0f, 3.0f}, velocity[3] = {0.0f, 3.0f, 4.0f};
        for (int a = 0; a < 3; ++a)
        {
            p.buffer.position[a][0] = position[a];
            p.buffer.velocity[a][0] = velocity[a];
        }
        ParticleRendererSettings s;
        s.renderAlignment = kParticleAlignWorld;
        s.useCustomVertexStreams = c.custom;
        s.customBytes = uint16_t(custom);
        std::memcpy(s.streams, list.data(), list.size());
        const ParticleMeshInfo info = InstancedInfo(mesh, size);
        ParticleFrameParams frame = MeshFrame();
        // Only the default case shows this: with custom streams off the frame word is 0.5 x 4 = 2.
        frame.frameCount = 4.0f;
        ParticleRenderScratch scratch(1, true, false);
        scratch.colors[0] = 0x80402010u;
        scratch.frames[0] = 0.5f;
        // A record and the next one's first word, which must stay untouched.
        std::vector<uint8_t> record(size + 4, 0xAB);
        GenerateMeshParticles(info, frame, p.buffer, scratch, s, nullptr, record.data(), nullptr);
        auto word = [&](size_t w) {
            float f;
            std::memcpy(&f, &record[w * 4], 4);
            return f;
        };
        // Three unit columns of the basis, then the particle's position.
        const float transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
        for (size_t w = 0; w < 12; ++w)
            EXPECT_FLOAT_EQ(transform[w], word(w)) << w;
        size_t at = 12;
        if (c.colour)
        {
            uint32_t colour;
            std::memcpy(&colour, &record[4 * at++], 4);
            EXPECT_EQ(0x80402010u, colour);
        }
        for (float expected : c.rest)
            EXPECT_NEAR(expected, word(at++), 1e-4f) << at - 1;
        // The words read must add up to the whole record, so a case whose expected list is too
        // short fails here.
        EXPECT_EQ(size_t(size), 4 * at);
        for (size_t b = size; b < record.size(); ++b)
            EXPECT_EQ(0xAB, record[b]);
    }
}

TEST_F(ParticleMeshTest, AStripMeshIsDrawnAsATriangleListWithoutItsDegenerateTriangles)
{
    Mesh& strip = MakeMesh(5, {0, 1, 2, 3, 3, 4}, kMeshTopologyTriangleStrip);
    ParticleSystemRenderer& renderer = MakeRenderer(strip);
    ParticleStripIndices* list = renderer.GetStripIndices(0);
    ASSERT_NE(nullptr, list);
    // (0,1,2), (2,1,3); (2,3,3), (3,3,4) repeat a corner; then nothing.
    ASSERT_EQ(6u, list->count);
    // Every second triangle of a strip runs the other way round, so (1, 2, 3) is written as (2, 1,
    // 3) to keep all triangles facing the same side.
    const uint32_t expected[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], list->Data()[i]);
    // A triangle-list mesh has none.
    Mesh& plain = MakeMesh(3, {0, 1, 2});
    renderer.SetMeshReference(0, PPtr<Mesh>(&plain));
    // The slot held a strip before, so null also shows that the old list does not outlive the
    // change of mesh.
    EXPECT_EQ(nullptr, renderer.GetStripIndices(0));
}
TEST_F(ParticleMeshTest, TheFramesMeshCountsChooseTheIndexWidthAndWarnAtTheVertexLimit)
{
    // This test needs a real ParticleSystem component, unlike the others of this fixture, which
    // fill particle buffers by hand.
    InitializeParticlesModule();
    Mesh& mesh = MakeMesh(1000, MeshTriangles(1000, 3));
    GameObject* object = CreateGameObject("Chunks", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
    system.GetReadOnlyState().playOnAwake = false;
    for (int i = 0; i < 70; ++i)
    {
        ParticleSystemParticle record{};
        record.startSize = Vector3f(1.0f, 1.0f, 1.0f);
        // Remaining and starting lifetime are equal, so the particles are newborn and all 70 count
        // as alive.
        record.startLifetime = record.lifetime = 5.0f;
        record.meshIndex = -1;
        system.EmitParticleExternal(record);
    }
    ASSERT_EQ(70, system.GetParticleCount());
    ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
    renderer.SetRenderMode(kParticleRenderMesh);
    renderer.SetMeshReference(0, PPtr<Mesh>(&mesh));
    const ParticleFrameParams frame = MeshFrame();
    struct Case
    {
        bool wide;           // the device draws 32-bit indices
        int32_t format;      // the output index width chosen
        uint64_t vertices;   // the vertices the job writes
        bool warned;
    };
    const Case cases[] = {
        {false, 0, 65000, true}, // 16-bit only: 65 particles of 70 fit below 65535
        {true, 1, 70000, false}, // 70 x 1000 vertices reach 65536: 32-bit indices, every particle
    };
    for (const Case& c : cases)
    {
        // The width is chosen anew in each Prepare call, so the capability has to be set before
        // it; TearDown restores the earlier value.
        GetGraphicsCaps().has32BitIndexBuffer = c.wide;
        // A new capture for each case keeps the first case's warning out of the second one's
        // check.
        LogCapture log;
        // A copy for each case, so both start from the renderer's own settings whatever the call
        // does to it.
        ParticleRendererSettings settings = renderer.GetSettings();
        ParticleMeshInfo info;
        ASSERT_TRUE(PrepareMeshGeometry(renderer, system, frame, settings, info));
        EXPECT_EQ(1, info.meshCount);
        EXPECT_EQ(c.format, info.outputIndexFormat);
        EXPECT_EQ(c.vertices, info.totalVertexCount);
        // Three indices for each whole particle: 65000 / 1000 x 3 = 195 with 16-bit indices and
        // 210 with 32-bit ones.
        EXPECT_EQ(c.vertices / 1000 * 3, info.totalIndexCount);
        // The warning names the 70000 vertices asked for, not the 65000 that are kept.
        EXPECT_EQ(c.warned, log.Contains("Mesh particle system has too many vertices - some particles will be ignored "
                                         "(70000 exceeds limit of 65535)"))
            << log.Text();
        // The job holds a reference on the mesh's data until it is released.
        EXPECT_EQ(2, info.meshes[0].meshData->GetRefCount());
        // Each successful Prepare needs its release. Without this one the second case would find a
        // reference count of 3 instead of 2.
        ReleaseMeshGeometry(info);
    }
    // This object is not in the fixture's list, so the test destroys it itself; the mesh is in the
    // list and goes in TearDown.
    DestroyObjectHighLevel(object);
}
} // namespace
