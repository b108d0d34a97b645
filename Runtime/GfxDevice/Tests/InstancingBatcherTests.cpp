// The instancing batcher: support flags per renderer, what Init learns from a pass's programs,
// property sheet compatibility, and how draws are split, sized, packed and issued.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancedDrawCallData.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/GfxDevice/Tests/CapturingGfxDevice.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Tests/TestRenderNodes.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The index is the same number the batcher keeps for a property or buffer name, so tests can
// compare it with name map entries and with the low 32 bits of a buffer key, and can use it to
// fill property sheets.
int32_t Id(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// Sets the support flags as the device of renderer with these caps would, and restores the
// installed device's afterwards.
struct SupportScope
{
    // The flags are global state that decides whether a batcher's instance count is flexible and
    // how large it is, so a scope has to be created before the batcher it is meant for. A negative
    // maxInstanceCount is the default, for renderers where the count limit plays no part.
    SupportScope(int renderer, int maxConstantBufferSize, int maxInstanceCount = -1)
    {
        GraphicsCaps caps;
        caps.hasInstancing = true;
        caps.maxConstantBufferSize = maxConstantBufferSize;
        caps.maxInstanceCount = maxInstanceCount;
        UpdateInstancingSupport(caps, renderer);
    }
    // This reinstalls the null renderer's flags rather than the ones found on entry, so scopes do
    // not nest: after an inner one ends, the outer one's renderer is no longer in force.
    ~SupportScope() { UpdateInstancingSupport(GetGraphicsCaps(), kGfxRendererNull); }
};

// A vertex program whose instancing buffer holds one struct array of the given size: the object
// matrix at 0 and "_Color" at 64 (stride 80), plus an ordinary "_Glossiness".
GpuProgramParameters MakeProgram(int arraySize, bool withColor = true)
{
    GpuProgramParameters params;
    ShaderPropertyNameSet names;
    const int stride = withColor ? 80 : 64;
    // The buffer is sized for the whole array, for example 80 * 64 = 5120 bytes for 64 structs
    // with colour. An arraySize of 0 still gets room for one struct, so the buffer is not empty.
    const int cb =
        params.AddConstantBuffer("TevraInstancingProps", stride * (arraySize > 0 ? arraySize : 1), 0, &names);
    const int array = params.AddStructParam("TevraInstancingPropsArray", 0, stride, arraySize, cb, &names);
    params.AddMatrixParam("tevra_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, array, 0, &names);
    if (withColor)
        params.AddVectorParam("_Color", 64, 0, 0, 4, cb, array, &names);
    // Buffer and struct index are both -1, so this value lies outside the instancing buffer. It
    // gives the program an ordinary property, one that a sheet may not override if its draws are
    // to be instanced.
    params.AddVectorParam("_Glossiness", 0, 0, 0, 1, -1, -1, &names);
    // The parameters are complete only here: each program in these tests calls MakeReady after its
    // last Add call and before a batcher's Init reads it.
    params.MakeReady();
    return params;
}

// A batcher built from one vertex program.
struct ProgramBatcher
{
    // The program is moved into the member first and Init is given the address of that member, not
    // of the parameter, which is gone once the constructor returns. The member also stands before
    // the batcher, so it is destroyed after it.
    explicit ProgramBatcher(GpuProgramParameters parameters) : program(std::move(parameters))
    {
        // Only the first of the six stages is given; the remaining pointers are null by aggregate
        // initialisation, and Init has to pass over them.
        const GpuProgramParameters* stages[6] = {&program};
        batcher.Init(stages, nullptr);
    }
    GpuProgramParameters program;
    InstancingBatcher batcher;
};

// Each row installs one combination of caps and renderer and reads everything back through the
// global getters. Bit 0 of the flags is plain support; bits 1 and 2 together mean that the
// flexible instance count is capped.
TEST(InstancingSupport, FlagsFollowTheCapsAndTheRenderer)
{
    struct Case
    {
        int renderer;
        bool instancing;
        int maxConstantBufferSize;
        uint32_t flags;
        uint32_t clampedSize;
        int32_t maxInstances;
    };
    // A buffer size of 1 << 20 is clamped to 65536, and a size of 0 leaves Metal with bit 0 alone.
    // Without instancing even a 65536 byte limit reads back as 0.
    const Case cases[] = {
        {kGfxRendererMetal, true, 65536, 0xB, 65536, -1},
        {kGfxRendererMetal, true, 1 << 20, 0xB, 65536, -1},
        {kGfxRendererMetal, true, 0, 0x1, 0, -1},
        {kGfxRendererOpenGLES3x, true, 16384, 0x7, 16384, 700},
        {kGfxRendererOpenGLCore, true, 16384, 0x7, 16384, 700},
        {kGfxRendererD3D11, true, 65536, 0x3, 65536, -1},
        {kGfxRendererNull, true, 16384, 0x1, 16384, -1},
        {kGfxRendererOpenGLES20, true, 16384, 0x1, 16384, -1},
        {kGfxRendererMetal, false, 65536, 0x0, 0, -1},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.hasInstancing = c.instancing;
        caps.maxConstantBufferSize = c.maxConstantBufferSize;
        // Every row is offered the same limit of 700, but just the two OpenGL rows with flags 0x7
        // report it. The others read back -1, so the limit is dropped where it does not apply.
        caps.maxInstanceCount = 700;
        UpdateInstancingSupport(caps, c.renderer);
        EXPECT_EQ(GetInstancingSupportFlags(), c.flags) << c.renderer;
        EXPECT_EQ(GetInstancingMaxConstantBufferSize(), c.clampedSize) << c.renderer;
        EXPECT_EQ(GetInstancingMaxInstanceCount(), c.maxInstances) << c.renderer;
        EXPECT_EQ(IsInstancingSupported(), (c.flags & 1) != 0) << c.renderer;
        // Both bits are needed: 0x7 & 6 is 6 and counts as capped, while Metal's 0xB & 6 is 2 and
        // does not.
        EXPECT_EQ(IsFlexibleInstanceCountCapped(), (c.flags & 6) == 6) << c.renderer;
    }
    // No SupportScope is used here, so the installed device's flags have to be put back by hand or
    // the last row's would leak into later tests.
    UpdateInstancingSupport(GetGraphicsCaps(), kGfxRendererNull);
}

// The starting set has both instancing keywords on, so a mode has to clear the one it does not
// want as well as set its own. Keyword 3 has nothing to do with instancing and must come through
// unchanged.
TEST(InstancingSupport, KeywordsFollowTheMode)
{
    ShaderKeywordSet start;
    start.Enable(kInstancingOnKeyword);
    start.Enable(kProceduralInstancingOnKeyword);
    start.Enable(3);
    // Mode 1 selects instancing and mode 2 procedural instancing. A value outside the known modes,
    // here 7, gives the same result as 0: both keywords off.
    const struct
    {
        int mode;
        bool instancing, procedural;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {7, false, false}};
    for (const auto& c : cases)
    {
        const ShaderKeywordSet result = SetInstancingKeywords(start, c.mode);
        EXPECT_EQ(result.IsEnabled(kInstancingOnKeyword), c.instancing) << c.mode;
        EXPECT_EQ(result.IsEnabled(kProceduralInstancingOnKeyword), c.procedural) << c.mode;
        EXPECT_TRUE(result.IsEnabled(3)) << c.mode;
        // KeepInstancingKeywords has the same signature but ignores the mode, so even mode 0
        // leaves both keywords on.
        EXPECT_EQ(KeepInstancingKeywords(start, c.mode), start);
    }
}

// An array of 2 on a device with flexible counts is not taken as the limit; the count comes from
// how many structs fit in the largest constant buffer. An array of 500 stays at its declared size
// although 65536 bytes would hold more, and so does any array without flexible support.
TEST(InstancingBatcher, TheInstanceCountComesFromTheArrayOrTheBufferSize)
{
    struct Case
    {
        const char* label;
        int renderer;
        int arraySize;
        bool withColor;
        bool flexible;
        uint32_t maxInstances;
    };
    const Case cases[] = {
        // 65536 bytes, stride 64, last property at 0: 1024 instances.
        {"Metal, array of 2", kGfxRendererMetal, 2, false, true, 1024},
        // The last-ending property is the colour at 64: (65536 - 64) / 80.
        {"Metal, array of 2 with colour", kGfxRendererMetal, 2, true, true, 818},
        {"Metal, array of 500", kGfxRendererMetal, 500, true, false, 500},
        {"null device, array of 2", kGfxRendererNull, 2, true, false, 2},
    };
    for (const Case& c : cases)
    {
        SupportScope support(c.renderer, 65536);
        // The batcher is built inside the scope because its count depends on the support flags in
        // force: the same array of 2 gives 818 instances on Metal and 2 on the null device.
        ProgramBatcher batcherFixture(MakeProgram(c.arraySize, c.withColor));
        InstancingBatcher& batcher = batcherFixture.batcher;
        EXPECT_EQ(batcher.IsFlexibleCount(), c.flexible) << c.label;
        EXPECT_EQ(batcher.GetMaxInstances(), c.maxInstances) << c.label;
        // The mask is the same with and without the colour, so the one bit set comes from the
        // object matrix; a material property adds nothing to it.
        EXPECT_EQ(batcher.GetBuiltinMask(), 1u << 14) << c.label;
        ASSERT_EQ(batcher.GetBufferKeys().size(), 1u) << c.label;
        // A buffer key holds the name index in its low 32 bits and the size in bytes in its high
        // 32 bits. Only the name half is compared here.
        EXPECT_EQ(batcher.GetBufferKeys()[0] & 0xFFFFFFFFu, static_cast<uint32_t>(Id("TevraInstancingProps")));
        // This is an index into the batcher's properties: 1 for the colour, which ends at 80, or 0
        // for the matrix when it is alone and ends at 64. That property fixes how many bytes the
        // last instance needs.
        EXPECT_EQ(batcher.GetLastEndingProperties()[0], c.withColor ? 1u : 0u) << c.label;
    }
}

TEST(InstancingBatcher, NameMapListsInstancedShapesAndOrdinaryValuesOnce)
{
    GpuProgramParameters program;
    ShaderPropertyNameSet names;
    const int cb = program.AddConstantBuffer("TevraInstancingA", 4096, 0, &names);
    const int array = program.AddStructParam("Props", 0, 96, 32, cb, &names);
    program.AddVectorParam("_MapScalar", 0, 0, 0, 1, cb, array, &names);
    program.AddVectorParam("_MapVector", 16, 0, 0, 4, cb, array, &names);
    program.AddMatrixParam("_MapMatrix", 32, 0, 0, 4, 4, cb, array, 0, &names);
    const int ordinary = program.AddConstantBuffer("Material", 32, 1, &names);
    program.AddVectorParam("_MapOrdinary", 0, 0, 0, 4, ordinary, -1, &names);
    // The name also exists in the instanced struct. The map must keep one entry for it with the
    // instanced kind 1, not the ordinary kind 3.
    program.AddVectorParam("_MapVector", 16, 0, 0, 4, ordinary, -1, &names);
    program.MakeReady();
    // The same program fills stages 0 and 4, so each name is met twice, yet the map must still
    // hold four entries.
    const GpuProgramParameters* stages[6] = {&program, nullptr, nullptr, nullptr, &program};

    InstancingBatcher batcher;
    batcher.Init(stages, nullptr);
    EXPECT_EQ(batcher.GetMaxInstances(), 32u);
    const auto& map = batcher.GetNameMap();
    std::vector<std::pair<int32_t, int32_t>> expected = {
        {Id("_MapScalar"), 0}, {Id("_MapVector"), 1}, {Id("_MapMatrix"), 2}, {Id("_MapOrdinary"), 3}};
    // The map is ordered by name index. Indices are handed out when names are registered, so the
    // expected order is sorted at run time instead of being written down.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(map.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(map[i].nameID, expected[i].first) << i;
        EXPECT_EQ(map[i].kind, expected[i].second) << i;
    }
}

// Two shapes are refused: an array that is not inside a struct (size 16, struct index -1) and a
// struct that is not an array (size 0). With both buffers left out nothing is instanced, which is
// reported as kNoInstancing and an empty property list.
TEST(InstancingBatcher, BuffersItCannotUseAreReportedAndLeftOut)
{
    GpuProgramParameters program;
    ShaderPropertyNameSet names;
    const int plain = program.AddConstantBuffer("TevraInstancingPlain", 256, 0, &names);
    program.AddVectorParam("_PlainArray", 0, 16, 0, 1, plain, -1, &names);
    const int single = program.AddConstantBuffer("TevraInstancingSingle", 256, 1, &names);
    const int notArray = program.AddStructParam("SingleStruct", 0, 16, 0, single, &names);
    program.AddVectorParam("_SingleColor", 0, 0, 0, 4, single, notArray, &names);
    program.MakeReady();
    const GpuProgramParameters* stages[6] = {&program};

    // The capture has to start before Init, since the messages are logged while the programs are
    // read.
    LogCapture capture;
    InstancingBatcher batcher;
    batcher.Init(stages, nullptr);
    EXPECT_TRUE(capture.Contains("Instancing: CB 'TevraInstancingPlain' has non-struct arrays. Ignoring."));
    EXPECT_TRUE(capture.Contains(
        "Instancing: Ignore non-array property 'SingleStruct' declared in CB 'TevraInstancingSingle'."));
    EXPECT_EQ(batcher.GetMaxInstances(), InstancingBatcher::kNoInstancing);
    EXPECT_TRUE(batcher.GetProperties().IsEmpty());
}

TEST(InstancingBatcher, CompatibleSheetsHoldOnlySingleValuesOfTheInstancedShape)
{
    ProgramBatcher batcherFixture(MakeProgram(64));
    InstancingBatcher& batcher = batcherFixture.batcher;

    const float color[4] = {1, 0, 0, 1};
    struct Case
    {
        const char* label;
        void (*fill)(ShaderPropertySheet&, const float*);
        bool compatible;
    };
    // A name the program does not know is harmless, but a known name must match the instanced
    // shape, so "_Color" passes as a vector and fails as a float. Arrays and textures are refused
    // even when the program has no property of that name, as with "_Tints" and "_MainTex".
    const Case cases[] = {
        {"empty", [](ShaderPropertySheet&, const float*) {}, true},
        {"instanced colour", [](ShaderPropertySheet& s, const float* c) { s.SetVector(Id("_Color"), c, 0); }, true},
        {"unrelated float", [](ShaderPropertySheet& s, const float*) { s.SetFloat(Id("_Unrelated"), 0, 1); }, true},
        {"colour as a float", [](ShaderPropertySheet& s, const float*) { s.SetFloat(Id("_Color"), 0, 1); }, false},
        {"ordinary value", [](ShaderPropertySheet& s, const float*) { s.SetFloat(Id("_Glossiness"), 0, 1); }, false},
        {"array",
         [](ShaderPropertySheet& s, const float* c)
         {
             s.SetArrayProperty(Id("_Tints"), kShaderPropVector, c, 1);
             s.SetArrayProperty(Id("_Weights"), kShaderPropFloat, c, 3);
         },
         false},
        {"texture", [](ShaderPropertySheet& s, const float*) { s.SetTextureByID(Id("_MainTex"), 5, 2, 0); }, false},
    };
    for (const Case& c : cases)
    {
        // Each row gets a new sheet; values left over from an earlier row would make later ones
        // incompatible.
        ShaderPropertySheet sheet(kMemShader);
        c.fill(sheet, color);
        EXPECT_EQ(batcher.IsCompatible(sheet), c.compatible) << c.label;
    }
}

// The function is given a number of slots and returns how many whole instances fit, along with the
// slot offset of each kind of lighting data within an instance, or -1 if the program does not use
// it.
TEST(InstancingBatcher, LightingStrideCountsTheSlotsOfEachInstance)
{
    struct Case
    {
        std::vector<const char*> members;
        int slots, instances, sh, occlusion, lightmap;
    };
    // An instance takes one slot for its item, seven for spherical harmonics, one for occlusion
    // and two for lightmaps. With all three that is 1 + 7 + 1 + 2 = 11, so 22 slots hold 2
    // instances with offsets 1, 8 and 9. With harmonics alone, 17 / 8 leaves one slot over and
    // still gives 2.
    const Case cases[] = {
        {{}, 10, 10, -1, -1, -1},
        {{"tevra_SHBrArray"}, 17, 2, 1, -1, -1},
        {{"tevra_ProbesOcclusionArray"}, 9, 4, -1, 1, -1},
        {{"tevra_SHArArray", "tevra_ProbesOcclusionArray", "tevra_LightmapSTArray"}, 22, 2, 1, 8, 9},
        {{"tevra_DynamicLightmapSTArray"}, 6, 2, -1, -1, 1},
    };
    for (const Case& c : cases)
    {
        GpuProgramParameters program;
        ShaderPropertyNameSet names;
        const int cb = program.AddConstantBuffer("TevraInstancingLight", 4096, 0, &names);
        const int array = program.AddStructParam("Light", 0, 128, 16, cb, &names);
        program.AddMatrixParam("tevra_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, array, 0, &names);
        // Members follow the 64 byte matrix at steps of 16 bytes; three of them end at 112, inside
        // the struct's stride of 128.
        for (size_t m = 0; m < c.members.size(); ++m)
            program.AddVectorParam(c.members[m], static_cast<int>(64 + 16 * m), 0, 0, 4, cb, array, &names);
        program.MakeReady();
        const GpuProgramParameters* stages[6] = {&program};
        InstancingBatcher batcher;
        batcher.Init(stages, nullptr);
        int sh = -1, occlusion = -1, lightmap = -1;
        EXPECT_EQ(batcher.GetLightingStride(c.slots, &sh, &occlusion, &lightmap), c.instances) << c.slots;
        EXPECT_EQ(sh, c.sh) << c.slots;
        EXPECT_EQ(occlusion, c.occlusion) << c.slots;
        EXPECT_EQ(lightmap, c.lightmap) << c.slots;
    }
}

// One quad mesh for procedural draws and render nodes.
struct MeshFixture
{
    SharedMeshData shared;
    MeshRenderingData data;
    MeshRenderingData other;

    // The records point at the shared member of this same object, so the fixture is handed on by
    // reference; a copy's records would still refer to the original.
    MeshFixture()
    {
        SubMesh quad;
        quad.indexCount = 6;
        quad.vertexCount = 4;
        shared.m_SubMeshes.push_back(quad);
        {
            VertexChannelsInfo layout{};
            layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
            layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
            layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, 0, 2};
            shared.m_VertexData.SetChannels(layout, 0);
        }
        data.mesh = &shared;
        data.streamCount = 1;
        // The copy is made last, so both records describe the same drawable quad at different
        // addresses. A test can then change one of them without touching the other.
        other = data;
    }
};

// Matrices are stored column by column, so the x translation is float 12, at byte 48. There is no
// bounds check: the caller must know that 52 bytes are present from structOffset on.
float MatrixTranslationX(const std::vector<uint8_t>& bytes, size_t structOffset)
{
    float x;
    std::memcpy(&x, bytes.data() + structOffset + 48, 4);
    return x;
}

TEST(InstancingBatcher, AThousandProceduralInstancesDrawInTwoChunksOfFiveHundred)
{
    ProgramBatcher batcherFixture(MakeProgram(500, false));
    InstancingBatcher& batcher = batcherFixture.batcher;
    ASSERT_EQ(batcher.GetMaxInstances(), 500u);

    ShaderPropertySheet sheet(kMemShader);
    std::vector<Matrix4x4f> matrices(1000, Matrix4x4f::identity);
    // Each matrix carries its own index as x translation, so an uploaded matrix tells which
    // instance it came from.
    for (int i = 0; i < 1000; ++i)
        matrices[static_cast<size_t>(i)].Get(0, 3) = static_cast<float>(i);
    // Arrays hold at most 1023 elements, so 1000 fit in one property.
    sheet.SetArrayProperty(Id("tevra_ObjectToWorldArray"), kShaderPropMatrix, matrices.data(), 1000);
    sheet.SetFloat(Id("_Glossiness"), 0, 0.25f);

    MeshFixture mesh;
    CapturingDevice device;
    // No argument carries the 1000; the count comes from the length of the matrix array in the
    // sheet.
    batcher.RenderProcedural(device, sheet, false, mesh.data, 0, 1, nullptr, -1);

    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].instanceCount, 500u);
    EXPECT_EQ(device.draws[0].baseInstance, 0u);
    EXPECT_EQ(device.draws[1].instanceCount, 500u);
    EXPECT_EQ(device.draws[1].baseInstance, 500u);
    EXPECT_EQ(device.draws[1].indexCount, 6u);
    // The base ID is set once for both chunks. They are told apart by baseInstance, 0 and then
    // 500, which also continues the numbering across the split.
    ASSERT_EQ(device.baseInstanceIDs.size(), 1u);
    EXPECT_EQ(device.baseInstanceIDs[0], 0.0f);
    ASSERT_EQ(device.uploads.size(), 2u);
    // An upload ends with the last property of its last instance, not with a full stride: (n - 1)
    // * stride + end. Here the two agree, giving 32000 bytes.
    EXPECT_EQ(device.uploads[1].bytes.size(), 499u * 64u + 64u);
    EXPECT_EQ(MatrixTranslationX(device.uploads[1].bytes, 0), 500.0f);
    EXPECT_EQ(MatrixTranslationX(device.uploads[1].bytes, 499 * 64), 999.0f);
    EXPECT_TRUE(device.bindings.empty()) << "fixed-size arrays are never rebound";
}

