// The shape module: its stored form (clamps, old versions), the geometric shapes' positions and
// directions with their arc modes and spread steps, the finishing step's amounts, mesh emission
// by vertex, edge and triangle, the prepared mesh records (with a damaged sub-mesh range), the
// bounds each shape adds, and a system whose particles start on its shape.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeEmitters.h"
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace particle_test;

constexpr float kPi = 3.14159265f;

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// count particles at the origin with white colour, emitted through the shape at once.
struct ShapeRun
{
    // An emitter scale of one leaves the shape's own units unchanged, so tests can compare
    // positions directly with radii and box sizes.
    explicit ShapeRun(size_t count) : buffer(kMemParticles), state(kMemParticles)
    {
        state.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        Add(count);
    }
    // Appends particles and resets only the new ones. Those placed by an earlier Emit keep their
    // positions, which lets a test emit in several calls and then check the whole sequence.
    void Add(size_t count)
    {
        const size_t old = buffer.GetParticleCount();
        // Rounds the capacity up to a multiple of 32: 8 particles reserve 32, and 33 reserve 64.
        buffer.Reserve((old + count + 31) & ~size_t(31));
        buffer.Resize(old + count);
        for (size_t i = old; i < old + count; ++i)
        {
            // Emit adds its offset to the position already there, so starting from zero makes the
            // final position the shape's offset alone.
            for (int a = 0; a < 3; ++a)
                buffer.position[a][i] = buffer.velocity[a][i] = 0.0f;
            // Opaque white is neutral under tinting, so the colour after Emit shows the tint
            // itself.
            buffer.color[i] = 0xFFFFFFFFu;
            buffer.agePercent[i] = 0.0f;
        }
    }
    // With the default timing the step is 0, so every particle counts as emitted at the end of the
    // simulation step. Particles before start are left out of the call; the count covers the rest
    // of the buffer.
    void Emit(ShapeModule& shape, size_t start = 0, ParticleEmitTiming timing = {})
    {
        ShapeModule::Emit(shape, readOnly, state, buffer, timing, Matrix3x3f::identity, start, true,
                          buffer.GetParticleCount() - start);
    }
    Vector3f Position(size_t i) const
    {
        return Vector3f(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
    }
    // Emit overwrites velocities with directions, so the velocity arrays hold the direction until
    // something scales them by a speed.
    Vector3f Direction(size_t i) const
    {
        return Vector3f(buffer.velocity[0][i], buffer.velocity[1][i], buffer.velocity[2][i]);
    }
    size_t Count() const { return buffer.GetParticleCount(); }

    ParticleBuffer buffer;
    ParticleRuntimeState state;
    ParticleSystemReadOnlyState readOnly;
};

// The fixed seed gives the same random numbers on each run, so the checks on medians and extremes
// below give repeatable results.
ShapeModule Shape(int32_t type)
{
    ShapeModule shape;
    shape.type = type;
    shape.random.SetSeed(77);
    return shape;
}

// Takes a copy, so the caller's order is kept. For an even count it returns the upper of the two
// middle values (index 2000 of 4000); the list must not be empty.
float Median(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

// ---- Stored form ----------------------------------------------------------------------------

TEST(ShapeModuleStoredForm, OutOfRangeFieldsAreWrittenRawAndReadClamped)
{
    // The setters bypass all clamping by assigning the field directly. The getters turn integers
    // into floats so that one table can hold every field.
    struct Case
    {
        const char* what;
        void (*set)(ShapeModule&);
        float (*get)(const ShapeModule&);
        float raw;
        float expected;
    };
    const Case cases[] = {
        {"type 25", [](ShapeModule& s) { s.type = 25; }, [](const ShapeModule& s) { return float(s.type); }, 25, 20},
        {"type -3", [](ShapeModule& s) { s.type = -3; }, [](const ShapeModule& s) { return float(s.type); }, -3, 0},
        {"placement 7", [](ShapeModule& s) { s.placementMode = 7; },
         [](const ShapeModule& s) { return float(s.placementMode); }, 7, 2},
        {"uv channel 9", [](ShapeModule& s) { s.m_TextureUVChannel = 9; },
         [](const ShapeModule& s) { return float(s.m_TextureUVChannel); }, 9, 7},
        {"clip channel -1", [](ShapeModule& s) { s.m_TextureClipChannel = -1; },
         [](const ShapeModule& s) { return float(s.m_TextureClipChannel); }, -1, 0},
        {"angle 120", [](ShapeModule& s) { s.angle = 120; }, [](const ShapeModule& s) { return s.angle; }, 120, 90},
        {"donut radius 0", [](ShapeModule& s) { s.donutRadius = 0; }, [](const ShapeModule& s) { return s.donutRadius; },
         0, 0.0001f},
        {"thickness 2", [](ShapeModule& s) { s.radiusThickness = 2; },
         [](const ShapeModule& s) { return s.radiusThickness; }, 2, 1},
        {"random position -1", [](ShapeModule& s) { s.randomPositionAmount = -1; },
         [](const ShapeModule& s) { return s.randomPositionAmount; }, -1, 0},
        {"arc 400", [](ShapeModule& s) { s.arc.value = 400; }, [](const ShapeModule& s) { return s.arc.value; }, 400,
         360},
        {"radius 0", [](ShapeModule& s) { s.radius.value = 0; }, [](const ShapeModule& s) { return s.radius.value; }, 0,
         0.0001f},
    };
    for (const Case& c : cases)
    {
        ShapeModule written;
        c.set(written);
        EXPECT_EQ(c.raw, c.get(written)) << c.what;
        // Writing stores the raw value and then clamps the field in the module itself. For "type
        // 25" the bytes hold 25 while the module holds 20 afterwards, so the raw value must be
        // checked before this line.
        const Bytes bytes = Write(written);
        EXPECT_FLOAT_EQ(c.expected, c.get(written)) << c.what << ": left clamped after writing";
        // The raw value is what the stream holds: a plain read of it (which clamps) gives the
        // clamped value, and the stream differs from that of a module set in range.
        ShapeModule inRange;
        // This module gets the same raw value but is clamped before it is written, so its bytes
        // hold 20 where the others hold 25. Equal bytes would mean that the first write had
        // clamped too early.
        c.set(inRange);
        inRange.ClampSettings();
        EXPECT_NE(Write(inRange), bytes) << c.what;
        ShapeModule read;
        ASSERT_TRUE(ReadBinary(bytes, read)) << c.what;
        EXPECT_FLOAT_EQ(c.expected, c.get(read)) << c.what;
        // The second way of reading goes through a type tree and matches fields by it, so it has
        // to apply the same clamps as the plain read. Only the layout is taken from the module
        // here, so its being clamped by now does not matter.
        TypeTree tree;
        Generate(written, tree);
        ShapeModule checked;
        ASSERT_TRUE(ReadChecked(tree, bytes, checked)) << c.what;
        EXPECT_FLOAT_EQ(c.expected, c.get(checked)) << c.what;
    }
}

TEST(ShapeModuleStoredForm, TheMeshSpawnHasNoValueAndVectorsCarryTheirFlag)
{
    ShapeModule shape;
    TypeTree tree;
    Generate(shape, tree);
    // Stays -1 if the field is not found; the assertion after the loop stops the test before the
    // index is used.
    int spawn = -1;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::strcmp(tree.GetFieldName(i), "m_MeshSpawn") == 0)
            spawn = i;
        if (std::strcmp(tree.GetFieldName(i), "m_Scale") == 0)
        {
            EXPECT_NE(0u, tree.GetNode(i).m_MetaFlag & 0x200000u);
        }
    }
    ASSERT_GE(spawn, 0);
    EXPECT_STREQ("MultiModeParameter", tree.GetTypeName(spawn));
    // The tree lists a field's first child right after the field. For the mesh spawn that child is
    // the mode, since its value range leaves the value out of the stored form.
    EXPECT_STRNE("value", tree.GetFieldName(spawn + 1));
    EXPECT_STREQ("mode", tree.GetFieldName(spawn + 1));
    EXPECT_EQ(6, tree.GetNode(0).m_Version);
}

