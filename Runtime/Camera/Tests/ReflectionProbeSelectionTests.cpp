// Probe choice per renderer (a table of probe layouts), probe anchors that resolve once their
// transform exists, the sampling bounds of anchored renderers, and camera probe culling by
// scene mask and view.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingSetup.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCulling.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeSelection.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Tests/ReflectionProbesTestFixture.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Builds a culling record by hand, with no component or manager behind it. The second argument
// holds half sizes, so {1, 1, 1} is a box of side 2. The texture number serves as a label that the
// tests look for in the result.
CulledReflectionProbe SelectionTestProbe(Vector3f centre, Vector3f extents, int32_t importance, int32_t texture,
                                         bool boxProjection = false)
{
    CulledReflectionProbe probe;
    probe.bounds = AABB(centre, extents);
    probe.data.importance = importance;
    probe.data.textureID = texture;
    probe.data.boxProjection = boxProjection ? 1 : 0;
    // With the identity matrix the probe's box is aligned with the world axes, so the overlaps
    // below can be worked out axis by axis.
    probe.data.worldMatrix.SetIdentity();
    probe.visible = true;
    return probe;
}

ReflectionProbeBlendInfo SelectionTestSky()
{
    ReflectionProbeDefaultRecord sky[2];
    // 99 is used by no probe in these tests, so finding it in a result means that the sky was
    // chosen.
    sky[0].textureID = sky[1].textureID = 99;
    return MakeDefaultReflectionProbeBlend(sky);
}

TEST(ReflectionProbeSelection, BestTwoProbesAndTheirBlend)
{
    // The renderer is the box of side 2 around the origin: volume 8.
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        const char* what;
        std::vector<CulledReflectionProbe> probes;
        uint8_t usage;
        int32_t firstTexture, secondTexture;
        // The weight of the first probe; the second gets the rest. With a single probe under usage
        // 1 the blend is 1, so the sky in the second slot has no effect.
        float blend;
    };
    // In the first row the renderer spans -1 to 1. Probe 2 spans x 0.5 to 3 and covers 0.5 * 2 * 2
    // = 2; probe 6 spans x -1.5 to 0.5 and covers 1.5 * 2 * 2 = 6, so the blend is 6/8. In the
    // importance row the winner covers 2 of the renderer's 8 and the other covers all of it; 2/8
    // shows that the divisor is the renderer's volume, since the sum of both coverages would give
    // 2/10.
    const Case cases[] = {
        {"overlapping, equal importance, covering 6 and 2: the larger first",
         {SelectionTestProbe({1.75f, 0, 0}, {1.25f, 1, 1}, 1, 2), SelectionTestProbe({-0.5f, 0, 0}, {1, 1, 1}, 1, 6)},
         kReflectionProbeUsageBlendProbes, 6, 2, 0.75f},
        {"usage 2, one probe covering half: the rest is sky",
         {SelectionTestProbe({2.5f, 0, 0}, {2.5f, 5, 5}, 1, 4)}, kReflectionProbeUsageBlendProbesAndSkybox, 4, 99,
         0.5f},
        {"usage 1, one probe covering half: blend 1", {SelectionTestProbe({2.5f, 0, 0}, {2.5f, 5, 5}, 1, 4)},
         kReflectionProbeUsageBlendProbes, 4, 99, 1.0f},
        {"renderer inside a small probe inside a larger one of equal importance",
         {SelectionTestProbe({10, 0, 0}, {50, 50, 50}, 1, 50), SelectionTestProbe({0, 0, 0}, {2, 2, 2}, 1, 2)},
         kReflectionProbeUsageBlendProbes, 2, 50, 1.0f},
        {"higher importance wins though it covers less",
         {SelectionTestProbe({0, 0, 0}, {5, 5, 5}, 1, 5), SelectionTestProbe({1.75f, 0, 0}, {1.25f, 1, 1}, 3, 1)},
         kReflectionProbeUsageBlendProbes, 1, 5, 2.0f / 8.0f},
        {"no probe touches the renderer: the sky", {SelectionTestProbe({10, 0, 0}, {1, 1, 1}, 1, 7)},
         kReflectionProbeUsageBlendProbes, 99, 99, 1.0f},
        {"usage off: the sky", {SelectionTestProbe({0, 0, 0}, {5, 5, 5}, 1, 5)}, kReflectionProbeUsageOff, 99, 99,
         1.0f},
        {"usage simple: one probe at full weight",
         {SelectionTestProbe({1.75f, 0, 0}, {1.25f, 1, 1}, 1, 2), SelectionTestProbe({-0.5f, 0, 0}, {1, 1, 1}, 1, 6)},
         kReflectionProbeUsageSimple, 6, 2, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The selection looks at probes through a list of indices; here the list names every probe
        // of the row in order.
        std::vector<int32_t> list;
        for (size_t i = 0; i < c.probes.size(); ++i)
            list.push_back(int32_t(i));
        ReflectionProbeBlendInfo out;
        // The two -1 arguments are the index and importance of an anchor probe, and -1 means there
        // is none. CalculateProbeSamplingBounds gives the same values for a renderer without an
        // anchor.
        GetRendererReflectionProbes(SelectionTestSky(), c.probes.data(), uint32_t(c.probes.size()), list.data(),
                                    uint32_t(list.size()), renderer, c.usage, -1, -1, out);
        EXPECT_EQ(out.probes[0].textureID, c.firstTexture) << c.what;
        EXPECT_EQ(out.probes[1].textureID, c.secondTexture) << c.what;
        EXPECT_FLOAT_EQ(out.blend, c.blend) << c.what;
    }
}

