// Command-buffer draws on a recording null device: renderer draws through the renderer's render
// node (world matrix, clamped sub-mesh), mesh draws through a node of their own with the recorded
// matrix and property block, procedural draws in their four forms; every pass for -1, the one
// asked for otherwise, nothing and a message for a pass outside the shader, and nothing for a
// destroyed renderer or mesh; indirect instanced mesh draws only with a material that instances. The matrices in place before come back afterwards.
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ProgramDeviceDouble.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A program-making device double that keeps each draw with the world matrix and the shared sheet
// it ran with.
class CommandBufferDrawRecorder : public ProgramDeviceDouble
{
public:
    // One recorded draw. The number fields are reused by kind: a direct draw keeps its index or
    // vertex count and its instance count, an indirect one keeps the argument buffer's ID in count
    // and the byte offset in instances. An indirect draw of buffer 41 at offset 16 therefore reads
    // as count 41, instances 16.
    struct Draw
    {
        std::string kind;
        int topology = 0;
        int count = 0;
        int instances = 0;
        int firstIndex = 0;
        Matrix4x4f world;
        // Compared by address only and not owned, so it tells which sheet was bound and nothing of
        // what the sheet held.
        const ShaderPropertySheet* sheet = nullptr;
    };
    // The dynamic vertex buffer is destroyed here, while this class's overrides are still in
    // force; from a base destructor virtual calls would no longer reach them.
    ~CommandBufferDrawRecorder() override { DestroyDynamicVBO(); }
    // Every override that draws ends here. The world matrix is copied at the moment of the draw,
    // so putting the old matrix back after the buffer does not change what was recorded.
    void Note(const char* kind, int topology, int count, int instances, int firstIndex = 0)
    {
        Draw draw;
        draw.kind = kind;
        draw.topology = topology;
        draw.count = count;
        draw.instances = instances;
        draw.firstIndex = firstIndex;
        draw.world = GetWorldMatrix();
        // The sheet bound last stays noted until another is bound; clearing the list of draws does
        // not reset it.
        draw.sheet = sheet;
        draws.push_back(draw);
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        Note("procedural", topology, vertexCount, instanceCount);
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset) override
    {
        Note("procedural indirect", topology, int(arguments), int(offset));
    }
    void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer*, int indexCount, int instanceCount,
                               uint32_t) override
    {
        Note("indexed", topology, indexCount, instanceCount);
    }
    void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer*, ComputeBufferID arguments,
                                       uint32_t offset) override
    {
        Note("indexed indirect", topology, int(arguments), int(offset));
    }
    void DrawBuffers(GfxBuffer*, int, GfxBuffer* const*, const uint32_t*, int, const DrawBuffersRange* ranges,
                     int rangeCount, VertexDeclaration*) override
    {
        // One record per range, so a single device call with two ranges counts as two draws. A
        // range with an instance count of 0 is a plain draw and is noted as 1 instance.
        for (int i = 0; i < rangeCount; ++i)
            Note("buffers", ranges[i].topology, int(ranges[i].indexCount),
                 ranges[i].instanceCount != 0 ? int(ranges[i].instanceCount) : 1, int(ranges[i].firstIndexByte));
    }
    void DrawBuffersIndirect(GfxBuffer*, int, GfxBuffer* const*, const uint32_t*, int, VertexDeclaration*,
                             ComputeBufferID arguments, uint32_t offset) override
    {
        // This call carries no topology, so 0 is noted in its place.
        Note("buffers indirect", 0, int(arguments), int(offset));
    }
    // Keeps the address alone: the sheet's owner has to keep it alive for as long as a test
    // compares against it.
    void SetShaderPropertiesShared(const ShaderPropertySheet& shared) override { sheet = &shared; }

    std::vector<Draw> draws;
    const ShaderPropertySheet* sheet = nullptr;
};

