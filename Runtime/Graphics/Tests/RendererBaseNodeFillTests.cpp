// The renderer base's generic node fill: the settings block, the layer and instance ID, custom
// properties (one sheet, or one per material with the renderer's sheet filling the gaps), the
// materials with their shared data held until the queue is cleared, and the probe fields with and
// without lighting data. Shrinking the material list drops the per-material sheets beyond it.
// Node-preparation jobs count their references on shared mesh and material records in runs and
// add them once: every node still holds exactly one reference on its records until the clear.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RenderNodeReferenceRun.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RenderNodeCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// Tests fill a node with the generic code and read it back, then follow the reference counts of
// the sheets and shared records the node holds until the queue is cleared.
class RendererNodeFillTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        // What graphics start-up makes for empty renderer slots.
        Material::MakeDefaultMaterialForEmptySlots();
    }
    MeshRenderer& AddMeshRenderer(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        // A layer other than 0, so that the check on the node's layer cannot pass on a default
        // value.
        go.SetLayer(6);
        return *static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
    }
    // Fills node 0 of the queue from the renderer.
    RenderNode& Fill(Renderer& renderer, const RenderNodeLightingData* lighting = nullptr, int32_t lodValue = 0)
    {
        // Clearing first drops the references held by the node of an earlier Fill, so counts taken
        // after this call include one node only. References returned by earlier calls must not be
        // used after this point.
        m_Queue.Clear(true);
        m_Queue.GetNodeArray().resize_initialized(1, RenderNode{});
        // The cursor is made anew after the clear, on the queue's own page allocator, because the
        // arrays of the node come from it.
        m_Cursor = PageAllocatorCursor(m_Queue.GetPageAllocator());
        RenderNodePrepareInfo info{lodValue, 0, &m_Cursor, lighting};
        // The qualified name bypasses virtual dispatch, so the base class's fill runs even though
        // the object is a MeshRenderer. The result is the index of the node, and the queue has
        // just the one.
        EXPECT_EQ(renderer.Renderer::AddAsRenderNode(m_Queue, info), 0) << "the generic fill";
        return m_Queue.GetNode(0);
    }
    // Returns a sheet with one reference, which belongs to the caller and has to be released. The
    // hash is computed after the value is set, since it is taken from the contents.
    static ShaderPropertySheet* NewSheet(float value)
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
        const float values[4] = {value, 0, 0, 1};
        sheet->SetVector(7, values, 0);
        sheet->ComputeHash();
        return sheet;
    }
    void TearDown() override
    {
        // The node's references are dropped before the base fixture tears down.
        m_Queue.Clear(false);
        UnloadTestFixture::TearDown();
    }

    RenderNodeQueue m_Queue{kMemRenderer};
    // Declared after the queue and so destroyed before it, as it works on the queue's page
    // allocator.
    PageAllocatorCursor m_Cursor;
};
} // namespace

TEST_F(RendererNodeFillTest, TheNodeCarriesTheRenderersSettingsLayerAndIdentity)
{
    MeshRenderer& renderer = AddMeshRenderer("Settings");
    renderer.SetSortingOrder(5);
    renderer.SetSortingLayer(1);
    renderer.SetCastShadows(2);
    renderer.SetStaticBatchInfo(0, 0);
    // The LOD value packs two fields: the upper 16 bits are the fade mode, here 3, and the lower
    // 16 bits the fade itself, here 0x1234.
    const RenderNode& node = Fill(renderer, nullptr, (3 << 16) | 0x1234);
    EXPECT_EQ(node.kind, kRenderNodeRenderer);
    EXPECT_EQ(node.layer, 6);
    EXPECT_EQ(node.rendererInstanceID, renderer.GetInstanceID());
    EXPECT_EQ(node.sourceRenderer, static_cast<BaseRenderer*>(&renderer));
    // Layer 1 sits in the upper half and order 5 in the lower, each raised by 0x8000, which gives
    // 0x8001 and 0x8005. The offset lets signed values compare correctly as one unsigned number,
    // with the layer deciding before the order.
    EXPECT_EQ(node.rendererData.sortingKey, 0x80018005u);
    EXPECT_EQ(node.rendererData.rendererFlags, renderer.GetRendererFlags());
    EXPECT_EQ(node.rendererData.renderingLayerMask, 1u);
    EXPECT_EQ(node.rendererData.lightmapIndex, 0xFFFF);
    EXPECT_EQ(node.lodFade, 0x1234);
    EXPECT_EQ(node.lodFadeMode, 3);
    EXPECT_EQ(node.lodMask, 0);
    // The generic fill puts in no mesh, draw callback or custom data, so these fields stay at zero
    // or null.
    EXPECT_EQ(node.meshWord, 0);
    EXPECT_EQ(node.nodeFlags, 0);
    EXPECT_EQ(node.drawCallback, nullptr);
    EXPECT_EQ(node.customData, nullptr);
    // No lighting data: the probe fields keep their defaults.
    EXPECT_EQ(node.probeIndex, 65535);
    EXPECT_EQ(node.reflectionProbeIndices[0], -1);
    // The transform block is compared byte for byte with the renderer's own, so every field of it
    // has to be copied.
    EXPECT_EQ(std::memcmp(&node.transformInfo, &renderer.GetTransformInfoNoUpdate(), sizeof(TransformInfo)), 0);
}

