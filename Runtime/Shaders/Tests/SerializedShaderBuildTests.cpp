// Building the runtime shader from the parsed form on the OpenGL ES 3 and Metal devices: which
// variants, passes and sub-shaders survive the device's tier, capabilities and limits, how passes
// are shared and named, what the render state becomes, and what a shader left with nothing says.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/Shaders/SerializedShaderBuild.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderBuildTestFixture.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// gtest runs every TEST_P below twice, with GetParam() being the int of one renderer or the other.
// The expectations are shared, and the cases that differ ask IsMetal().
INSTANTIATE_TEST_SUITE_P(OpenGLES3AndMetal, ShaderBuildTest,
                         testing::Values(int(kGfxRendererOpenGLES3x), int(kGfxRendererMetal)));

// Variants of another tier or needing a capability the device lacks are dropped without a word;
// the other variants of the program still serve the pass.
TEST_P(ShaderBuildTest, VariantsFollowTheTierAndTheCapabilityBits)
{
    // One extra vertex variant and the device it meets. tier and requirements go into the variant,
    // deviceTier into the caps, and built says whether the variant is expected to survive.
    struct Case
    {
        int tier;
        int requirements;
        int deviceTier;
        bool built;
    };
    // Tiers 0 to 2 must equal the device's, so 1 on 2 and 2 on 1 both fail. Tier 3 passes on
    // devices of tier 0, 1 and 2 alike. A single missing capability bit is enough to refuse:
    // 0x4000 alone is built, but 0x4000 | 0x200000 is not.
    const Case kCases[] = {
        {1, 0, 1, true},         {1, 0, 2, false},
        {2, 0, 1, false},        {2, 0, 2, true},
        {3, 0, 0, true},         {3, 0, 2, true},
        {0, 0, 0, true},         {3, 0x4000, 1, true},
        {3, 0x40, 1, true}, // bits the caps hold
        {3, 0x200000, 1, false}, {3, 0x4000 | 0x200000, 1, false},
    };
    for (const Case& c : kCases)
    {
        GetGraphicsCaps().activeTier = c.deviceTier;
        SerializedPass pass = Pass("P");
        // The odd variant is added beside the one Pass already supplies. The pass therefore stays
        // valid when the odd one is dropped, and the variant count tells the two outcomes apart.
        SerializedSubProgram odd = Variant(kProgramSlotVertex);
        odd.m_ShaderHardwareTier = c.tier;
        odd.m_ShaderRequirements = c.requirements;
        // Keyword 3 marks the odd variant, so that it can be recognised after the build.
        odd.m_KeywordSet.Enable(3);
        pass.m_Programs[kProgramSlotVertex].m_SubPrograms.push_back(odd);
        LogCapture capture;
        Shader* shader = Build("Tevra/Tiers", Form({pass}));
        // The log must stay empty in the refused cases too, since losing a variant to its tier or
        // requirements is normal and not worth a message.
        EXPECT_EQ("", capture.Text()) << "tier " << c.tier;
        ASSERT_TRUE(shader->IsSupported());
        const ShaderProgram* vertex = FirstPass(*shader).m_State.GetProgram(kShaderStageVertex);
        ASSERT_NE(nullptr, vertex);
        EXPECT_EQ(c.built ? 2 : 1, vertex->GetVariantCount()) << "tier " << c.tier << " on " << c.deviceTier;
        // Variants keep their stored order: the plain one is at 0 and the odd one, pushed last, at
        // 1.
        if (c.built)
        {
            EXPECT_TRUE(vertex->GetVariantKeywords(1).IsEnabled(3));
        }
    }
}