// Puts the recorder in place of the current device and gives each test an empty command buffer and
// a material whose shader has two passes. A test records draws, calls Run and reads
// m_Recorder.draws. Tests may change the graphics caps freely, since TearDown writes the saved
// copy back.
class CommandBufferDrawTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        m_Previous = &GetGfxDevice();
        // The recorder goes in before the shader and the material are made, so any device work
        // they cause lands on it and not on the previous device.
        SetGfxDevice(&m_Recorder);
        m_Buffer = RenderingCommandBuffer::Create(kMemRenderer, "Draws");
        // Two passes make the pass argument visible in the number of draws: -1 gives two, 0 or 1
        // gives one, and 2 is the first index outside the shader.
        m_Shader = MakeShader(2);
        m_Material = Material::CreateMaterial(m_Shader, 0);
    }
    void TearDown() override
    {
        m_Buffer->Release();
        // Objects are kept by instance ID because a test may destroy one itself; its ID then gives
        // null here and it is skipped instead of being destroyed twice.
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        // The material goes before the shader it was made from, and both go while the recorder is
        // still the current device.
        DestroySingleObject(m_Material);
        DestroySingleObject(m_Shader);
        SetGfxDevice(m_Previous);
        GetGraphicsCaps() = m_SavedCaps;
        MeshTest::TearDown();
    }
    // A shader of one sub-shader whose passes each run a vertex and a fragment program.
    static Shader* MakeShader(int passCount)
    {
        // Builds from the inside out and hands each part on: variants to their program, programs
        // to the pass state, passes to the sub-shader, that to the runtime shader, and the runtime
        // shader to the Shader object. The caller destroys only the Shader.
        ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
        SubShader* sub = TEVRA_NEW(SubShader, kMemShader)();
        for (int p = 0; p < passCount; ++p)
        {
            ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
            for (int stage : {int(kShaderStageVertex), int(kShaderStageFragment)})
            {
                ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, -1, 1);
                const uint8_t code[2] = {uint8_t('S'), 0};
                ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)(
                    "Test/Draws", 4, code, sizeof(code), &pass->m_UsedProperties, ShaderKeywordSet());
                if (stage == kShaderStageVertex)
                    variant->m_ChannelMask = 0x5;
                program->AddVariant(variant);
                pass->m_State.SetProgram(stage, program);
                // Gives up the reference held since creation; the pass state goes on using the
                // program.
                program->Release();
            }
            pass->ComputeTypeAndFlags();
            sub->AddPass(pass);
        }
        runtime->AddSubShader(sub);
        Shader* shader = NewObjectUnregistered<Shader>();
        // The object was made unregistered; it needs an instance ID before anything can look it up
        // by one.
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName("Test/Draws");
        shader->SetRuntimeShader(runtime);
        return shader;
    }
    // A mesh of two sub-meshes: one triangle, then two.
    Mesh* TwoSubMeshes()
    {
        // The sub-meshes differ in index count, 3 against 6, so a test can tell from a draw's
        // count alone which of them was drawn.
        Mesh* mesh = NewMesh();
        const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(2, false);
        const uint32_t first[] = {0, 1, 2};
        const uint32_t second[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndices(first, 3, 0, kMeshTopologyTriangles, 0, 0));
        EXPECT_TRUE(mesh->SetIndices(second, 6, 1, kMeshTopologyTriangles, 0, 0));
        return mesh;
    }
    // Builds a game object whose renderer draws the mesh with the fixture's material. The position
    // becomes the translation column of the world matrix that the draw should carry.
    MeshRenderer& MakeRenderer(Mesh* mesh, const Vector3f& position)
    {
        GameObject* go = CreateGameObject("Drawn", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        go->QueryComponent<Transform>()->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterial(m_Material);
        return renderer;
    }
    // Flags of 0 ask for the device state to be put back. The buffer's lists are resolved anew on
    // each call, so a test can change or destroy an object between two runs of the same recording.
    void Run() { ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue); }
    // Comparing this whole list checks the number of draws, their order and their form in one
    // step.
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const CommandBufferDrawRecorder::Draw& draw : m_Recorder.draws)
            kinds.push_back(draw.kind);
        return kinds;
    }

    CommandBufferDrawRecorder m_Recorder;
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_Previous = nullptr;
    RenderingCommandBuffer* m_Buffer = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    ShaderPassContext m_Context;
    // Instance IDs of the game objects from MakeRenderer, destroyed in TearDown.
    std::vector<int32_t> m_Objects;
    LogCapture m_Log;
};
} // namespace

