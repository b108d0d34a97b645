// The particle renderer's settings and stored form, its vertex layouts, the stream writer, the
// sort orders and the quad generators of the geometry job.
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBillboardGeometry.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include "Modules/ParticleSystem/ParticleSorting.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/RestingParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
using namespace particle_test;

// Renderers made here stand alone, without a game object, and the fixture owns them. A test can
// make several and compare them, and TearDown destroys them even when an ASSERT left the test
// early.
class ParticleRendererTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    ParticleSystemRenderer& MakeRenderer()
    {
        ParticleSystemRenderer* renderer = CreateObjectFromCode<ParticleSystemRenderer>();
        // The list holds pointers, so a reference returned earlier stays valid when the list
        // grows.
        m_Objects.push_back(renderer);
        return *renderer;
    }
    std::vector<Object*> m_Objects;
};

// Copies the list up to its end mark. A list that fills every place has no mark, so the loop must
// also stop at kMaxParticleVertexStreams.
std::vector<int> StreamListOf(const uint8_t* list)
{
    std::vector<int> out;
    for (int i = 0; i < kMaxParticleVertexStreams && list[i] != kParticleVertexStreamEnd; ++i)
        out.push_back(list[i]);
    return out;
}

TEST_F(ParticleRendererTest, ADefaultRendererDrawsCameraFacingQuadsWithTheDefaultStreams)
{
    ParticleSystemRenderer& renderer = MakeRenderer();
    const ParticleRendererSettings& s = renderer.GetSettings();
    EXPECT_EQ(kParticleRenderBillboard, renderer.GetRenderMode());
    EXPECT_EQ(kParticleSortUnsorted, renderer.GetSortMode());
    EXPECT_EQ(0.0f, s.minParticleSize);
    EXPECT_EQ(0.5f, s.maxParticleSize);
    EXPECT_EQ(2.0f, s.lengthScale);
    EXPECT_EQ(1.0f, s.normalDirection);
    EXPECT_TRUE(s.enableGPUInstancing);
    EXPECT_TRUE(s.applyActiveColorSpace);
    EXPECT_TRUE(s.allowRoll);
    EXPECT_FALSE(s.useCustomVertexStreams);
    // Position, normal, colour and the first texture coordinate; the tangent, number 2, is not
    // among the defaults.
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), StreamListOf(renderer.GetStoredStreams()));
    // A hash of 0 means that the vertex layout has not been worked out yet.
    EXPECT_EQ(0u, renderer.GetStreamHash());
}

// The settings are spoiled directly through the reference, and CheckConsistency is what brings
// them back into range.
TEST_F(ParticleRendererTest, TheConsistencyCheckKeepsSizesNormalBendAndFlipInRange)
{
    ParticleSystemRenderer& renderer = MakeRenderer();
    ParticleRendererSettings& s = renderer.GetSettings();
    s.minParticleSize = -1.0f;
    // NaN has to end as 0, not pass through. Comparisons with NaN are false, so a clamp that only
    // asks whether the value is too small would keep it.
    s.maxParticleSize = NAN;
    s.normalDirection = 3.0f;
    s.flip = Vector3f(-1.0f, 2.0f, 0.5f);
    renderer.CheckConsistency();
    EXPECT_EQ(0.0f, s.minParticleSize);
    EXPECT_EQ(0.0f, s.maxParticleSize);
    EXPECT_EQ(1.0f, s.normalDirection);
    EXPECT_EQ(0.0f, s.flip.x);
    EXPECT_EQ(1.0f, s.flip.y);
    EXPECT_EQ(0.5f, s.flip.z);
    s.minParticleSize = 0.3f;
    s.maxParticleSize = 0.1f;
    renderer.CheckConsistency();
    // Both sizes are valid alone but out of order: the maximum is raised from 0.1 to the minimum
    // 0.3, and the minimum stays.
    EXPECT_EQ(0.3f, s.maxParticleSize);
}

// One stream list with the layout expected from it. In the mask, bit 0 is the position, bit 1 the
// normal, bit 2 the tangent and bit 3 the colour, and the texture channels start at bit 4. The
// custom bytes count what is packed into the texture channels.
struct StreamLayoutCase
{
    const char* name;
    std::vector<uint8_t> streams; // empty: the default list without custom streams
    uint16_t stride;
    uint16_t customBytes;
    uint32_t mask;
    std::vector<std::pair<int, int>> texChannels; // (channel, components)
};