TEST(ReflectionProbeSelection, ForcedProbeAndBoxProjectionGrowth)
{
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The boxes mirror each other and differ in box projection. Each covers 0.5 * 1 * 1 = 0.5 of
    // the renderer, so neither wins by importance or coverage, and the results are looked up by
    // texture number and not by slot.
    const CulledReflectionProbe probes[] = {
        SelectionTestProbe({3, 0, 0}, {2.5f, 0.5f, 0.5f}, 1, 10, true),
        SelectionTestProbe({-3, 0, 0}, {2.5f, 0.5f, 0.5f}, 1, 20, false),
    };
    const int32_t list[] = {0, 1};
    ReflectionProbeBlendInfo out;
    GetRendererReflectionProbes(SelectionTestSky(), probes, 2, list, 2, renderer, kReflectionProbeUsageBlendProbes, -1,
                                -1, out);
    // The box-projected probe grew to contain the renderer: x from -1 to 5.5, y and z to +-1.
    const ReflectionProbeDefaultRecord& grown = out.probes[0].textureID == 10 ? out.probes[0] : out.probes[1];
    const ReflectionProbeDefaultRecord& kept = out.probes[0].textureID == 20 ? out.probes[0] : out.probes[1];
    // The box ran from 0.5 to 5.5 in x. Stretched down to -1 it is 6.5 wide, which gives the half
    // size 3.25 and the centre 2.25. In y the half size goes from 0.5 to 1.
    EXPECT_FLOAT_EQ(grown.center.x, 2.25f);
    EXPECT_FLOAT_EQ(grown.extents.x, 3.25f);
    EXPECT_FLOAT_EQ(grown.extents.y, 1.0f);
    // Without box projection the box is left alone, though the renderer sticks out of it.
    EXPECT_FLOAT_EQ(kept.extents.y, 0.5f);

    // A renderer anchored to probe 1 uses it alone, at full weight, even outside its box.
    CulledReflectionProbe indexed[] = {probes[0], probes[1]};
    // The helper does not set probeIndex, and the anchored call below names its probe by this
    // number.
    indexed[0].probeIndex = 0;
    indexed[1].probeIndex = 1;
    // This renderer spans x 99 to 101 and touches neither box, so without the anchor the answer
    // would be the sky.
    const AABB far(Vector3f(100, 0, 0), Vector3f(1, 1, 1));
    // 1 is the anchor probe's index and 4 its importance. The second slot falls back to the sky,
    // and with blend 1 it adds nothing.
    GetRendererReflectionProbes(SelectionTestSky(), indexed, 2, list, 2, far, kReflectionProbeUsageBlendProbes, 1, 4,
                                out);
    EXPECT_EQ(out.probes[0].textureID, 20);
    EXPECT_EQ(out.probes[1].textureID, 99);
    EXPECT_FLOAT_EQ(out.blend, 1.0f);
}

class ReflectionProbeAnchorTest : public ReflectionProbesTestFixture
{
};

