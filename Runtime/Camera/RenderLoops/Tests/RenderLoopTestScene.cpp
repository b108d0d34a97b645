/*
 * Builds the scene that render loop tests draw and logs what gets drawn. Shaders, material views
 * and nodes are made by hand, and the nodes go straight into the scene's queue with two draw
 * callbacks attached. When a loop draws a node or a batch, the callback reads the device's current
 * state into a record and appends it to the log of the scene in s_Current. That pointer is set
 * only between SetUp and TearDown, so a draw outside that span logs nothing.
 */
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancedPropertyPacking.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

RenderLoopTestScene* RenderLoopTestScene::s_Current = nullptr;

namespace
{
// Captures device state at the moment of the draw, so later state changes do not alter the record.
// A built-in that is not found by name leaves its field at the default.
RenderLoopTestDraw RenderLoopSceneDrawRecord(int node, int batchSize)
{
    RenderLoopTestDraw draw{node, batchSize};
    GfxDevice& device = GetGfxDevice();
    draw.scissorOn = device.IsScissorEnabled();
    draw.scissor = device.GetScissorRect();
    int slot = -1;
    if (FindBuiltinVectorParam("_LightColor0", &slot))
    {
        const auto& value = device.GetBuiltinParamValues().vectors[slot];
        draw.lightColor = Vector4f(value[0], value[1], value[2], value[3]);
    }
    const BuiltinShaderValues& values = device.GetBuiltinParamValues();
    draw.dynamicLightmap = uint32_t(values.textures[15][0]);
    if (FindBuiltinVectorParam("tevra_SHAr", &slot))
        draw.shAr = Vector4f(values.vectors[slot][0], values.vectors[slot][1], values.vectors[slot][2],
                             values.vectors[slot][3]);
    if (FindBuiltinVectorParam("tevra_LODFade", &slot))
        draw.lodFade = Vector4f(values.vectors[slot][0], values.vectors[slot][1], values.vectors[slot][2],
                                values.vectors[slot][3]);
    if (FindBuiltinVectorParam("tevra_SpecCube0_BoxMin", &slot))
        draw.specCube0Blend = values.vectors[slot][3];
    if (FindBuiltinTexture("tevra_SpecCube0", &slot))
        draw.specCube0 = uint32_t(values.textures[slot][0]);
    if (FindBuiltinMatrixProperty("_Projector", &slot))
    {
        const Matrix4x4f& m = values.matrices[slot];
        // Transforming the origin (0, 0, 0, 1) leaves just the matrix's last column, so no full
        // multiply is needed: a column of (2, 4, 6, 2) gives (1, 2, 3). A zero w is replaced by 1
        // to avoid dividing by zero.
        const float w = m.Get(3, 3) != 0.0f ? m.Get(3, 3) : 1.0f;
        draw.projectorOrigin = Vector3f(m.Get(0, 3) / w, m.Get(1, 3) / w, m.Get(2, 3) / w);
    }
    static const int32_t s_ForceNoMotionName = FastPropertyName::FromName("_ForceNoMotion").index;
    // Prepared program values can be read only from the null device; on another device
    // forceNoMotion stays -1.
    if (const NullGfxDevice* null = dynamic_cast<const NullGfxDevice*>(&device))
    {
        const std::vector<float>* force = null->GetPreparedValue(kShaderVertex, s_ForceNoMotionName);
        if (force != nullptr && !force->empty())
            draw.forceNoMotion = (*force)[0];
    }
    return draw;
}

void RenderLoopSceneDrawOne(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int)
{
    if (RenderLoopTestScene* scene = RenderLoopTestScene::s_Current)
        scene->m_Drawn.push_back(RenderLoopSceneDrawRecord(int(nodeIndex), 1));
}

void RenderLoopSceneDrawBatch(RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t)
{
    RenderLoopTestScene* scene = RenderLoopTestScene::s_Current;
    // An empty batch must stop here, because both paths below read items[0].
    if (scene == nullptr || batch.slotCount == 0)
        return;
    const RenderBatchItem* items = static_cast<const RenderBatchItem*>(batch.slots);
    const InstancingBatcher* instancing = batch.settings != nullptr ? batch.settings->instancing : nullptr;
    // The batch's slots are untyped: without an instancing batcher each slot is one draw's item,
    // so slotCount is the batch size.
    if (instancing == nullptr)
    {
        scene->m_Drawn.push_back(RenderLoopSceneDrawRecord(int(items[0].nodeIndex), int(batch.slotCount)));
        return;
    }
    int shSlot = -1;
    // The result is used as the number of instances, despite the method's name, and shSlot as the
    // position of the SH value within one instance's slots.
    const int instances = instancing->GetLightingStride(batch.slotCount, &shSlot);
    RenderLoopTestDraw draw = RenderLoopSceneDrawRecord(int(items[0].nodeIndex), instances);
    draw.instanced = true;
    const InstanceEntrySlot* slots = static_cast<const InstanceEntrySlot*>(batch.slots);
    // Instances lie one after another with equal slot counts. With 12 slots and 3 instances the
    // stride is 4, so an shSlot of 1 reads slots 1, 5 and 9. A negative shSlot leaves the list
    // empty.
    const int stride = instances > 0 ? batch.slotCount / instances : 1;
    for (int i = 0; i < instances && shSlot >= 0; ++i)
        draw.instanceSHArX.push_back(slots[i * stride + shSlot].values[0]);
    scene->m_Drawn.push_back(draw);
}

} // namespace

