// Custom render textures over a recording null device and recording material operations: zone
// arrays and draw batches, wrapping, which slices and faces an update draws, periodic updates,
// initialisation, the second buffer, dependency order and the once-per-frame pass.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTexture.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Notes draws, clears and target bindings in lists of its own, then forwards each call to the base
// device, so that the base's call records, such as those behind CountCalls, stay complete.
class CrtRecordingDevice : public TextureRecordingDevice
{
public:
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        // The face and slice are taken at the time of the draw, because a later binding would
        // replace them. A draw before any binding gets the values of a default setup.
        const GfxRenderTargetSetup bound = bindings.empty() ? GfxRenderTargetSetup() : bindings.back();
        draws.push_back({topology, vertexCount, instanceCount, bound.cubeFace, bound.depthSlice});
        TextureRecordingDevice::DrawNullGeometry(topology, vertexCount, instanceCount);
    }
    void Clear(uint32_t flags, const ColorRGBAf* color, float depth, uint32_t stencil) override
    {
        // A clear without a colour is still counted, under a value of -1 in each channel that no
        // test uses as a colour.
        clears.push_back(color != nullptr ? *color : ColorRGBAf(-1, -1, -1, -1));
        TextureRecordingDevice::Clear(flags, color, depth, stencil);
    }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        // Tests that empty the draw list leave this one alone, so its last entry remains the
        // current target.
        bindings.push_back(setup);
        TextureRecordingDevice::SetRenderTargetsImpl(setup);
    }
    struct Draw
    {
        GfxPrimitiveType topology;
        int vertexCount, instanceCount, face, slice;
    };
    std::vector<Draw> draws;
    std::vector<ColorRGBAf> clears;
    std::vector<GfxRenderTargetSetup> bindings;
};

// What the manager asked of the materials, in order.
struct CrtMaterialLog
{
    // One record shape serves all operations, and fields an operation does not use stay empty or
    // 0. The pass field doubles as a general integer: it holds an instance ID for "texture" and an
    // encoded value for "blit".
    struct Call
    {
        std::string what;
        const Material* material;
        int name;
        std::vector<Vector4f> vectors;
        std::vector<float> floats;
        int pass;
    };
    std::vector<Call> calls;
    // Changing an entry imitates an edit of the material. A material without an entry hashes to 0.
    std::map<const Material*, int32_t> hashes;
    // Texture IDs each material claims to read. These are GetTextureID values, not instance IDs.
    std::map<const Material*, std::vector<uint32_t>> textures;

    // Finds calls by kind, and by property when a name is given; the default name matches every
    // property. The result holds copies in call order, so it stays valid after the log is cleared.
    std::vector<Call> Of(const std::string& what, FastPropertyName name = FastPropertyName()) const
    {
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.what == what && (name.index == FastPropertyName().index || call.name == name.index))
                found.push_back(call);
        return found;
    }
};
// The lambdas below capture nothing and reach the log through this pointer. It must be set before
// any of them runs and must not outlive the log it points to.
CrtMaterialLog* s_CrtLog = nullptr;

// Replaces the material operations with ones that write to the log, so that tests need no working
// shader.
CustomRenderTextureMaterialOps RecordingOps()
{
    CustomRenderTextureMaterialOps ops;
    ops.setVector = [](Material& m, FastPropertyName name, const Vector4f& value) {
        s_CrtLog->calls.push_back({"vector", &m, name.index, {value}, {}, 0});
    };
    ops.setVectorArray = [](Material& m, FastPropertyName name, const Vector4f* values, int count) {
        // The values are copied, so the record does not change when the manager rebuilds its zone
        // arrays.
        s_CrtLog->calls.push_back({"vectors", &m, name.index, std::vector<Vector4f>(values, values + count), {}, 0});
    };
    ops.setFloatArray = [](Material& m, FastPropertyName name, const float* values, int count) {
        s_CrtLog->calls.push_back({"floats", &m, name.index, {}, std::vector<float>(values, values + count), 0});
    };
    ops.setTexture = [](Material& m, FastPropertyName name, Texture* texture)
    {
        // The integer slot carries the texture's instance ID, or 0 for a null texture.
        s_CrtLog->calls.push_back(
            {"texture", &m, name.index, {}, {}, texture != nullptr ? int(texture->GetInstanceID()) : 0});
    };
    ops.setColor = [](Material& m, FastPropertyName name, const ColorRGBAf& color) {
        s_CrtLog->calls.push_back({"color", &m, name.index, {Vector4f(color.r, color.g, color.b, color.a)}, {}, 0});
    };
    // Indexing the map creates a missing entry as 0, so the hash stays constant until a test sets
    // another.
    ops.stateHash = [](Material& m) { return s_CrtLog->hashes[&m]; };
    ops.collectTextureIDs = [](const Material& m, dynamic_array<uint32_t>& out)
    {
        for (uint32_t id : s_CrtLog->textures[&m])
            out.push_back(id);
    };
    // Every pass is reported as set, whatever its number.
    ops.setPass = [](Material& m, int pass)
    {
        s_CrtLog->calls.push_back({"pass", &m, 0, {}, {}, pass});
        return true;
    };
    ops.blit = [](Material& m, int pass, RenderTexture& destination) {
        // A destination with an instance ID adds 1000, so pass 0 into a real texture is recorded
        // as 1000 and pass 2 as 1002.
        s_CrtLog->calls.push_back({"blit", &m, 0, {}, {}, pass + 1000 * int(destination.GetInstanceID() != 0)});
    };
    ops.createCopyMaterial = []() { return Material::CreateMaterial(nullptr, 61); };
    return ops;
}