namespace
{
// The fields an old stored module had, under the module's type name.
struct OldShape
{
    bool enabled = true;
    int32_t type = 0;
    float radiusThickness = 1.0f;
    float boxX = 1.0f;
    float radius = 1.0f;
    float arc = 360.0f;
    bool randomDirection = false;
    // The two switches choose which optional fields are stored, so one struct can stand for
    // several old layouts.
    bool withBox = false;
    bool plainRadius = false;
    // The old struct carries the current type name, so that its tree is accepted as a stored
    // ShapeModule and SetStoredVersion can find it.
    static const char* GetTypeString() { return "ShapeModule"; }
    // A field that is switched off is missing from both the tree and the bytes, since both come
    // from this method. The reader then has to manage without it, as with real old data.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(radiusThickness, "radiusThickness");
        if (withBox)
            transfer.Transfer(boxX, "boxX");
        if (plainRadius)
        {
            transfer.Transfer(radius, "radius");
            transfer.Transfer(arc, "arc");
        }
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }
};

// The version is set in the tree alone; the bytes carry none. That number together with the fields
// present decides which conversions the checked read performs.
ShapeModule ReadOld(OldShape old, int16_t version)
{
    TypeTree tree;
    Generate(old, tree);
    SetStoredVersion(tree, "ShapeModule", version);
    const Bytes bytes = Write(old);
    ShapeModule shape;
    EXPECT_TRUE(ReadChecked(tree, bytes, shape));
    return shape;
}
} // namespace

TEST(ShapeModuleStoredForm, OlderVersionsAreConverted)
{
    // Type 7 is the old cone shell. It becomes a plain cone, and its thickness turns to 0 even
    // though 1 was stored, because a shell emits from the surface only.
    OldShape cone;
    cone.type = 7;
    ShapeModule a = ReadOld(cone, 4);
    EXPECT_EQ(kShapeCone, a.type);
    EXPECT_EQ(0.0f, a.radiusThickness);

    // The old box size moves into the scale: boxX 2 gives (2, 1, 1), with y and z staying at 1
    // because only x is stored here.
    OldShape shell;
    shell.type = 15;
    shell.withBox = true;
    shell.boxX = 2.0f;
    ShapeModule b = ReadOld(shell, 4);
    EXPECT_EQ(kShapeBoxShell, b.type);
    EXPECT_EQ(Vector3f(2.0f, 1.0f, 1.0f), b.m_Scale);

    // In these versions radius and arc were plain floats and the random direction a switch. The
    // radius 3 must arrive in radius.value, and the switch becomes the amount 1.
    OldShape sphere;
    sphere.type = 0;
    sphere.plainRadius = true;
    sphere.radius = 3.0f;
    sphere.arc = 90.0f;
    sphere.randomDirection = true;
    ShapeModule c = ReadOld(sphere, 2);
    EXPECT_EQ(3.0f, c.radius.value);
    EXPECT_EQ(360.0f, c.arc.value) << "spheres ignored their arc";
    EXPECT_EQ(1.0f, c.randomDirectionAmount);

    // The same stored arc of 90 is kept for a circle, which does use its arc, while the sphere
    // above got 360.
    OldShape circle = sphere;
    circle.type = 10;
    circle.randomDirection = false;
    ShapeModule d = ReadOld(circle, 3);
    EXPECT_EQ(90.0f, d.arc.value);
    EXPECT_EQ(kShapeModeRandom, d.arc.mode);
}

// A range of 1 with steps of 0.25 allows four results, and 1 itself is never reached. The 800
// values drawn are enough to meet all four, and quarters are exact in binary, so the set can be
// compared without a tolerance.
TEST(ShapeModuleRandom, RandomValueKeepsToItsSteps)
{
    SimdRandom random(5);
    const float range[4] = {1, 1, 1, 1}, step[4] = {0.25f, 0.25f, 0.25f, 0.25f}, none[4] = {0, 0, 0, 0};
    std::set<float> seen;
    for (int i = 0; i < 200; ++i)
    {
        float out[4];
        MultiModeParameter::RandomValue(random, range, step, out);
        seen.insert(out, out + 4);
    }
    EXPECT_EQ((std::set<float>{0.0f, 0.25f, 0.5f, 0.75f}), seen);
    // Two generators with the same seed show that a step of 0 returns the plain random floats
    // times the range, which is 1 here.
    SimdRandom a(9), b(9);
    float out[4], r[4];
    MultiModeParameter::RandomValue(a, range, none, out);
    shape_random::Floats(b, r);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r[k], out[k]);
}

// ---- Geometric shapes -----------------------------------------------------------------------

