// Lens flares: the fade step (table), image rectangles of the texture layouts, slot reuse with
// its visibility reset, visibility from the view, and one draw per run of a shared texture
// (split where 16-bit indices end), and a light's flare following the transform that replaces its
// own.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// The value moves from current towards target by step and stops there: 0.9 + 0.3 gives 1, not 1.2.
// Rising takes the whole step, falling half of it, so 0.25 - 0.15 = 0.1 and 0.05 - 0.15 ends at 0.
TEST(FlareFade, StepTowardsTheTarget)
{
    struct Case
    {
        // step arrives ready multiplied, 3 * 0.1 = 0.3 in the first row, so the function under
        // test needs neither the fade speed nor the frame time.
        float current, target, step, expected;
    };
    const Case cases[] = {
        {0.25f, 1.0f, 0.3f, 0.55f}, // fade speed 3, frame delta 0.1, unoccluded
        {0.25f, 0.0f, 0.3f, 0.1f},  // occluded: half the step
        {0.9f, 1.0f, 0.3f, 1.0f},   {0.05f, 0.0f, 0.3f, 0.0f}, {0.5f, 0.5f, 0.3f, 0.5f},
        {0.25f, 1.0f, 3.0f, 1.0f}, // simulation inactive: the full fade speed
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FlareFadeStep(c.current, c.target, c.step), c.expected, 1e-6f) << c.current << " " << c.target;
}

TEST(FlareImageRect, LayoutsAndImagesBeyondThem)
{
    struct Case
    {
        int32_t layout, image;
        float x0, y0, x1, y1;
    };
    // In layout 0 the images after the first are cells of 0.5 by 0.25, two to a row, from y 0.5
    // down. Image 5 is the fifth cell, row 2 and column 0, so y runs from 0.5 + 2 * 0.25 = 1 to
    // 1.25: an image beyond the layout is neither clamped nor wrapped.
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f, 1.0f, 0.5f},    {0, 1, 0.0f, 0.5f, 0.5f, 0.75f},  {0, 2, 0.5f, 0.5f, 1.0f, 0.75f},
        {0, 5, 0.0f, 1.0f, 0.5f, 1.25f},   {1, 0, 0.0f, 0.0f, 1.0f, 0.5f},   {1, 2, 0.0f, 0.75f, 0.5f, 1.0f},
        {1, 4, 0.75f, 0.5f, 1.0f, 0.625f}, {3, 3, 0.5f, 0.5f, 1.0f, 1.0f},   {5, 5, 0.25f, 0.25f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Zero half texels leave the bare cell edges to compare.
        const Rectf r = GetFlareImageRect(c.layout, c.image, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(r.x, c.x0) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.y, c.y0) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.GetXMax(), c.x1) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.GetYMax(), c.y1) << c.layout << "/" << c.image;
    }
    // Half texels inset the first image of layout 0 on both sides.
    const Rectf inset = GetFlareImageRect(0, 0, 0.01f, 0.02f);
    EXPECT_FLOAT_EQ(inset.x, 0.01f);
    // The lower edge moves inwards as well: 0.5 - 0.02 = 0.48.
    EXPECT_FLOAT_EQ(inset.GetYMax(), 0.48f);
}

// Googletest builds a new fixture for each test, so each starts with a manager that holds no
// flares or cameras, and slot numbers do not depend on the tests run before.
class FlareManagerTest : public testing::Test
{
protected:
    // The identity camera matrix makes world positions camera positions. The instance ID has to be
    // the one the tests pass to AddCamera, since the visibility arrays are looked up by it.
    FlareCameraView View() const
    {
        FlareCameraView view;
        view.cameraInstanceID = 77;
        view.worldToCamera.SetIdentity();
        // Looking down -z with a perspective of 90 degrees.
        view.worldToClip.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
        view.farClip = 100.0f;
        return view;
    }
    FlareManager m_Manager;
};

// A freed slot is handed out again before the arrays grow. The new flare must not start with the
// brightness of the old one, so its entry goes back to 0 for both cameras, not just for one.
TEST_F(FlareManagerTest, SlotReuseResetsVisibilityForEveryCamera)
{
    const int32_t a = m_Manager.AddFlare(1);
    const int32_t b = m_Manager.AddFlare(1);
    EXPECT_EQ(b, a + 1);
    m_Manager.AddCamera(77);
    m_Manager.AddCamera(78);
    *m_Manager.GetVisibilityForWrite(77, a) = 0.75f;
    *m_Manager.GetVisibilityForWrite(78, a) = 0.5f;
    m_Manager.FreeFlare(a);
    EXPECT_EQ(m_Manager.AddFlare(1), a);
    EXPECT_EQ((*m_Manager.GetVisibility(77))[a], 0.0f);
    EXPECT_EQ((*m_Manager.GetVisibility(78))[a], 0.0f);
    m_Manager.AddFlare(1);
    // Two slots were in use after the reuse, so only this third flare needs a new entry.
    EXPECT_EQ(m_Manager.GetVisibility(77)->size(), 3u);
    m_Manager.RemoveCamera(78);
    EXPECT_EQ(m_Manager.GetVisibility(78), nullptr);
    EXPECT_EQ(m_Manager.GetVisibilityForWrite(78, a), nullptr);
}