// Time under the control of the tests. The members are static so that Now can be handed over as a
// plain function.
struct CrtClock
{
    static int frame;
    static float delta;
    static bool Now(int& f, float& d)
    {
        f = frame;
        d = delta;
        return true;
    }
};
int CrtClock::frame = 0;
float CrtClock::delta = 0.0f;

class CustomRenderTextureTest : public TextureDeviceTest
{
protected:
    // Does the whole set-up itself instead of calling the base version, because it installs its
    // own kind of device.
    void SetUp() override
    {
        StartObjectModelForTests();
        // Has to come before the capability changes below.
        m_SavedCaps = GetGraphicsCaps();
        SetGfxThreadingMode(0);
        // Both pointers refer to the same device: m_Device serves the inherited helpers, m_Crt
        // gives access to the extra lists.
        m_Device = m_Crt = TEVRA_NEW(CrtRecordingDevice, kMemGfxDevice)();
        InstallGfxDevice(*m_Device);
        GraphicsCaps& caps = GetGraphicsCaps();
        // Every usage bit is switched on, so no texture format is refused in these tests.
        for (uint32_t& usage : caps.formatUsage)
            usage = ~0u;
        caps.maxRenderTextureSize = 4096;
        caps.has3DRenderTextures = true;
        caps.has3DRenderTexturesWithoutRandomWrite = true;
        // Set before the recording operations are installed, as they write through it.
        s_CrtLog = &m_Log;
        // The manager is shared by all tests, so anything left in it is dropped before the new
        // operations arrive.
        Manager().Cleanup();
        Manager().SetMaterialOps(RecordingOps());
        // Frame() adds one before each pass, so the first pass runs as frame 2.
        CrtClock::frame = 1;
        CrtClock::delta = 0.0f;
        CustomRenderTextureManager::FrameClock clock;
        clock.now = &CrtClock::Now;
        Manager().SetFrameClock(clock);
    }
    void TearDown() override
    {
        // Looked up by ID because several tests destroy objects themselves; such an ID no longer
        // yields a pointer. The textures go while the recording operations and their log are still
        // in place.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Made.clear();
        Manager().Cleanup();
        Manager().SetMaterialOps(GetDefaultCustomRenderTextureMaterialOps());
        Manager().SetFrameClock(CustomRenderTextureManager::FrameClock());
        // Cleared only after the default operations are back, so no recording lambda is left that
        // could use the null pointer.
        s_CrtLog = nullptr;
        TextureDeviceTest::TearDown();
    }
    CustomRenderTextureManager& Manager() { return GetCustomRenderTextureManager(); }
    // A texture, not yet awake: its settings are given before it joins the manager.
    CustomRenderTexture* Make(int width = 64, int height = 64, int dimension = 2, int depth = 1)
    {
        CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
        m_Made.push_back(texture->GetInstanceID());
        texture->SetWidth(width);
        texture->SetHeight(height);
        // 2 is a flat texture, 3 a volume and 4 a cube.
        texture->SetDimension(dimension);
        texture->SetVolumeDepth(depth);
        texture->SetDepthFormat(0);
        return texture;
    }
    Material* MakeMaterial()
    {
        Material* material = Material::CreateMaterial(nullptr, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }
    // Runs the next frame's pass with that delta time.
    void Frame(float delta = 0.0f)
    {
        // The number has to move before the update, since an unforced pass runs only once per
        // frame number.
        CrtClock::frame += 1;
        CrtClock::delta = delta;
        Manager().Update(false);
    }
    // Depth centre 0.5 and depth size 1 span the whole normalised depth. Pass -1 stands for the
    // texture's own shader pass.
    static CustomRenderTextureUpdateZone Zone(float x, float y, float sx, float sy, int pass = -1, bool swap = false)
    {
        CustomRenderTextureUpdateZone zone;
        zone.center = Vector3f(x, y, 0.5f);
        zone.size = Vector3f(sx, sy, 1.0f);
        zone.pass = pass;
        zone.needSwap = swap;
        return zone;
    }
    // Each zone is drawn as two triangles, 6 vertices, so a count of 18 means a batch of three
    // zones.
    std::vector<int> DrawnVertexCounts() const
    {
        std::vector<int> counts;
        for (const CrtRecordingDevice::Draw& draw : m_Crt->draws)
            counts.push_back(draw.vertexCount);
        return counts;
    }
    CrtRecordingDevice* m_Crt = nullptr;
    CrtMaterialLog m_Log;
};

TEST_F(CustomRenderTextureTest, ThreeZonesFormOneBatchAndASwappingZoneStartsAnother)
{
    // Both buffer modes must form the same batches; only the number of copies differs.
    for (bool doubleBuffered : {false, true})
    {
        SCOPED_TRACE(doubleBuffered ? "double buffered" : "single");
        CustomRenderTexture* texture = Make();
        Material* material = MakeMaterial();
        texture->SetMaterial(material);
        texture->SetShaderPass(2);
        texture->SetDoubleBuffered(doubleBuffered);
        // The middle zone names pass 2 itself and its neighbours inherit 2 from the texture.
        // Comparing the raw values -1 and 2 would wrongly split the batch.
        const CustomRenderTextureUpdateZone zones[] = {Zone(0.2f, 0.2f, 0.1f, 0.1f), Zone(0.5f, 0.5f, 0.1f, 0.1f, 2),
                                                       Zone(0.8f, 0.8f, 0.1f, 0.1f)};
        texture->SetUpdateZones(zones, 3);
        // All settings are made before this call, which brings the texture into the manager.
        texture->AwakeFromLoad(kAwakeFromLoadFromCode);
        Frame();
        EXPECT_EQ(std::vector<int>{18}, DrawnVertexCounts()) << "pass -1 and the shader pass 2 batch together";
        ASSERT_EQ(1u, texture->GetDrawBatches().size());
        EXPECT_EQ(kPrimitiveTriangles, m_Crt->draws[0].topology);
        EXPECT_EQ(1, m_Crt->draws[0].instanceCount);
        const auto centers = m_Log.Of("vectors", FastPropertyName::FromName("CustomRenderTextureCenters"));
        ASSERT_EQ(1u, centers.size());
        // An update sends only as many entries as the batch has zones.
        EXPECT_EQ(3u, centers[0].vectors.size());
        EXPECT_FLOAT_EQ(0.5f, centers[0].vectors[1].x);
        EXPECT_EQ(2, m_Log.Of("pass").at(0).pass);
        EXPECT_EQ(1, texture->GetUpdateCount());

        // A fourth zone that swaps: a second batch, after a copy of the second buffer when double buffered.
        const CustomRenderTextureUpdateZone four[] = {zones[0], zones[1], zones[2],
                                                      Zone(0.1f, 0.9f, 0.1f, 0.1f, -1, true)};
        texture->SetUpdateZones(four, 4);
        m_Crt->draws.clear();
        // The device counts copies from its creation on, so only the difference belongs to this
        // update.
        const size_t copiesBefore = m_Crt->CountCalls("CopyTexture");
        texture->Update();
        Frame();
        // Three zones of 6 vertices, then the swapping zone alone.
        EXPECT_EQ((std::vector<int>{18, 6}), DrawnVertexCounts());
        // One copy before the update's slices, one before the swapping batch.
        EXPECT_EQ(doubleBuffered ? 2u : 0u, m_Crt->CountCalls("CopyTexture") - copiesBefore);
        const auto ids = m_Log.Of("floats", FastPropertyName::FromName("CustomRenderTexturePrimitiveIDs"));
        // The next check takes the last element, which an empty list does not have.
        ASSERT_FALSE(ids.empty());
        EXPECT_EQ(std::vector<float>{3.0f}, ids.back().floats) << "the second batch starts at zone 3";
        // The texture would otherwise take part in the second run's frames and add its draws to
        // the lists.
        DestroySingleObject(texture);
        m_Crt->draws.clear();
        m_Log.calls.clear();
    }
}

TEST_F(CustomRenderTextureTest, WrappingZonesAreRepeatedOnTheOppositeSide)
{
    // In the first case the zone reaches from 0.85 to 1.05 in x, past the right edge, so it is
    // repeated one width to the left at 0.95 - 1 = -0.05. The centred zone of the second case
    // touches no edge and stays single.
    const struct
    {
        int space;
        CustomRenderTextureUpdateZone zone;
        std::vector<Vector4f> centers;
    } cases[] = {
        {kCustomRenderTextureZonesNormalized,
         Zone(0.95f, 0.5f, 0.2f, 0.2f),
         {Vector4f(0.95f, 0.5f, 0.5f, 0), Vector4f(-0.05f, 0.5f, 0.5f, 0)}},
        {kCustomRenderTextureZonesNormalized, Zone(0.5f, 0.5f, 0.2f, 0.2f), {Vector4f(0.5f, 0.5f, 0.5f, 0)}},
        // In pixels over 100 x 50: the shifts are the texture's size.
        {kCustomRenderTextureZonesPixel,
         Zone(5.0f, 48.0f, 10.0f, 5.0f),
         {Vector4f(5, 48, 0.5f, 0), Vector4f(105, 48, 0.5f, 0), Vector4f(5, -2, 0.5f, 0), Vector4f(105, -2, 0.5f, 0)}},
        // Over both edges of x: both repeats.
        // Wider than the texture: its radius crosses every edge, so both repeats of each axis
        // and the four diagonal ones.
        {kCustomRenderTextureZonesNormalized,
         Zone(0.5f, 0.5f, 1.2f, 0.1f),
         {Vector4f(0.5f, 0.5f, 0.5f, 0), Vector4f(-0.5f, 0.5f, 0.5f, 0), Vector4f(1.5f, 0.5f, 0.5f, 0),
          Vector4f(0.5f, -0.5f, 0.5f, 0), Vector4f(0.5f, 1.5f, 0.5f, 0), Vector4f(-0.5f, -0.5f, 0.5f, 0),
          Vector4f(-0.5f, 1.5f, 0.5f, 0), Vector4f(1.5f, -0.5f, 0.5f, 0), Vector4f(1.5f, 1.5f, 0.5f, 0)}},
    };
    // The expected centres treat a zone as having one radius for both axes. In the last case the
    // height of 0.1 alone would not reach the edges in y, but the width of 1.2 gives a radius of
    // at least 0.6, more than the 0.5 from the centre to any edge.
    for (const auto& c : cases)
    {
        CustomRenderTexture* texture = Make(100, 50);
        texture->SetUpdateZoneSpace(c.space);
        texture->SetWrapUpdateZones(true);
        texture->SetUpdateZones(&c.zone, 1);
        // Called directly: the arrays depend only on the texture's settings, so no frame has to
        // run.
        CustomRenderTextureManager::BuildZoneArrays(*texture);
        const dynamic_array<Vector4f>& centers = texture->GetZoneCenters();
        // Stops here on a mismatch, because the loop indexes both lists by the same number.
        ASSERT_EQ(c.centers.size(), centers.size()) << c.zone.center.x;
        for (size_t i = 0; i < centers.size(); ++i)
        {
            EXPECT_NEAR(c.centers[i].x, centers[i].x, 1e-5f) << i;
            EXPECT_NEAR(c.centers[i].y, centers[i].y, 1e-5f) << i;
            EXPECT_EQ(0.0f, texture->GetZonePrimitiveIDs()[i]) << "repeats keep the zone's ID";
        }
    }
    // Without zones: one zone over the whole texture, in either space.
    CustomRenderTexture* whole = Make(100, 50, 3, 8);
    // Normalised space gives centre 0.5 and size 1 on each axis, whatever the texture's
    // dimensions.
    CustomRenderTextureManager::BuildZoneArrays(*whole);
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.0f), whole->GetZoneCenters()[0]);
    EXPECT_EQ(Vector4f(1.0f, 1.0f, 1.0f, 0.0f), whole->GetZoneSizesAndRotations()[0]);
    // The same zone in pixels: size 100 x 50 x 8 and centre at half of each, 50, 25 and 4. The
    // arrays have to be rebuilt after the change of space.
    whole->SetUpdateZoneSpace(kCustomRenderTextureZonesPixel);
    CustomRenderTextureManager::BuildZoneArrays(*whole);
    EXPECT_EQ(Vector4f(50.0f, 25.0f, 4.0f, 0.0f), whole->GetZoneCenters()[0]);
    EXPECT_EQ(Vector4f(100.0f, 50.0f, 8.0f, 0.0f), whole->GetZoneSizesAndRotations()[0]);
}