TEST(ShapeEmitters, RadiiFollowTheThickness)
{
    struct Case
    {
        const char* what;
        int32_t type;
        float radius, thickness;
        // A median in the middle of the radii would mean crowding towards the centre. Even filling
        // of a volume puts it at the cube root of a half, 0.7937; even filling of an area puts it
        // where half the area lies inside.
        float low, high, median; // of the distance from the shape's axis or centre
    };
    // The ring of radius 2 and thickness 0.5 reaches from 1 to 2, with its median at sqrt((1 + 4)
    // / 2) = 1.5811. The cone's thickness works on the squared radius instead: 0.5 gives sqrt(0.5)
    // = 0.707 as the inner limit and sqrt(0.75) = 0.866 as the median. A whole cone still keeps an
    // inner limit of 0.0316, the square root of 0.001.
    const Case cases[] = {
        {"sphere surface", kShapeSphere, 2.0f, 0.0f, 1.999f, 2.001f, 2.0f},
        {"sphere volume", kShapeSphere, 1.0f, 1.0f, 0.0f, 1.0f, 0.7937f},
        {"hemisphere surface", kShapeHemisphere, 1.0f, 0.0f, 0.999f, 1.001f, 1.0f},
        {"circle ring", kShapeCircle, 2.0f, 0.5f, 0.999f, 2.0f, 1.5811f},
        {"cone half", kShapeCone, 1.0f, 0.5f, 0.7070f, 1.0f, 0.866f},
        {"cone whole", kShapeCone, 1.0f, 1.0f, 0.0316f, 1.0f, 0.7075f},
    };
    for (const Case& c : cases)
    {
        ShapeModule shape = Shape(c.type);
        shape.radius.value = c.radius;
        shape.radiusThickness = c.thickness;
        ShapeRun run(4000);
        run.Emit(shape);
        std::vector<float> distances;
        for (size_t i = 0; i < run.Count(); ++i)
        {
            const Vector3f p = run.Position(i);
            distances.push_back(Length(p));
            if (c.type == kShapeHemisphere)
            {
                EXPECT_GE(p.z, -1e-5f) << c.what;
            }
            // Circle and cone particles start in the plane z = 0; the cone's angle shows only in
            // their directions. Their distance from the origin is therefore the distance from the
            // axis.
            if (c.type == kShapeCircle || c.type == kShapeCone)
            {
                EXPECT_EQ(0.0f, p.z) << c.what;
            }
        }
        EXPECT_GE(*std::min_element(distances.begin(), distances.end()), c.low - 1e-4f) << c.what;
        EXPECT_LE(*std::max_element(distances.begin(), distances.end()), c.high + 1e-4f) << c.what;
        EXPECT_NEAR(c.median, Median(distances), 0.03f * c.radius) << c.what;
    }
}

TEST(ShapeEmitters, ConeDirectionsFollowItsAngle)
{
    ShapeModule straight = Shape(kShapeCone);
    straight.angle = 0.0f;
    ShapeRun a(64);
    a.Emit(straight);
    for (size_t i = 0; i < a.Count(); ++i)
        EXPECT_NEAR(1.0f, a.Direction(i).z, 1e-5f);

    // At 90 degrees the directions lie flat in the base plane and point outward. The dot product
    // divided by the length of the position is the cosine between the two, so 1 means parallel.
    // The cone's inner limit keeps that length above zero.
    ShapeModule flat = Shape(kShapeCone);
    flat.angle = 90.0f;
    ShapeRun b(64);
    b.Emit(flat);
    for (size_t i = 0; i < b.Count(); ++i)
    {
        const Vector3f p = b.Position(i), d = b.Direction(i);
        EXPECT_NEAR(0.0f, d.z, 1e-4f);
        // Outward, along the start position.
        EXPECT_NEAR(1.0f, (p.x * d.x + p.y * d.y) / Length(p), 1e-3f);
    }

    ShapeModule random = Shape(kShapeCone);
    random.angle = 30.0f;
    random.randomDirectionAmount = 1.0f;
    ShapeRun c(2000);
    c.Emit(random);
    float largest = 0.0f;
    // Rounding can lift z slightly above 1, where acos gives NaN; the min prevents that.
    for (size_t i = 0; i < c.Count(); ++i)
        largest = std::max(largest, std::acos(std::min(c.Direction(i).z, 1.0f)));
    EXPECT_LE(largest, 30.0f * kPi / 180.0f + 1e-3f) << "random directions stay inside the cone";
    // The lower limit shows that the random directions spread out nearly to the cone's side
    // instead of gathering around the axis.
    EXPECT_GT(largest, 25.0f * kPi / 180.0f);
}

TEST(ShapeEmitters, SurfacesEdgesAndVolumes)
{
    ShapeModule volume = Shape(kShapeConeVolume);
    volume.length = 5.0f;
    // With hardly any base radius all particles start near the origin, so the distance from it is
    // how far each was moved along its direction. An even spread over the length 5 has its median
    // at 2.5.
    volume.radius.value = 0.0001f;
    ShapeRun a(2000);
    a.Emit(volume);
    std::vector<float> along;
    for (size_t i = 0; i < a.Count(); ++i)
        along.push_back(Length(a.Position(i)));
    EXPECT_LT(*std::max_element(along.begin(), along.end()), 5.0f);
    EXPECT_NEAR(2.5f, Median(along), 0.2f);

    ShapeModule shell = Shape(kShapeBoxShell);
    ShapeModule edges = Shape(kShapeBoxEdge);
    ShapeRun b(400), c(400);
    b.Emit(shell);
    c.Emit(edges);
    for (size_t i = 0; i < b.Count(); ++i)
    {
        int onFace = 0, onEdge = 0;
        const Vector3f ps = b.Position(i), pe = c.Position(i);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Indexing from x relies on the vector's three floats lying one after the other.
            const float s = (&ps.x)[axis], e = (&pe.x)[axis];
            // The comparison is exact because a particle on a face has that coordinate at
            // precisely half of the unit box. A shell particle needs at least one such coordinate
            // and an edge particle at least two; a corner has three, hence the "at least" checks
            // below.
            onFace += std::fabs(s) == 0.5f;
            onEdge += std::fabs(e) == 0.5f;
            EXPECT_GE(s, -0.5f);
            EXPECT_LE(s, 0.5f);
        }
        EXPECT_GE(onFace, 1);
        EXPECT_GE(onEdge, 2);
    }

    ShapeModule donut = Shape(kShapeDonut);
    donut.radiusThickness = 0.0f;
    ShapeRun d(400);
    d.Emit(donut);
    for (size_t i = 0; i < d.Count(); ++i)
    {
        const Vector3f p = d.Position(i);
        // Measures from the donut's centre circle of radius 1, first in the plane and then with z.
        // The point (1.2, 0, 0) gives 0.2 and 0, so its distance is the tube radius 0.2. With
        // thickness 0 every particle lies on the tube's surface.
        const float ring = std::sqrt(p.x * p.x + p.y * p.y) - 1.0f;
        EXPECT_NEAR(0.2f, std::sqrt(ring * ring + p.z * p.z), 1e-4f);
    }

    ShapeModule rectangle = Shape(kShapeRectangle);
    ShapeRun e(64);
    e.Emit(rectangle);
    for (size_t i = 0; i < e.Count(); ++i)
    {
        EXPECT_EQ(0.0f, e.Position(i).z);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), e.Direction(i));
        EXPECT_LE(std::fabs(e.Position(i).x), 0.5f);
    }
}