TEST_F(ParticleRendererTest, EachStreamSetMakesItsLayout)
{
    // The second row traced: position 12 bytes, uv0 8, custom1 16 and size x 4 make a stride of
    // 40. All but the position is packed into texture channels, 28 bytes, which fill channel 0
    // with four floats and leave three for channel 1. Hence mask 0x31: the position and two
    // texture channels.
    const StreamLayoutCase cases[] = {
        {"default", {}, 36, 8, 0x1Bu, {{0, 2}}},
        {"custom position uv0 custom1xyzw sizex", {0, 4, 34, 12}, 40, 28, 0x31u, {{0, 4}, {1, 3}}},
        {"custom position colour centre corner", {0, 3, 10, 11}, 32, 16, 0x19u, {{0, 4}}},
        {"custom position normal tangent colour uv0 uv1", {0, 1, 2, 3, 4, 5}, 60, 16, 0x1Fu, {{0, 4}}},
        {"custom noise xyz", {0, 41}, 24, 12, 0x11u, {{0, 3}}},
    };
    for (const StreamLayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemRenderer& renderer = MakeRenderer();
        if (!c.streams.empty())
        {
            renderer.GetSettings().useCustomVertexStreams = true;
            renderer.SetVertexStreams(c.streams.data(), int(c.streams.size()));
        }
        ParticleChannelLayout layout;
        // The result is the layout's hash. It must not be 0, the value that stands for a layout
        // still to be made.
        EXPECT_NE(0u, renderer.UpdateVertexStreams(false, &layout));
        EXPECT_EQ(c.stride, renderer.GetSettings().stride);
        EXPECT_EQ(c.customBytes, renderer.GetSettings().customBytes);
        EXPECT_EQ(c.mask, layout.mask);
        // A layout word holds the number of components in its high byte, so the three floats of
        // the position give 3 << 8. The words of the texture channels begin at index 4.
        EXPECT_EQ(uint16_t(3 << 8), layout.words[0]);
        for (const auto& [channel, components] : c.texChannels)
            EXPECT_EQ(uint16_t(components << 8), layout.words[4 + channel]) << "channel " << channel;
    }
}

// The hash stands for the layout, so two renderers with the same list must agree on it although
// they are separate objects.
TEST_F(ParticleRendererTest, EqualListsHashAlikeAndUnknownStreamsAreLoggedAndSkipped)
{
    const uint8_t list[] = {0, 3, 12};
    ParticleSystemRenderer& a = MakeRenderer();
    ParticleSystemRenderer& b = MakeRenderer();
    a.GetSettings().useCustomVertexStreams = b.GetSettings().useCustomVertexStreams = true;
    a.SetVertexStreams(list, 3);
    b.SetVertexStreams(list, 3);
    EXPECT_EQ(a.UpdateVertexStreams(false), b.UpdateVertexStreams(false));

    const uint8_t withUnknown[] = {0, 3, 47, 12};
    ParticleSystemRenderer& c = MakeRenderer();
    c.GetSettings().useCustomVertexStreams = true;
    c.SetVertexStreams(withUnknown, 4);
    // The capture has to exist before the update, which is the call that logs the unknown stream.
    LogCapture capture;
    c.UpdateVertexStreams(false);
    EXPECT_TRUE(capture.Contains("Unexpected Particle System vertex stream (47)")) << capture.Text();
    // The list with 47 in the middle gets the same stride as the one without it, so the unknown
    // stream takes no bytes and the size after it is still placed.
    EXPECT_EQ(a.GetSettings().stride, c.GetSettings().stride);
    // Changing the mode asks for the layout again.
    c.SetRenderMode(kParticleRenderStretched);
    EXPECT_EQ(0u, c.GetStreamHash());
}

// A renderer written in the current form, read back as if stored by an older version.
void ReadRendererAsVersion(ParticleSystemRenderer& source, int16_t version, ParticleSystemRenderer& target)
{
    // The type tree describes the stored form. Changing the version on its root while the bytes
    // stay in the current form makes the reader run the upgrade steps for that version on known
    // values.
    TypeTree tree;
    Generate(source, tree);
    ASSERT_GT(tree.GetNodeCount(), 0);
    // The root node is the renderer's.
    tree.GetNode(0).m_Version = version;
    const Bytes bytes = Write(source);
    // An ASSERT in a helper leaves only the helper. The calling test goes on with a target that
    // still has its defaults, so its own checks have to fail as well.
    ASSERT_TRUE(ReadChecked(tree, bytes, target));
}

// The blocks share one source, and the render mode set in one block stays for the next; the order
// of the blocks therefore matters. Each reads into a fresh target, so an upgraded value cannot
// come from an earlier read.
TEST_F(ParticleRendererTest, OlderStoredFormsAreUpgradedByVersion)
{
    ParticleSystemRenderer& source = MakeRenderer();
    source.GetSettings().pivot = Vector3f(1.0f, 2.0f, 4.0f);
    {
        SCOPED_TRACE("version 5");
        ParticleSystemRenderer& target = MakeRenderer();
        ReadRendererAsVersion(source, 5, target);
        // Version 5 loses the colour space setting but keeps instancing, which is switched off
        // from version 4 down.
        EXPECT_FALSE(target.GetSettings().applyActiveColorSpace);
        EXPECT_TRUE(target.GetSettings().enableGPUInstancing);
    }
    {
        SCOPED_TRACE("version 4");
        ParticleSystemRenderer& target = MakeRenderer();
        ReadRendererAsVersion(source, 4, target);
        EXPECT_FALSE(target.GetSettings().enableGPUInstancing);
    }
    {
        SCOPED_TRACE("version 3, stretched");
        source.SetRenderMode(kParticleRenderStretched);
        ParticleSystemRenderer& target = MakeRenderer();
        ReadRendererAsVersion(source, 3, target);
        // The stretched renderer's pivot is halved on upgrade: 1 becomes 0.5 and 4 becomes 2.
        EXPECT_EQ(0.5f, target.GetSettings().pivot.x);
        EXPECT_EQ(2.0f, target.GetSettings().pivot.z);
    }
    {
        SCOPED_TRACE("version 3, mesh");
        source.SetRenderMode(kParticleRenderMesh);
        ParticleSystemRenderer& target = MakeRenderer();
        ReadRendererAsVersion(source, 3, target);
        // The alignment was never set on the source, so the local alignment comes from the upgrade
        // of a mesh renderer.
        EXPECT_EQ(kParticleAlignLocal, target.GetRenderAlignment());
    }
    {
        SCOPED_TRACE("version 2 without a stream mask");
        ParticleSystemRenderer& target = MakeRenderer();
        ReadRendererAsVersion(source, 2, target);
        // The upgrade gives the default streams and the second texture coordinate, number 5, with
        // custom streams left off.
        EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 5}), StreamListOf(target.GetStoredStreams()));
        EXPECT_FALSE(target.GetSettings().useCustomVertexStreams);
        EXPECT_EQ(0u, target.GetStreamHash());
    }
}