// RenderInstances calls this to fill the draw buffers for a run; returning false makes it skip the
// run. Note that the mask and the sub-mesh index change places in the inner call.
bool PrepareFixtureDraw(GfxDevice& device, const MeshRenderingData* mesh, uint32_t channelMask, int subMeshIndex,
                        MeshDrawBuffers& out)
{
    return mesh != nullptr && mesh->streamCount > 0 && mesh->PrepareDraw(device, subMeshIndex, channelMask, out);
}

// Render nodes drawing meshes by ID; each instance is one slot (no lighting built-ins).
struct NodeBatch
{
    // The node array is a reference into the queue, so the queue has to be declared first, and
    // nodes changed here are the ones the batcher looks up.
    RenderNodeQueue queue{kMemTempAlloc};
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    std::vector<InstanceEntrySlot> slots;

    NodeBatch(const std::vector<int>& meshIDs, const std::vector<int>& subMeshes, MeshFixture& mesh)
        : slots(meshIDs.size())
    {
        nodes.resize_initialized(meshIDs.size(), MakeTestRenderNode());
        for (size_t i = 0; i < meshIDs.size(); ++i)
        {
            nodes[i].meshWord = meshIDs[i];
            // A negative mesh ID picks the second mesh record, so a test can mix drawable and
            // undrawable nodes.
            nodes[i].customData = meshIDs[i] < 0 ? &mesh.other : &mesh.data;
            nodes[i].transformInfo.worldMatrix.Get(0, 3) = static_cast<float>(i);
            // Slot i names node i, and subMeshes is indexed alongside meshIDs, so it needs at
            // least as many entries.
            WriteBatchItem(slots[i], RenderBatchItem{static_cast<uint32_t>(i), subMeshes[i], 0, 0});
        }
    }
};