TEST_F(CustomRenderTextureTest, SixteenZonesFillABatch)
{
    CustomRenderTexture* texture = Make();
    std::vector<CustomRenderTextureUpdateZone> zones(17, Zone(0.5f, 0.5f, 0.1f, 0.1f));
    // The last zone gets a pass of its own, by which the second batch is recognised.
    zones[16].pass = 1;
    texture->SetUpdateZones(zones.data(), 17);
    CustomRenderTextureManager::BuildZoneArrays(*texture);
    // The 17 zones split into 16 and 1; a batch never holds more than 16.
    ASSERT_EQ(2u, texture->GetDrawBatches().size());
    EXPECT_EQ(16, texture->GetDrawBatches()[0].zoneCount);
    EXPECT_EQ(1, texture->GetDrawBatches()[1].zoneCount);
    EXPECT_EQ(1, texture->GetDrawBatches()[1].pass);
}

TEST_F(CustomRenderTextureTest, VolumeZonesUpdateOnlyTheSlicesTheTextureHas)
{
    // Depth 8, normalised: zones reaching below slice 0 and past slice 7.
    const struct
    {
        // Both are fractions of the depth. Centre 0.9 and size 0.5 over 8 slices give 7.2 with a
        // half size of 2, hence 5.2 to 9.2; the start rounds down to 5 and the end is cut to 8.
        float centerZ, sizeZ;
        // The end is one past the last slice, so equal values mean an empty range.
        int begin, end;
    } cases[] = {
        {0.0f, 0.5f, 0, 2},  // -2 .. 2
        {0.9f, 0.5f, 5, 8},  // 5.2 .. 9.2
        {0.5f, 0.25f, 3, 5}, // 3 .. 5
        {-2.0f, 0.5f, 0, 0}, // entirely below: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.centerZ << " " << c.sizeZ);
        CustomRenderTexture* texture = Make(16, 16, 3, 8);
        texture->SetMaterial(MakeMaterial());
        CustomRenderTextureUpdateZone zone = Zone(0.5f, 0.5f, 0.5f, 0.5f);
        zone.center.z = c.centerZ;
        zone.size.z = c.sizeZ;
        texture->SetUpdateZones(&zone, 1);
        // Neither value is a possible result, so the function has to write both, even for the
        // empty range.
        int begin = -5, end = -5;
        CustomRenderTextureManager::GetVolumeSliceRange(*texture, begin, end);
        EXPECT_EQ(c.begin, begin);
        EXPECT_EQ(c.end, end);
        texture->AwakeFromLoad(kAwakeFromLoadFromCode);
        // Keeps only the draws of the following frame.
        m_Crt->draws.clear();
        Frame();
        // One draw per slice, since the single zone forms a single batch.
        ASSERT_EQ(size_t(c.end - c.begin), m_Crt->draws.size());
        // The slices are also expected in ascending order.
        for (size_t i = 0; i < m_Crt->draws.size(); ++i)
            EXPECT_EQ(c.begin + int(i), m_Crt->draws[i].slice);
        EXPECT_EQ(1, texture->GetUpdateCount()) << "an empty range still counts the update";
        // Each case needs a frame with only its own texture in the manager.
        DestroySingleObject(texture);
    }
}