// All three flares start at 0.25, so one pass shows both directions: a rise by 0.1 * 3 = 0.3 in
// view, a fall by half of that outside it.
TEST_F(FlareManagerTest, VisibilityRisesInViewAndFadesOutsideIt)
{
    FlareAsset asset;
    asset.textureInstanceID = 5;
    const int32_t inView = m_Manager.AddFlare(1);
    const int32_t beyondFar = m_Manager.AddFlare(1);
    const int32_t aside = m_Manager.AddFlare(1);
    for (int32_t slot : {inView, beyondFar, aside})
        m_Manager.UpdateFlare(slot, &asset, nullptr, false, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 3.0f);
    // Cameras without an array draw nothing and keep nothing.
    m_Manager.UpdateVisibility(View(), 0.1f);
    EXPECT_EQ(m_Manager.GetVisibility(77), nullptr);

    m_Manager.AddCamera(77);
    // Positions are written straight into the records, which needs the const_cast. With 90 degrees
    // the view reaches 10 units sideways at depth 10, so x 50 is outside; z -500 lies past the far
    // plane at 100.
    const_cast<FlareRecord*>(m_Manager.GetFlare(inView))->worldPosition = Vector3f(0, 0, -10);
    const_cast<FlareRecord*>(m_Manager.GetFlare(beyondFar))->worldPosition = Vector3f(0, 0, -500);
    const_cast<FlareRecord*>(m_Manager.GetFlare(aside))->worldPosition = Vector3f(50, 0, -10);
    for (int32_t slot : {inView, beyondFar, aside})
        *m_Manager.GetVisibilityForWrite(77, slot) = 0.25f;
    // The step depends on this global flag: without simulation the full fade speed is used and
    // 0.55 would not come out. The old value is put back before the checks.
    const bool wasActive = IsSimulationActive();
    SetSimulationActive(true);
    m_Manager.UpdateVisibility(View(), 0.1f);
    SetSimulationActive(wasActive);
    const dynamic_array<float>& visibility = *m_Manager.GetVisibility(77);
    EXPECT_NEAR(visibility[inView], 0.55f, 1e-6f);
    EXPECT_NEAR(visibility[beyondFar], 0.1f, 1e-6f);
    EXPECT_NEAR(visibility[aside], 0.1f, 1e-6f);
}

// Runs join neighbours only. The flares have 1, 2, 1 and 1 quads with textures 11, 11, 12 and 11,
// so the last one opens a third run although its texture was drawn before.
TEST_F(FlareManagerTest, FlaresSharingATextureMakeOneDraw)
{
    FlareAsset first, second, other;
    first.textureInstanceID = second.textureInstanceID = 11;
    other.textureInstanceID = 12;
    for (FlareAsset* asset : {&first, &second, &other})
        asset->elements.push_back(FlareElement());
    second.elements.push_back(FlareElement());
    m_Manager.AddCamera(77);
    const FlareAsset* assets[] = {&first, &second, &other, &first};
    for (const FlareAsset* asset : assets)
    {
        const int32_t slot = m_Manager.AddFlare(1);
        m_Manager.UpdateFlare(slot, asset, nullptr, false, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 3.0f);
        const_cast<FlareRecord*>(m_Manager.GetFlare(slot))->worldPosition = Vector3f(1, 1, -10);
        *m_Manager.GetVisibilityForWrite(77, slot) = 1.0f;
    }
    FlareGeometry geometry;
    m_Manager.BuildFlareGeometry(View(), geometry);
    ASSERT_EQ(geometry.runs.size(), 3u);
    EXPECT_EQ(geometry.runs[0].textureInstanceID, 11);
    EXPECT_EQ(geometry.runs[0].quadCount, 3u);
    EXPECT_EQ(geometry.runs[1].textureInstanceID, 12);
    EXPECT_EQ(geometry.runs[2].firstQuad, 4u);
    // Five quads make 5 * 4 vertices and 5 * 6 indices.
    EXPECT_EQ(geometry.vertices.size(), 20u);
    EXPECT_EQ(geometry.indices.size(), 30u);
    // The second quad's indices start at vertex 4, after the first quad's four.
    EXPECT_EQ(geometry.indices[6], 4);

    // An invisible flare and one without texture add nothing.
    *m_Manager.GetVisibilityForWrite(77, 2) = 0.0f;
    // This asset is used by the first and the last flare, so both drop out; with slot 2 invisible
    // only the two quads of the second flare remain. The same geometry object is filled again, so
    // building must discard the earlier runs.
    const_cast<FlareAsset&>(first).textureInstanceID = 0;
    m_Manager.BuildFlareGeometry(View(), geometry);
    ASSERT_EQ(geometry.runs.size(), 1u);
    EXPECT_EQ(geometry.runs[0].quadCount, 2u);
}
// One flare of more elements than 16-bit indices reach in one draw is split into runs of the
// texture, each indexed from its own first vertex.
TEST_F(FlareManagerTest, AFlareBeyondOneDrawsIndicesGoesOnInANewRun)
{
    FlareAsset asset;
    asset.textureInstanceID = 11;
    // Two quads more than one draw holds leave a second run of exactly two.
    asset.elements.resize_initialized(kFlareQuadsPerDraw + 2, FlareElement());
    m_Manager.AddCamera(77);
    const int32_t slot = m_Manager.AddFlare(1);
    m_Manager.UpdateFlare(slot, &asset, nullptr, false, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 3.0f);
    const_cast<FlareRecord*>(m_Manager.GetFlare(slot))->worldPosition = Vector3f(1, 1, -10);
    *m_Manager.GetVisibilityForWrite(77, slot) = 1.0f;
    FlareGeometry geometry;
    m_Manager.BuildFlareGeometry(View(), geometry);
    ASSERT_EQ(geometry.runs.size(), 2u);
    EXPECT_EQ(geometry.runs[0].quadCount, kFlareQuadsPerDraw);
    EXPECT_EQ(geometry.runs[1].textureInstanceID, 11);
    EXPECT_EQ(geometry.runs[1].firstQuad, kFlareQuadsPerDraw);
    EXPECT_EQ(geometry.runs[1].quadCount, 2u);
    ASSERT_EQ(geometry.indices.size(), size_t(kFlareQuadsPerDraw + 2) * 6);
    // The last quad starts at vertex 65532, and its third index is 65534. Its fourth vertex is
    // 65535, the largest a 16-bit index can name.
    const size_t lastOfFirst = size_t(kFlareQuadsPerDraw - 1) * 6;
    EXPECT_EQ(geometry.indices[lastOfFirst + 2], 65534) << "the first run's last quad reaches the last 16-bit index";
    // The indices begin again at 0 here, so a draw of this run has to add its first vertex,
    // firstQuad * 4, as the base.
    const size_t second = size_t(kFlareQuadsPerDraw) * 6;
    EXPECT_EQ((std::vector<uint16_t>(geometry.indices.begin() + second, geometry.indices.end())),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}
} // namespace