TEST(ShapeEmitters, ArcModesPlaceParticlesAtTheirAngles)
{
    // Turns the particles of one emission into angles in degrees. Thickness 0 puts them on the
    // rim, where the angle is well defined. The change stays in the caller's shape.
    auto angles = [](ShapeModule& shape, size_t count, ParticleEmitTiming timing = {}) {
        ShapeRun run(count);
        shape.radiusThickness = 0.0f;
        run.Emit(shape, 0, timing);
        std::vector<float> out;
        for (size_t i = 0; i < count; ++i)
        {
            // atan2 gives -180 to 180, so (0, -1) comes out as -90 and is turned into 270. The
            // small margin keeps an angle a hair below zero near 0 instead of sending it to almost
            // 360.
            float a = std::atan2(run.Position(i).y, run.Position(i).x) * 180.0f / kPi;
            out.push_back(a < -0.01f ? a + 360.0f : a);
        }
        return out;
    };
    // On a full circle the end of the arc is also its start, so four particles are spaced by 360 /
    // 4 = 90 degrees and none lands twice on the same spot.
    ShapeModule full = Shape(kShapeCircle);
    full.arc.mode = kShapeModeBurstSpread;
    std::vector<float> a = angles(full, 4);
    const float expectedFull[4] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expectedFull[i], a[i], 0.05f);
    // An open arc has two separate ends and both are used: four particles leave three gaps of 180
    // / 3 = 60 degrees. A single particle leaves no gap to divide by and sits at the start.
    full.arc.value = 180.0f;
    a = angles(full, 4);
    const float expectedHalf[4] = {0, 60, 120, 180};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expectedHalf[i], a[i], 0.05f);
    a = angles(full, 1);
    EXPECT_NEAR(0.0f, a[0], 0.05f);

    // Loop mode with steps of a quarter: only the four quarter angles, a turn per second.
    ShapeModule loop = Shape(kShapeCircle);
    loop.arc.mode = kShapeModeLoop;
    loop.arc.spread = 0.25f;
    ParticleRuntimeState state(kMemParticles);
    ParticleSystemReadOnlyState readOnly;
    std::set<int> quarters;
    for (int frame = 0; frame < 20; ++frame)
    {
        // The loop position has to move on before each emission, because the particles are placed
        // between the start and end positions of the current step.
        ShapeModule::AdvanceParameterPositions(loop, readOnly, state, 0.1f);
        // The k-th of the eight particles is born 0.125 * k of a step before its end, from 0 to
        // 0.875, so one call covers most of the step's movement.
        for (float a : angles(loop, 8, ParticleEmitTiming{0.125f, 0.0f}))
        {
            // Each angle is compared with its nearest quarter turn. The remainder by 360 makes a
            // full turn count as 0, so the set can hold four entries at most.
            const float rounded = std::round(a / 90.0f) * 90.0f;
            EXPECT_NEAR(rounded, a, 0.05f);
            quarters.insert(static_cast<int>(rounded) % 360);
        }
    }
    EXPECT_EQ(4u, quarters.size());
    // The position is not wrapped at a full turn: 20 steps of 0.1 seconds add up to 2. The
    // tolerance covers the rounding of the repeated additions.
    EXPECT_NEAR(2.0f, loop.arcPositionEnd, 1e-5f);

    // Ping-pong on a quarter arc folds 1.25 turns to just under 90 degrees.
    ShapeModule pong = Shape(kShapeCircle);
    pong.arc.mode = kShapeModePingPong;
    pong.arc.value = 90.0f;
    // Start and end are equal, so the time of birth within the step has no influence. 1.25 turns
    // are 450 degrees, five lengths of the 90 degree arc; after an odd number of lengths a
    // ping-pong stands at the far end.
    pong.arcPositionEnd = pong.arcPositionStart = 1.25f;
    a = angles(pong, 1);
    EXPECT_NEAR(90.0f, a[0], 0.01f);
    EXPECT_LT(a[0], 90.0f);
}

TEST(ShapeEmitters, EdgeBurstSpreadReachesBothEnds)
{
    // The edge runs from -radius to radius along x. Three particles leave two gaps over a length
    // of 2, which gives -1, 0 and 1.
    ShapeModule edge = Shape(kShapeSingleSidedEdge);
    edge.radius.mode = kShapeModeBurstSpread;
    ShapeRun run(3);
    run.Emit(edge);
    EXPECT_NEAR(-1.0f, run.Position(0).x, 1e-6f);
    EXPECT_NEAR(0.0f, run.Position(1).x, 1e-6f);
    EXPECT_NEAR(1.0f, run.Position(2).x, 1e-6f);
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), run.Direction(0));
}

TEST(ShapeEmitters, TheFinishingStepsAmounts)
{
    // An amount of 1 replaces the box's own direction completely by the one from the centre to the
    // particle, so the cosine between position and direction is 1.
    ShapeModule spherical = Shape(kShapeBox);
    spherical.sphericalDirectionAmount = 1.0f;
    ShapeRun a(100);
    a.Emit(spherical);
    for (size_t i = 0; i < a.Count(); ++i)
    {
        const Vector3f p = a.Position(i), d = a.Direction(i);
        EXPECT_NEAR(1.0f, (p.x * d.x + p.y * d.y + p.z * d.z) / Length(p), 1e-4f) << "away from the centre";
    }

    // The tiny radius puts all starts practically at the origin, leaving only the random shift.
    // Its length is the amount itself, 2 for each particle, not a value somewhere up to 2.
    ShapeModule moved = Shape(kShapeSingleSidedEdge);
    moved.radius.value = 0.0001f;
    moved.randomPositionAmount = 2.0f;
    ShapeRun b(100);
    b.Emit(moved);
    for (size_t i = 0; i < b.Count(); ++i)
        EXPECT_NEAR(2.0f, Length(b.Position(i)), 2e-3f);

    // The shape matrix: position, rotation (Z first) and scale, then the emitter scale.
    ShapeModule placed = Shape(kShapeRectangle);
    placed.m_Position = Vector3f(0.0f, 0.0f, 3.0f);
    placed.m_Rotation = Vector3f(90.0f, 0.0f, 0.0f);
    placed.m_Scale = Vector3f(2.0f, 2.0f, 2.0f);
    // The rectangle's half size 0.5 is doubled to 1, then turned from y into z around the position
    // 3, so z runs from 2 to 4. The emitter scale of 0.5 comes last and halves the position too: 1
    // to 2, or 1.5 give or take 0.5.
    ShapeRun c(64);
    c.state.emitterScale = Vector3f(1.0f, 1.0f, 0.5f);
    c.Emit(placed);
    for (size_t i = 0; i < c.Count(); ++i)
    {
        EXPECT_NEAR(1.5f, c.Position(i).z, 0.51f);
        EXPECT_NEAR(0.0f, c.Position(i).y, 1e-4f) << "the rectangle turned into XZ";
        // A quarter turn about X takes the rectangle's direction +Z to -Y.
        EXPECT_NEAR(-1.0f, c.Direction(i).y, 1e-4f);
    }
}

TEST(ShapeEmitters, OldTypesLeaveTheStartValues)
{
    ShapeModule old = Shape(kShapeSphereShellOld);
    ShapeRun run(8);
    // The marker 7 shows that an old type does not even clear the velocity, whereas the other
    // shapes overwrite it with a direction.
    run.buffer.velocity[2][0] = 7.0f;
    run.Emit(old);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), run.Position(0));
    EXPECT_EQ(7.0f, run.Direction(0).z);
}

// ---- Bounds ---------------------------------------------------------------------------------