TEST_F(RendererNodeFillTest, PerMaterialSheetsFillAnArrayAndTheRenderersSheetFillsTheGaps)
{
    MeshRenderer& renderer = AddMeshRenderer("Sheets");
    renderer.SetMaterialCount(3);
    ShaderPropertySheet& own = renderer.GetOrCreateCustomProperties();
    const float red[4] = {1, 0, 0, 1};
    own.SetVector(7, red, 0);
    // The node copies the sheet's hashes, so they have to be brought up to date after the value
    // changes.
    own.ComputeHash();

    // Without per-material sheets: one sheet, no array bit, its hashes in the words.
    {
        const RenderNode& node = Fill(renderer);
        EXPECT_FALSE(node.customProperties.IsArray());
        EXPECT_EQ(node.customProperties.sheet, &own);
        // Bit 0 of the word marks an array, so the hash is shifted left by one to keep that bit
        // clear. In the array case further down the word is just 1 and the hashes move to the
        // entries.
        EXPECT_EQ(node.customProperties.hashWord, own.GetValueHash() << 1);
        EXPECT_EQ(node.customProperties.secondHash, own.GetLayoutHash());
        // One reference for the renderer and one for the node.
        EXPECT_EQ(own.GetRefCount(), 2);
    }

    ShaderPropertySheet* second = NewSheet(0.5f);
    renderer.SetPerMaterialCustomProperties(1, second);
    // Setting a sheet for slot 1 alone makes a list as long as the material list; the other two
    // slots stay empty in it.
    EXPECT_EQ(renderer.GetPerMaterialCustomPropertiesCount(), 3u);
    // Fill first clears the previous node, which takes the renderer's own sheet back to one
    // reference. Slots 0 and 2 then add one each, which makes the three expected below.
    const RenderNode& node = Fill(renderer);
    EXPECT_EQ(own.GetRefCount(), 3) << "slots 0 and 2 fall back to the renderer's sheet";
    EXPECT_EQ(second->GetRefCount(), 3) << "the test, the renderer and the node";
    ASSERT_TRUE(node.customProperties.IsArray());
    EXPECT_EQ(node.customProperties.hashWord, 1u);
    const RenderNodePropertyEntry* entries = node.customProperties.entries;
    EXPECT_EQ(entries[0].sheet, &own);
    EXPECT_EQ(entries[1].sheet, second);
    EXPECT_EQ(entries[2].sheet, &own);
    EXPECT_EQ(entries[1].hashWord, second->GetValueHash() << 1);
    EXPECT_EQ(GetRenderNodeProperties(node, 1), &entries[1]);
    EXPECT_EQ(GetRenderNodeProperties(node, 3), nullptr) << "beyond the material count";
    EXPECT_FALSE(entries[0].SameValues(entries[1]));
    // Slots 0 and 2 share a sheet and compare equal, while the sheet of slot 1 differs in its
    // values.
    EXPECT_TRUE(entries[0].SameValues(entries[2]));

    // Clearing releases one reference for each entry of the array, so the sheet used in two slots
    // drops by two, from 3 to 1.
    m_Queue.Clear(true);
    EXPECT_EQ(own.GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 2);

    // Shrinking the list drops exactly the sheets beyond the new count.
    renderer.SetMaterialCount(1);
    EXPECT_EQ(renderer.GetPerMaterialCustomPropertiesCount(), 1u);
    EXPECT_EQ(second->GetRefCount(), 1);
    // Only the reference from NewSheet is left once the renderer has dropped slot 1, and this
    // gives it back.
    second->Release();
}