// "<shader>/<pass>": the shader's own name may hold "/" (the text splits at the last one), and the
// pass name matches without regard to case; the pass is shared, not copied.
TEST_P(ShaderBuildTest, UsePassesSplitAtTheLastSlashAndMatchPassNamesInAnyCase)
{
    // The library has to be built before its users, because a use pass refers to it by shader
    // name. Its own name holds two slashes, which a split at the first slash would cut wrongly.
    Shader* library = Build("Tevra/Library/Base", Form({Pass("ShadowCaster", "ShadowCaster"), Pass("Other")}));
    ASSERT_TRUE(library->IsSupported());
    // The address is kept because sharing is checked by pointer identity; an equal copy of the
    // pass would fail the test.
    const ShaderPass* shared = &FirstPass(*library);

    struct Case
    {
        const char* useName;
        bool found;
    };
    // "Tevra/Library/ShadowCaster" splits into shader "Tevra/Library" and pass "ShadowCaster", and
    // no shader of that name is built here. The last two names have no shader part at all, one for
    // want of a slash and one because nothing stands before it.
    const Case kCases[] = {
        {"Tevra/Library/Base/SHADOWcaster", true},
        {"Tevra/Library/Base/shadowcaster", true},
        {"Tevra/Library/Base/Missing", false},
        {"Tevra/Library/ShadowCaster", false},
        {"ShadowCaster", false},
        {"/ShadowCaster", false},
    };
    for (const Case& c : kCases)
    {
        SerializedPass use;
        use.m_Type = kSerializedPassUse;
        use.m_UseName = c.useName;
        // The use pass follows an ordinary pass in the same sub-shader. If the use cannot be
        // resolved the whole sub-shader goes, "Base" included, rather than being built with a pass
        // short.
        SerializedShader form = Form({Pass("Base", "ForwardBase"), use});
        // A second sub-shader keeps the shader supported when the first is dropped.
        form.m_SubShaders.push_back(Form({Pass("Plain")}).m_SubShaders[0]);
        LogCapture capture;
        Shader* shader = Build("Tevra/User", form);
        ASSERT_TRUE(shader->IsSupported()) << c.useName;
        const ShaderImpl& runtime = *shader->GetRuntimeShader();
        if (!c.found)
        {
            // One sub-shader is left, and its first pass must be "Plain". This shows that the
            // sub-shader with the failed use was the one removed and that the second moved up to
            // index 0.
            ASSERT_EQ(1, runtime.GetSubShaderCount()) << c.useName;
            EXPECT_EQ("Plain", std::string(runtime.GetSubShader(0).GetPass(0)->m_Name.c_str()));
            continue;
        }
        ASSERT_EQ(2, runtime.GetSubShaderCount()) << c.useName;
        const SubShader& first = runtime.GetSubShader(0);
        ASSERT_EQ(2, first.GetPassCount());
        // Each user that finds the pass adds a reference to it. With the library's own reference
        // and the two matching names above, the count checked after the loop is 1 + 2 = 3.
        EXPECT_EQ(shared, first.GetPass(1)) << c.useName;
        // The shared pass enters the user's light-mode table at its position there, 1, although it
        // is pass 0 in the library.
        EXPECT_EQ(1, first.GetPassIndexByLightMode(kTagShadowCaster));
    }
    // Every user above is still alive and holds its reference.
    EXPECT_EQ(3, shared->GetRefCount());
}

// Shadow casters draw with the shadow bias instead of constant offsets of 1, 1; other offsets, and
// offsets of other passes, are kept.
TEST_P(ShaderBuildTest, ShadowCasterOffsetsOfOneAndOneBecomeZero)
{
    // stateLightMode goes into the tags of the pass's state, apart from the light mode handed to
    // Pass. That one is "ShadowCaster" in every case, so the differing results show that the
    // state's tag decides.
    struct Case
    {
        const char* stateLightMode;
        float units, factor;
        const char* unitsProperty;
        float expectedUnits, expectedFactor;
    };
    // Both offsets have to be exactly 1 for the change to apply: 1, 2 and 2, 1 come through
    // untouched. The tag's case does not matter, and a state without the tag keeps 1, 1.
    const Case kCases[] = {
        {"ShadowCaster", 1, 1, nullptr, 0, 0},  {"SHADOWCASTER", 1, 1, nullptr, 0, 0},
        {"ShadowCaster", 1, 2, nullptr, 1, 2},  {"ShadowCaster", 2, 1, nullptr, 2, 1},
        {"ForwardBase", 1, 1, nullptr, 1, 1},   {nullptr, 1, 1, nullptr, 1, 1},
        {"ShadowCaster", 1, 1, "_Units", 0, 1}, // a property-driven offset stays a reference
    };
    for (const Case& c : kCases)
    {
        SerializedPass pass = Pass("Caster", "ShadowCaster");
        if (c.stateLightMode != nullptr)
            pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::GetTagID(c.stateLightMode);
        // The constants are set even when a property name follows. The last case thus holds both a
        // value of 1 and a name for the units, and the name must win.
        pass.m_State.offsetUnits.val = c.units;
        pass.m_State.offsetFactor.val = c.factor;
        if (c.unitsProperty != nullptr)
            pass.m_State.offsetUnits.name.Init(c.unitsProperty);
        Shader* shader = Build("Tevra/Caster", Form({pass}));
        ASSERT_TRUE(shader->IsSupported());
        const ShaderState& state = FirstPass(*shader).m_State;
        // With the units driven by "_Units", the factor stays at 1. The pair is zeroed together or
        // not at all, and a referenced value does not count as a constant 1.
        EXPECT_FLOAT_EQ(c.expectedFactor, GetShaderStateValueConstant(state.offsetFactor));
        if (c.unitsProperty != nullptr)
        {
            EXPECT_EQ(FastPropertyName::FromName(c.unitsProperty).index, GetShaderStateValueName(state.offsetUnits));
            // The conversion gives the raw stored word. It has to be 0 here although the
            // serialized value beside the name was 1, so expectedUnits is not what this case
            // compares.
            EXPECT_EQ(0u, uint32_t(state.offsetUnits)) << "a reference carries no constant";
        }
        else
            EXPECT_FLOAT_EQ(c.expectedUnits, GetShaderStateValueConstant(state.offsetUnits));
    }
}