TEST(ShapeEmissionBounds, EachShapeAddsItsBox)
{
    struct Case
    {
        const char* what;
        void (*set)(ShapeModule&);
        Vector3f scale;
        float nearTravel, farTravel;
        Vector3f min, max;
    };
    // For the sphere, radius 2 plus travel 10 gives 12 on each side. The turned box has half sizes
    // 1, 0.5 and 0.5, and the quarter turn about Z swaps the first two. The cone leans out by 4 *
    // sin(30) = 2 beyond its radius 1, giving 3, while z reaches the full travel of 4.
    const Case cases[] = {
        {"sphere", [](ShapeModule& s) { s.type = kShapeSphere; s.radius.value = 2; }, {1, 1, 1}, 0, 10, {-12, -12, -12},
         {12, 12, 12}},
        {"box turned", [](ShapeModule& s) { s.type = kShapeBox; s.m_Scale = {2, 1, 1}; s.m_Rotation = {0, 0, 90}; },
         {1, 1, 1}, 0, 0, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", [](ShapeModule& s) { s.type = kShapeCone; s.angle = 30; }, {1, 1, 1}, 0, 4, {-3, -3, 0}, {3, 3, 4}},
        {"edge near", [](ShapeModule& s) { s.type = kShapeSingleSidedEdge; s.randomDirectionAmount = 0.5f; }, {1, 1, 1},
         -3, 0, {-3, -3, -3}, {3, 3, 3}},
        // A mirrored axis keeps its corners in order, with or without directions to travel along,
        // and the travel widens the whole mirrored box.
        {"mirrored without directions", [](ShapeModule& s) { s.type = kShapeConeShellOld; }, {-1, 1, 1}, 0, 5,
         {-1, -1, -1}, {1, 1, 1}},
        {"mirrored sphere", [](ShapeModule& s) { s.type = kShapeSphere; }, {-1, 1, 1}, 0, 5, {-6, -6, -6}, {6, 6, 6}},
        // Mirrored along z, the cone's particles leave towards -z.
        {"cone upside down", [](ShapeModule& s) { s.type = kShapeCone; s.angle = 30; }, {1, 1, -1}, 0, 4,
         {-5, -5, -4}, {5, 5, 4}},
        // A cone squashed along y leans its directions towards x beyond its angle: any direction.
        {"cone squashed", [](ShapeModule& s) { s.type = kShapeCone; s.angle = 30; s.m_Scale = {1, 0.1f, 1}; },
         {1, 1, 1}, 0, 4, {-5, -4.1f, -4}, {5, 4.1f, 4}},
        {"rectangle", [](ShapeModule& s) { s.type = kShapeRectangle; }, {1, 1, 1}, 0, 2, {-0.5f, -0.5f, 0},
         {0.5f, 0.5f, 2}},
        {"donut", [](ShapeModule& s) { s.type = kShapeDonut; s.randomPositionAmount = 5; s.sphericalDirectionAmount = 1; },
         {1, 1, 1}, 0, 0, {-1.2f, -1.2f, -0.2f}, {1.2f, 1.2f, 0.2f}},
    };
    for (const Case& c : cases)
    {
        ShapeModule shape;
        c.set(shape);
        // The unit box passed in is to be replaced, not enlarged: the rectangle's result ends at
        // 0.5 in x, inside these limits.
        Vector3f lo(-1, -1, -1), hi(1, 1, 1);
        ShapeModule::CalculateEmissionBounds(shape, lo, hi, c.scale, c.nearTravel, c.farTravel);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR((&c.min.x)[axis], (&lo.x)[axis], 1e-3f) << c.what << " axis " << axis;
            EXPECT_NEAR((&c.max.x)[axis], (&hi.x)[axis], 1e-3f) << c.what << " axis " << axis;
        }
    }
}

// ---- Meshes ---------------------------------------------------------------------------------

namespace
{
class ShapeMeshTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    // Destroys the meshes through the stored pointers, so a test that destroys one itself has to
    // take it out of the list first.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
    }
    Mesh* NewMesh(std::vector<Vector3f> positions, std::vector<uint32_t> indices, MeshTopology topology,
                  bool normals = false)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetName("ShapeTestMesh");
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        if (normals)
        {
            // These normals point along +X, while a counter-clockwise triangle in the XY plane
            // faces +Z. The direction of a particle therefore tells whether stored normals or the
            // triangle's own facing was used.
            std::vector<Vector3f> n(positions.size(), Vector3f(1.0f, 0.0f, 0.0f));
            mesh->SetNormals(n.data(), static_cast<uint32_t>(n.size()));
        }
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, topology, 0, 0));
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // The placement selects what particles start on: 0 the vertices, 1 the edges, 2 the triangles.
    static ShapeModule MeshShape(Mesh* mesh, int32_t placement)
    {
        ShapeModule shape = Shape(kShapeMesh);
        shape.m_Mesh = PPtr<Mesh>(mesh);
        shape.placementMode = placement;
        return shape;
    }
    // Preparation takes a reference on the mesh data and the release gives it back, so the two
    // must enclose every emission. A null owner is accepted.
    static void EmitOnMesh(ShapeModule& shape, ShapeRun& run, size_t start = 0)
    {
        shape.PrepareEmission(nullptr);
        run.Emit(shape, start);
        shape.ReleaseEmissionData();
    }
    std::vector<Mesh*> m_Meshes;
};

// The four corners differ, so a particle's position identifies the vertex it was placed on.
const std::vector<Vector3f> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
} // namespace