void GiveRenderLoopTestProgram(ShaderPass* pass, int stage)
{
    ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, -1, size_t(1));
    ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)();
    // Position only: the channel mask is the pass application's result, and bit 0 lets draws batch.
    variant->m_ChannelMask = 1;
    program->AddVariant(variant);
    pass->m_State.SetProgram(stage, program);
    // Drops the creating reference; the pass's state keeps the program from here on.
    program->Release();
}

void RenderLoopTestScene::SetUp()
{
    ShaderTestEngine::SetUp();
    m_Mapper.Install();
    // A failed assertion returns at once, leaving s_Current and m_Context null, which is why
    // TearDown checks the context before releasing it.
    ASSERT_TRUE(CreateNullGfxDevice());
    s_Current = this;
    m_Context = TEVRA_NEW(RenderLoopContext, kMemTempJobAlloc)(kMemTempJobAlloc);
    m_Context->nodeQueue = &m_Queue;
    m_Context->worldToCamera.SetIdentity();
}

// Undoes the setup from users to used: the context points at the queue, nodes hold material
// references, and materials point at shaders. The mapper and the device go only after all of
// these.
void RenderLoopTestScene::TearDown()
{
    s_Current = nullptr;
    if (m_Context != nullptr)
        m_Context->Release();
    m_Queue.Clear(false);
    // Drops the reference from MakeMaterial; the ones AddNode took belong to the nodes and go with
    // the queue.
    for (SharedMaterialData* material : m_Materials)
        material->Release();
    for (Shader* shader : m_Shaders)
        DestroySingleObject(shader);
    m_Mapper.Remove();
    DestroyGfxDevice();
    ShaderTestEngine::TearDown();
}

