// Scene culling of generated scenes (10,000 and 100,000 nodes) through the scene culling jobs,
// with 0 and 4 job workers, against a plain loop that tests the same boxes against the same six
// planes and writes the same index list. Aim: at most 1.5 times the plain loop without workers,
// below it with 4.
//
// Per-object light culling of 5,000 render nodes and 8 point lights through the per-object jobs,
// with 0 and 4 workers, against a plain loop that tests and scores the same node-light pairs and
// sorts each node's list. Aim: at most 1.5 times the plain loop without workers.
//
// Shadow caster culling of 10,000 nodes for one directional light through the caster culling
// jobs, with 0 and 4 workers, against a plain loop over the same bounds and the light's planes
// with the same caster test. Aim: at most 1.5 times the plain loop without workers.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Lights/LightFalloff.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Tests/CullingTestScene.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Tears down any running job system before it creates one, so the count asked for holds whatever
// ran before; 0 leaves none. Callers sync their fences before they switch again.
void UseWorkers(int workers)
{
    if (IsJobSystemCreated())
        DestroyJobSystem();
    if (workers > 0)
        CreateJobSystem(workers);
}

void BM_PlainLoop(benchmark::State& state)
{
    // BM_SceneCulling builds its scene from the same two arguments, so change them in both or the
    // timings stop being comparable.
    const CullingTestScene scene(5, uint32_t(state.range(0)));
    Plane planes[6];
    CullingTestScene::MakeFrustum(planes, 80.0f);
    // One slot per node, because every box may pass and the loop writes without a bounds check.
    std::vector<int32_t> visible(scene.nodes.size());
    for (auto _ : state)
    {
        uint32_t count = 0;
        for (uint32_t i = 0; i < scene.nodes.size(); ++i)
        {
            const AABB& box = scene.boxes[i];
            bool inside = true;
            for (const Plane& plane : planes)
            {
                const Vector3f& n = plane.normal;
                // How far the box extends from its centre along the normal. For normal (0.6, 0,
                // 0.8) and extent (1, 2, 5) this is 0.6 + 0 + 4 = 4.6.
                const float reach = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
                                    std::fabs(n.z) * box.m_Extent.z;
                // Rejects a box only if even its innermost corner lies behind the plane. With a
                // reach of 4.6, a centre at signed distance -5 gives -0.4 and is out, while -4
                // gives 0.6 and stays. A box that just touches the plane gives 0 and counts as
                // visible.
                if (Dot(n, box.m_Center) + plane.distance + reach < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            if (inside)
                visible[count++] = int32_t(i);
        }
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_SceneCulling(benchmark::State& state)
{
    UseWorkers(int(state.range(1)));
    const CullingTestScene scene(5, uint32_t(state.range(0)));
    SceneCullingParameters parameters;
    scene.FillParameters(parameters);
    // The list borrows the scene's arrays and the parameters point at this local, so both must
    // outlive the jobs.
    CullingNodeList nodeList{scene.boxes.data(), scene.nodes.data(), scene.nodes.size()};
    parameters.nodeLists = &nodeList;
    parameters.nodeListCount = 1;
    VisibilityOutput output{nullptr, 0, 0, nullptr};
    // Allocated once before timing; each iteration writes its result into the same lists, which
    // are released after the loop.
    AllocateIndexLists(&nodeList, 1, output);
    for (auto _ : state)
    {
        JobFence fence;
        CullScene(fence, JobFence(), parameters, output);
        // Waits for the jobs before the size is read. Without it the next iteration would schedule
        // jobs that write to lists still in use.
        SyncFence(fence);
        benchmark::DoNotOptimize(output.lists[0].size);
    }
    FreeVisibilityOutput(output);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    UseWorkers(0);
}
// 5,000 nodes in a 100-unit cube and 8 point lights of range 20 to 30 in it, from one seed.
struct PerObjectLightScene
{
    std::vector<RenderNode> nodes;
    // Held by pointer so that each object keeps its address while this vector grows; the lights
    // store raw pointers to them.
    std::vector<std::unique_ptr<SharedLightData>> data;
    std::vector<ActiveLight> lights;
    ActiveLights view;

    PerObjectLightScene(uint32_t nodeCount, uint32_t lightCount)
    {
        // A fixed, non-zero start value: the shifts and XORs below would keep a zero state at zero
        // for ever. Both per-object benchmarks thus get the same scene, and an added or removed
        // draw changes every value after it.
        uint32_t state = 12345u;
        const auto unit = [&state] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The low 24 bits fit a float exactly, and the result runs from 0 to 1 with both ends
            // possible. The first draw leaves 0xED347A in those bits, about 0.927.
            return float(state & 0xFFFFFF) / float(0xFFFFFF);
        };
        nodes.resize(nodeCount);
        for (RenderNode& node : nodes)
        {
            node = RenderNode{};
            const Vector3f center((unit() - 0.5f) * 100.0f, (unit() - 0.5f) * 100.0f, (unit() - 0.5f) * 100.0f);
            const Vector3f extent(0.2f + unit() * 2.0f, 0.2f + unit() * 2.0f, 0.2f + unit() * 2.0f);
            // The node is only moved, not turned or scaled, so the world box and the local box
            // around the origin share one extent and describe the same volume.
            node.transformInfo.worldMatrix.SetTranslate(center);
            node.transformInfo.worldAABB = AABB(center, extent);
            node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), extent);
            // Truncation gives 0 to 30, and 31 only for a draw of exactly 1, so the layer stays a
            // valid bit position in a 32-bit mask. A draw of 0.5 gives 15.
            node.layer = int32_t(unit() * 31.0f);
            node.rendererData.lightmapIndex = 0xFFFF;
        }
        for (uint32_t i = 0; i < lightCount; ++i)
        {
            data.push_back(std::make_unique<SharedLightData>(kMemDefault));
            data.back()->Reset();
            ActiveLight light;
            light.data = data.back().get();
            light.type = kLightPoint;
            light.position = Vector3f((unit() - 0.5f) * 80.0f, (unit() - 0.5f) * 80.0f, (unit() - 0.5f) * 80.0f);
            light.range = 20.0f + unit() * 10.0f;
            light.importance = 0.5f + unit();
            light.renderMode = int32_t(unit() * 3.0f);
            // The cube that encloses the light's sphere, so its half size is the range on each
            // axis.
            light.bounds = AABB(light.position, Vector3f(light.range, light.range, light.range));
            lights.push_back(light);
        }
        // Set after the last push_back, since growth of the vector would move the array that the
        // view points to.
        view.lights = lights.data();
        view.count = lights.size();
        // Every light made here is a point light, so this one type accounts for the whole count.
        view.counts[kActivePoint] = lights.size();
    }
};

void BM_PerObjectLightsPlainLoop(benchmark::State& state)
{
    const PerObjectLightScene scene(uint32_t(state.range(0)), uint32_t(state.range(1)));
    std::vector<PerObjectLightEntry> entries;
    // Node n owns the entries from offsets[n] up to offsets[n + 1], hence one element more than
    // nodes. Nodes with 2, 0 and 3 lights give 0, 2, 2, 5.
    std::vector<uint32_t> offsets(scene.nodes.size() + 1);
    entries.reserve(scene.nodes.size() * 5);
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so once the vector has reached its full size later
        // iterations time no allocation.
        entries.clear();
        for (size_t n = 0; n < scene.nodes.size(); ++n)
        {
            const RenderNode& node = scene.nodes[n];
            const TransformInfo& info = node.transformInfo;
            const uint32_t layerBit = 1u << uint32_t(node.layer);
            const size_t first = entries.size();
            offsets[n] = uint32_t(first);
            for (uint32_t l = 0; l < scene.lights.size(); ++l)
            {
                const ActiveLight& light = scene.lights[l];
                if ((light.cullingMask & layerBit) == 0)
                    continue;
                const Sphere sphere{light.position, light.range};
                // The world box test runs first, and the test against the transformed local box is
                // reached only by pairs that pass it.
                if (!IntersectAABBSphere(info.worldAABB, sphere) ||
                    !IntersectSphereTransformedAABB(info.localAABB, info.worldMatrix, info.transformType, sphere))
                    continue;
                // The estimate takes squared distance and squared range, so no square root is
                // needed here. Importance scales only the attenuation; the render mode bias is
                // added unscaled.
                const float score =
                    light.importance * LightAttenuationEstimate1(SqrMagnitude(info.worldAABB.m_Center - light.position),
                                                                 light.range * light.range) +
                    LightRenderModeBias(light.renderMode);
                entries.push_back(PerObjectLightEntry{l, score});
            }
            // Starts at this node's first entry, so the lists of earlier nodes stay in place and
            // their offsets stay valid. Highest score comes first; the order of equal scores is
            // not fixed.
            std::sort(entries.begin() + long(first), entries.end(),
                      [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) { return a.score > b.score; });
        }
        // Closes the last node's range, which has no following node to do it.
        offsets.back() = uint32_t(entries.size());
        // Exposes the buffer's address, so that the clobber after it makes the compiler treat the
        // entries as read and keep the writes.
        benchmark::DoNotOptimize(entries.data());
        benchmark::ClobberMemory();
    }
    // An item is one node-light pair: 5,000 nodes and 8 lights make 40,000 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}

void BM_PerObjectLightCulling(benchmark::State& state)
{
    UseWorkers(int(state.range(2)));
    const PerObjectLightScene scene(uint32_t(state.range(0)), uint32_t(state.range(1)));
    for (auto _ : state)
    {
        // Built and destroyed inside the loop, so the cost of the result's own storage is part of
        // the measured time.
        PerObjectCullingResults results;
        CullPerObjectLights(1, scene.nodes.data(), uint32_t(scene.nodes.size()), scene.view, results);
        // Must come before the entries are read and before the results go out of scope at the end
        // of the iteration.
        SyncFence(results.lightFence);
        benchmark::DoNotOptimize(results.lightEntries.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
    UseWorkers(0);
}

// One directional light's caster culling input over a generated scene: the planes of a
// 60-degree camera cut at 60 units, the light slanting down.
ShadowCasterCullInput ShadowBenchInput(const CullingTestScene& scene, ShadowCasterCullGroup& group)
{
    ShadowCasterPlaneInput planes;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 150.0f);
    ExtractProjectionPlanes(projection, planes.frustum);
    // Replaces the extracted far plane, so it has to follow the extraction. The camera looks down
    // -z: a point at z = -50 gives 10 and is inside, one at z = -70 gives -10 and is outside.
    planes.frustum[5] = Plane(Vector3f(0, 0, 1), 60.0f);
    // No view matrix is involved, as the camera sits at the origin; the inverse projection alone
    // leads back to world space.
    projection.Invert_Full(planes.clipToWorld);
    // The cut as a fraction of the projection's far distance, 0.4 here. It must agree with the 60
    // units of the plane above.
    planes.farScale = 60.0f / 150.0f;
    planes.light = Normalize(Vector3f(0.3f, -1.0f, -0.2f));
    ShadowCasterCullInput input;
    input.planeCount = CalculateShadowCasterCullingPlanes(planes, input.planes);
    input.lightCullingMask = 0x7FFFFFFFu;
    input.viewDirection = Vector3f(0, 0, -1);
    // Filled in the caller's variable because the returned input keeps a pointer to it; group and
    // scene must both outlive the input.
    group = ShadowCasterCullGroup{scene.nodes.data(), scene.boxes.data(), uint32_t(scene.nodes.size())};
    input.groups = &group;
    input.groupCount = 1;
    return input;
}

void BM_ShadowCastersPlainLoop(benchmark::State& state)
{
    const CullingTestScene scene(11, uint32_t(state.range(0)));
    ShadowCasterCullGroup group;
    const ShadowCasterCullInput input = ShadowBenchInput(scene, group);
    std::vector<int32_t> casters(scene.nodes.size());
    for (auto _ : state)
    {
        uint32_t count = 0;
        MinMaxAABB bounds = MinMaxAABB::Empty();
        for (uint32_t i = 0; i < scene.nodes.size(); ++i)
        {
            const AABB& box = scene.boxes[i];
            bool inside = true;
            // The number of planes depends on the light and the frustum, so the loop uses the
            // returned count and not a fixed six.
            for (int p = 0; p < input.planeCount; ++p)
            {
                const Vector3f& n = input.planes[p].normal;
                const float reach = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
                                    std::fabs(n.z) * box.m_Extent.z;
                if (Dot(n, box.m_Center) + input.planes[p].distance + reach < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            const SceneNode& node = scene.nodes[i];
            if (!inside || GetShadowCastingMode(node) == 0 || node.renderer == nullptr)
                continue;
            const uint32_t layerBit = 1u << uint32_t(node.layer);
            // The node's layer must be in both the light's and the camera's mask; missing from
            // either one drops it.
            if ((input.lightCullingMask & layerBit) == 0 || (input.cameraCullingMask & layerBit) == 0)
                continue;
            casters[count++] = int32_t(i);
            // The lowest and highest corners are enough to grow the bounds around the whole box.
            bounds.Encapsulate(box.m_Center - box.m_Extent);
            bounds.Encapsulate(box.m_Center + box.m_Extent);
        }
        benchmark::DoNotOptimize(casters.data());
        benchmark::DoNotOptimize(bounds);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ShadowCasterCulling(benchmark::State& state)
{
    UseWorkers(int(state.range(1)));
    const CullingTestScene scene(11, uint32_t(state.range(0)));
    ShadowCasterCullGroup group;
    const ShadowCasterCullInput input = ShadowBenchInput(scene, group);
    ShadowCasterCullJob job;
    for (auto _ : state)
    {
        job.Schedule(input);
        // Waits for the scheduled work, so the casters can be read and the same job object
        // scheduled again in the next iteration.
        job.Complete();
        uint32_t count = 0;
        benchmark::DoNotOptimize(job.GetCasters(0, count));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    UseWorkers(0);
}
} // namespace

BENCHMARK(BM_ShadowCastersPlainLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Arguments are node count, then workers. Wall time is used because the default CPU time covers
// only the main thread and would miss work done on the workers.
BENCHMARK(BM_ShadowCasterCulling)->Args({10000, 0})->Args({10000, 4})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PerObjectLightsPlainLoop)->Args({5000, 8})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerObjectLightCulling)
    ->Args({5000, 8, 0})
    ->Args({5000, 8, 4})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PlainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneCulling)
    ->Args({10000, 0})
    ->Args({10000, 4})
    ->Args({100000, 0})
    ->Args({100000, 4})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The BENCHMARK lines register during static initialisation, so the whole set is known before main
// starts.
int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