// The draw asks for sub-mesh 7 and pass 1. The mesh has sub-meshes 0 and 1, so 7 is clamped to 1,
// which has 6 indices, and a single pass gives a single draw.
TEST_F(CommandBufferDrawTest, ARendererDrawsItsNodeWithItsWorldMatrixAndTheSubMeshClampedToItsMesh)
{
    Mesh* mesh = TwoSubMeshes();
    MeshRenderer& renderer = MakeRenderer(mesh, Vector3f(3, 4, 5));
    m_Buffer->DrawRenderer(renderer.GetInstanceID(), m_Material->GetInstanceID(), 7, 1);
    Matrix4x4f before;
    // A matrix unlike the renderer's own (-1, -2, -3 against 3, 4, 5), so the checks can tell the
    // matrix used for the draw from the one put back after it.
    before.SetTranslate(Vector3f(-1, -2, -3));
    m_Recorder.SetWorldMatrix(before);
    Run();
    // An ASSERT, because the next line reads draws[0], which does not exist if nothing was drawn.
    ASSERT_EQ(Kinds(), std::vector<std::string>{"buffers"}) << m_Log.Text();
    const CommandBufferDrawRecorder::Draw& draw = m_Recorder.draws[0];
    EXPECT_EQ(draw.count, 6) << "sub-mesh 7 of a renderer drawing two sub-meshes is its last";
    EXPECT_FLOAT_EQ(draw.world.Get(0, 3), 3.0f);
    EXPECT_FLOAT_EQ(draw.world.Get(1, 3), 4.0f);
    EXPECT_FLOAT_EQ(draw.world.Get(2, 3), 5.0f);
    EXPECT_FLOAT_EQ(m_Recorder.GetWorldMatrix().Get(0, 3), -1.0f) << "the world matrix from before comes back";

    // Once destroyed, the same buffer draws nothing.
    m_Recorder.draws.clear();
    // The buffer is not recorded again. It names the renderer by instance ID, and that ID no
    // longer resolves when the second run prepares its state.
    DestroyObjectHighLevel(renderer.GetGameObjectPtr());
    Run();
    EXPECT_TRUE(m_Recorder.draws.empty());
}

// Runs one mesh draw per case with a different pass index on a shader of two passes. -1 is the one
// negative value that means every pass: -3 is refused just like 2.
TEST_F(CommandBufferDrawTest, DrawsRunEveryPassForMinusOneTheAskedPassOtherwiseAndNoneOutsideTheShader)
{
    Mesh* mesh = TwoSubMeshes();
    const struct
    {
        int pass;
        size_t draws;
        const char* message; // null: nothing reported
    } cases[] = {
        {-1, 2, nullptr},
        {1, 1, nullptr},
        {2, 0, "RenderingCommandBuffer: invalid pass index 2 in DrawMesh"},
        {-3, 0, "RenderingCommandBuffer: invalid pass index -3 in DrawMesh"},
    };
    for (const auto& c : cases)
    {
        m_Recorder.draws.clear();
        // Without this the draws of the earlier cases would stay in the stream and run again.
        m_Buffer->Clear();
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(0, 7, 0));
        m_Buffer->DrawMesh(mesh->GetInstanceID(), matrix, m_Material->GetInstanceID(), 0, c.pass, nullptr);
        Run();
        EXPECT_EQ(m_Recorder.draws.size(), c.draws) << c.pass;
        for (const CommandBufferDrawRecorder::Draw& draw : m_Recorder.draws)
        {
            EXPECT_EQ(draw.count, 3) << "sub-mesh 0";
            EXPECT_FLOAT_EQ(draw.world.Get(1, 3), 7.0f);
        }
        if (c.message != nullptr)
        {
            // The log is shared by all cases, but the message carries the pass index, so one
            // refused case cannot stand in for the other.
            EXPECT_TRUE(m_Log.Contains(c.message)) << m_Log.Text();
        }
    }
}

// First a draw of sub-mesh 1 with a property block, recognised by the block's address and by 6
// indices. Then two draws that cannot be resolved, one for the material and one for the mesh.
TEST_F(CommandBufferDrawTest, AMeshDrawBindsItsPropertyBlockAndAMissingMeshOrMaterialDrawsNothing)
{
    Mesh* mesh = TwoSubMeshes();
    ShaderPropertySheet* block = ShaderPropertySheet::Create(kMemShader);
    m_Buffer->DrawMesh(mesh->GetInstanceID(), Matrix4x4f::identity, m_Material->GetInstanceID(), 1, 0, block);
    Run();
    ASSERT_EQ(Kinds(), std::vector<std::string>{"buffers"}) << m_Log.Text();
    EXPECT_EQ(m_Recorder.draws[0].sheet, block);
    EXPECT_EQ(m_Recorder.draws[0].count, 6);
    block->Release();

    m_Recorder.draws.clear();
    m_Buffer->Clear();
    // Material ID 0 names no material, while the mesh is a valid one, so the material alone keeps
    // this draw from happening.
    m_Buffer->DrawMesh(mesh->GetInstanceID(), Matrix4x4f::identity, 0, 0, -1, nullptr);
    Mesh* gone = NewMesh();
    const int32_t goneID = gone->GetInstanceID();
    m_Buffer->DrawMesh(goneID, Matrix4x4f::identity, m_Material->GetInstanceID(), 0, -1, nullptr);
    // Destroyed after recording and before the run, so the stream holds an ID that was good when
    // it was written.
    DestroySingleObject(gone);
    Run();
    EXPECT_TRUE(m_Recorder.draws.empty());
}