TEST_F(CustomRenderTextureTest, CubeFaceMaskPicksTheFacesUpdated)
{
    CustomRenderTexture* texture = Make(32, 32, 4);
    texture->SetMaterial(MakeMaterial());
    // Bit n stands for face n, so bits 0 and 2 select faces 0 and 2.
    texture->SetCubemapFaceMask(0b000101);
    // Leaves initialisation out of the frame. The update mode keeps its default, under which the
    // texture is updated in its first frame without a request.
    texture->SetInitializationMode(kCustomRenderTextureOnDemand);
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    Frame();
    ASSERT_EQ(2u, m_Crt->draws.size());
    EXPECT_EQ(0, m_Crt->draws[0].face);
    EXPECT_EQ(2, m_Crt->draws[1].face);
}

TEST_F(CustomRenderTextureTest, PeriodicTextureUpdatesWhenItsPeriodIsReached)
{
    CustomRenderTexture* texture = Make();
    texture->SetMaterial(MakeMaterial());
    texture->SetUpdateMode(kCustomRenderTextureRealtime);
    texture->SetUpdatePeriod(0.5f);
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    texture->Update(3); // requests do not queue a periodic texture
    EXPECT_EQ(0, Manager().GetQueuedUpdateCount());
    // The elapsed time reads 0.25, then 0.5, which reaches the period and updates; the next two
    // frames repeat this, and the last leaves 0.125. These fractions are exact in binary, so
    // reaching exactly 0.5 is reliable.
    const float deltas[] = {0.25f, 0.25f, 0.25f, 0.25f, 0.125f};
    const int counts[] = {0, 1, 1, 2, 2};
    for (int i = 0; i < 5; ++i)
    {
        Frame(deltas[i]);
        EXPECT_EQ(counts[i], texture->GetUpdateCount()) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(0.125f, texture->GetElapsedTime()) << "restarted from 0 at the update";
}

TEST_F(CustomRenderTextureTest, InitialisationClearsBlitsOrCopies)
{
    CustomRenderTexture* cleared = Make();
    cleared->SetInitializationColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // On demand updates keep update draws out, so that what is seen comes from the initialisation
    // alone.
    cleared->SetUpdateMode(kCustomRenderTextureOnDemand);
    cleared->AwakeFromLoad(kAwakeFromLoadFromCode);
    Frame();
    ASSERT_EQ(1u, m_Crt->clears.size());
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), m_Crt->clears[0]);
    // A further frame must not clear again.
    Frame();
    EXPECT_EQ(1u, m_Crt->clears.size()) << "initialised on load, once";

    // A volume of four slices, each of which has to be initialised separately.
    CustomRenderTexture* fromMaterial = Make(32, 16, 3, 4);
    Material* init = MakeMaterial();
    fromMaterial->SetInitializationSource(kCustomRenderTextureInitFromMaterial);
    fromMaterial->SetInitializationMaterial(init);
    fromMaterial->SetUpdateMode(kCustomRenderTextureOnDemand);
    fromMaterial->AwakeFromLoad(kAwakeFromLoadFromCode);
    Frame();
    EXPECT_EQ(4u, m_Log.Of("blit").size()) << "one per slice";
    const auto infos = m_Log.Of("vector", FastPropertyName::FromName("_CustomRenderTextureInfo"));
    ASSERT_EQ(4u, infos.size());
    // The first three components are the texture's size, 32 x 16 with 4 slices.
    EXPECT_EQ(Vector4f(32, 16, 4, 3), infos[3].vectors[0]);
    const auto parameters = m_Log.Of("vector", FastPropertyName::FromName("CustomRenderTextureParameters"));
    // Entry 2 belongs to the third slice; its second component is the slice over the depth, 2 / 4
    // = 0.5.
    EXPECT_EQ(Vector4f(0, 0.5f, 1, 0), parameters[2].vectors[0]);

    // The four blits of the volume would otherwise be counted again below.
    m_Log.calls.clear();
    CustomRenderTexture* fromTexture = Make();
    CustomRenderTexture* source = Make();
    // The source neither initialises nor updates by itself, so the one blit expected belongs to
    // fromTexture.
    source->SetInitializationMode(kCustomRenderTextureOnDemand);
    source->SetUpdateMode(kCustomRenderTextureOnDemand);
    fromTexture->SetInitializationTexture(source);
    fromTexture->SetUpdateMode(kCustomRenderTextureOnDemand);
    source->AwakeFromLoad(kAwakeFromLoadFromCode);
    fromTexture->AwakeFromLoad(kAwakeFromLoadFromCode);
    Frame();
    ASSERT_EQ(1u, m_Log.Of("blit").size());
    const auto mainTex = m_Log.Of("texture", FastPropertyName::FromName("_MainTex"));
    ASSERT_EQ(1u, mainTex.size());
    // For texture calls the pass field holds the instance ID.
    EXPECT_EQ(source->GetInstanceID(), mainTex[0].pass);
    EXPECT_EQ(1u, m_Log.Of("color", FastPropertyName::FromName("_Color")).size());
    // An initialisation texture that is itself a custom render texture becomes a dependency,
    // listed by instance ID.
    EXPECT_EQ(std::vector<int32_t>{source->GetInstanceID()},
              std::vector<int32_t>(fromTexture->GetDependencies().begin(), fromTexture->GetDependencies().end()));
}