TEST_P(ShaderBuildTest, RenderStateValuesAreConstantsOrPropertyReferences)
{
    SerializedPass pass = Pass("State");
    // zTest has a value and no name, while culling and stencilRef have names. The two forms are
    // told apart later by the name index, which is -1 for a constant.
    pass.m_State.zTest = SerializedShaderFloatValue(4);
    pass.m_State.culling.name.Init("_Cull");
    pass.m_State.stencilRef.name.Init("_StencilRef");
    pass.m_State.stencilOpFront.comp = SerializedShaderFloatValue(3);
    pass.m_State.rtBlend[0].blendOp = SerializedShaderFloatValue(2);
    // Target 1 gets a value different from target 0's, and the pass does not turn on
    // rtSeparateBlend. The built state must therefore show 0 for target 1, neither its own 1 nor
    // target 0's 2.
    pass.m_State.rtBlend[1].blendOp = SerializedShaderFloatValue(1);
    pass.m_State.gpuProgramID = 12;
    Shader* shader = Build("Tevra/State", Form({pass}));
    ASSERT_TRUE(shader->IsSupported());
    const ShaderPass& built = FirstPass(*shader);
    const ShaderState& state = built.m_State;
    EXPECT_EQ(-1, GetShaderStateValueName(state.zTest));
    EXPECT_FLOAT_EQ(4, GetShaderStateValueConstant(state.zTest));
    const int32_t cull = FastPropertyName::FromName("_Cull").index;
    const int32_t stencilRef = FastPropertyName::FromName("_StencilRef").index;
    EXPECT_EQ(cull, GetShaderStateValueName(state.culling));
    EXPECT_EQ(stencilRef, GetShaderStateValueName(state.stencilRef));
    EXPECT_FLOAT_EQ(3, GetShaderStateValueConstant(state.stencilOpFront.comp));
    EXPECT_FLOAT_EQ(2, GetShaderStateValueConstant(state.rtBlend[0].blendOp));
    // Without separate blending only target 0 is taken.
    EXPECT_FLOAT_EQ(0, GetShaderStateValueConstant(state.rtBlend[1].blendOp));
    EXPECT_EQ(12, state.gpuProgramID);
    // Both names are read by the state; the pass's and the shader's lists hold them.
    const ShaderPropertyNameSet& used = built.m_UsedProperties;
    EXPECT_NE(used.end(), std::find(used.begin(), used.end(), cull));
    EXPECT_NE(used.end(), std::find(used.begin(), used.end(), stencilRef));
    const ShaderPropertyNameSet& shaderNames = shader->GetRuntimeShader()->GetStatePropertyNames();
    EXPECT_NE(shaderNames.end(), std::find(shaderNames.begin(), shaderNames.end(), cull));
    // The test adds neither "_Cull" nor "_StencilRef" to the form's declared properties, and the
    // state has to notice that it reads names the shader does not declare.
    EXPECT_TRUE(state.HasUndeclaredStateProperty());
}

TEST_P(ShaderBuildTest, BuiltPassHasTheStateObjectsOfTheGlobalValues)
{
    // The context and its value must exist before Build, because the state objects made during the
    // build resolve "_GlobalZWrite" from the global sheet.
    ASSERT_TRUE(CreateGlobalShaderPassContext());
    const int32_t zWrite = FastPropertyName::FromName("_GlobalZWrite").index;
    GetGlobalShaderPassContextPtr()->properties.SetFloat(zWrite, 0, 0.0f);
    SerializedPass pass = Pass("Global");
    pass.m_State.zWrite.name.Init("_GlobalZWrite");
    // zTest stays a constant, so one depth state combines both sources: the write flag from the
    // sheet and the compare function from the pass.
    pass.m_State.zTest = SerializedShaderFloatValue(3);
    Shader* shader = Build("Tevra/GlobalState", Form({pass}));
    const ShaderState& state = FirstPass(*shader).m_State;
    // Building alone creates one set of device states, filed under key 0, before anything has been
    // drawn.
    ASSERT_EQ(1, state.GetDeviceStateCount());
    const ShaderDeviceStates* states = state.FindDeviceStates(0);
    ASSERT_NE(nullptr, states);
    EXPECT_EQ(0u, states->key);
    EXPECT_EQ(0, states->depth->sourceState.depthWrite) << "from the global sheet";
    EXPECT_EQ(3, states->depth->sourceState.depthFunc);
    // The context is shared by the whole process, so it is deleted once the checks are done and
    // its value of 0 does not reach later tests.
    DeleteGlobalShaderPassContext();
}