TEST_F(ShapeMeshTest, SequentialVerticesLoopAndPingPongAcrossCalls)
{
    Mesh* mesh = NewMesh(kQuad, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
    struct Case
    {
        int32_t mode;
        std::vector<int> vertices;
    };
    // Ping-pong repeats the vertex at each turning point: 3, 3 and later 0, 0. Its period is thus
    // 8 for four vertices, and particle 5 lands on 8 - 1 - 5 = 2.
    const Case cases[] = {{kShapeModeLoop, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
                          {kShapeModePingPong, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}}};
    for (const Case& c : cases)
    {
        ShapeModule shape = MeshShape(mesh, 0);
        shape.m_MeshSpawn.mode = c.mode;
        ShapeRun run(4);
        EmitOnMesh(shape, run);
        // The same module emits three times, so the order can only continue across calls through
        // its spawn counter. The start index keeps the earlier particles from being moved a second
        // time.
        run.Add(4);
        EmitOnMesh(shape, run, 4);
        run.Add(4);
        EmitOnMesh(shape, run, 8);
        for (size_t i = 0; i < 12; ++i)
        {
            const Vector3f expected = kQuad[static_cast<size_t>(c.vertices[i])];
            EXPECT_EQ(expected, run.Position(i)) << "mode " << c.mode << " particle " << i;
        }
        EXPECT_EQ(12u, shape.meshSpawnCounter);
    }
}

TEST_F(ShapeMeshTest, EdgesAndTrianglesWithAndWithoutNormals)
{
    for (bool normals : {false, true})
    {
        Mesh* mesh = NewMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 2}, kMeshTopologyTriangles, normals);
        const Vector3f expectedDirection = normals ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
        ShapeModule edges = MeshShape(mesh, 1);
        ShapeRun a(200);
        EmitOnMesh(edges, a);
        for (size_t i = 0; i < a.Count(); ++i)
        {
            const Vector3f p = a.Position(i);
            // The three borders of this triangle are y = 0, x = 0 and x + y = 2; a particle on an
            // edge has to satisfy one of them.
            const bool onBorder = std::fabs(p.y) < 1e-4f || std::fabs(p.x) < 1e-4f || std::fabs(p.x + p.y - 2) < 1e-4f;
            EXPECT_TRUE(onBorder) << p.x << ", " << p.y;
            EXPECT_EQ(expectedDirection, a.Direction(i));
        }
        ShapeModule triangles = MeshShape(mesh, 2);
        ShapeRun b(200);
        EmitOnMesh(triangles, b);
        for (size_t i = 0; i < b.Count(); ++i)
        {
            const Vector3f p = b.Position(i);
            EXPECT_GE(p.x, -1e-5f);
            EXPECT_GE(p.y, -1e-5f);
            EXPECT_LE(p.x + p.y, 2.0f + 1e-4f);
            EXPECT_EQ(0.0f, p.z);
            EXPECT_EQ(expectedDirection, b.Direction(i));
        }
        // The weights are areas: two legs of length 2 give 2 * 2 / 2 = 2. The kind is the number
        // of corners per record.
        EXPECT_FLOAT_EQ(2.0f, triangles.totalWeight);
        EXPECT_EQ(3, triangles.primitiveKind);
    }
}

TEST_F(ShapeMeshTest, SegmentsStripsAndRecordsOfOneSubMesh)
{
    Mesh* lines = NewMesh({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, {0, 1, 1, 2}, kMeshTopologyLines);
    ShapeModule onLines = MeshShape(lines, 1);
    ShapeRun a(100);
    EmitOnMesh(onLines, a);
    // Line records have two ends and weigh by length: 3 for the first segment and 4 for the
    // second, 7 together.
    EXPECT_EQ(2, onLines.primitiveKind);
    EXPECT_FLOAT_EQ(7.0f, onLines.totalWeight);
    for (size_t i = 0; i < a.Count(); ++i)
    {
        const Vector3f p = a.Position(i);
        EXPECT_TRUE(std::fabs(p.y) < 1e-4f || std::fabs(p.x - 3) < 1e-4f);
    }

    Mesh* strip = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {0, 1, 2, 2, 3, 4},
                          kMeshTopologyTriangleStrip);
    ShapeModule onStrip = MeshShape(strip, 2);
    onStrip.PrepareEmission(nullptr);
    onStrip.ReleaseEmissionData();
    // The six strip indices form the windows 0 1 2, 1 2 2, 2 2 3 and 2 3 4. The middle two repeat
    // a vertex, have no area and get no record. The last window is at an odd place in the strip,
    // so its first two corners are swapped to keep the facing: 3, 2, 4.
    ASSERT_EQ(2u, onStrip.primitives.size());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}),
              (std::vector<uint32_t>{onStrip.primitives[0].a, onStrip.primitives[0].b, onStrip.primitives[0].c}));
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 4}),
              (std::vector<uint32_t>{onStrip.primitives[1].a, onStrip.primitives[1].b, onStrip.primitives[1].c}));

    // Weights 1, 0, 3: the picking table starts at records 0, 2, 2.
    Mesh* weighted = NewMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {4, 0, 0}}, {0, 1, 1, 2, 2, 3}, kMeshTopologyLines);
    ShapeModule picking = MeshShape(weighted, 1);
    // The records and the picking table belong to the module, so they can still be read once the
    // mesh data is released.
    picking.PrepareEmission(nullptr);
    picking.ReleaseEmissionData();
    // The total weight 4 is divided into three equal parts starting at 0, 1.33 and 2.67. Record 0
    // covers the weights 0 to 1 and record 2 covers 1 to 4, so the last two parts start at record
    // 2. The empty record 1 is skipped, and the weight before record 2 is 1.
    ASSERT_EQ(3u, picking.buckets.size());
    EXPECT_EQ(0u, picking.buckets[0].record);
    EXPECT_EQ(2u, picking.buckets[1].record);
    EXPECT_EQ(2u, picking.buckets[2].record);
    EXPECT_FLOAT_EQ(1.0f, picking.buckets[1].cumulative);
}