TEST_F(RendererNodeFillTest, MaterialsHoldTheirSharedDataAndEmptySlotsTheDefaultMaterials)
{
    MeshRenderer& renderer = AddMeshRenderer("Materials");
    Material* material = Material::CreateMaterial(nullptr, 0);
    Track(material);
    material->SetCustomRenderQueue(2450);
    // Slot 1 is never given a material, which makes it the empty slot of this test.
    renderer.SetMaterialCount(2);
    renderer.SetMaterialID(material->GetInstanceID(), 0);

    const RenderNode& node = Fill(renderer);
    ASSERT_EQ(node.materialCount, 2);
    ASSERT_NE(node.materials, nullptr);
    // Read after Fill, which builds the shared data on this thread if it was not there yet.
    const SharedMaterialData* data = material->GetSharedMaterialData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(node.materials[0].sharedMaterialData, data);
    EXPECT_EQ(node.materials[0].customRenderQueue, 2450);
    const Material* fallback = Material::GetDefaultMaterialForEmptySlots();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(node.materials[1].sharedMaterialData, fallback->GetSharedMaterialData());
    // -1 means that the default material sets no render queue of its own, unlike the 2450 of slot
    // 0.
    EXPECT_EQ(node.materials[1].customRenderQueue, -1);
    // The node is not the only holder of the record, so the check is on the drop by one and not on
    // a fixed count.
    const int32_t held = data->GetRefCount();
    m_Queue.Clear(true);
    EXPECT_EQ(data->GetRefCount(), held - 1) << "the queue drops the node's reference";

    // With no slots the node gets a null pointer and not an empty array, so the count has to be
    // looked at before the materials are read.
    renderer.SetMaterialCount(0);
    const RenderNode& empty = Fill(renderer);
    EXPECT_EQ(empty.materialCount, 0);
    EXPECT_EQ(empty.materials, nullptr);
}

TEST_F(RendererNodeFillTest, LightingDataFillsTheProbeFieldsByTheLightProbeUsage)
{
    struct Case
    {
        uint8_t usage;
        uint8_t nodeUsage;
        int32_t hasCoefficients;
    };
    // Usage 2 without a proxy volume is drawn as 1; 3 names the cached probe without values.
    const Case cases[] = {{1, 1, 1}, {2, 1, 1}, {3, 3, 0}, {4, 4, 1}};
    // Default lighting data brings neither reflection probes nor a proxy volume, so what changes
    // from case to case is the renderer's light probe usage.
    const RenderNodeLightingData lighting;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.usage));
        MeshRenderer& renderer = AddMeshRenderer("Probes");
        renderer.SetLightProbeUsage(c.usage);
        // Fill once without lighting data: nothing of the probes is touched.
        Fill(renderer);
        const RenderNode& node = Fill(renderer, &lighting);
        // The usage sits in bits 15 to 17 of the node's flags; 3, for example, is stored as
        // 0x18000. For usage 2 the node's flags say 1, so the node can differ from the setting
        // made on its renderer.
        EXPECT_EQ((node.rendererData.rendererFlags >> 15) & 7u, c.nodeUsage);
        EXPECT_EQ(node.reflectionProbeIndices[0], -1);
        EXPECT_EQ(node.reflectionProbeIndices[1], -1);
        EXPECT_EQ(node.probeIndex, 65535) << "no proxy volume";
        EXPECT_EQ(node.lightProbe.hasCoefficients, c.hasCoefficients);
        if (c.usage == 3)
        {
            EXPECT_EQ(node.lightProbe.tetrahedronIndex, -1) << "the cached index starts at -1";
        }
        // With no reflection probe found, the centre of the bounds is that of the renderer's world
        // box.
        EXPECT_EQ(node.reflectionProbeBounds.m_Center, renderer.GetTransformInfoNoUpdate().worldAABB.m_Center);
    }
}

TEST_F(RendererNodeFillTest, MaterialsAreReadyForJobsOnceTheirSharedDataIsBuilt)
{
    MeshRenderer& renderer = AddMeshRenderer("Ready");
    Material* material = Material::CreateMaterial(nullptr, 0);
    Track(material);
    renderer.SetMaterialCount(2);
    EXPECT_TRUE(RenderNodeCallbacks::AreMaterialsReady(renderer)) << "empty slots are ready";
    renderer.SetMaterialID(material->GetInstanceID(), 1);
    // Whether a new material already has its shared data is left open, so this part runs only
    // where there is an unbuilt one to test with.
    if (!material->IsSharedMaterialDataReady())
    {
        EXPECT_FALSE(RenderNodeCallbacks::AreMaterialsReady(renderer));
        RenderNode node{};
        m_Cursor = PageAllocatorCursor(m_Queue.GetPageAllocator());
        // This extraction takes only records that are already built. A slot it cannot serve gets
        // null but still counts, so code reading the entries has to expect null in them.
        RenderNodeCallbacks::ExtractMaterialsForBatcher(renderer, m_Cursor, node);
        ASSERT_EQ(node.materialCount, 2);
        EXPECT_EQ(node.materials[1].sharedMaterialData, nullptr) << "the batcher never builds";
    }
    Fill(renderer); // the main thread's extraction builds what it can
    // The expectations below follow what Fill managed to build: readiness and the extracted
    // pointer must agree with this result, whichever it is.
    const bool ready = material->IsSharedMaterialDataReady();
    EXPECT_EQ(RenderNodeCallbacks::AreMaterialsReady(renderer), ready);
    RenderNode node{};
    RenderNodeCallbacks::ExtractMaterialsForBatcher(renderer, m_Cursor, node);
    ASSERT_EQ(node.materialCount, 2);
    EXPECT_EQ(node.materials[0].sharedMaterialData, nullptr) << "an empty slot's default is made on the main thread";
    EXPECT_EQ(node.materials[1].sharedMaterialData, ready ? material->GetSharedMaterialData() : nullptr);
    // This node is a local and not part of the queue, so no clear releases its record; the
    // reference taken by the extraction is given back by hand.
    if (node.materials[1].sharedMaterialData != nullptr)
        node.materials[1].sharedMaterialData->Release();
}