// The light-mode table holds the first pass of each light mode; a LightMode without a value is
// warned about by pass name.
TEST_P(ShaderBuildTest, LightModeTableKeepsTheFirstPassAndWarnsOfAnEmptyLightMode)
{
    LogCapture capture;
    // The passes get indices 0 to 3 in this order. "ForwardBase" and "FORWARDBASE" give the same
    // tag, so Base1 and Base2 compete for one entry and the earlier pass holds it.
    Shader* shader =
        Build("Tevra/Modes",
              Form({Pass("Base1", "ForwardBase"), Pass("Base2", "FORWARDBASE"), Pass("Empty", ""), Pass("Unlit")}));
    ASSERT_TRUE(shader->IsSupported());
    const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
    EXPECT_EQ(0, sub.GetPassIndexByLightMode(ShaderTags::GetTagID("ForwardBase")));
    // A pass without a LightMode is listed as default unlit. The answer 3 also shows that "Empty"
    // at index 2 is not listed so: the first pass wins, and it would have taken the entry.
    EXPECT_EQ(3, sub.GetPassIndexByLightMode(kPassTypeTagIDs[kPassSRPDefaultUnlit]));
    EXPECT_EQ(-1, sub.GetPassIndexByLightMode(kTagShadowCaster));
    EXPECT_EQ(1u, CountOccurrences(capture.Text(), "Pass 'Empty' has unknown LightMode\n")) << capture.Text();
}

// Metal programs of older data bind their channels from 0 instead of 13: one warning, and the
// inputs are renumbered from the lowest.
TEST_P(ShaderBuildTest, OldMetalVertexInputsAreRenumberedWithOneWarning)
{
    if (!IsMetal())
        GTEST_SKIP() << "Metal programs only";
    struct Case
    {
        std::vector<std::pair<int, int>> bindings; // source, target
        size_t warnings;
        std::vector<int> slots; // per source 0..3
    };
    // The expected minimum starts at 13 and falls with each lower target. For targets 2, 1, 0 it
    // goes 13, 2, 1, 0, which makes three warnings. A slot is the target less the final minimum:
    // with 13 and 14 the inputs get slots 0 and 1. Sources that are not bound give -1.
    const Case kCases[] = {
        {{{0, 0}, {1, 1}}, 1, {0, 1, -1, -1}},
        {{{0, 13}, {3, 14}}, 0, {0, -1, -1, 1}},
        {{{0, 2}, {1, 1}, {2, 0}}, 3, {2, 1, 0, -1}}, // each lower target warns
        {{{0, 13}, {1, 40}}, 0, {0, -1, -1, -1}},     // 27 past the lowest: no slot
    };
    for (const Case& c : kCases)
    {
        SerializedPass pass = Pass("Inputs");
        SerializedSubProgram& vertex = pass.m_Programs[kProgramSlotVertex].m_SubPrograms[0];
        for (const auto& [source, target] : c.bindings)
            vertex.m_Channels.Bind(source, target);
        LogCapture capture;
        Shader* shader = Build("Tevra/Inputs", Form({pass}));
        ASSERT_TRUE(shader->IsSupported());
        EXPECT_EQ(c.warnings, CountOccurrences(capture.Text(), "Encountered vertex attr ")) << capture.Text();
        // This picks out the first case, whose first binding has target 0, so the exact text with
        // "attr 0" and "13" can be checked. In the third case the first warning names another
        // target.
        if (c.bindings[0].second == 0 && c.bindings.size() == 2)
        {
            EXPECT_TRUE(capture.Contains("Encountered vertex attr 0 (expecting minimum to be 13). Assuming old "
                                         "AssetBundle and renumbering shader input bindings."));
        }
        // The slots are read from the built vertex variant, indexed by source and not by the order
        // of binding.
        const ShaderSubProgram& built = FirstPass(*shader).m_State.GetProgram(kShaderStageVertex)->GetVariant(0);
        for (int source = 0; source < 4; ++source)
            EXPECT_EQ(c.slots[size_t(source)], built.m_InputSlots[source]) << "source " << source;
    }
}

// A variant sampling more textures than the device has units is dropped with a warning; the limit
// itself is fine.
TEST_P(ShaderBuildTest, AVariantWithMoreTexturesThanUnitsIsDropped)
{
    // The limit is set here so that the two counts fall on either side of it: 31 textures just fit
    // and 32 are one too many.
    GetGraphicsCaps().maxTextureUnits = 31;
    for (int textures : {31, 32})
    {
        SerializedPass pass = Pass("Textured");
        SerializedSubProgram& fragment = pass.m_Programs[kProgramSlotFragment].m_SubPrograms[0];
        for (int i = 0; i < textures; ++i)
        {
            // Each texture gets its own name and index, so the parameters count as separate
            // textures.
            SerializedSubProgram::TextureParameter& texture = fragment.m_TextureParams.emplace_back();
            texture.m_NameText = ("_Tex" + std::to_string(i)).c_str();
            texture.m_Index = i;
        }
        LogCapture capture;
        Shader* shader = Build("Tevra/Textured", Form({pass}));
        const bool dropped = textures > 31;
        // Comparing with dropped tests both directions: the message must appear for 32 textures
        // and must be absent for 31.
        EXPECT_EQ(dropped, capture.Contains("Shader 'Tevra/Textured' uses 32 texture parameters, more than the 31 "
                                            "supported by the current graphics device."))
            << capture.Text();
        // The textured variant is the fragment stage's only one. Losing it leaves the pass without
        // a fragment program, and the shader, which has no other pass, becomes unsupported.
        EXPECT_EQ(!dropped, shader->IsSupported());
        if (!dropped)
        {
            EXPECT_EQ(31u, FirstPass(*shader)
                               .m_State.GetProgram(kShaderStageFragment)
                               ->GetVariant(0)
                               .m_Parameters.GetTextureParams()
                               .size());
        }
    }
}