TEST_F(CustomRenderTextureTest, SecondBufferFollowsTheTexture)
{
    CustomRenderTexture* texture = Make(64, 32);
    texture->SetName("Ripples");
    texture->SetDoubleBuffered(true);
    texture->SetUpdateMode(kCustomRenderTextureOnDemand);
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    // The second buffer is looked at only after a frame, as it is the manager's pass that keeps it
    // in step with the texture.
    Frame();
    RenderTexture* second = texture->GetSecondBuffer();
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("Ripples_2", second->GetName());
    EXPECT_EQ(64, second->GetDataWidth());
    EXPECT_EQ(32, second->GetDataHeight());
    EXPECT_EQ(61u, second->GetHideFlags());
    // Not only the object but also its surface must exist, ready to be drawn into.
    EXPECT_TRUE(second->IsCreated());
    // Double-buffered initialisation: the second buffer, then the texture, then the previous target.
    EXPECT_EQ(2u, m_Crt->clears.size());
    // A frame without changes must return the same object and not a fresh one.
    Frame();
    EXPECT_EQ(second, texture->GetSecondBuffer()) << "kept while it matches";

    // The texture gives up its surface before the width changes; the next frame makes both buffers
    // at the new size.
    texture->Release();
    texture->SetWidth(128);
    Frame();
    // The old pointer is not compared here, since that buffer may have been destroyed when the new
    // one was made.
    ASSERT_NE(nullptr, texture->GetSecondBuffer());
    EXPECT_EQ(128, texture->GetSecondBuffer()->GetDataWidth()) << "remade for the new size";

    // Destroyed by someone else: the texture does not keep its address, and a new one is made.
    DestroySingleObject(texture->GetSecondBuffer());
    EXPECT_EQ(nullptr, texture->GetSecondBuffer());
    // With on demand updates a request is needed for the next frame to do work on this texture.
    texture->Update();
    Frame();
    ASSERT_NE(nullptr, texture->GetSecondBuffer());
    EXPECT_TRUE(texture->GetSecondBuffer()->IsCreated());

    // Without double buffering the next frame drops the buffer.
    texture->SetDoubleBuffered(false);
    Frame();
    EXPECT_EQ(nullptr, texture->GetSecondBuffer());
}