TEST(InstancingBatcher, RunsSplitAtMeshesSubMeshesAndFullBatches)
{
    ProgramBatcher batcherFixture(MakeProgram(4, false));
    InstancingBatcher& batcher = batcherFixture.batcher;
    ASSERT_EQ(batcher.GetMaxInstances(), 4u);

    MeshFixture mesh;
    NodeBatch batch({7, 7, 7, 9, 9, 9, 9, 9, 7, 7, 7}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, mesh);
    CapturingDevice device;
    batcher.RenderInstances(device, batch.queue, batch.slots.data(), static_cast<int>(batch.slots.size()), 1,
                            &PrepareFixtureDraw);

    // Batches of 4, 4 and 3 instances; runs 7x3 | 9x1 in the first, 9x4 in the second, then
    // 7x2 and 7 (sub-mesh 1) x1 in the third.
    const std::vector<uint32_t> counts = {3, 1, 4, 2, 1};
    // A base ID is the run's first position in its batch plus 0.5: the single 9 follows three 7s
    // and gets 3.5. It restarts with every batch, as the data is uploaded anew.
    const std::vector<float> baseIDs = {0.5f, 3.5f, 0.5f, 0.5f, 2.5f};
    ASSERT_EQ(device.draws.size(), counts.size());
    for (size_t d = 0; d < counts.size(); ++d)
    {
        EXPECT_EQ(device.draws[d].instanceCount, counts[d]) << d;
        EXPECT_EQ(device.baseInstanceIDs[d], baseIDs[d]) << d;
    }
    ASSERT_EQ(device.uploads.size(), 3u);
    EXPECT_EQ(device.uploads[2].bytes.size(), 3u * 64u);
    // The second batch holds nodes 4 to 7, so its matrices carry x = 4, 5, 6 and 7 in item order.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(MatrixTranslationX(device.uploads[1].bytes, static_cast<size_t>(64 * k)), 4.0f + k) << k;
    // One read fence is taken per uploaded batch, not per draw: three here for five draws.
    EXPECT_EQ(batch.queue.GetReadFenceCount(), 3u);
    EXPECT_EQ(device.CountCalls("SetBackfaceMode"), 1u) << "per-instance matrices: only the winding is set";
}