TEST_F(ParticleRendererTest, TheStoredStreamListRoundTripsAndALongListIsCut)
{
    ParticleSystemRenderer& source = MakeRenderer();
    // More entries than the stored list can hold. The surplus must be dropped, not written past
    // the array.
    std::vector<uint8_t> many(50, uint8_t(kParticleStreamSizeX));
    many[0] = kParticleStreamPosition;
    source.SetVertexStreams(many.data(), int(many.size()));
    EXPECT_EQ(size_t(kMaxParticleVertexStreams), StreamListOf(source.GetStoredStreams()).size());
    const uint8_t list[] = {0, 21, 9};
    // This list is far shorter than the one before it. Reading back exactly three entries shows
    // that the end mark was moved and that nothing of the old list is left behind it.
    source.SetVertexStreams(list, 3);
    source.SetRenderMode(kParticleRenderHorizontalQuad);
    ParticleSystemRenderer& target = MakeRenderer();
    ASSERT_TRUE(ReadBinary(Write(source), target));
    EXPECT_EQ((std::vector<int>{0, 21, 9}), StreamListOf(target.GetStoredStreams()));
    EXPECT_EQ(kParticleRenderHorizontalQuad, target.GetRenderMode());
}

// Particles at rest, of age 0, for the generators and the sort.
struct RenderedParticles : RestingParticles
{
    explicit RenderedParticles(size_t count) : RestingParticles(count, 1000, 0.0f) {}
};

// The simplest frame: camera at the world's origin looking down -z, with particle space and world
// space the same. Tests change single fields of their own copy, so expected positions can be
// worked out by hand.
ParticleFrameParams RenderIdentityFrame()
{
    ParticleFrameParams frame{};
    frame.viewMatrix = Matrix4x4f::identity;
    frame.cameraMatrix = Matrix4x4f::identity;
    frame.particleToWorld = Matrix4x4f::identity;
    frame.cameraRotation = Quaternionf::identity();
    frame.systemRotation = Quaternionf::identity();
    // With this plane the view depth of a point is its z, matching the identity view matrix.
    frame.viewDepthPlane = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    frame.systemScale = Vector3f(1.0f, 1.0f, 1.0f);
    frame.axisA = Vector3f(-1.0f, 0.0f, 0.0f);
    frame.axisB = Vector3f(0.0f, 0.0f, 1.0f);
    // No size limit: the lower limit 0 and no upper one.
    frame.minConstant = 0.0f;
    frame.maxConstant = -1.0f;
    frame.normalBend = 0.0f;
    frame.flags = 1u | (1u << kParticleFrameTilesYShift);
    return frame;
}

// Reads the padded count and not the particle count, so that the padding lanes can be checked too.
std::vector<uint32_t> SortedParticleIndices(const ParticleRenderScratch& scratch)
{
    std::vector<uint32_t> out;
    for (size_t k = 0; k < scratch.count4; ++k)
        out.push_back(scratch.IndexAt(k));
    return out;
}