// Six records give five draws: the last asks for pass 5 of a two-pass shader and is reported
// instead. The expected table follows the order of recording.
TEST_F(CommandBufferDrawTest, ProceduralDrawsDrawInTheirFourFormsWithTheRecordedMatrix)
{
    GetGraphicsCaps().hasInstancing = true;
    GetGraphicsCaps().hasIndirectDraw = true;
    GfxBufferDesc desc;
    // 24 bytes at 2 bytes an index make 12 indices, just what the indexed draw below asks for.
    desc.size = 24;
    desc.stride = 2;
    desc.target = kGfxBufferTargetIndex;
    GfxBuffer* indices = m_Recorder.CreateBuffer(desc);
    ASSERT_NE(indices, nullptr);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(2, 0, 0));
    const int32_t material = m_Material->GetInstanceID();
    m_Buffer->DrawProcedural(matrix, material, 0, kPrimitiveTriangles, 9, 2, nullptr);
    m_Buffer->DrawProceduralIndexed(indices, matrix, material, 0, kPrimitiveLines, 12, 3, nullptr);
    // Without an index buffer the indexed form falls back to a plain procedural draw, with the 6
    // indices taken as 6 vertices.
    m_Buffer->DrawProceduralIndexed(nullptr, matrix, material, 0, kPrimitiveTriangles, 6, 1, nullptr);
    // 41 and 42 are mere argument buffer IDs that the recorder writes down; no such buffers are
    // made. They come back as count, with the offsets 16 and 32 as instances.
    m_Buffer->DrawProceduralIndirect(matrix, material, 1, kPrimitiveTriangles, 41, 16, nullptr);
    m_Buffer->DrawProceduralIndexedIndirect(indices, matrix, material, 1, kPrimitiveTriangles, 42, 32, nullptr);
    m_Buffer->DrawProcedural(matrix, material, 5, kPrimitiveTriangles, 3, 1, nullptr);
    Run();
    // Deleted only after the run, since the recorded commands refer to this buffer. The stream
    // still names it afterwards and must not be run again.
    m_Recorder.DeleteBuffer(indices);
    const struct
    {
        const char* kind;
        int topology, count, instances;
    } expected[] = {
        {"procedural", kPrimitiveTriangles, 9, 2},
        {"indexed", kPrimitiveLines, 12, 3},
        {"procedural", kPrimitiveTriangles, 6, 1},
        {"procedural indirect", kPrimitiveTriangles, 41, 16},
        {"indexed indirect", kPrimitiveTriangles, 42, 32},
    };
    // The sizes must agree before the loop, which indexes the draws by the table's length.
    ASSERT_EQ(m_Recorder.draws.size(), std::size(expected)) << m_Log.Text();
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const CommandBufferDrawRecorder::Draw& draw = m_Recorder.draws[i];
        EXPECT_EQ(draw.kind, expected[i].kind) << i;
        EXPECT_EQ(draw.topology, expected[i].topology) << i;
        EXPECT_EQ(draw.count, expected[i].count) << i;
        EXPECT_EQ(draw.instances, expected[i].instances) << i;
        EXPECT_FLOAT_EQ(draw.world.Get(0, 3), 2.0f) << i;
    }
    EXPECT_TRUE(m_Log.Contains("RenderingCommandBuffer: invalid pass index 5 in DrawProcedural"));
}

// The same recording is run twice and only the material's instancing switch changes in between,
// which shows that the switch is looked at on each run and not when the draw is recorded.
TEST_F(CommandBufferDrawTest, AnIndirectInstancedMeshDrawNeedsAnInstancingMaterialAndLeavesTheKeywordsAsTheyWere)
{
    Mesh* mesh = TwoSubMeshes();
    ShaderPropertySheet* block = ShaderPropertySheet::Create(kMemShader);
    m_Buffer->DrawMeshInstancedIndirect(mesh->GetInstanceID(), 0, m_Material->GetInstanceID(), 1, 77, 12, block);
    Run();
    EXPECT_TRUE(m_Recorder.draws.empty()) << "the material does not enable instancing";
    // The report names DrawMeshInstanced for the indirect form as well, so that is the text to
    // look for.
    EXPECT_TRUE(m_Log.Contains("CommandBuffer: material '" + std::string(m_Material->GetName()) +
                               "' cannot be used with DrawMeshInstanced because it doesn't enable instancing."))
        << m_Log.Text();

    m_Material->SetEnableInstancingVariants(true);
    Run();
    ASSERT_EQ(Kinds(), std::vector<std::string>{"buffers indirect"}) << m_Log.Text();
    EXPECT_EQ(m_Recorder.draws[0].count, 77) << "the argument buffer";
    EXPECT_EQ(m_Recorder.draws[0].instances, 12) << "and its offset";
    EXPECT_EQ(m_Recorder.draws[0].sheet, block);
    // The pass context outlives the run; a keyword left on in it would choose other shader
    // variants for whatever is drawn next with it.
    EXPECT_TRUE(m_Context.keywords.IsEmpty()) << "the procedural-instancing keyword is off again";
    block->Release();
}

