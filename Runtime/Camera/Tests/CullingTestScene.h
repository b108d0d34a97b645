#pragma once
// A generated scene for the culling tests and benchmarks: nodes with boxes scattered in a cube,
// layers, LOD groups, shadow modes and renderer types, all from one seed, and a camera-like
// frustum of six planes looking down -z.
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"

class CullingTestRenderer : public BaseRenderer
{
public:
    explicit CullingTestRenderer(RendererType type) : BaseRenderer(type) {}
    int32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int) const override { return 0; }
    // Culling reads boxes only: these renderers draw nothing.
    int32_t AddAsRenderNode(RenderNodeQueue&, const RenderNodePrepareInfo&) override { return -1; }
};

class CullingTestScene
{
public:
    // LOD groups are 1..lodGroupCount of manager slot 0, each with the given active LOD mask.
    CullingTestScene(uint32_t seed, uint32_t nodeCount, float worldSize = 200.0f)
    {
        uint32_t state = seed * 2654435761u + 1u;
        const auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        const auto unit = [&] { return float(next() & 0xFFFFFF) / float(0xFFFFFF); };
        for (uint32_t i = 0; i < kTypeCount; ++i)
            renderers.push_back(std::make_unique<CullingTestRenderer>(RendererType(i + 1)));
        lodMasks.resize(kLODGroups + 1);
        for (uint32_t g = 1; g <= kLODGroups; ++g)
            lodMasks[g] = uint8_t(1u << (next() % 3));
        nodes.resize(nodeCount);
        boxes.resize(nodeCount);
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            SceneNode& node = nodes[i];
            node.renderer = renderers[next() % kTypeCount].get();
            node.layer = int32_t(next() % 32);
            node.staticSlot = -1;
            node.lodDataIndex = 0;
            node.lodMask = uint8_t(1u << (next() % 3));
            node.occludee = uint8_t(next() & 1);
            const uint32_t lodGroup = (next() % 4 == 0) ? 1 + next() % kLODGroups : 0;
            uint32_t packed = lodGroup;
            if (next() % 7 == 0)
                packed |= kCullingWantsWillRenderObject;
            if (next() % 31 == 0)
                packed |= kCullingNodeDisabled;
            packed |= (next() % 4) << kCullingShadowModeShift;
            node.packed = packed;
            if (next() % 53 == 0)
                node.renderer = nullptr;
            boxes[i] = AABB(Vector3f((unit() - 0.5f) * worldSize, (unit() - 0.5f) * worldSize, (unit() - 0.5f) * worldSize),
                            Vector3f(0.1f + unit() * 3.0f, 0.1f + unit() * 3.0f, 0.1f + unit() * 3.0f));
        }
        selection = LODSelection{lodMasks.data(), nullptr, 0};
    }

    // A 90-degree frustum from the origin down -z, near 0.3, far `far`.
    static void MakeFrustum(Plane out[6], float far)
    {
        const float s = 0.70710678f;
        out[0] = Plane(s, 0, -s, 0);     // left
        out[1] = Plane(-s, 0, -s, 0);    // right
        out[2] = Plane(0, s, -s, 0);     // bottom
        out[3] = Plane(0, -s, -s, 0);    // top
        out[4] = Plane(0, 0, -1, -0.3f); // near
        out[5] = Plane(0, 0, 1, far);    // far
    }

    void FillParameters(SceneCullingParameters& parameters, float far = 80.0f) const
    {
        Plane planes[6];
        MakeFrustum(planes, far);
        SetSceneCullingParameters(parameters, LODParameters{}, 0xFFFFFFFFu, kDefaultSceneCullingMask, planes, 6);
        parameters.lodSelection = &selection;
    }

    static constexpr uint32_t kTypeCount = 6;
    static constexpr uint32_t kLODGroups = 40;
    std::vector<std::unique_ptr<CullingTestRenderer>> renderers;
    std::vector<uint8_t> lodMasks;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    LODSelection selection;
};