namespace
{
class FlareTransformReplacementTest : public UnloadTestFixture
{
};

// A rectangle transform takes the place of a flared light's transform, which the replacement
// destroys: the flare's record holds the new transform, the next pass reads its position, and
// letting the flare go clears the new transform's interest.
TEST_F(FlareTransformReplacementTest, ALightsFlareTakesTheTransformThatReplacesItsOwn)
{
    FlareManager* flares = GetFlareManager();
    ASSERT_NE(nullptr, flares);
    const int32_t system = FlareManager::GetHierarchySystem(1);
    ASSERT_GE(system, 0);
    Flare* flare = Make<Flare>(false);
    flare->GetElements().push_back(FlareElement());
    GameObject& go = MakeGameObject("Beacon");
    Light* light = static_cast<Light*>(AddComponent(go, TypeOf<Light>()));
    ASSERT_NE(nullptr, light);
    light->SetType(kLightPoint);
    light->SetFlare(flare);
    const int32_t slot = light->GetFlareSlot();
    ASSERT_GE(slot, 0);
    Transform* before = go.QueryComponent<Transform>();
    ASSERT_EQ(before, flares->GetFlare(slot)->transform);
    const TransformAccess access = before->GetTransformAccess();
    // The interest flag on the transform's hierarchy entry is how the flare system hears of
    // movement, so it must be set while the light holds a slot.
    EXPECT_TRUE(GetTransformHierarchyChangeDispatch().GetSystemInterested(*access.hierarchy, access.index, system));

    ASSERT_NE(nullptr, AddComponent(go, TypeOf<RectTransform>()));
    Transform* after = go.QueryComponent<Transform>();
    // The old transform is destroyed by now, so its pointer may be compared but not followed.
    ASSERT_NE(before, after);
    EXPECT_EQ(after, flares->GetFlare(slot)->transform);
    // The test does not touch the record itself, so y 2 and z -10 can only get there through the
    // new transform.
    after->SetPosition(Vector3f(1.0f, 2.0f, -10.0f));

    // Drawn again: the pass takes the flare's position from the transform it holds now.
    const int32_t camera = 4343;
    flares->AddCamera(camera);
    FlareCameraView view;
    view.cameraInstanceID = camera;
    view.worldToCamera.SetIdentity();
    view.worldToClip.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
    view.farClip = 100.0f;
    flares->UpdateVisibility(view, 0.1f);
    FlareGeometry geometry;
    flares->BuildFlareGeometry(view, geometry);
    flares->RemoveCamera(camera);
    EXPECT_FLOAT_EQ(2.0f, flares->GetFlare(slot)->worldPosition.y);
    EXPECT_FLOAT_EQ(-10.0f, flares->GetFlare(slot)->worldPosition.z);

    light->SetFlare(nullptr);
    EXPECT_EQ(-1, light->GetFlareSlot());
    // The access is fetched from the new transform, because the old one's hierarchy and index no
    // longer describe this object.
    const TransformAccess now = after->GetTransformAccess();
    EXPECT_FALSE(GetTransformHierarchyChangeDispatch().GetSystemInterested(*now.hierarchy, now.index, system));
}
} // namespace