// The default operations: a texture the update material holds among its saved textures is a
// dependency, a change of the material's saved values queues an update that finds them again,
// and initialisations draw through the installed full-target blit.
struct CrtBlitCall
{
    // Material by address, destination by instance ID.
    const Material* material;
    int pass;
    int32_t destination;
};
// Global because the installed blit is a plain function and carries no state. The test empties it
// before use.
std::vector<CrtBlitCall> s_CrtBlits;
// Records the call and draws nothing.
void CrtRecordBlit(Material& material, int pass, RenderTexture& destination)
{
    s_CrtBlits.push_back({&material, pass, destination.GetInstanceID()});
}

TEST_F(CustomRenderTextureTest, TheDefaultOperationsReadTheMaterialAndBlitThroughTheInstalledBlit)
{
    // Takes the place of the recording operations from SetUp, so the material log stays empty in
    // this test.
    Manager().SetMaterialOps(GetDefaultCustomRenderTextureMaterialOps());
    SetCustomRenderTextureBlit(&CrtRecordBlit);
    s_CrtBlits.clear();
    CustomRenderTexture* read = Make();
    CustomRenderTexture* reader = Make();
    Material* readMaterial = MakeMaterial();
    Material* readerMaterial = MakeMaterial();
    read->SetMaterial(readMaterial);
    reader->SetMaterial(readerMaterial);
    const FastPropertyName input = FastPropertyName::FromName("_Input");
    TevraTexEnv env;
    env.m_Texture = read;
    // Written straight into the saved properties, where the default operations look for textures,
    // under the index of the property name.
    readerMaterial->GetSavedProperties().m_TexEnvs[input.index] = env;
    reader->SetInitializationSource(kCustomRenderTextureInitFromMaterial);
    reader->SetInitializationMaterial(readMaterial);
    for (CustomRenderTexture* t : {read, reader})
        t->SetUpdateMode(kCustomRenderTextureOnDemand);
    // Both hashes are taken before the textures join and the frame runs, so that any effect of the
    // manager's own writes would show in the later comparison.
    const int32_t untouchedHash = Manager().GetMaterialOps().stateHash(*readerMaterial);
    const int32_t untouchedInitHash = Manager().GetMaterialOps().stateHash(*readMaterial);
    // The reader joins before the texture it reads. The dependency must be found all the same.
    reader->AwakeFromLoad(kAwakeFromLoadFromCode);
    read->AwakeFromLoad(kAwakeFromLoadFromCode);
    Frame();
    ASSERT_EQ(1u, reader->GetDependencies().size());
    EXPECT_EQ(read->GetInstanceID(), reader->GetDependencies()[0]);
    // The other texture keeps its default source, which clears instead of blitting, so there is
    // exactly one call.
    ASSERT_EQ(1u, s_CrtBlits.size()) << "the reader initialises from its material";
    EXPECT_EQ(readMaterial, s_CrtBlits[0].material);
    EXPECT_EQ(0, s_CrtBlits[0].pass);
    EXPECT_EQ(reader->GetInstanceID(), s_CrtBlits[0].destination);

    // The manager's own writes (the info vectors of the update and the initialisation) leave
    // the hash alone; taking the texture out of the saved values moves it, and the next frame
    // finds no dependency.
    EXPECT_EQ(untouchedHash, Manager().GetMaterialOps().stateHash(*readerMaterial));
    EXPECT_EQ(untouchedInitHash, Manager().GetMaterialOps().stateHash(*readMaterial));
    // Changes the hash; nothing else tells the manager that the dependency is gone.
    readerMaterial->GetSavedProperties().m_TexEnvs.erase(input.index);
    Frame();
    EXPECT_TRUE(reader->GetDependencies().empty());
    // The link is kept on both sides, and both ends have to be cleared.
    EXPECT_TRUE(read->GetDependents().empty());
    // The hook is not part of the fixture's clean-up, so the test removes it itself.
    SetCustomRenderTextureBlit(nullptr);
}