TEST_F(ReflectionProbeAnchorTest, AnchorSetBeforeItsObjectLoadsResolvesOnTheNextUpdate)
{
    constexpr int32_t kLaterID = 975310;
    // The ID must be free at the start; an object already living there would make the anchor
    // resolve at once.
    ASSERT_EQ(Object::IDToPointer(kLaterID), nullptr);
    AddProbeAnchorReference(kLaterID);
    EXPECT_TRUE(IsProbeAnchorPending(kLaterID));
    // An update that does not find the object keeps the entry waiting and does not drop it.
    UpdateProbeAnchors();
    EXPECT_TRUE(IsProbeAnchorPending(kLaterID));

    // The transform is made under the chosen ID, as when a referenced object is loaded after the
    // one that refers to it.
    Object* loaded =
        Object::CreateByType(TypeOf<Transform>(), TypeOf<Transform>(), kLaterID, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(loaded, nullptr);
    Track(loaded);
    auto* transform = static_cast<Transform*>(loaded);
    transform->Reset();
    transform->SetPosition(Vector3f(4, 5, 6));
    UpdateProbeAnchors();
    EXPECT_FALSE(IsProbeAnchorPending(kLaterID));
    EXPECT_EQ(GetProbeAnchorPosition(*transform), Vector3f(4, 5, 6));

    // Two references keep the entry until both are gone.
    AddProbeAnchorReference(kLaterID);
    // The first reference dates from the start of the test and the second was just added, so one
    // removal takes the count from 2 to 1 and the next one deletes the entry.
    RemoveProbeAnchorReference(kLaterID);
    EXPECT_NE(FindProbeAnchor(kLaterID), nullptr);
    RemoveProbeAnchorReference(kLaterID);
    EXPECT_EQ(FindProbeAnchor(kLaterID), nullptr);
    // 0 is the ID of an empty reference, so it must not create an entry.
    AddProbeAnchorReference(0);
    EXPECT_EQ(FindProbeAnchor(0), nullptr);
}

TEST_F(ReflectionProbeAnchorTest, RenderersInTheSceneReferenceTheirAnchor)
{
    GameObject& anchor = MakeGameObject("Anchor");
    GameObject& drawn = MakeGameObject("Drawn");
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(drawn, TypeOf<MeshRenderer>()));
    ASSERT_NE(renderer, nullptr);
    if (!renderer->IsInScene())
        GTEST_SKIP() << "no renderer scene in this test program";
    // Anchors are keyed by the ID of the transform, not by that of its game object.
    const int32_t anchorID = anchor.QueryTransform()->GetInstanceID();
    renderer->m_ProbeAnchor = anchor.QueryTransform();
    // The field is written directly, so it is the awake call that registers the anchor. The count
    // of 1 below shows that it registers it once.
    renderer->AwakeFromLoad(kAwakeFromLoadFromFile);
    ASSERT_NE(FindProbeAnchor(anchorID), nullptr);
    EXPECT_EQ(FindProbeAnchor(anchorID)->referenceCount, 1);
    // Leaving the scene gives up the reference. It was the last one, so the entry goes, and
    // enabling makes a new one; the test therefore looks the entry up each time and keeps no
    // pointer to it.
    renderer->SetEnabled(false);
    EXPECT_EQ(FindProbeAnchor(anchorID), nullptr);
    renderer->SetEnabled(true);
    EXPECT_EQ(FindProbeAnchor(anchorID)->referenceCount, 1);
}

