// A shadow map's caster draws from render nodes: only material slots whose shader has a caster
// pass draw, with the slot's sub-mesh (clamped for statically batched nodes), the caster pass's
// index and the material; nodes without such slots add no range; with a replacement shader the
// matching replacement sub-shader's caster pass draws.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows/ShadowCasterDrawCollection.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
class ShadowCasterDrawsTest : public UnloadTestFixture
{
protected:
    // A shader of one sub-shader with `passes` passes; the pass at `casterPass` (if any) is
    // tagged as the shadow caster.
    Shader* MakeCasterTestShader(int passes, int casterPass)
    {
        Shader* shader = Make<Shader>(false);
        ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
        SubShader* subShader = TEVRA_NEW(SubShader, kMemShader)();
        for (int i = 0; i < passes; ++i)
        {
            ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
            if (i == casterPass)
                pass->m_Tags[kTagLightMode] = kTagShadowCaster;
            subShader->AddPass(pass);
        }
        subShader->m_ShadowCasterPassIndex = casterPass;
        runtime->AddSubShader(subShader);
        shader->SetRuntimeShader(runtime);
        return shader;
    }
    SharedMaterialData* MakeCasterTestMaterial(Shader* shader, int32_t id)
    {
        SharedMaterialData* material = TEVRA_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial);
        material->shader = shader;
        material->materialID = id;
        m_Materials.push_back(material);
        return material;
    }
    void TearDown() override
    {
        for (SharedMaterialData* material : m_Materials)
            material->Release();
        m_Materials.clear();
        UnloadTestFixture::TearDown();
    }

    std::vector<SharedMaterialData*> m_Materials;
    // The hand-made shaders have no programs: their support check complains.
    LogCapture m_Capture;
};

RenderNode MakeCasterTestNode(RenderNodeMaterialEntry* materials, int count, uint16_t firstSubMesh,
                              uint16_t subMeshCount)
{
    RenderNode node{};
    node.materials = materials;
    node.materialCount = count;
    node.rendererData.staticBatchInfo.firstSubMesh = firstSubMesh;
    node.rendererData.staticBatchInfo.subMeshCount = subMeshCount;
    return node;
}
} // namespace

TEST_F(ShadowCasterDrawsTest, OnlySlotsWithACasterPassDrawTheirSubMeshes)
{
    Shader* caster = MakeCasterTestShader(3, 2);
    Shader* noCaster = MakeCasterTestShader(2, -1);
    SharedMaterialData* a = MakeCasterTestMaterial(caster, 11);
    SharedMaterialData* b = MakeCasterTestMaterial(caster, 12);
    SharedMaterialData* plain = MakeCasterTestMaterial(noCaster, 13);
    SharedMaterialData* shaderless = MakeCasterTestMaterial(nullptr, 14);

    struct Case
    {
        const char* name;
        std::vector<SharedMaterialData*> slots;
        uint16_t firstSubMesh;
        uint16_t subMeshCount;
        std::vector<int32_t> subMeshes; // of the draws; none: no range
        std::vector<uint32_t> materialIDs;
    };
    const Case cases[] = {
        {"unbatched: slot order, holes skipped", {a, nullptr, plain, b, shaderless}, 0, 0, {0, 3}, {11, 12}},
        {"batched: offset and clamped to the last sub-mesh", {a, b, a}, 4, 2, {4, 5, 5}, {11, 12, 11}},
        {"no caster pass anywhere", {plain, shaderless, nullptr}, 0, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<RenderNodeMaterialEntry> entries;
        for (SharedMaterialData* material : c.slots)
            entries.push_back(RenderNodeMaterialEntry{material, -1});
        const RenderNode node = MakeCasterTestNode(entries.data(), int(entries.size()), c.firstSubMesh, c.subMeshCount);
        ShadowCasterDrawList list;
        // A first node without draws keeps the list's indices honest for the second.
        const RenderNode empty = MakeCasterTestNode(nullptr, 0, 0, 0);
        EXPECT_FALSE(CollectShadowCasterDraws(list, empty, 0, nullptr, 0)) << c.name;
        const bool added = CollectShadowCasterDraws(list, node, 7, nullptr, 0);
        EXPECT_EQ(added, !c.subMeshes.empty()) << c.name;
        std::vector<int32_t> subMeshes;
        std::vector<uint32_t> ids;
        for (size_t i = 0; i < list.draws.size(); ++i)
        {
            subMeshes.push_back(list.draws[i].subMeshIndex);
            ids.push_back(list.draws[i].materialID);
            EXPECT_EQ(list.draws[i].passIndex, 2) << c.name;
            EXPECT_EQ(list.shaders[i], caster) << c.name;
        }
        EXPECT_EQ(subMeshes, c.subMeshes) << c.name;
        EXPECT_EQ(ids, c.materialIDs) << c.name;
        EXPECT_EQ(list.materials.size(), list.draws.size()) << c.name;
        if (c.subMeshes.empty())
        {
            EXPECT_TRUE(list.ranges.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(list.ranges.size(), 1u) << c.name;
        EXPECT_EQ(list.ranges[0].nodeIndex, 7);
        EXPECT_EQ(list.ranges[0].firstDraw, 0);
        EXPECT_EQ(list.ranges[0].endDraw, int32_t(c.subMeshes.size()));
    }
}

// A sub-shader that casts no shadows (its caster pass ruled out) adds nothing.
TEST_F(ShadowCasterDrawsTest, ASubShaderThatCastsNoShadowsAddsNoDraw)
{
    Shader* caster = MakeCasterTestShader(2, 1);
    caster->GetRuntimeShader()->GetSubShader(0).m_CastsShadows = false;
    RenderNodeMaterialEntry entry{MakeCasterTestMaterial(caster, 1), -1};
    const RenderNode node = MakeCasterTestNode(&entry, 1, 0, 0);
    ShadowCasterDrawList list;
    EXPECT_FALSE(CollectShadowCasterDraws(list, node, 0, nullptr, 0));
    EXPECT_TRUE(list.draws.empty());
}

// With a replacement shader and tag, the replacement sub-shader the material's tag value selects
// draws with its own caster pass; a material without the tag is left out although its own shader
// casts shadows.
TEST_F(ShadowCasterDrawsTest, AReplacementShaderDrawsWithItsMatchingSubShadersCasterPass)
{
    const int32_t renderType = kTagRenderType;
    const int32_t opaque = ShaderTags::GetTagID("Opaque");
    Shader* replacement = MakeCasterTestShader(3, 1);
    replacement->GetRuntimeShader()->GetSubShader(0).m_Tags[renderType] = opaque;
    Shader* own = MakeCasterTestShader(3, 2);
    SharedMaterialData* tagged = MakeCasterTestMaterial(own, 21);
    tagged->tagOverrides.push_back(SharedMaterialData::TagOverride{renderType, opaque});
    SharedMaterialData* untagged = MakeCasterTestMaterial(own, 22);
    RenderNodeMaterialEntry entries[2] = {{untagged, -1}, {tagged, -1}};
    const RenderNode node = MakeCasterTestNode(entries, 2, 0, 0);
    ShadowCasterDrawList list;
    ASSERT_TRUE(CollectShadowCasterDraws(list, node, 3, replacement, renderType));
    ASSERT_EQ(list.draws.size(), 1u);
    EXPECT_EQ(list.draws[0].subMeshIndex, 1);
    EXPECT_EQ(list.draws[0].passIndex, 1);
    EXPECT_EQ(list.draws[0].materialID, 21u);
    EXPECT_EQ(list.shaders[0], replacement);
    EXPECT_EQ(list.materials[0], tagged);
}