Shader* RenderLoopTestScene::MakeShader(std::initializer_list<std::initializer_list<const char*>> subShaders,
                                        const char* queue,
                                        std::initializer_list<std::pair<const char*, const char*>> tags)
{
    ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
    for (const std::initializer_list<const char*>& passes : subShaders)
    {
        SubShader* sub = TEVRA_NEW(SubShader, kMemShader)();
        for (const char* lightMode : passes)
        {
            ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
            pass->m_Name = lightMode != nullptr ? lightMode : "UNNAMED";
            if (lightMode != nullptr)
                pass->m_Tags[kTagLightMode] = ShaderTags::GetTagID(lightMode);
            GiveRenderLoopTestProgram(pass, kShaderStageVertex);
            GiveRenderLoopTestProgram(pass, kShaderStageFragment);
            // Runs after the tag and both programs are set, so that it sees the finished pass.
            pass->ComputeTypeAndFlags();
            sub->AddPass(pass);
        }
        if (queue != nullptr)
            sub->m_Tags[ShaderTags::GetTagID("Queue")] = ShaderTags::GetTagID(queue);
        // Applied after the queue, so a "Queue" pair given here replaces the queue argument.
        for (const auto& tag : tags)
            sub->m_Tags[ShaderTags::GetTagID(tag.first)] = ShaderTags::GetTagID(tag.second);
        runtime->AddSubShader(sub);
    }
    Shader* shader = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(shader);
    // The count of shaders made so far keeps names distinct within a test: "Test/RenderLoop0",
    // then "Test/RenderLoop1".
    const std::string name = "Test/RenderLoop" + std::to_string(m_Shaders.size());
    shader->SetName(name.c_str());
    shader->GetParsedForm()->m_Name = name.c_str();
    runtime->m_Name = name.c_str();
    shader->SetRuntimeShader(runtime);
    shader->PostBuild();
    m_Mapper.Get()->AddShader(shader);
    m_Shaders.push_back(shader);
    return shader;
}

// The scene owns the returned view's first reference, so callers must not release it.
SharedMaterialData* RenderLoopTestScene::MakeMaterial(Shader* shader, int32_t materialID)
{
    SharedMaterialData* material = TEVRA_NEW(SharedMaterialData, kMemShader)(kMemShader);
    material->shader = shader;
    material->materialID = materialID;
    material->SetFlag(SharedMaterialData::kBuilt, true);
    m_Materials.push_back(material);
    return material;
}

uint32_t RenderLoopTestScene::AddNode(std::initializer_list<SharedMaterialData*> materials, const Vector3f& position,
                                      std::initializer_list<int32_t> customQueues)
{
    std::vector<RenderNodeMaterialEntry> entries;
    std::vector<int32_t> queues(customQueues);
    for (SharedMaterialData* material : materials)
    {
        material->AddRef();
        const size_t slot = entries.size();
        // Queues pair with materials by position: three materials with queues {2000} get 2000, -1
        // and -1. Surplus queues are ignored.
        entries.push_back(RenderNodeMaterialEntry{material, slot < queues.size() ? queues[slot] : -1});
    }
    // The node keeps a raw pointer into this inner vector. Growing the outer vector moves the
    // inner ones without relocating their elements, so earlier nodes' pointers stay valid, but an
    // inner vector must not be resized later.
    m_MaterialEntries.push_back(std::move(entries));
    const uint32_t index = m_Queue.GetNodeCount();
    // Growing the array may move the nodes, so don't hold a reference from Node() across a call to
    // AddNode.
    m_Queue.GetNodeArray().resize_initialized(index + 1, RenderNode{});
    RenderNode& node = m_Queue.GetNode(index);
    node.transformInfo.worldMatrix.SetIdentity();
    node.transformInfo.worldMatrix.SetPosition(position);
    // The second vector is the half-size: a node at z = -2 spans -2.5 to -1.5.
    node.transformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
    node.rendererData.lightmapIndex = 0xFFFF;
    node.rendererData.lightmapIndexDynamic = 0xFFFF;
    node.rendererData.sortingGroupData = 0xFFFFFFFFu;
    node.materialCount = int32_t(m_MaterialEntries.back().size());
    node.materials = m_MaterialEntries.back().data();
    // Differs per node (100, 101, ...); a test that wants nodes to share a batch gives them the
    // same word itself.
    node.meshWord = int32_t(100 + index);
    node.drawCallback = &RenderLoopSceneDrawOne;
    node.batchDrawCallback = &RenderLoopSceneDrawBatch;
    return index;
}