TEST_F(ShapeMeshTest, ColoursTintAndAlphaZeroKills)
{
    Mesh* mesh = NewMesh(kQuad, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
    ShapeModule shape = MeshShape(mesh, 0);
    ShapeRun run(8);
    // Colours are packed with alpha in the top byte and red in the lowest, so this one is white
    // with alpha 0 and the next has red 0x10 and alpha 0x80.
    run.buffer.color[0] = 0x00FFFFFFu;
    run.buffer.color[1] = 0x80402010u;
    EmitOnMesh(shape, run);
    // An age just above 100 percent marks a particle as finished.
    EXPECT_EQ(100.00001f, run.buffer.agePercent[0]) << "alpha 0 dies at birth";
    EXPECT_EQ(0x80402010u, run.buffer.color[1]) << "white material colour keeps the start colour";
    EXPECT_EQ(0.0f, run.buffer.agePercent[1]);

    std::vector<ColorRGBA32> colors(4, ColorRGBA32(255, 0, 0, 128));
    // The mesh gets its colours before the new module is prepared for the first time, so that
    // module's preparation already sees them.
    mesh->SetColors32(colors.data(), 4);
    ShapeModule tinted = MeshShape(mesh, 2);
    ShapeRun b(8);
    EmitOnMesh(tinted, b);
    // Red from the vertices (the corner weights round down by a hair), no green or blue, half alpha.
    EXPECT_GE(b.buffer.color[2] & 0xFF, 0xFDu);
    EXPECT_EQ(0u, b.buffer.color[2] & 0xFFFF00u);
    EXPECT_NEAR(128.0, double(b.buffer.color[2] >> 24), 1.0);
    // The switch is changed on a module that has already been prepared, so the next preparation
    // has to notice it and not go on with the old colour setting.
    tinted.m_UseMeshColors = false;
    ShapeRun c(8);
    EmitOnMesh(tinted, c);
    EXPECT_EQ(0xFFFFFFFFu, c.buffer.color[2]) << "without mesh colours the shape is white";
}

TEST_F(ShapeMeshTest, ASubMeshOutsideItsIndexBufferIsRefusedAndNeverRead)
{
    Mesh* mesh = NewMesh(kQuad, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
    // The sub-mesh now starts a gigabyte into a buffer of six indices. Preparation has to compare
    // the range with the buffer before it reads any index.
    mesh->GetWritableSharedMeshData().m_SubMeshes[0].firstByte = 1u << 30;
    ShapeModule shape = MeshShape(mesh, 2);
    ShapeRun run(8);
    LogCapture capture;
    EmitOnMesh(shape, run);
    EXPECT_TRUE(capture.Contains("lies outside its index buffer")) << capture.Text();
    EXPECT_TRUE(shape.primitives.empty());
    EXPECT_EQ(Vector3f(0, 0, 0), run.Position(0)) << "nothing is placed on the refused sub-mesh";

    Mesh* cut = NewMesh(kQuad, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
    // The first mesh gets its valid range back. The second mesh starts inside its buffer but
    // claims 600 indices where there are 6, so checking the start alone would not be enough.
    mesh->GetWritableSharedMeshData().m_SubMeshes[0].firstByte = 0;
    cut->GetWritableSharedMeshData().m_SubMeshes[0].indexCount = 600;
    ShapeModule cutShape = MeshShape(cut, 2);
    // Cleared so that the message found below can only come from the second mesh.
    capture.Clear();
    EmitOnMesh(cutShape, run);
    EXPECT_TRUE(capture.Contains("lies outside its index buffer"));
    EXPECT_TRUE(cutShape.primitives.empty());
}

TEST_F(ShapeMeshTest, AMeshTypeWithoutAMeshWarnsOfZeroArea)
{
    ShapeModule shape = Shape(kShapeMesh);
    shape.placementMode = 2;
    ShapeRun run(4);
    LogCapture capture;
    EmitOnMesh(shape, run);
    // The second call finds a module that has already failed once and has to cope with that state
    // as well.
    EmitOnMesh(shape, run);
    EXPECT_TRUE(capture.Contains("Particle System is trying to spawn on a mesh with zero surface area"));
    capture.Clear();
    // Starting on vertices needs no area, so the same missing mesh gives no such warning.
    shape.placementMode = 0;
    EmitOnMesh(shape, run);
    EXPECT_FALSE(capture.Contains("zero surface area"));
}

// ---- Through a system -----------------------------------------------------------------------

TEST(ShapeModuleSystem, AFrameEmitsOnTheSphereAroundTheEmitter)
{
    StartObjectModelForTests();
    InitializeParticlesModule();
    // The playing state is global, so it is remembered here and put back at the end for the tests
    // that follow.
    const bool wasPlaying = IsPlaying();
    SetIsPlaying(true);
    GameObject* object = CreateGameObject("Sphere", "Transform", "ParticleSystem", nullptr);
    object->QueryComponent<Transform>()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
    // Without this the system could start by itself and add particles of its own to the 40
    // requested.
    system.GetReadOnlyState().playOnAwake = false;
    // In world space the particle positions include the emitter's place, which is why 10 is
    // subtracted from x before the distance is measured.
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    // With no start speed the particles stay on the sphere's surface, so their distance is the
    // radius alone.
    system.GetModules().initial.startSpeed.Reset(kMinMaxStateScalar, 0.0f);
    ShapeModule& shape = system.GetModules().shape;
    shape.type = kShapeSphere;
    shape.radius.value = 3.0f;
    shape.radiusThickness = 0.0f;
    system.Play(true);
    system.Emit(40);
    // Stops the test if particles are missing, since the loop below reads 40 of them by index.
    ASSERT_EQ(40, system.GetParticleCount());
    for (int i = 0; i < 40; ++i)
    {
        const Vector3f p = system.GetParticle(i).position - Vector3f(10.0f, 0.0f, 0.0f);
        EXPECT_NEAR(3.0f, Length(p), 1e-3f);
    }
    DestroyObjectHighLevel(object);
    SetIsPlaying(wasPlaying);
}

// ---- Texture tint, rotation and axis ---------------------------------------------------------

TEST(ShapeTexture, SamplesClipAndTint)
{
    // A 2 by 1 texture: a dark half-transparent texel, then a bright opaque one.
    const ColorRGBA32 pixels[2] = {ColorRGBA32(10, 20, 30, 100), ColorRGBA32(200, 220, 240, 255)};
    ShapeTextureSampler sampler;
    // The sampler only points at the pixels, so the array has to outlive it.
    sampler.pixels = pixels;
    sampler.width = 2;
    sampler.height = 1;
    // The coordinate times the width 2 is cut to a whole texel: 0.49 gives 0.98 and texel 0, while
    // 0.5 gives texel 1. The coordinate 1 would give texel 2, which does not exist, and is held at
    // the last one.
    const float u[4] = {0.0f, 0.49f, 0.5f, 1.0f}, v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ColorRGBA32 out[4];
    ShapeTextureSampler::Sample(sampler, u, v, out);
    EXPECT_EQ(10, out[0].r);
    EXPECT_EQ(10, out[1].r);
    EXPECT_EQ(200, out[2].r);
    EXPECT_EQ(200, out[3].r) << "the coordinate 1 samples the last texel";

    // Alpha below half clips; the colour does not tint when it does not affect particles.
    sampler.clipThreshold = 128;
    // The threshold is on the scale of the alpha bytes: 100 is below 128 and is clipped, 255
    // passes. Switching the colour off replaces red, green and blue by 255 for samples that pass.
    sampler.colorAffects = false;
    ShapeTextureSampler::Sample(sampler, u, v, out);
    EXPECT_EQ(0, out[0].a);
    EXPECT_EQ(10, out[0].r) << "a clipped sample keeps its colour";
    EXPECT_EQ(255, out[2].r);
    EXPECT_EQ(255, out[2].a);

    ShapeRun run(4);
    // Applies the same samples to particles: the first, from the clipped texel, is ended by its
    // age, while the third is tinted with white and keeps its colour.
    ShapeTextureSampler::Apply(sampler, run.buffer, 0, u, v);
    EXPECT_EQ(100.00001f, run.buffer.agePercent[0]) << "clipped particles die";
    EXPECT_EQ(0.0f, run.buffer.agePercent[2]);
    EXPECT_EQ(0xFFFFFFFFu, run.buffer.color[2]);

    // A threshold of 1 (256) clips everything; with nothing affecting and no threshold, nothing changes.
    sampler.clipThreshold = 256;
    // Alpha goes up to 255 at most, so even an opaque texel stays below 256.
    ShapeTextureSampler::Sample(sampler, u, v, out);
    for (const ColorRGBA32& c : out)
        EXPECT_EQ(0, c.a);
    sampler.clipThreshold = 0;
    sampler.alphaAffects = false;
    ShapeTextureSampler::Sample(sampler, u, v, out);
    for (const ColorRGBA32& c : out)
        EXPECT_EQ(0xFFFFFFFFu, (uint32_t(c.a) << 24) | (uint32_t(c.b) << 16) | (uint32_t(c.g) << 8) | c.r);
}

TEST(ShapeEmitters, AlignedRotationAndAxisFollowTheDirection)
{
    ShapeModule circle = Shape(kShapeCircle);
    // Burst spread puts the four particles at 0, 90, 180 and 270 degrees, so their directions are
    // known in advance.
    circle.arc.mode = kShapeModeBurstSpread;
    circle.alignToDirection = true;
    ShapeRun run(4);
    // The rotation and axis arrays are optional in the buffer and have to be switched on before
    // the emission that is to fill them.
    run.buffer.Enable3DRotation();
    run.buffer.EnableAxisOfRotation();
    run.Emit(circle);
    // The first particle leaves along +X: turned a quarter about Y; its axis is +Y.
    EXPECT_NEAR(1.0f, run.Direction(0).x, 1e-5f);
    EXPECT_NEAR(kPi / 2.0f, run.buffer.rotation[1][0], 1e-4f);
    EXPECT_NEAR(0.0f, run.buffer.rotation[0][0], 1e-4f);
    // The axis is +Z crossed with the direction: for +X that is +Y, and for the second particle's
    // +Y it is -X.
    EXPECT_NEAR(1.0f, run.buffer.axisOfRotation[1][0], 1e-5f);
    // The second leaves along +Y: its axis is -X.
    EXPECT_NEAR(-1.0f, run.buffer.axisOfRotation[0][1], 1e-4f);

    // The rectangle never writes the axis.
    ShapeModule rectangle = Shape(kShapeRectangle);
    // The rectangle emits along +Z, and +Z crossed with itself is zero, so there is no axis to
    // give. The marker 5 has to survive although the emission asks for axes.
    ShapeRun flat(4);
    flat.buffer.EnableAxisOfRotation();
    for (int a = 0; a < 3; ++a)
        flat.buffer.axisOfRotation[a][0] = 5.0f;
    flat.Emit(rectangle);
    EXPECT_EQ(5.0f, flat.buffer.axisOfRotation[0][0]);
}

TEST_F(ShapeMeshTest, ADestroyedMeshIsLetGo)
{
    Mesh* mesh = NewMesh(kQuad, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
    ShapeModule shape = MeshShape(mesh, 2);
    ShapeRun run(4);
    EmitOnMesh(shape, run);
    EXPECT_EQ(mesh, shape.resolvedMesh);
    // The list is emptied before the mesh is destroyed, since TearDown would otherwise destroy it
    // a second time.
    m_Meshes.clear();
    DestroySingleObject(mesh);
    // The pointer has to be gone at once and not only at the next preparation, because the module
    // would hold the address of a dead object until then.
    EXPECT_EQ(nullptr, shape.resolvedMesh) << "the mesh told its shape";
    ShapeRun after(4);
    // The stored reference no longer leads to a mesh, so this preparation has to drop the records
    // built from the old one, and the particles stay where they were.
    EmitOnMesh(shape, after);
    EXPECT_TRUE(shape.primitives.empty());
    EXPECT_EQ(Vector3f(0, 0, 0), after.Position(0));
}

// ---- Textures and sprites -------------------------------------------------------------------

namespace
{
class ShapeTextureSpriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // The textures made by these tests need a graphics device; the null device serves without
        // any real hardware.
        ASSERT_TRUE(CreateNullGfxDevice());
    }
    void TearDown() override
    {
        // The objects are kept by instance ID and looked up again here. They are destroyed before
        // the device, which they may still use while they are taken down.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        DestroyGfxDevice();
    }
    // Each object made here is noted for TearDown, so the tests do not destroy their textures and
    // sprites themselves.
    template <class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    std::vector<int32_t> m_Made;
};

struct ShapeSpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};
} // namespace

TEST_F(ShapeTextureSpriteTest, TheShapeTextureTintsAndClipsThroughThePreparation)
{
    Texture2D* texture = Make<Texture2D>();
    texture->InitTexture(2, 1, kTexFormatRGBA32, 0, 1, 1);
    // The left texel is transparent and the right one is opaque red. The unit rectangle spans x
    // from -0.5 to 0.5 and the texture covers it once, so the sign of x tells which texel a
    // particle got.
    const ColorRGBA32 pixels[2] = {ColorRGBA32(255, 255, 255, 0), ColorRGBA32(255, 0, 0, 255)};
    ASSERT_TRUE(texture->SetPixels32(0, pixels, 2));
    ShapeModule shape = Shape(kShapeRectangle);
    shape.m_Texture = PPtr<Texture2D>(texture);
    shape.m_TextureClipThreshold = 0.5f;
    ShapeRun run(200);
    // The pixels are copied into the module here; emission reads that copy and not the texture.
    shape.PrepareEmission(nullptr);
    ASSERT_EQ(2u, shape.texturePixels.size());
    run.Emit(shape);
    shape.ReleaseEmissionData();
    for (size_t i = 0; i < run.Count(); ++i)
    {
        const bool left = run.Position(i).x < 0.0f;
        EXPECT_EQ(left ? 100.00001f : 0.0f, run.buffer.agePercent[i]) << run.Position(i).x;
        if (!left)
        {
            // In the packed form, alpha on top and red lowest, this is opaque red: white times the
            // right texel.
            EXPECT_EQ(0xFF0000FFu, run.buffer.color[i]);
        }
    }
}

TEST_F(ShapeTextureSpriteTest, ParticlesStartOnASpritesTriangles)
{
    Texture2D* texture = Make<Texture2D>();
    texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1);
    Sprite* sprite = Make<Sprite>();
    sprite->SetRect(Rectf(0, 0, 4, 2));
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture = texture;
    rd.textureRect = Rectf(0, 0, 4, 2);
    // The corners span 4 by 2 units, matching the sprite's rectangle, and the two triangles share
    // the diagonal from vertex 0 to vertex 2.
    const ShapeSpriteVertex vertices[4] = {{Vector3f(0, 0, 0), Vector2f(0, 0)},
                                           {Vector3f(4, 0, 0), Vector2f(1, 0)},
                                           {Vector3f(4, 2, 0), Vector2f(1, 1)},
                                           {Vector3f(0, 2, 0), Vector2f(0, 1)}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ApplyStoredSpriteGeometry(*rd.m_MeshData, vertices, 4, indices, 6);
    ShapeModule shape = Shape(kShapeSprite);
    shape.m_Sprite = PPtr<Sprite>(sprite);
    shape.placementMode = 2;
    ShapeRun run(100);
    shape.PrepareEmission(nullptr);
    run.Emit(shape);
    shape.ReleaseEmissionData();
    // Each of the two triangles has the area 4 * 2 / 2 = 4, together 8. This shows that the
    // sprite's geometry is weighted by area in the same way as a mesh.
    EXPECT_FLOAT_EQ(8.0f, shape.totalWeight);
    for (size_t i = 0; i < run.Count(); ++i)
    {
        const Vector3f p = run.Position(i);
        EXPECT_GE(p.x, -1e-4f);
        EXPECT_LE(p.x, 4.0f + 1e-4f);
        EXPECT_GE(p.y, -1e-4f);
        EXPECT_LE(p.y, 2.0f + 1e-4f);
        EXPECT_EQ(Vector3f(0, 0, 1), run.Direction(i)) << "a sprite has no normals";
    }
}