TEST(InstancingBatcher, RunsWhoseMeshCannotBePreparedAreSkipped)
{
    ProgramBatcher batcherFixture(MakeProgram(16, false));
    InstancingBatcher& batcher = batcherFixture.batcher;

    MeshFixture mesh;
    mesh.other.streamCount = 0; // cannot be drawn
    NodeBatch batch({1, 1, -2, -2, 3}, {0, 0, 0, 0, 0}, mesh);
    CapturingDevice device;
    batcher.RenderInstances(device, batch.queue, batch.slots.data(), 5, 1, &PrepareFixtureDraw);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].instanceCount, 2u);
    EXPECT_EQ(device.draws[1].instanceCount, 1u);
    // The skipped run still takes up positions 2 and 3 in the upload, so the last run starts at 4.
    // Closing the gap would make it read the wrong matrices.
    EXPECT_EQ(device.baseInstanceIDs[1], 4.5f);
}

TEST(InstancingBatcher, AnItemNamingNoNodeRefusesTheBatch)
{
    ProgramBatcher batcherFixture(MakeProgram(16, false));
    InstancingBatcher& batcher = batcherFixture.batcher;
    MeshFixture mesh;
    NodeBatch batch({1, 1}, {0, 0}, mesh);
    // The queue has two nodes, so index 9 is out of range. The valid item in slot 0 is not drawn
    // either, because the batch is refused as a whole.
    WriteBatchItem(batch.slots[1], RenderBatchItem{9, 0, 0, 0});
    CapturingDevice device;
    LogCapture capture;
    batcher.RenderInstances(device, batch.queue, batch.slots.data(), 2, 1, &PrepareFixtureDraw);
    EXPECT_TRUE(capture.Contains("names render node 9 of 2"));
    EXPECT_TRUE(device.draws.empty());
}