// A shader whose only variants cannot run is refused with the console lines (unless its parsed
// form silences the first), takes the default runtime shader and is not supported.
TEST_P(ShaderBuildTest, AShaderLosingEveryVariantIsUnsupported)
{
    for (bool silenced : {false, true})
    {
        SerializedPass pass = Pass("Lost");
        // The vertex stage's only variant asks for tier 2 and the device is on another tier, so
        // the stage ends up with no variant and the failure spreads up to the shader.
        pass.m_Programs[kProgramSlotVertex].m_SubPrograms[0].m_ShaderHardwareTier = 2;
        SerializedShader form = Form({pass});
        form.m_DisableNoSubshadersMessage = silenced;
        LogCapture capture;
        Shader* shader = Build("Tevra/Lost", form);
        // m_DisableNoSubshadersMessage silences this error alone. The warning about the default
        // shader, checked next, is logged either way.
        EXPECT_EQ(!silenced, capture.Contains("ERROR: Shader Shader is not supported on this GPU (none of "
                                              "subshaders/fallbacks are suitable)"))
            << capture.Text();
        EXPECT_TRUE(capture.Contains("WARNING: Shader Unsupported: 'Tevra/Lost' - Setting to default shader.\n"));
        EXPECT_FALSE(shader->IsSupported());
        // The refused shader does not keep a partly built runtime shader: it points at the shared
        // default one, and its parsed form reads back as null.
        EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
        EXPECT_EQ(nullptr, shader->GetParsedForm());
    }
}

TEST_P(ShaderBuildTest, StereoBuffersOfTheExpectedSizeAreTheEnginesOnMetal)
{
    // Sizes are rounded up to 16 before they are compared. 1085 becomes (1085 + 15) & ~15 = 1088
    // and matches the expected size, while 1072 is already a multiple of 16, stays as it is and
    // does not match.
    for (int size : {1085, 1072})
    {
        SerializedPass pass = Pass("Stereo");
        SerializedSubProgram& vertex = pass.m_Programs[kProgramSlotVertex].m_SubPrograms[0];
        vertex.m_ConstantBuffers.emplace_back().m_NameText = "TevraStereoGlobals";
        vertex.m_ConstantBuffers.back().m_Size = size;
        vertex.m_ConstantBuffers.emplace_back().m_NameText = "TevraInstancingProps";
        vertex.m_ConstantBuffers.back().m_Size = 64;
        // A binding entry is given for the instancing buffer and not for the stereo one, so the
        // first buffer's bind index is -1 and the second's is 3.
        SerializedSubProgram::BufferBinding& binding = vertex.m_ConstantBufferBindings.emplace_back();
        binding.m_NameText = "TevraInstancingProps";
        binding.m_Index = 3;
        LogCapture capture;
        Shader* shader = Build("Tevra/Stereo", Form({pass}));
        ASSERT_TRUE(shader->IsSupported());
        const auto& buffers =
            FirstPass(*shader).m_State.GetProgram(kShaderStageVertex)->GetVariant(0).m_Parameters.GetConstantBuffers();
        ASSERT_EQ(2u, buffers.size());
        EXPECT_EQ((size + 15) & ~15, buffers[0].m_Size);
        EXPECT_EQ(-1, buffers[0].m_BindIndex);
        // On OpenGL ES the stereo buffer is an ordinary one at both sizes and its size brings no
        // warning. On Metal the wrong size makes it ordinary as well, with the warning.
        const bool engine = IsMetal() && size == 1085;
        EXPECT_EQ(engine ? kConstantBufferEngine : kConstantBufferOrdinary, buffers[0].m_Kind) << size;
        EXPECT_EQ(IsMetal() && !engine,
                  capture.Contains("Expected size of TevraStereoGlobals constant buffer is 1088, but found 1072 in "
                                   "shader 'Tevra/Stereo'. Stereo rendering may not work."))
            << capture.Text();
        // The instancing buffer is recognised on both renderers, whatever became of the stereo
        // buffer next to it.
        EXPECT_EQ(kConstantBufferInstancing, buffers[1].m_Kind);
        EXPECT_EQ(3, buffers[1].m_BindIndex);
    }
}