// Five particles fill two groups of four, and the three spare lanes repeat the last index of the
// order. By distance the depths 8, 6, 4, 2 and 1 give 1, 4, 2, 0, 3, and then 3 three more times.
// Repeating a real index keeps the spare lanes from reading a particle that does not exist.
TEST(ParticleSorting, EachModeOrdersTheParticlesAndPadsTheLastGroup)
{
    RenderedParticles p(5);
    const float z[5] = {-2.0f, -8.0f, -4.0f, -1.0f, -6.0f};
    // The last age is past 100 percent on purpose: that particle must sort as having no life left.
    const float age[5] = {10.0f, 90.0f, 50.0f, 30.0f, 120.0f};
    for (size_t i = 0; i < 5; ++i)
    {
        p.buffer.position[2][i] = z[i];
        p.buffer.agePercent[i] = age[i];
    }
    struct Case
    {
        const char* name;
        uint32_t mode;
        bool orthographic;
        std::vector<uint32_t> order;
    } cases[] = {
        {"distance, farthest first", 1, false, {1, 4, 2, 0, 3, 3, 3, 3}},
        {"distance, orthographic", 1, true, {1, 4, 2, 0, 3, 3, 3, 3}},
        {"oldest on top: most remaining life first", 2, false, {0, 3, 2, 1, 4, 4, 4, 4}},
        {"youngest on top", 3, false, {4, 1, 2, 3, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleFrameParams frame = RenderIdentityFrame();
        if (c.orthographic)
            frame.flags |= kParticleFrameOrthographic;
        ParticleRenderScratch scratch(5, false, true);
        SortParticles(frame, p.buffer, c.mode, scratch);
        EXPECT_EQ(c.order, SortedParticleIndices(scratch));
    }
    // A particle past its lifetime has the age key 0.
    ParticleRenderScratch scratch(5, false, true);
    SortParticles(RenderIdentityFrame(), p.buffer, 3, scratch);
    // The upper 32 bits of a sort entry are its key. Mode 3 puts the smallest remaining life
    // first, so entry 0 is the particle aged 120 percent, whose key is held at 0 instead of going
    // below it.
    EXPECT_EQ(0u, uint32_t(scratch.sortOrder[0] >> 32));
}

// Sorting by the raw local positions would fail here: particles 0 and 1 are both 9 units from the
// local origin, yet after the turn one is the farthest from the camera and the other the nearest.
TEST(ParticleSorting, ALocalSpaceSystemSortsByItsParticlesWorldDistance)
{
    // The system 10 in front of the camera, turned 90 degrees about y: local x lies along world
    // -z, local z along world x.
    RenderedParticles p(4);
    // Particle 0 traced: local x 9 turns to world z -9, and the system's -10 makes it -19, a depth
    // of 19. Particle 3 has local x -4, so world z is 4 - 10 = -6, and its local z of 5 moves it
    // sideways only.
    const Vector3f local[4] = {{9, 0, 0}, {-9, 0, 0}, {0, 0, 0}, {-4, 0, 5}};
    for (size_t i = 0; i < 4; ++i)
        for (int axis = 0; axis < 3; ++axis)
            p.buffer.position[axis][i] = (&local[i].x)[axis];
    for (const bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        ParticleFrameParams frame = RenderIdentityFrame();
        // The quaternion is the quarter turn about y. Only the particle matrix changes, and the
        // buffer keeps its local positions, so the sort has to apply the matrix itself.
        frame.particleToWorld.SetTR(Vector3f(0, 0, -10),
                                    Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
        if (orthographic)
            frame.flags |= kParticleFrameOrthographic;
        ParticleRenderScratch scratch(4, false, true);
        SortParticles(frame, p.buffer, 1, scratch);
        // World depths 19, 1, 10 and 6: the farthest first.
        EXPECT_EQ((std::vector<uint32_t>{0, 2, 3, 1}), SortedParticleIndices(scratch));
    }
}

TEST(ParticleSorting, AParticleAtTheCameraIsDrawnLastAndOrthographicKeysStayNegative)
{
    RenderedParticles p(2);
    p.buffer.position[2][1] = -3.0f;
    ParticleRenderScratch scratch(2, false, true);
    SortParticles(RenderIdentityFrame(), p.buffer, 1, scratch);
    EXPECT_EQ(1u, scratch.IndexAt(0));
    EXPECT_EQ(0u, scratch.IndexAt(1));
    // The distance key is the negated distance as a float. At the camera that is minus zero, whose
    // bits are 0x80000000.
    EXPECT_EQ(0x80000000u, uint32_t(scratch.sortOrder[1] >> 32));

    ParticleFrameParams ortho = RenderIdentityFrame();
    ortho.flags |= kParticleFrameOrthographic;
    // The near plane at 10 lies beyond both particles, whose depths are 0 and 3. Measured from it
    // their depths would be negative and the negated keys positive, so the key is held at
    // -0.000001 or below.
    ortho.nearClip = 10.0f;
    ParticleRenderScratch orthoScratch(2, false, true);
    SortParticles(ortho, p.buffer, 1, orthoScratch);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_LE(std::bit_cast<float>(uint32_t(orthoScratch.sortOrder[k] >> 32)), -0.000001f);
}

// Mirrors the bytes the generator writes for the default streams: 12 for the position, 12 for the
// normal, 4 for the colour and 8 for the texture coordinate. The generator fills an array of these
// through a byte pointer, so a change in member order or padding would make every check read the
// wrong values.
struct PlainBillboardVertex
{
    Vector3f position;
    Vector3f normal;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(PlainBillboardVertex) == 36, "the plain billboard vertex is 36 bytes");

// Runs the quad generator alone, without sorting, texture sheet or job. Four vertices come back
// for every lane, padding included, so particle i starts at vertex 4 * i.
std::vector<PlainBillboardVertex> GenerateTestQuads(const ParticleBuffer& buffer, const ParticleRendererSettings& settings,
                                  const ParticleFrameParams& frame)
{
    ParticleRenderScratch scratch(buffer.GetParticleCount(), false, false);
    // The scratch colours are an input of the generator and have to be filled first. Lanes past
    // the particle count get 0, since the buffer has no particle for them.
    for (size_t i = 0; i < scratch.count4; ++i)
        scratch.colors[i] = i < buffer.GetParticleCount() ? buffer.color[i] : 0u;
    std::vector<PlainBillboardVertex> vertices(4 * scratch.count4);
    // The choice is made from the same settings and frame as the generation below; a choice made
    // for others could pick a form that does not fit them.
    const ParticleBillboardChoice choice = SelectBillboardMember(settings, frame, buffer, nullptr);
    GenerateBillboardParticles(reinterpret_cast<uint8_t*>(vertices.data()), choice, frame, settings, nullptr, buffer,
                               scratch, 0, scratch.count4);
    return vertices;
}

void ExpectVertexNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Each particle changes one thing, so a failure points at its cause: 1 has a position and size, 2
// a rotation, 3 has reached the end of its life and 4 has a colour.
TEST(ParticleBillboards, ViewAlignedQuadsFaceTheCameraCornerByCorner)
{
    RenderedParticles p(5);
    p.buffer.position[0][1] = 3.0f;
    p.buffer.startSize[0][1] = 2.0f;
    p.buffer.rotation[2][2] = 1.5707964f;
    p.buffer.agePercent[3] = 100.0f;
    p.buffer.color[4] = 0xFF0080FFu;
    ParticleRendererSettings settings;
    const std::vector<PlainBillboardVertex> v = GenerateTestQuads(p.buffer, settings, RenderIdentityFrame());
    // Five particles are padded to eight lanes, which makes 32 vertices. The check stops the test
    // before the fixed indices below could run past the vector.
    ASSERT_EQ(32u, v.size());
    // Particle 0: a unit quad at the origin, texture corners (0,1), (1,1), (1,0), (0,0).
    ExpectVertexNear(Vector3f(-0.5f, 0.5f, 0.0f), v[0].position);
    ExpectVertexNear(Vector3f(0.5f, 0.5f, 0.0f), v[1].position);
    ExpectVertexNear(Vector3f(0.5f, -0.5f, 0.0f), v[2].position);
    ExpectVertexNear(Vector3f(-0.5f, -0.5f, 0.0f), v[3].position);
    EXPECT_EQ(0.0f, v[0].u);
    EXPECT_EQ(1.0f, v[0].v);
    EXPECT_EQ(1.0f, v[2].u);
    EXPECT_EQ(0.0f, v[2].v);
    // With the bend factor 0 every normal is the quad's, corner 0 to the centre crossed with
    // corner 1 to the centre: along the viewing direction (-z).
    for (int k = 0; k < 4; ++k)
        ExpectVertexNear(Vector3f(0.0f, 0.0f, -1.0f), v[size_t(k)].normal);
    // Particle 1: size 2 at x 3.
    ExpectVertexNear(Vector3f(2.0f, 1.0f, 0.0f), v[4].position);
    // Particle 2: a positive quarter turn turns the quad clockwise on screen: corner 0 at the top right.
    ExpectVertexNear(Vector3f(0.5f, 0.5f, 0.0f), v[8].position);
    // Corner 1 went from the top right to the bottom right. Checking a second corner tells a
    // rotation from a mirrored quad, which could also have corner 0 at the top right.
    ExpectVertexNear(Vector3f(0.5f, -0.5f, 0.0f), v[9].position);
    // Particle 3 is at the end of its life: four points at its centre.
    for (int k = 12; k < 16; ++k)
        ExpectVertexNear(Vector3f(0.0f, 0.0f, 0.0f), v[size_t(k)].position);
    // Vertex 16 is the first of particle 4. The colour must arrive with its bytes in the order
    // they had in the buffer.
    EXPECT_EQ(0xFF0080FFu, v[16].colour);
    // The lanes past the count are written and hold no stale memory.
    for (size_t k = 20; k < 32; ++k)
        ExpectVertexNear(Vector3f(0.0f, 0.0f, 0.0f), v[k].position);
}

TEST(ParticleBillboards, FlippedQuadsMirrorTheirTextureNotTheirCorners)
{
    struct Case
    {
        const char* name;
        Vector3f flip; // 1: every particle flips on that axis
        float uv[4][2];
    };
    // A horizontal flip swaps u between 0 and 1, a vertical one does the same with v, and both
    // together turn the texture by half a turn. Corner 0 normally has (0, 1); flipped horizontally
    // it has (1, 1).
    const Case cases[] = {
        {"no flip", Vector3f(0, 0, 0), {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
        {"horizontal", Vector3f(1, 0, 0), {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        {"vertical", Vector3f(0, 1, 0), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"both", Vector3f(1, 1, 0), {{1, 0}, {0, 0}, {0, 1}, {1, 1}}},
    };
    RenderedParticles p(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleRendererSettings settings;
        settings.flip = c.flip;
        ParticleFrameParams frame = RenderIdentityFrame();
        // The frame has to carry the flip flag along with the settings. It is set for the row
        // without a flip too, which shows that the flag alone mirrors nothing.
        frame.flags |= kParticleFrameFlip;
        const std::vector<PlainBillboardVertex> v = GenerateTestQuads(p.buffer, settings, frame);
        // Two opposite corners stay where they are. Had the corners been mirrored instead, the
        // winding of the quad would have turned round as well.
        ExpectVertexNear(Vector3f(-0.5f, 0.5f, 0.0f), v[0].position);
        ExpectVertexNear(Vector3f(0.5f, -0.5f, 0.0f), v[2].position);
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(c.uv[k][0], v[k].u) << k;
            EXPECT_EQ(c.uv[k][1], v[k].v) << k;
        }
    }
}

// The two pivots lie on either side of the limit. At 0.003 the corner stays at exactly -0.5, and
// at 0.004 it moves to -0.5 + 0.004 = -0.496. The tolerance of 0.0001 is fine enough to tell an
// ignored pivot from an applied one.
TEST(ParticleBillboards, APivotBelowTheThresholdTakesTheSimpleFormAndHasNoEffect)
{
    RenderedParticles p(1);
    ParticleRendererSettings settings;
    settings.pivot = Vector3f(0.003f, 0.0f, 0.0f);
    EXPECT_FALSE(SelectBillboardMember(settings, RenderIdentityFrame(), p.buffer, nullptr).general);
    ExpectVertexNear(Vector3f(-0.5f, 0.5f, 0.0f), GenerateTestQuads(p.buffer, settings, RenderIdentityFrame())[0].position);
    settings.pivot = Vector3f(0.004f, 0.0f, 0.0f);
    EXPECT_TRUE(SelectBillboardMember(settings, RenderIdentityFrame(), p.buffer, nullptr).general);
    ExpectVertexNear(Vector3f(-0.496f, 0.5f, 0.0f), GenerateTestQuads(p.buffer, settings, RenderIdentityFrame())[0].position);
}

// The member follows from the render mode, the alignment, whether the particles turn about three
// axes, and whether the view is a shadow view. The second and third rows differ in the shadow flag
// alone, which takes the facing alignment back to the plain axis form.
TEST(ParticleBillboards, EachModeTakesItsMember)
{
    RenderedParticles p(1);
    ParticleRendererSettings s;
    const ParticleFrameParams frame = RenderIdentityFrame();
    struct Case
    {
        uint16_t mode;
        int32_t alignment;
        bool threeAxis;
        bool shadow;
        ParticleBillboardMember member;
    } cases[] = {
        {kParticleRenderBillboard, kParticleAlignView, false, false, kBillboardAxis},
        {kParticleRenderBillboard, kParticleAlignFacing, false, false, kBillboardFacing},
        {kParticleRenderBillboard, kParticleAlignFacing, false, true, kBillboardAxis},
        {kParticleRenderBillboard, kParticleAlignVelocity, true, false, kBillboardVelocity3D},
        {kParticleRenderBillboard, kParticleAlignWorld, true, false, kBillboardAxis3D},
        {kParticleRenderStretched, kParticleAlignView, false, false, kBillboardStretched},
        {kParticleRenderHorizontalQuad, kParticleAlignView, false, false, kBillboardHorizontal},
        {kParticleRenderVerticalQuad, kParticleAlignView, false, false, kBillboardVertical},
        {kParticleRenderNone, kParticleAlignView, false, false, kBillboardNone},
    };
    for (const Case& c : cases)
    {
        s.renderMode = c.mode;
        s.renderAlignment = c.alignment;
        // Written for every row, since the buffer is shared and the value of an earlier row would
        // otherwise stay.
        p.buffer.has3DRotation = c.threeAxis;
        // A copy for each row, so the shadow flag of one row does not carry over into the next.
        ParticleFrameParams f = frame;
        if (c.shadow)
            f.flags |= kParticleFrameShadowView;
        EXPECT_EQ(c.member, SelectBillboardMember(s, f, p.buffer, nullptr).member) << "mode " << c.mode;
    }
}

TEST(ParticleBillboards, StretchedAndFlatQuads)
{
    RenderedParticles p(2);
    // Only particle 1 moves. Both are at the origin, so the differences between their quads come
    // from the velocity.
    p.buffer.velocity[0][1] = 2.0f;
    ParticleRendererSettings settings;
    settings.renderMode = kParticleRenderStretched;
    settings.lengthScale = 2.0f;
    ParticleFrameParams frame = RenderIdentityFrame();
    // The camera looks down -z from z = 10.
    frame.viewMatrix.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    // The camera matrix is computed from the view matrix, so the two cannot disagree about where
    // the camera is.
    frame.viewMatrix.Invert_Full(frame.cameraMatrix);
    std::vector<PlainBillboardVertex> v = GenerateTestQuads(p.buffer, settings, frame);
    // At rest: head and tail together with zero width, four points at the particle.
    for (int k = 0; k < 4; ++k)
        ExpectVertexNear(Vector3f(0.0f, 0.0f, 0.0f), v[size_t(k)].position);
    // Moving along +x: the quad reaches back by length scale x size, half a size each side; the
    // head corners first (0 below, 3 above for this view).
    ExpectVertexNear(Vector3f(0.0f, -0.5f, 0.0f), v[4].position);
    // The tail lies length scale 2 times size 1 behind the particle, at x -2, and the width is
    // half a size to each side. The speed of 2 adds nothing to the length here.
    ExpectVertexNear(Vector3f(-2.0f, -0.5f, 0.0f), v[5].position);
    ExpectVertexNear(Vector3f(-2.0f, 0.5f, 0.0f), v[6].position);
    ExpectVertexNear(Vector3f(0.0f, 0.5f, 0.0f), v[7].position);

    settings.renderMode = kParticleRenderHorizontalQuad;
    // A fresh frame, because the stretched case moved the camera of the other one.
    ParticleFrameParams flat = RenderIdentityFrame();
    v = GenerateTestQuads(p.buffer, settings, flat);
    // Corner 0 lies at distance h along A + B (h = 0.5).
    const Vector3f diagonal = Normalize(flat.axisA + flat.axisB) * 0.5f;
    // With A along -x and B along z, corner 0 is at about (-0.354, 0, 0.354): the half size is
    // measured along the diagonal, not along the sides.
    ExpectVertexNear(diagonal, v[0].position);
}

// Each quad makes two triangles, 0 1 2 and 0 2 3, and the next quad adds 4 to each index. The
// sorted order is already in the vertices, so the pattern can be the same for every renderer.
TEST(ParticleQuadIndices, EveryQuadUsesTheSharedPattern)
{
    std::vector<uint16_t> indices(12);
    ParticleGeometryJob::WriteQuadIndices(indices.data(), 2);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), indices);
}

TEST(ParticleVertexStreams, TheWriterPlacesEachStreamInListOrder)
{
    RenderedParticles p(2);
    p.buffer.startSize[0][0] = 1.5f;
    p.buffer.agePercent[1] = 50.0f;
    ParticleRenderScratch scratch(2, true, false);
    scratch.frames[0] = 0.5f;
    scratch.frames[1] = 0.5f;
    ParticleFrameParams frame = RenderIdentityFrame();
    frame.frameCount = 3.0f;
    // The list mixes known streams with two unknown numbers, 47 and 255, and ends with 46. The
    // bytes traced: size xyz at 0, frame blend at 12, age at 16, centre at 20 and frame value at
    // 32, which fills the stride of 36.
    const uint8_t list[] = {0, 14, 47, 8, 21, 10, 255, 9, 46};
    uint8_t block[2 * 36] = {};
    uint8_t* slots[kParticleVertexStreamCount];
    LogCapture capture;
    WriteParticleVertexStreams(list, block, 36, false, frame, 0, p.buffer, scratch, slots, false);
    EXPECT_TRUE(capture.Contains("Unexpected Particle System vertex stream (47)")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Unexpected Particle System vertex stream (255)")) << capture.Text();
    // Copies the four bytes out instead of casting the pointer, since the block is a plain byte
    // array with no promised float alignment.
    auto at = [&](size_t particle, size_t offset) {
        float value;
        std::memcpy(&value, block + particle * 36 + offset, 4);
        return value;
    };
    // Size xyz of particles without separate axes repeats x.
    EXPECT_EQ(1.5f, at(0, 0));
    // The position comes first in the list and yet the size starts at offset 0, so the position
    // gets a slot here but takes no room of its own in the block.
    EXPECT_EQ(1.5f, at(0, 8));
    // The unknown stream takes no room: the frame blend follows at once (0.5 x 3 frames).
    EXPECT_FLOAT_EQ(0.5f, at(0, 12));
    // Particle 1 is at 50 percent of its life and the stream holds the age as a fraction, so 0.5.
    EXPECT_FLOAT_EQ(0.5f, at(1, 16));
    EXPECT_EQ(slots[kParticleStreamCenter], block + 20);
    // The frame value is 0.5 times 3 frames, 1.5, and the blend above is its fraction, 0.5.
    EXPECT_FLOAT_EQ(1.5f, at(0, 32));
    EXPECT_EQ(slots[kParticleStreamPosition], block);
    // A stream absent from the list has a null slot, which a user of the slots must test for
    // before writing through it.
    EXPECT_EQ(nullptr, slots[kParticleStreamNormal]);

    // The end mark comes first, so the size behind it must not be placed. The slots still hold
    // pointers from the call before, and every one of them has to be cleared.
    const uint8_t empty[] = {46, 12};
    WriteParticleVertexStreams(empty, block, 36, false, frame, 0, p.buffer, scratch, slots, false);
    for (uint8_t* slot : slots)
        EXPECT_EQ(nullptr, slot);
}

TEST(ParticleVertexStreams, TheMeshIndexStoredOrDrawnFromTheSeed)
{
    RenderedParticles p(2);
    // The index array has to be enabled before the two lines below store into it.
    p.buffer.EnableMeshIndex();
    p.buffer.meshIndex[0] = 7;
    p.buffer.meshIndex[1] = -1;
    // The stored 7 is past the three meshes and gives the last one, 2. Wrapping round would have
    // given 1.
    EXPECT_EQ(2, GetParticleMeshIndex(3, p.buffer, 0));
    // A stored -1 means that no mesh was chosen, so the index is drawn from the particle's seed.
    // The test fixes only its range, 0 to 2, and not the value.
    const int32_t drawn = GetParticleMeshIndex(3, p.buffer, 1);
    EXPECT_GE(drawn, 0);
    EXPECT_LT(drawn, 3);
}

TEST(ParticleTextureSheet, AFrameValueOfTheWholeSheetShowsTheLastFrame)
{
    // 1.0 x 4 frames would index one past the sheet.
    EXPECT_EQ(3, ClampSheetFrame(4.0f, 4.0f));
    // Just below the whole sheet, 3.9996 is cut to 3 and not rounded up to 4. A negative frame is
    // held at 0.
    EXPECT_EQ(3, ClampSheetFrame(0.99989998f * 4.0f, 4.0f));
    EXPECT_EQ(0, ClampSheetFrame(-0.5f, 4.0f));
    EXPECT_EQ(2, ClampSheetFrame(2.7f, 4.0f));
}
// Follows the sprite table through to the vertices: the frame value picks an entry, whose
// rectangle gives the texture corners, whose size scales the quad and whose pivot offset moves it.
TEST(ParticleTextureSheet, SpriteFramesTakeTheirRectanglePivotAndSize)
{
    // Two sprites: the left quarter of the texture, and a sprite twice as wide whose pivot is
    // its corner (so the quad is pushed half its size up and right).
    UVModule sheet;
    sheet.enabled = true;
    sheet.mode = 1;
    // The new entries hold no defined values, so both are assigned in full before anything reads
    // them.
    sheet.spriteEntries.resize_uninitialized(2);
    sheet.spriteEntries[0] = UVModule::SpriteEntry{Vector4f(0.0f, 0.0f, 0.25f, 0.25f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.5f)};
    sheet.spriteEntries[1] = UVModule::SpriteEntry{Vector4f(0.25f, 0.0f, 0.75f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(2.0f, 1.0f)};
    RenderedParticles p(3);
    ParticleRendererSettings settings;
    ParticleFrameParams frame = RenderIdentityFrame();
    // Without the frame flag the generator has no reason to read the scratch frames, and the mask
    // bit names the texture coordinate set that the sprites apply to.
    frame.flags |= kParticleFrameSheetFrames | (1u << kParticleFrameUVMaskShift);
    frame.frameCount = 2.0f;
    ParticleRenderScratch scratch(3, true, false);
    for (size_t i = 0; i < scratch.count4; ++i)
        scratch.colors[i] = 0xFFFFFFFFu;
    // With two frames, 0.25 becomes 0.5 and shows sprite 0, and 0.75 becomes 1.5 and shows sprite
    // 1.
    scratch.frames[0] = 0.25f;
    scratch.frames[1] = 0.75f;
    scratch.frames[2] = 1.0f; // rounds to the whole table: shows the last sprite, never one past it
    const ParticleBillboardChoice choice = SelectBillboardMember(settings, frame, p.buffer, &sheet);
    // Sprites need the size and pivot handling of the general form even though the renderer's own
    // pivot is 0.
    ASSERT_TRUE(choice.general) << "sprite mode takes the general form";
    std::vector<PlainBillboardVertex> v(4 * scratch.count4);
    GenerateBillboardParticles(reinterpret_cast<uint8_t*>(v.data()), choice, frame, settings, &sheet, p.buffer, scratch, 0,
                               scratch.count4);
    // Sprite 0: half as tall as wide, centred; its rectangle's corners top left first.
    ExpectVertexNear(Vector3f(-0.5f, 0.25f, 0.0f), v[0].position);
    // Sprite 0 has the size (1, 0.5), so its corners lie 0.5 to the side and 0.25 up or down from
    // the centre.
    ExpectVertexNear(Vector3f(0.5f, -0.25f, 0.0f), v[2].position);
    EXPECT_EQ(0.0f, v[0].u);
    EXPECT_EQ(0.25f, v[0].v);
    EXPECT_EQ(0.25f, v[2].u);
    EXPECT_EQ(0.0f, v[2].v);
    // Sprite 1: twice as wide, moved by its pivot offset times its own size.
    for (size_t quad : {size_t(1), size_t(2)})
    {
        const PlainBillboardVertex* q = &v[4 * quad];
        // Sprite 1 has the size (2, 1), so corner 0 would be at (-1, 0.5). The pivot offset of 0.5
        // times that size adds (1, 0.5), which gives (0, 1), and corner 2 moves from (1, -0.5) to
        // (2, 0).
        ExpectVertexNear(Vector3f(0.0f, 1.0f, 0.0f), q[0].position);
        ExpectVertexNear(Vector3f(2.0f, 0.0f, 0.0f), q[2].position);
        EXPECT_EQ(0.25f, q[0].u);
        EXPECT_EQ(0.5f, q[0].v);
        // The rectangle is stored as left, bottom, right, top: corner 2 is the bottom right and
        // takes the third and second values, 0.75 and 0.
        EXPECT_EQ(0.75f, q[2].u);
        EXPECT_EQ(0.0f, q[2].v);
    }
}
} // namespace

namespace
{
// The frame of a system whose shape aligns its particles to their direction says so, for the
// mesh writer to turn the particles' rotation round; a disabled shape aligns nothing.
TEST(ParticleFrameParams, TheShapesAlignToDirectionReachesTheFrame)
{
    StartObjectModelForTests();
    InitializeParticlesModule();
    GameObject* object = CreateGameObject("Aligned", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
    ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
    ParticleRenderView view;
    view.worldToCamera.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    view.cameraRotation = Quaternionf::identity();
    view.farClip = 50.0f;
    view.viewWidthAtFar = 57.7f;
    // All four combinations, so that neither the shape's switch nor its align setting can raise
    // the flag alone.
    const struct
    {
        bool enabled, align, flagged;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases)
    {
        system.GetModules().shape.enabled = c.enabled;
        system.GetModules().shape.alignToDirection = c.align;
        // Declared inside the loop, so the flag of one case cannot be left standing for the next.
        ParticleFrameParams frame;
        ParticleRendererSettings settings;
        ParticleGeometryJob::PrepareFrameParams(renderer, system, view, frame, settings);
        // Comparing the masked bits with 0 turns them into a bool, since the flag's bit need not
        // have the value 1.
        EXPECT_EQ(c.flagged, (frame.flags & kParticleFrameAlignToDirection) != 0) << c.enabled << " " << c.align;
    }
    DestroyObjectHighLevel(object);
}
} // namespace