TEST_F(ReflectionProbeAnchorTest, SamplingBoundsOfAnchoredRenderers)
{
    const AABB renderer(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    AABB bounds;
    // Both start at 0, which is a valid index, so a -1 afterwards must have been written by the
    // call.
    int32_t index = 0, importance = 0;
    CalculateProbeSamplingBounds(nullptr, renderer, bounds, index, importance);
    EXPECT_EQ(bounds.m_Center, renderer.m_Center);
    EXPECT_EQ(index, -1);

    GameObject& plain = MakeGameObject("Anchor");
    plain.QueryTransform()->SetPosition(Vector3f(10, 0, 0));
    // A plain anchor moves the centre to its own position and keeps the renderer's half sizes.
    // With no probe on the anchor there is no importance to pass on.
    CalculateProbeSamplingBounds(plain.QueryTransform(), renderer, bounds, index, importance);
    EXPECT_EQ(bounds.m_Center, Vector3f(10, 0, 0));
    EXPECT_EQ(bounds.m_Extent, renderer.m_Extent);
    EXPECT_EQ(importance, -1);

    GameObject& withProbe = MakeGameObject("ProbeAnchor");
    auto* probe = static_cast<ReflectionProbe*>(AddComponent(withProbe, TypeOf<ReflectionProbe>()));
    ASSERT_NE(probe, nullptr);
    probe->SetImportance(5);
    // The data index comes from the manager's arrays, so they must be rebuilt after the probe is
    // added and its importance changed.
    GetReflectionProbes()->RebuildProbeArrays();
    // When the anchor carries a probe, the bounds stay at the renderer and the probe is named by
    // index and importance instead. These two go into the last inputs of
    // GetRendererReflectionProbes, which then uses that probe alone.
    CalculateProbeSamplingBounds(withProbe.QueryTransform(), renderer, bounds, index, importance);
    EXPECT_EQ(bounds.m_Center, renderer.m_Center);
    EXPECT_EQ(index, probe->GetDataIndex());
    EXPECT_EQ(importance, 5);
}

TEST_F(ReflectionProbeAnchorTest, CameraCullingListsCandidatesWithTheirVisibility)
{
    GameObject& seen = MakeGameObject("Seen");
    GameObject& behind = MakeGameObject("Behind");
    seen.QueryTransform()->SetPosition(Vector3f(0, 0, 10));
    behind.QueryTransform()->SetPosition(Vector3f(0, 0, -50));
    for (GameObject* go : {&seen, &behind})
    {
        auto* probe = static_cast<ReflectionProbe*>(AddComponent(*go, TypeOf<ReflectionProbe>()));
        ASSERT_NE(probe, nullptr);
        // Size 2 means half size 1, so the first box spans z 9 to 11 and the second z -51 to -49,
        // well clear of the plane at z = 0 on either side.
        probe->SetBoxSize(Vector3f(2, 2, 2));
    }
    GetReflectionProbes()->RebuildProbeArrays();
    // One plane keeping z >= 0.
    const Plane planes[] = {Plane(0, 0, 1, 0)};
    dynamic_array<CulledReflectionProbe> culled(kMemTempAlloc);
    CullReflectionProbesForCamera(planes, 1, ~0ull, *GetReflectionProbes(), culled);
    // The probe behind the plane is still listed with its flag cleared: the planes decide
    // visibility, while the scene mask decides who is a candidate.
    ASSERT_EQ(culled.size(), 2u);
    int visible = 0;
    for (const CulledReflectionProbe& record : culled)
        visible += record.visible ? 1 : 0;
    EXPECT_EQ(visible, 1);
    // A camera whose scene mask shares no bit with the probes' scenes lists nothing.
    const uint64_t probeScenes = uint64_t(GetReflectionProbes()->GetProbeData()[0].sceneHandle);
    // The same array is passed again, so the call has to replace its contents; the two earlier
    // records would otherwise still be there.
    CullReflectionProbesForCamera(planes, 1, ~probeScenes, *GetReflectionProbes(), culled);
    EXPECT_TRUE(culled.empty() || probeScenes == ~0ull);

    // The camera's culling hands the visible ones to per-object probe culling.
    CullResults results;
    results.sceneCullingParameters.cullingPlanes[0] = planes[0];
    results.sceneCullingParameters.cullingPlaneCount = 1;
    results.sceneCullingParameters.sceneCullingMask = ~0ull;
    // Unlike the candidate list above, this one holds visible probes only, so the one behind the
    // plane is gone and one entry is left.
    CollectVisibleReflectionProbes(results);
    ASSERT_EQ(results.visibleReflectionProbes.size(), 1u);
    EXPECT_EQ(results.visibleReflectionProbes[0].bounds.m_Center, Vector3f(0, 0, 10));
    const ReflectionProbe* seenProbe = seen.QueryComponent<ReflectionProbe>();
    // sceneIndex leads from the culling result back to the manager's data, so it has to match the
    // index the probe itself holds.
    EXPECT_EQ(results.visibleReflectionProbes[0].sceneIndex, seenProbe->GetDataIndex());

    // What the forward loop reads for a renderer inside the seen probe: that probe at full weight.
    dynamic_array<CulledReflectionProbe> gathered(kMemTempAlloc);
    ReflectionProbeBlendInfo sky;
    // Turns the culling result into the records that the selection reads, and fills in the sky to
    // use with them.
    GatherVisibleReflectionProbes(results.visibleReflectionProbes.data(), 1, gathered, sky);
    ASSERT_EQ(gathered.size(), 1u);
    EXPECT_EQ(gathered[0].data.probeInstanceID, seenProbe->GetInstanceID());
    // Infinite half sizes give the sky a box without edges, so no renderer lies outside it.
    EXPECT_TRUE(std::isinf(sky.probes[0].extents.x));
    const int32_t list[] = {0};
    ReflectionProbeBlendInfo chosen;
    // The renderer spans z 9.5 to 10.5, wholly within the probe's 9 to 11. It is fully covered, so
    // the blend is 1 and the sky in the second slot has no weight.
    GetRendererReflectionProbes(sky, gathered.data(), 1, list, 1, AABB(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f)),
                                kReflectionProbeUsageBlendProbes, -1, -1, chosen);
    EXPECT_EQ(chosen.probes[0].center, Vector3f(0, 0, 10));
    EXPECT_EQ(chosen.probes[1].textureID, sky.probes[1].textureID);
    EXPECT_FLOAT_EQ(chosen.blend, 1.0f);
}
} // namespace