TEST(InstancingBatcher, FlexibleBuffersAreBoundAtTheirDrawSizeAndReleasedAfterwards)
{
    struct Case
    {
        const char* label;
        int renderer;
        uint32_t boundSize;
        int boundInstances;
    };
    // 10 instances of stride 80 ending at 80: 800 bytes exactly on Metal; on OpenGL ES 3 rounded
    // to 32 instances (2560 bytes) and up to 4096.
    const Case cases[] = {{"Metal", kGfxRendererMetal, 800, 10}, {"OpenGL ES 3", kGfxRendererOpenGLES3x, 4096, 32}};
    for (const Case& c : cases)
    {
        // The scope covers drawing as well as Init, so the support flags stay the same while the
        // bound size is chosen.
        SupportScope support(c.renderer, 16384, 4096);
        ProgramBatcher batcherFixture(MakeProgram(2));
        InstancingBatcher& batcher = batcherFixture.batcher;
        ASSERT_TRUE(batcher.IsFlexibleCount()) << c.label;
        // The key is read before drawing, as the value the batcher must report as previous and
        // bind again at the end.
        const uint64_t declared = batcher.GetBufferKeys()[0];

        MeshFixture mesh;
        NodeBatch batch(std::vector<int>(10, 1), std::vector<int>(10, 0), mesh);
        CapturingDevice device;
        batcher.RenderInstances(device, batch.queue, batch.slots.data(), 10, 1, &PrepareFixtureDraw);
        // The first binding swaps in the size for this draw and the second goes back to the
        // declared key with an instance count of 0. Without the second, later draws would find the
        // buffer at the wrong size.
        ASSERT_EQ(device.bindings.size(), 2u) << c.label;
        EXPECT_EQ(device.bindings[0].keys[0] >> 32, c.boundSize) << c.label;
        EXPECT_EQ(device.bindings[0].keys[0] & 0xFFFFFFFFu, declared & 0xFFFFFFFFu) << c.label;
        EXPECT_EQ(device.bindings[0].previous[0], declared) << c.label;
        EXPECT_EQ(device.bindings[0].instances, c.boundInstances) << c.label;
        EXPECT_EQ(device.bindings[1].keys[0], declared) << c.label;
        EXPECT_EQ(device.bindings[1].instances, 0) << c.label;
        ASSERT_EQ(device.uploads.size(), 1u);
        // Just the bytes of the 10 real instances are uploaded, even where the bound range is
        // rounded up to 4096.
        EXPECT_EQ(device.uploads[0].bytes.size(), 800u) << c.label;
    }
}