TEST_F(CustomRenderTextureTest, UpdatesRunAfterTheTexturesTheyRead)
{
    // c reads b, b reads a; queued c, b, a.
    CustomRenderTexture* a = Make();
    CustomRenderTexture* b = Make();
    CustomRenderTexture* c = Make();
    Material* ma = MakeMaterial();
    Material* mb = MakeMaterial();
    Material* mc = MakeMaterial();
    for (CustomRenderTexture* t : {a, b, c})
    {
        // Neither initialisation nor update starts by itself, so only the Update calls below fill
        // the queue.
        t->SetInitializationMode(kCustomRenderTextureOnDemand);
        t->SetUpdateMode(kCustomRenderTextureOnDemand);
    }
    a->SetMaterial(ma);
    b->SetMaterial(mb);
    c->SetMaterial(mc);
    m_Log.textures[mb] = {a->GetTextureID()};
    // The texture's own ID is listed too. It must be ignored, or the texture would wait for
    // itself.
    m_Log.textures[mc] = {b->GetTextureID(), c->GetTextureID()};
    // Joined and queued in the reverse of the needed order, so the right sequence can only come
    // from the dependencies.
    for (CustomRenderTexture* t : {c, b, a})
        t->AwakeFromLoad(kAwakeFromLoadFromCode);
    c->Update();
    b->Update();
    a->Update();
    Frame();
    // Each update sets the pass on its own material, so the logged materials show the order of the
    // updates.
    std::vector<const Material*> order;
    for (const auto& call : m_Log.Of("pass"))
        order.push_back(call.material);
    EXPECT_EQ((std::vector<const Material*>{ma, mb, mc}), order);
    EXPECT_EQ(1u, c->GetDependencies().size()) << "never on itself";
    EXPECT_EQ(1u, a->GetDependents().size());

    // A changed material hash recomputes the dependencies and queues one update.
    m_Log.calls.clear();
    m_Log.textures[mc] = {};
    // The hash was 0 until now. The manager compares hashes to notice a change, so the edited
    // texture list alone would not be enough.
    m_Log.hashes[mc] = 7;
    Frame();
    // Only the changed texture updates again; the two it depended on stay as they are.
    EXPECT_EQ(1u, m_Log.Of("pass").size());
    EXPECT_TRUE(c->GetDependencies().empty());
    EXPECT_TRUE(b->GetDependents().empty());
}

TEST_F(CustomRenderTextureTest, ThePassRunsOncePerFrameUnlessForced)
{
    CustomRenderTexture* texture = Make();
    texture->SetMaterial(MakeMaterial());
    texture->SetUpdateMode(kCustomRenderTextureRealtime);
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    Frame();
    // Called directly and not through Frame(), so the frame number is the same and the pass is
    // skipped.
    Manager().Update(false);
    EXPECT_EQ(1, texture->GetUpdateCount());
    // Forcing runs the pass again within the same frame, and a realtime texture updates in each
    // pass that runs.
    Manager().Update(true);
    EXPECT_EQ(2, texture->GetUpdateCount());
}