// Property defaults land in the runtime shader's sheet: colours marked as authored in gamma space
// unless flagged linear, other kinds only when flagged gamma.
TEST_P(ShaderBuildTest, DeclaredPropertiesGiveTheDefaultSheet)
{
    SerializedShader form = Form({Pass("P")});
    // Flag 0x10 marks a value as linear and 0x20 as gamma. "_Forced" carries both (0x30) and still
    // counts as gamma, so 0x20 outweighs 0x10 for colours.
    const struct
    {
        const char* name;
        SerializedProperty::Type type;
        uint32_t flags;
        bool gamma;
    } kProperties[] = {
        {"_Color", SerializedProperty::kColor, 0, true},     {"_Linear", SerializedProperty::kColor, 0x10, false},
        {"_Forced", SerializedProperty::kColor, 0x30, true}, {"_Vector", SerializedProperty::kVector, 0, false},
        {"_Glossy", SerializedProperty::kFloat, 0x20, true}, {"_Range", SerializedProperty::kRange, 0, false},
    };
    for (const auto& p : kProperties)
    {
        SerializedProperty& property = form.m_PropInfo.m_Props.emplace_back();
        property.m_Name = p.name;
        property.m_Type = p.type;
        property.m_Flags = p.flags;
        property.m_DefValue[0] = 0.5f;
    }
    SerializedProperty& texture = form.m_PropInfo.m_Props.emplace_back();
    texture.m_Name = "_MainTex";
    texture.m_Type = SerializedProperty::kTexture;
    texture.m_DefTexture.m_TexDim = 2;
    Shader* shader = Build("Tevra/Defaults", form);
    ASSERT_TRUE(shader->IsSupported());
    const ShaderPropertySheet* sheet = shader->GetRuntimeShader()->GetDefaultProperties();
    ASSERT_NE(nullptr, sheet);
    for (const auto& p : kProperties)
    {
        const int32_t name = FastPropertyName::FromName(p.name).index;
        // The sheet has fewer kinds than the serialized types: colours and vectors are both stored
        // as vectors, floats and ranges both as floats. A lookup with the wrong kind would not
        // find the property.
        const ShaderPropertyKind kind = p.type == SerializedProperty::kColor || p.type == SerializedProperty::kVector
                                            ? kShaderPropVector
                                            : kShaderPropFloat;
        const int index = sheet->FindPropertyIndex(name, kind);
        ASSERT_GE(index, 0) << p.name;
        // The gamma mark is a bit of the property's descriptor in the sheet. That bit is what
        // separates "_Color" from "_Vector", which share a kind.
        EXPECT_EQ(p.gamma, (sheet->GetDescriptor(index) & ShaderPropertySheet::kGammaFlag) != 0) << p.name;
    }
    EXPECT_GE(sheet->FindPropertyIndex(FastPropertyName::FromName("_MainTex").index, kShaderPropTexture), 0);
}

// On OpenGL ES the fragment stage's record names no program entry (the vertex stage's linked
// program runs both stages): it builds from the record alone, without a missing-data warning.
TEST_P(ShaderBuildTest, StoredRecordsBuildAndMissingEntriesAreWarnedAbout)
{
    SerializedPass pass = Pass("Entries");
    // Index 0 makes the vertex variant refer to a stored program entry, and none is found for it.
    // That costs one warning but does not drop the variant, as the shader is still supported.
    pass.m_Programs[kProgramSlotVertex].m_SubPrograms[0].m_BlobIndex = 0;
    LogCapture capture;
    Shader* shader = Build("Tevra/Entries", Form({pass}));
    EXPECT_EQ(1u, CountOccurrences(capture.Text(), "Failed to find expected binary shader data in 'Tevra/Entries'."))
        << capture.Text();
    ASSERT_TRUE(shader->IsSupported());
    const ShaderState& state = FirstPass(*shader).m_State;
    EXPECT_EQ(1, state.GetProgram(kShaderStageFragment)->GetVariantCount());
    EXPECT_EQ(FragmentType(), state.GetProgram(kShaderStageFragment)->GetVariant(0).m_ProgramType);
    // The fragment variant exists with its type and without code, which is the state of a stage
    // built from its record alone.
    EXPECT_TRUE(state.GetProgram(kShaderStageFragment)->GetVariant(0).m_Code.empty());
}