TEST_F(RendererNodeFillTest, ManySlotsTakeAPageOfTheirOwnSizeAndFewSlotsA32KBPage)
{
    struct Case
    {
        int slots;
        // The size expected of the page the cursor is on once the material array has been taken
        // from it.
        int pageSize;
    };
    const Case cases[] = {{3000, 3000 * int(sizeof(RenderNodeMaterialEntry))}, {2048, 32768}, {5, 32768}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slots);
        MeshRenderer& renderer = AddMeshRenderer("Slots");
        renderer.SetMaterialCount(c.slots);
        PageAllocatorCursor cursor(m_Queue.GetPageAllocator());
        // Leaves 8 bytes in the first page, too few even for the five-slot case, so each case has
        // to move to a new page and shows its size.
        cursor.Allocate(32768 - 8); // the current page lacks room
        RenderNode node{};
        Renderer::ExtractMaterialsForRenderNode(renderer, cursor, node);
        EXPECT_EQ(node.materialCount, c.slots);
        EXPECT_EQ(cursor.GetPageSize(), c.pageSize);
        // The slots are all empty and hold the default material's record, with one reference for
        // each slot: 3000 in the first case. The node is not in the queue, so they are released
        // here one by one.
        for (int i = 0; i < node.materialCount; ++i)
            node.materials[i].sharedMaterialData->Release();
    }
}

TEST_F(RendererNodeFillTest, AReferenceRunAddsWhatItCountedToEachRecordOnceSettled)
{
    Mesh* a = Make<Mesh>(false);
    Mesh* b = Make<Mesh>(false);
    const SharedMeshData& sharedA = a->GetSharedMeshData();
    const SharedMeshData& sharedB = b->GetSharedMeshData();
    // The meshes hold references of their own, so the later checks count from these starting
    // values.
    const int32_t baseA = sharedA.GetRefCount(), baseB = sharedB.GetRefCount();
    {
        // The run lives in an inner scope, so its destructor has run before the last count is
        // checked.
        RenderNodeReferenceRun run;
        // Runs of one record, broken by another and resumed.
        const Mesh* order[] = {a, a, b, a, a, a, b, b};
        // Record a is taken twice and then three times, b once and then twice, which makes 5 and
        // 3. Each call returns the record at once, although the counts are looked at only after
        // Settle.
        for (const Mesh* mesh : order)
            EXPECT_EQ(run.AcquireMesh(*mesh), &mesh->GetSharedMeshData());
        run.Settle();
        EXPECT_EQ(sharedA.GetRefCount(), baseA + 5);
        EXPECT_EQ(sharedB.GetRefCount(), baseB + 3);
        // Settling again straight away adds nothing, so a reference is not counted twice.
        run.Settle();
        EXPECT_EQ(sharedA.GetRefCount(), baseA + 5) << "a settled run holds nothing more";
        // What a run still counts when it ends is added too.
        run.AcquireMesh(*b);
    }
    EXPECT_EQ(sharedB.GetRefCount(), baseB + 4);
    // Gives back exactly what the run added, 5 on a and 4 on b including the one added by the
    // destructor, so both records return to their starting counts.
    for (int i = 0; i < 5; ++i)
        sharedA.Release();
    for (int i = 0; i < 4; ++i)
        sharedB.Release();
    // A material whose record is not built gives nothing and counts nothing.
    Material* unbuilt = Material::CreateMaterial(nullptr, 0);
    Track(unbuilt);
    // The test needs a record that is not built yet, so it stops here if the material already has
    // one.
    ASSERT_FALSE(unbuilt->IsSharedMaterialDataReady());
    RenderNodeReferenceRun run;
    // Null comes back and the record is not built on the way, so a caller has to be ready for a
    // material it cannot acquire.
    EXPECT_EQ(run.TryAcquireMaterial(*unbuilt), nullptr);
}