TEST_F(CustomRenderTextureTest, ReinitialisingFixesTheZoneArraysAndQueuesEveryTexture)
{
    CustomRenderTexture* texture = Make();
    Material* material = MakeMaterial();
    texture->SetMaterial(material);
    texture->SetUpdateMode(kCustomRenderTextureOnDemand);
    texture->SetInitializationMode(kCustomRenderTextureOnDemand);
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    // Both modes are on demand, so the counts after Reinitialize come from that call alone.
    EXPECT_EQ(0, Manager().GetQueuedUpdateCount());
    Manager().Reinitialize();
    const auto centers = m_Log.Of("vectors", FastPropertyName::FromName("CustomRenderTextureCenters"));
    ASSERT_EQ(1u, centers.size());
    // The arrays are sent at the full batch size of 16, although the texture has no zones of its
    // own.
    EXPECT_EQ(16u, centers[0].vectors.size());
    ASSERT_EQ(1u, m_Log.Of("floats").size());
    EXPECT_EQ(16u, m_Log.Of("floats")[0].floats.size());
    EXPECT_EQ(1, Manager().GetQueuedUpdateCount());
    EXPECT_EQ(1, Manager().GetQueuedInitializationCount());

    // The device's re-created resources reach the manager the same way.
    Frame();
    // The frame has to empty the queues first; otherwise the counts after the reload would prove
    // nothing.
    EXPECT_EQ(0, Manager().GetQueuedUpdateCount());
    m_Log.calls.clear();
    ReloadGraphicsResources(kReloadRenderTextures);
    EXPECT_EQ(1, Manager().GetQueuedUpdateCount());
    EXPECT_EQ(1, Manager().GetQueuedInitializationCount());
    EXPECT_EQ(1u, m_Log.Of("floats").size());

    // A destroyed texture leaves every list.
    DestroySingleObject(texture);
    EXPECT_EQ(0, Manager().GetTextureCount());
    EXPECT_EQ(0, Manager().GetQueuedUpdateCount());
    // A frame after the destruction must run without reaching for the destroyed texture.
    Frame();
}
} // namespace

namespace
{
// One double-buffered custom render texture's initialisation and update with two batches, as
// the real device receives them: the names and arguments of its draws, clears and copies.
std::vector<std::pair<std::string, uint64_t>> RunCustomRenderTextureFrame(int mode)
{
    // Set before the device is created, because the mode decides which kind of device that is.
    SetGfxThreadingMode(mode);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererNull, 0);
    EXPECT_NE(nullptr, device);
    // An EXPECT and a return take the place of an ASSERT, which cannot be used in a function that
    // returns a value.
    if (device == nullptr)
        return {};
    InstallGfxDevice(*device);
    // Confirms that the run really goes through a client device when a threaded mode was asked
    // for.
    EXPECT_EQ(mode != 0, device->IsThreadedClient());
    GraphicsCaps& caps = GetGraphicsCaps();
    for (uint32_t& usage : caps.formatUsage)
        usage = ~0u;
    caps.maxRenderTextureSize = 4096;

    CrtMaterialLog log;
    // The log is a local variable, so the pointer is reset below before the function ends.
    s_CrtLog = &log;
    CustomRenderTextureManager& manager = GetCustomRenderTextureManager();
    manager.Cleanup();
    manager.SetMaterialOps(RecordingOps());
    {
        CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
        texture->SetDepthFormat(0);
        texture->SetDoubleBuffered(true);
        texture->SetInitializationColor(ColorRGBAf(0, 1, 0, 1));
        Material* material = Material::CreateMaterial(nullptr, 0);
        texture->SetMaterial(material);
        CustomRenderTextureUpdateZone zones[3];
        // The first two zones share a batch and the last starts its own, which gives the two draws
        // of the expected sequence.
        zones[2].needSwap = true;
        texture->SetUpdateZones(zones, 3);
        // Forced, so the pass runs whatever the frame number; no test clock is installed here.
        manager.Update(true);
        EXPECT_EQ(1, texture->GetUpdateCount());
        DestroySingleObject(texture);
        DestroySingleObject(material);
    }
    manager.Cleanup();
    manager.SetMaterialOps(GetDefaultCustomRenderTextureMaterialOps());
    s_CrtLog = nullptr;
    // Waits until the render thread has carried out everything; the call list is read from this
    // thread right after.
    device->FinishRendering();

    std::vector<std::pair<std::string, uint64_t>> calls;
    // In threaded mode the installed device only passes commands on, so the calls are read from
    // the real device behind it.
    for (const NullGfxDevice::CallRecord& call : static_cast<NullGfxDevice&>(GetRealGfxDevice()).GetCalls())
    {
        const std::string name = call.name;
        if (name == "DrawNullGeometry" || name == "Clear" || name == "CopyTexture")
            calls.emplace_back(name, name == "CopyTexture" ? 0 : call.digest);
    }
    // The records were copied into the result before this, as they go away with the device. The
    // threading mode is changed back only after the device is gone.
    DestroyGfxDevice();
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    return calls;
}
} // namespace

TEST(CustomRenderTextureThreaded, TheRenderThreadReceivesWhatTheDirectDeviceDoes)
{
    StartObjectModelForTests();
    // A copy and not a reference, because each run changes the shared capabilities.
    const GraphicsCaps saved = GetGraphicsCaps();
    const auto direct = RunCustomRenderTextureFrame(0);
    // Gives the threaded run the same starting point as the direct one.
    GetGraphicsCaps() = saved;
    const auto threaded = RunCustomRenderTextureFrame(2);
    GetGraphicsCaps() = saved;
    // Only the direct run is checked against the written sequence; the threaded one is then held
    // to the direct run, digests included.
    std::vector<std::string> names;
    for (const auto& call : direct)
        names.push_back(call.first);
    // Both buffers cleared; a copy before the update and one before the swapping batch.
    EXPECT_EQ((std::vector<std::string>{"Clear", "Clear", "CopyTexture", "DrawNullGeometry", "CopyTexture",
                                        "DrawNullGeometry"}),
              names);
    EXPECT_EQ(direct, threaded);
}