// Program types of the other renderer are dropped silently, and a pass left without a stage says
// so.
TEST_P(ShaderBuildTest, ProgramsOfAnotherRendererAreDropped)
{
    SerializedPass pass = Pass("Foreign");
    // The foreign type depends on the device under test: an OpenGL ES type when running on Metal,
    // and a type worked out from the stage when running on OpenGL ES. Both stages are changed, so
    // neither can serve the pass.
    for (int stage : {kProgramSlotVertex, kProgramSlotFragment})
        pass.m_Programs[stage].m_SubPrograms[0].m_GpuProgramType = IsMetal() ? kGlesProgramType : 23 + stage - 1;
    LogCapture capture;
    Shader* shader = Build("Tevra/Foreign", Form({pass}));
    EXPECT_FALSE(shader->IsSupported());
    // The vertex stage is the one named in the message, although the fragment stage has lost its
    // program too.
    EXPECT_TRUE(capture.Contains("Unsupported: 'Tevra/Foreign' - Pass 'Foreign' has no vertex shader\n"))
        << capture.Text();
}
// A deferred pass needs deferred shading; a lit pass without a light mode is a vertex-lit pass.
TEST_P(ShaderBuildTest, DeferredPassesNeedDeferredShadingAndLitPassesAreVertexLit)
{
    struct Case
    {
        const char* lightMode;
        bool lighting;
        bool deferredShading;
        bool kept;
        int32_t expectedLightMode; // 0: none
    };
    const int32_t deferred = kPassTypeTagIDs[kPassDeferred];
    // The deferred light mode is matched in any case and needs the capability. Lighting without a
    // light mode gives kTagVertex, but an explicit "ForwardBase" is not replaced by it, and
    // without lighting no tag is added.
    const Case kCases[] = {
        {"Deferred", false, false, false, 0},
        {"DEFERRED", false, false, false, 0},
        {"deferred", false, true, true, deferred},
        {nullptr, true, false, true, kTagVertex},
        {"ForwardBase", true, false, true, ShaderTags::GetTagID("ForwardBase")},
        {nullptr, false, false, true, 0},
    };
    for (const Case& c : kCases)
    {
        GetGraphicsCaps().hasDeferredShadingPath = c.deferredShading;
        SerializedPass pass = Pass("Lit", c.lightMode);
        pass.m_State.lighting = c.lighting;
        // The shadow caster keeps the shader supported when the first pass is dropped, so the pass
        // count can be compared in every case.
        SerializedShader form = Form({pass, Pass("Other", "ShadowCaster")});
        Shader* shader = Build("Tevra/Lit", form);
        ASSERT_TRUE(shader->IsSupported());
        const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
        ASSERT_EQ(c.kept ? 2 : 1, sub.GetPassCount()) << (c.lightMode ? c.lightMode : "none");
        if (c.kept)
        {
            // FindShaderTag gives 0 for a pass that has no such tag, which is what the unlit case
            // without a light mode expects.
            EXPECT_EQ(c.expectedLightMode, FindShaderTag(sub.GetPass(0)->m_Tags, kTagLightMode));
        }
    }
}
// A constant buffer whose stored size is negative or would pass the 32-bit range once rounded is
// damaged data: its variant is refused with a warning, the others of the program are kept.
TEST_P(ShaderBuildTest, AConstantBufferOfAnImpossibleSizeRefusesItsVariant)
{
    // 2147483632 is the largest multiple of 16 in the signed 32-bit range and is accepted as it
    // stands. 2147483647 would round up to 2147483648, one past the range, so it is refused.
    for (int32_t size : {-16, 2147483647, 2147483632})
    {
        SerializedPass pass = Pass("Sized");
        SerializedSubProgram damaged = Variant(kProgramSlotVertex);
        // The keyword tells the damaged variant apart from the one Pass supplies. When it is
        // refused, the stage still has that one variant and the shader stays supported.
        damaged.m_KeywordSet.Enable(4);
        damaged.m_ConstantBuffers.emplace_back().m_NameText = "Globals";
        damaged.m_ConstantBuffers.back().m_Size = size;
        pass.m_Programs[kProgramSlotVertex].m_SubPrograms.push_back(damaged);
        LogCapture capture;
        Shader* shader = Build("Tevra/Sized", Form({pass}));
        ASSERT_TRUE(shader->IsSupported());
        const bool refused = size < 0 || size > 2147483632;
        EXPECT_EQ(refused ? 1 : 2, FirstPass(*shader).m_State.GetProgram(kShaderStageVertex)->GetVariantCount())
            << size;
        EXPECT_EQ(refused, capture.Contains("Shader 'Tevra/Sized' has constant buffer 'Globals' of " +
                                            std::to_string(size) + " bytes; the variant is skipped."))
            << capture.Text();
    }
}
// A pass blending in a way the device cannot is dropped with its render-path group.
TEST_P(ShaderBuildTest, PassesBlendingBeyondTheDeviceAreDropped)
{
    struct Case
    {
        int colorOp, alphaOp;
        bool minMax, logicOps, advanced;
        bool separate, separateCaps;
        bool kept;
    };
    // Operations 3 and 4 need hasBlendMinMax, whether used for colour or for alpha. 5 and 20 need
    // hasBlendLogicOps, and 21 needs hasBlendAdvanced. The advanced ones must also be the same for
    // colour and alpha: 21 with 21 is kept, while 21 with 0 is dropped even with every blend
    // operation available. Separate blending needs its own capability, even with operation 0.
    const Case kCases[] = {
        {0, 0, false, false, false, false, false, true},  {3, 0, true, false, false, false, false, true},
        {3, 0, false, false, false, false, false, false}, {0, 4, false, false, false, false, false, false},
        {5, 5, true, false, false, false, false, false},  {20, 20, true, true, false, false, false, true},
        {21, 21, true, true, true, false, false, true},   {21, 0, true, true, true, false, false, false},
        {0, 22, true, true, true, false, false, false},   {21, 21, true, true, false, false, false, false},
        {0, 0, true, false, false, true, false, false},   {0, 0, true, false, false, true, true, true},
    };
    for (const Case& c : kCases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasBlendMinMax = c.minMax;
        caps.hasBlendLogicOps = c.logicOps;
        caps.hasBlendAdvanced = c.advanced;
        caps.hasSeparateMRTBlend = c.separateCaps;
        SerializedPass blended = Pass("Blended", "ForwardBase");
        blended.m_State.rtSeparateBlend = c.separate;
        blended.m_State.rtBlend[0].blendOp = SerializedShaderFloatValue(float(c.colorOp));
        blended.m_State.rtBlend[0].blendOpAlpha = SerializedShaderFloatValue(float(c.alphaOp));
        LogCapture capture;
        // "Add" belongs to the forward group of "Blended" and the shadow caster does not, so a
        // refusal leaves one pass out of three.
        Shader* shader =
            Build("Tevra/Blended", Form({blended, Pass("Add", "ForwardAdd"), Pass("Caster", "ShadowCaster")}));
        ASSERT_TRUE(shader->IsSupported());
        const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
        // Dropping the forward-base pass drops the forward-add pass of its group too.
        EXPECT_EQ(c.kept ? 3 : 1, sub.GetPassCount()) << c.colorOp << "/" << c.alphaOp;
        // The stored index follows the passes that remain: the caster is pass 2 when nothing is
        // dropped and moves to 0 when the two forward passes go.
        EXPECT_EQ(c.kept ? 2 : 0, sub.m_ShadowCasterPassIndex);
    }
    // Stored operations outside the range (damaged data) are clamped as the device clamps them.
    GetGraphicsCaps().hasBlendAdvanced = false;
    GetGraphicsCaps().hasSeparateMRTBlend = false;
    // Values above the range end at its top, an operation this device lacks, so the pass is
    // dropped. Values below it, and a NaN, end at an operation the device has, so the pass is
    // kept. The outcome rests on the caps the last case above left behind, with logic operations
    // off, and on the advanced ones switched off here.
    const struct
    {
        float op;
        bool kept;
    } kStored[] = {{1e30f, false}, {35.5f, false}, {std::nanf(""), true}, {-5.0f, true}, {-1e30f, true}};
    for (const auto& c : kStored)
    {
        SerializedPass blended = Pass("Blended", "ForwardBase");
        blended.m_State.rtBlend[0].blendOp = SerializedShaderFloatValue(c.op);
        // There is no forward-add pass this time, so a dropped "Blended" takes nothing with it and
        // the count goes from 2 to 1.
        Shader* shader = Build("Tevra/Stored", Form({blended, Pass("Caster", "ShadowCaster")}));
        ASSERT_TRUE(shader->IsSupported());
        EXPECT_EQ(c.kept ? 2 : 1, shader->GetRuntimeShader()->GetSubShader(0).GetPassCount()) << c.op;
    }
}