// An instanced mesh draw sets an instancing batcher up per applied pass and draws the block's
// instances at once; passes whose variants have no instancing buffers, and draws without a
// block, draw nothing.
TEST_F(CommandBufferDrawTest, AnInstancedMeshDrawDrawsTheBlocksInstancesThroughEachPassesInstancingBuffers)
{
    // The caps have to be filled in before UpdateInstancingSupport reads them. The renderer type
    // passed there differs from the null device's, and the call near the end of the test undoes
    // it.
    GetGraphicsCaps().hasInstancing = true;
    GetGraphicsCaps().maxConstantBufferSize = 65536;
    UpdateInstancingSupport(GetGraphicsCaps(), kGfxRendererOpenGLES3x);
    // Pass 0 gets an "INSTANCING_ON" vertex variant with a buffer of 8 object matrices.
    ShaderPass& pass = *m_Shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    const uint8_t code[2] = {uint8_t('S'), 0};
    ShaderKeywordSet instancing;
    // The variant without keywords from MakeShader stays in the program; this one is added beside
    // it for draws with the instancing keyword on. Pass 1 gets no such variant and so cannot take
    // part.
    instancing.Enable(kInstancingOnKeyword);
    ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)("Test/Draws", 4, code, sizeof(code),
                                                                       &pass.m_UsedProperties, instancing);
    variant->m_ChannelMask = 0x5;
    ShaderPropertyNameSet names;
    // Each element is one 4x4 float matrix of 64 bytes, and 8 of them fill the 512-byte buffer.
    // The three instances drawn below fit one batch, hence one draw call.
    const int cb = variant->m_Parameters.AddConstantBuffer("TevraInstancingProps", 64 * 8, 0, &names);
    const int array = variant->m_Parameters.AddStructParam("TevraInstancingPropsArray", 0, 64, 8, cb, &names);
    variant->m_Parameters.AddMatrixParam("tevra_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, array, 0, &names);
    variant->m_Parameters.MakeReady();
    pass.m_State.GetProgram(kShaderStageVertex)->AddVariant(variant);
    // MakeShader worked out the pass's flags before this variant existed, so this one is set by
    // hand.
    pass.m_HasInstancingVariant = true;
    m_Material->SetEnableInstancingVariants(true);

    Mesh* mesh = TwoSubMeshes();
    ShaderPropertySheet* block = ShaderPropertySheet::Create(kMemShader);
    std::vector<Matrix4x4f> matrices(3);
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
    // The block's array has the same name as the variant's matrix parameter. Its length, 3, is
    // where the draw's instance count comes from.
    block->SetArrayProperty(FastPropertyName::FromName("tevra_ObjectToWorldArray").index, kShaderPropMatrix,
                            matrices.data(), int(matrices.size()));
    // Pass -1 tries both passes, and only pass 0 has instancing buffers. The second record names
    // pass 0 but has no block, so one draw remains from the two records.
    m_Buffer->DrawMeshInstanced(mesh->GetInstanceID(), 1, m_Material->GetInstanceID(), -1, block);
    m_Buffer->DrawMeshInstanced(mesh->GetInstanceID(), 1, m_Material->GetInstanceID(), 0, nullptr);
    Run();
    // Undone before the first ASSERT, which leaves the test at once on failure. TearDown restores
    // the caps but does not call this.
    UpdateInstancingSupport(m_SavedCaps, kGfxRendererNull);
    ASSERT_EQ(Kinds(), std::vector<std::string>{"buffers"}) << "pass 1 has no instancing buffers\n" << m_Log.Text();
    EXPECT_EQ(m_Recorder.draws[0].count, 6) << "sub-mesh 1";
    EXPECT_EQ(m_Recorder.draws[0].instances, 3);
    EXPECT_TRUE(m_Log.Contains("RenderingCommandBuffer: DrawMeshInstanced without instance data is not drawn (in Draws)"));
    EXPECT_FALSE(m_Log.Contains("is not executed on this device"));
    EXPECT_TRUE(m_Context.keywords.IsEmpty()) << "the instancing keyword is off again";
    block->Release();
}