TEST(InstancingBatcher, DefaultBuffersHoldEveryPropertysDefault)
{
    ShaderPropertySheet unused(kMemShader);
    {
        ProgramBatcher fixedFixture(MakeProgram(64));
        InstancingBatcher& fixed = fixedFixture.batcher;
        CapturingDevice device;
        // Fixed-size buffers need no defaults, so the call returns false and uploads nothing.
        EXPECT_FALSE(fixed.SetupDefaultBuffers(device));
        EXPECT_TRUE(device.uploads.empty());
    }
    SupportScope support(kGfxRendererMetal, 4096);
    ProgramBatcher flexibleFixture(MakeProgram(2));
    InstancingBatcher& flexible = flexibleFixture.batcher;
    CapturingDevice device;
    ASSERT_TRUE(flexible.SetupDefaultBuffers(device));
    ASSERT_EQ(device.uploads.size(), 1u);
    const uint32_t instances = flexible.GetMaxInstances();
    // With a 4096 byte limit the count is (4096 - 64) / 80 = 50, so the upload is 49 * 80 + 80 =
    // 4000 bytes and covers the largest batch.
    EXPECT_EQ(device.uploads[0].bytes.size(), (instances - 1) * 80u + 80u);
    for (size_t b = 0; b < device.uploads[0].bytes.size(); ++b)
        ASSERT_EQ(device.uploads[0].bytes[b], 0u) << b;
}
} // namespace