// Shadows in forward-add passes come from a shadow keyword variant or the pass's tag.
TEST_P(ShaderBuildTest, ForwardAddShadowsComeFromShadowVariants)
{
    for (bool shadowVariant : {false, true})
    {
        SerializedPass add = Pass("Add", "ForwardAdd");
        SerializedSubProgram shadowed = Variant(kProgramSlotFragment);
        // Both runs add a second fragment variant with one keyword enabled, so the number of
        // variants is the same. Only the keyword differs: the index the global map gives for
        // "SHADOWS_DEPTH", or plain index 9.
        shadowed.m_KeywordSet.Enable(shadowVariant ? GetGlobalKeywordMap().Create("SHADOWS_DEPTH") : 9);
        add.m_Programs[kProgramSlotFragment].m_SubPrograms.push_back(shadowed);
        Shader* shader = Build("Tevra/Add", Form({Pass("Base", "ForwardBase"), add}));
        ASSERT_TRUE(shader->IsSupported());
        const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
        // The forward-add pass is noted in both runs, so the shadow flag depends on the variants
        // and not on the pass being there.
        EXPECT_TRUE(sub.m_HasForwardAdd);
        EXPECT_EQ(shadowVariant, sub.m_ForwardAddShadows);
        // The fragment program reports its shadow variants itself, and the sub-shader's flag has
        // to agree with it. The add pass is at index 1, after "Base".
        EXPECT_EQ(shadowVariant, sub.GetPass(1)->m_State.GetProgram(kShaderStageFragment)->HasShadowVariants());
    }
}
} // namespace
