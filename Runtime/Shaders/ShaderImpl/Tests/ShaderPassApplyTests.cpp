/*
 * Checks what happens when a shader pass is applied for drawing, from choosing a variant to what
 * the graphics device receives. The keywords of the pass context select a variant per stage, its
 * GPU program is made on first use, and then values, programs and render states are bound. The
 * first two tests exercise the scoring and the variant cache alone; the others apply passes or
 * call their parts against a device double that records calls, programs and values. Variants that
 * turn out unusable are remembered as invalid keyword sets, and a pass with no usable variant
 * skips the draw and leaves its sub-shader to be pruned later. Device states are prepared under a
 * key computed from property values, and Apply needs that same key to find them.
 */
#include <algorithm>
#include <cstring>
#include "Runtime/Camera/RenderStateOverride.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Tests/PassTestFixture.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Property sheets and state values refer to properties by this index, not by text, so equal names
// must give equal indices.
int32_t PassPropertyId(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

bool ListHoldsSet(const ShaderKeywordSetList& list, const ShaderKeywordSet& set)
{
    // Matches whole keyword sets: a list holding {A, B} does not count as holding {A}.
    return std::find(list.begin(), list.end(), set) != list.end();
}
} // namespace

// Shared keywords raise a variant's score, and a keyword that was not requested costs far more
// than a match brings. Taking one point per match, a request for {A, B} gives {A} 1, {A, B, C} 2 -
// 16 = -14 and the empty set 0, so {A} wins.
TEST(ShaderProgramBestMatch, ScoresKeywordsAndSkipsInvalidSets)
{
    constexpr int A = 40, B = 41, C = 42;
    struct Case
    {
        const char* what;
        std::vector<int> requested;
        std::vector<std::vector<int>> variants;
        // Keyword sets that may not be chosen, however well they score. With {A} listed here, the
        // tie between {A} and {B} goes to {B}.
        std::vector<std::vector<int>> invalid;
        // Index into variants, or -1 when no variant is eligible.
        int expected;
    };
    const Case cases[] = {
        {"one extra keyword costs 16", {A, B}, {{A}, {A, B, C}, {}}, {}, 0},
        {"a tie keeps the earlier variant", {A, B}, {{A}, {B}}, {}, 0},
        {"the exact set wins", {A, B}, {{A}, {A, B}}, {}, 1},
        {"nothing requested prefers the empty set", {}, {{A}, {}}, {}, 1},
        {"an invalid set is skipped", {A, B}, {{A}, {B}}, {{A}}, 1},
        {"no eligible variant", {A}, {{A}}, {{A}}, -1},
        {"no variants", {A}, {}, {}, -1},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSetList variants, invalid;
        for (const auto& v : c.variants)
            variants.push_back(Keywords(v));
        for (const auto& v : c.invalid)
            invalid.push_back(Keywords(v));
        EXPECT_EQ(c.expected, ShaderProgram::FindBestMatch(Keywords(c.requested), variants, invalid)) << c.what;
    }
}

TEST(ShaderVariantCache, FindsWhatWasInsertedAndGrowsPastHalf)
{
    ShaderVariantCache cache;
    // Made-up addresses, 16 bytes apart, that stand for sub-programs. They only work because the
    // cache stores and returns the pointers without following them.
    std::vector<ShaderSubProgram*> fakes;
    for (int i = 0; i < 40; ++i)
        fakes.push_back(reinterpret_cast<ShaderSubProgram*>(uintptr_t(0x1000 + 16 * i)));
    for (int i = 0; i < 40; ++i)
    {
        // All sets share keyword 300 and differ only in i, so a lookup has to compare the whole
        // set to find the right entry.
        const ShaderKeywordSet set = Keywords({i, 300});
        cache.Insert(set, HashKeywordSet(set), fakes[size_t(i)]);
        // After i = 15 the table holds 16 entries, exactly half of 32, and stays as it is. The
        // 17th entry, at i = 16, is the first to pass half and doubles the table.
        if (i == 15)
        {
            EXPECT_EQ(32u, cache.GetBucketCount()) << "16 of 32 buckets is not more than half";
        }
        if (i == 16)
        {
            EXPECT_EQ(64u, cache.GetBucketCount());
        }
    }
    // Run after the table has grown, so it also shows that entries are carried over and can still
    // be found in the larger table.
    for (int i = 0; i < 40; ++i)
    {
        const ShaderKeywordSet set = Keywords({i, 300});
        EXPECT_EQ(fakes[size_t(i)], cache.Find(set, HashKeywordSet(set))) << i;
    }
    // Keyword 7 occurs in the cached set {7, 300}, but a partial match does not count as a hit.
    const ShaderKeywordSet absent = Keywords({7});
    EXPECT_EQ(nullptr, cache.Find(absent, HashKeywordSet(absent)));
    cache.Clear();
    // This set was inserted first and found above, so a null answer now can only come from Clear.
    const ShaderKeywordSet first = Keywords({0, 300});
    EXPECT_EQ(nullptr, cache.Find(first, HashKeywordSet(first)));
}

TEST_F(PassTest, AppliedVariantIsCachedAndItsProgramMadeOnce)
{
    // The vertex stage has one variant without keywords; the fragment stage has one for kA and one
    // without keywords. Only the chosen variant of each stage gets a program, hence two programs
    // and not three.
    ShaderPass* pass = MakePass({{{}}}, {{{kA}}, {{}}});
    m_Context->keywords = Keywords({kA});
    ShaderSubProgram* out[kShaderStageSlotCount] = {};
    EXPECT_EQ(0x5, Apply(*pass, nullptr, nullptr, out));
    // An assertion, because the next lines read through this pointer.
    ASSERT_NE(nullptr, out[kShaderStageFragment]);
    EXPECT_EQ(Keywords({kA}), out[kShaderStageFragment]->m_KeywordSet);
    EXPECT_EQ(2, m_Device->createdPrograms);
    EXPECT_EQ(1, m_Device->bindings) << "the threadable device takes programs with their values";
    EXPECT_EQ(out[kShaderStageVertex]->program, m_Device->lastPrograms[kShaderVertex]);
    EXPECT_EQ(out[kShaderStageFragment]->program, m_Device->lastPrograms[kShaderFragment]);
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex));
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderFragment));
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderGeometry)) << "stage slots count from 1, device stages from 0";
    EXPECT_TRUE(out[kShaderStageFragment]->m_Code.empty()) << "the code goes once the program exists";

    // The second Apply has the same keywords, so no program is made and the fragment cache still
    // holds one entry. The pass call is counted all the same, which makes two.
    EXPECT_EQ(0x5, Apply(*pass));
    EXPECT_EQ(2, m_Device->createdPrograms);
    EXPECT_EQ(1u, pass->m_State.GetProgram(kShaderStageFragment)->GetCache().GetSize());
    EXPECT_EQ(2u, m_Device->GetFrameStats().state.setPassCalls);
}

TEST_F(PassTest, UnsupportedBestVariantIsExcludedAndTheNextBestChosen)
{
    // 'U' marks a variant whose program the device does not support. For the request {kA, kB} the
    // best match is {kA}, which fails; of the rest, the empty set beats {kA, kB, kC}, where the
    // extra keyword costs more than two matches bring.
    ShaderPass* pass = MakePass({{{}}}, {{{kA}, 'U'}, {{kA, kB, kC}}, {{}}});
    m_Context->keywords = Keywords({kA, kB});
    ShaderSubProgram* out[kShaderStageSlotCount] = {};
    EXPECT_EQ(0x5, Apply(*pass, nullptr, nullptr, out));
    ASSERT_NE(nullptr, out[kShaderStageFragment]);
    EXPECT_EQ(Keywords({}), out[kShaderStageFragment]->m_KeywordSet);
    // Both the requested set and the failed variant's own set become invalid, so neither is tried
    // again as an exact match or as a best match.
    const ShaderKeywordSetList& invalid = pass->m_State.GetInvalidKeywordSets();
    EXPECT_TRUE(ListHoldsSet(invalid, Keywords({kA, kB})));
    EXPECT_TRUE(ListHoldsSet(invalid, Keywords({kA})));
    const ShaderProgram* fragment = pass->m_State.GetProgram(kShaderStageFragment);
    EXPECT_EQ(2, fragment->GetVariantCount()) << "the unusable variant is removed";
    for (int i = 0; i < fragment->GetVariantCount(); ++i)
        EXPECT_NE(Keywords({kA}), fragment->GetVariantKeywords(i));
    // A pass counts as broken only when no usable variant is left for the requested keywords, and
    // here the empty set was still usable.
    EXPECT_FALSE(pass->m_State.IsBroken());
}

TEST_F(PassTest, KeywordStateWithoutUsableVariantSkipsTheDrawAndPrunesTheSubShader)
{
    ShaderPass* broken = MakePass({{{}}}, {{{kA}, 'U'}, {{}, 'U'}});
    ShaderPass* working = MakePass({{{}}}, {{{}}});
    // MakeShader puts each pass into a sub-shader of its own, so dropping the broken pass's
    // sub-shader leaves the working one.
    Shader* shader = MakeShader({broken, working});
    m_Context->keywords = Keywords({kA});
    ShaderSubProgram* out[kShaderStageSlotCount] = {};
    // The shader is passed along so that the failed Apply can queue it for pruning.
    EXPECT_EQ(-1, Apply(*broken, nullptr, shader, out));
    EXPECT_EQ(0, m_Device->bindings) << "nothing reaches the device";
    EXPECT_EQ(0u, m_Device->CountCalls("SetBlendState"));
    EXPECT_TRUE(broken->m_State.IsBroken());
    EXPECT_EQ(2, shader->GetRuntimeShader()->GetSubShaderCount()) << "pruning waits for the camera";

    // The sub-shader is dropped only here, not inside Apply. Afterwards the working pass has moved
    // from sub-shader 1 to sub-shader 0, so indices taken before pruning no longer hold.
    Shader::PruneQueued();
    ASSERT_EQ(1, shader->GetRuntimeShader()->GetSubShaderCount());
    EXPECT_EQ(working, shader->GetRuntimeShader()->GetSubShader(0).GetPass(0));
}

TEST_F(PassTest, ShaderLeftWithoutSubShadersDrawsWithTheErrorShadersRuntimeShader)
{
    ShaderPass* broken = MakePass({{{}}}, {{{}, 'U'}});
    // The broken pass sits in the only sub-shader, so unlike in the test above pruning leaves
    // nothing to draw with.
    Shader* shader = MakeShader({broken});
    EXPECT_EQ(-1, Apply(*broken, nullptr, shader));
    Shader::PruneQueued();
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
}

TEST_F(PassTest, ErrorShaderAnswerWithoutAnErrorShaderSkipsTheDraw)
{
    // No vertex stage and a fragment program of kind 6: selection answers "use the error shader",
    // which this engine (no built-in resources) does not have.
    ASSERT_EQ(nullptr, Shader::GetDefault());
    // The empty first list leaves the pass without a vertex program.
    ShaderPass* pass = MakePass({}, {{{}, 'K'}});
    EXPECT_EQ(-1, Apply(*pass));
    EXPECT_EQ(0, m_Device->bindings);
    EXPECT_EQ(0u, m_Device->CountCalls("SetBlendState"));
}

TEST_F(PassTest, PreparedValuesReachTheDeviceAsPrepareValuesWritesThem)
{
    ShaderPass* pass = MakePass({{{}}}, {{{}}});
    // A reference to the variant inside the pass, not a copy, so the parameter added below is the
    // one Apply will use.
    ShaderSubProgram& fragment = pass->m_State.GetProgram(kShaderStageFragment)->GetVariant(0);
    fragment.m_Parameters.AddVectorParam("_Color", 0, 1, 0, 4, -1, -1, &pass->m_UsedProperties);
    // Called once all parameters are added and before any values are prepared from them.
    fragment.m_Parameters.MakeReady();
    ShaderPropertySheet material(kMemShader);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    material.SetVector(PassPropertyId("_Color"), color, 0);

    // The expected bytes come from calling PrepareValues directly with the same material and
    // global properties, so the test does not depend on how the buffer is laid out.
    dynamic_array<uint8_t> expected(kMemTempAlloc);
    fragment.m_Parameters.PrepareValues(&material, &m_Context->properties, m_Device->GetBuiltinShaderValues(),
                                        expected, 0, nullptr, nullptr);
    // Tells the device double how many value bytes to keep. It can only be set once the expected
    // size is known, and has to be set before Apply.
    m_Device->copyValueBytes = expected.size();
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    // Makes sure that a matrix change is really pending; otherwise the check for cleared flags at
    // the end would prove nothing.
    ASSERT_NE(0u, m_Device->GetMatrixChangeFlags());
    Apply(*pass, &material);
    const std::vector<uint8_t>& got = m_Device->lastValues[kShaderFragment];
    // The sizes are compared first because memcmp reads got.size() bytes from both buffers.
    ASSERT_EQ(expected.size(), got.size());
    EXPECT_EQ(0, std::memcmp(expected.data(), got.data(), got.size()));
    EXPECT_EQ(&fragment.m_Parameters, m_Device->lastParameters[kShaderFragment]);
    EXPECT_EQ(0u, m_Device->GetMatrixChangeFlags()) << "pending built-in matrices are cleared after binding";
}

TEST_F(PassTest, UndeclaredStatePropertyMakesStateObjectsOnEveryApply)
{
    // Three cull values are in play: 0 written in the state itself, 2 as the declared default and
    // 1 in the material. The final check for 1 therefore shows which of them was used.
    const int32_t cull = PassPropertyId("_CullMode");
    ShaderPropertySheet declared(kMemShader);
    declared.SetFloat(cull, 0, 2.0f);
    ShaderPropertySheet undeclared(kMemShader);
    ShaderPropertySheet material(kMemShader);
    material.SetFloat(cull, 0, 1.0f);

    struct Case
    {
        const ShaderPropertySheet* defaults;
        // Raster states made by one Apply: none when the property is declared, because the
        // prepared set is used, and one when it is not.
        size_t rasterStatesPerApply;
    };
    for (const Case& c : {Case{&declared, 0}, Case{&undeclared, 1}})
    {
        ShaderPass* pass = MakePass({{{}}}, {{{}}});
        pass->m_State.culling = MakeShaderStateValue(0, cull);
        ShaderPropertyNameSet passNames{MemLabelId{kMemShaderId}}, shaderNames{MemLabelId{kMemShaderId}};
        // Compares the properties named by the pass's states with the given defaults. The empty
        // sheet does not have _CullMode, which is what makes the pass count as having an
        // undeclared state property.
        pass->m_State.CollectStateProperties(c.defaults, passNames, shaderNames);
        EXPECT_EQ(c.defaults == &undeclared, pass->m_State.HasUndeclaredStateProperty());
        const uint32_t key = ComputeStateKey(passNames, &material, &m_Context->properties);
        pass->m_State.AddDeviceStates(key, &material, &m_Context->properties);
        // Counted after AddDeviceStates, so that the states prepared there are not mistaken for
        // ones made by Apply.
        const size_t before = m_Device->CountCalls("CreateRasterState");
        Apply(*pass, &material, nullptr, nullptr, key);
        Apply(*pass, &material, nullptr, nullptr, key);
        EXPECT_EQ(2 * c.rasterStatesPerApply, m_Device->CountCalls("CreateRasterState") - before);
        ASSERT_NE(nullptr, m_Device->GetRasterState());
        EXPECT_EQ(1, m_Device->GetRasterState()->sourceState.cullMode) << "the material's value";
    }
}

TEST_F(PassTest, StateKeyPicksItsStateSetAndFallsBackOnTheFirst)
{
    const int32_t zWrite = PassPropertyId("_ZWrite");
    ShaderPass* pass = MakePass({{{}}}, {{{}}});
    pass->m_State.zWrite = MakeShaderStateValue(0, zWrite);
    pass->m_State.zTest = MakeShaderStateValue(12.5f); // clamped to 8
    ShaderPropertyNameSet names{MemLabelId{kMemShaderId}};
    names.push_back(zWrite);
    // With no property names there is nothing to tell states apart, and the key is 0.
    EXPECT_EQ(0u, ComputeStateKey(ShaderPropertyNameSet{MemLabelId{kMemShaderId}}, nullptr, nullptr));

    ShaderPropertySheet on(kMemShader), off(kMemShader);
    on.SetFloat(zWrite, 0, 1.0f);
    off.SetFloat(zWrite, 0, 0.0f);
    // The key follows the property's value, so the same name with 1 and with 0 gives different
    // keys.
    const uint32_t onKey = ComputeStateKey(names, &on, nullptr);
    const uint32_t offKey = ComputeStateKey(names, &off, nullptr);
    EXPECT_NE(onKey, offKey);
    EXPECT_EQ(onKey, ComputeStateKey(names, nullptr, &on)) << "the global sheet when the material has none";

    // The first set is stored under key 0 with depth writing off. The third call repeats onKey
    // with the other sheet and must not replace the set made from "on", so two sets remain.
    pass->m_State.AddDeviceStates(0, &off, nullptr);
    pass->m_State.AddDeviceStates(onKey, &on, nullptr);
    pass->m_State.AddDeviceStates(onKey, &off, nullptr); // present already: kept
    EXPECT_EQ(2, pass->m_State.GetDeviceStateCount());
    Apply(*pass, &on, nullptr, nullptr, onKey);
    EXPECT_EQ(1, m_Device->GetDepthState()->sourceState.depthWrite);
    EXPECT_EQ(8, m_Device->GetDepthState()->sourceState.depthFunc);
    // The material still says that depth writing is on, but the states come from the stored set
    // and not from the sheet, so the result is 0.
    Apply(*pass, &on, nullptr, nullptr, 12345);
    EXPECT_EQ(0, m_Device->GetDepthState()->sourceState.depthWrite) << "an unknown key takes the first set";
}

TEST_F(PassTest, StencilFlagOfTheContextDecidesWhetherTheStencilStateIsSet)
{
    ShaderPass* pass = MakePass({{{}}}, {{{}}});
    // The fraction is cut off, giving -3, where rounding down would give -4.
    pass->m_State.stencilRef = MakeShaderStateValue(-3.7f);
    pass->m_State.stencilOp.pass = MakeShaderStateValue(2); // replace
    Apply(*pass);
    ASSERT_NE(nullptr, m_Device->GetStencilState());
    EXPECT_EQ(1, m_Device->GetStencilState()->sourceState.enabled);
    // Index 0 and index 1 are the two faces; one stencil operation set on the pass applies to
    // both.
    EXPECT_EQ(2, m_Device->GetStencilState()->sourceState.pass[0]);
    EXPECT_EQ(2, m_Device->GetStencilState()->sourceState.pass[1]);
    EXPECT_EQ(1u, m_Device->CountCalls("SetStencilState"));

    // With the flag off, Apply leaves the device's stencil state alone, so the count stays at 1
    // from the first Apply.
    m_Context->setStencilState = false;
    Apply(*pass);
    EXPECT_EQ(1u, m_Device->CountCalls("SetStencilState"));
    EXPECT_EQ(-3, m_Device->GetStencilRefBits()) << "truncated toward zero";
}

TEST_F(PassTest, OverridesReplaceTheStatesTheirFlagsName)
{
    ShaderPass* pass = MakePass({{{}}}, {{{}}});
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 1;
    RenderStateOverride override;
    // Only depth and stencil are named, so the blend state must still come from the pass.
    override.flags = RenderStateOverride::kDepth | RenderStateOverride::kStencil;
    override.depth = m_Device->CreateDepthState(depth);
    override.stencil = m_Device->CreateStencilState(GfxStencilState());
    override.stencilRef = 9;
    const DeviceBlendState* ownBlend = nullptr;
    // A plain Apply first shows which blend state the pass sets by itself, to compare with after
    // the override.
    Apply(*pass);
    ownBlend = m_Device->GetBlendState();
    // Calls ApplyPass directly, because the override is its last argument and the Apply calls in
    // these tests do not pass one.
    pass->ApplyPass(0, nullptr, *m_Context, nullptr, 0, nullptr, nullptr, &override);
    EXPECT_EQ(override.depth, m_Device->GetDepthState());
    EXPECT_EQ(override.stencil, m_Device->GetStencilState());
    EXPECT_EQ(ownBlend, m_Device->GetBlendState());
}

TEST_F(PassTest, GrabPassAppliesNoProgramsAndAnswersMinusOne)
{
    ShaderPass* grab = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassGrab);
    // Handed to the fixture's list of passes, since this pass is not created by its MakePass.
    m_Passes.push_back(grab);
    ShaderSubProgram* out[kShaderStageSlotCount];
    // The slots start with a value that is not null, so the check below shows that ApplyPass
    // clears every one of them even when it binds nothing.
    for (ShaderSubProgram*& slot : out)
        slot = reinterpret_cast<ShaderSubProgram*>(uintptr_t(16));
    EXPECT_EQ(-1, Apply(*grab, nullptr, nullptr, out));
    for (ShaderSubProgram* slot : out)
        EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(0, m_Device->bindings);
}

TEST_F(PassTest, ParameterHashFollowsTheMaterialsValues)
{
    ShaderPass* pass = MakePass({{{}}}, {{{}}});
    ShaderSubProgram& fragment = pass->m_State.GetProgram(kShaderStageFragment)->GetVariant(0);
    // The parameter makes _Tint a property that the pass uses, so that its value has a say in the
    // hash.
    fragment.m_Parameters.AddVectorParam("_Tint", 0, 1, 0, 4, -1, -1, &pass->m_UsedProperties);
    fragment.m_Parameters.MakeReady();
    // Sheets a and b are separate objects with equal values and must hash alike, so the hash
    // cannot depend on the sheet's address. Sheet c differs only in the colour.
    ShaderPropertySheet a(kMemShader), b(kMemShader), c(kMemShader);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    a.SetVector(PassPropertyId("_Tint"), red, 0);
    b.SetVector(PassPropertyId("_Tint"), red, 0);
    c.SetVector(PassPropertyId("_Tint"), green, 0);
    const ShaderKeywordSet none;
    EXPECT_EQ(pass->ComputeParameterHash(none, &a), pass->ComputeParameterHash(none, &b));
    EXPECT_NE(pass->ComputeParameterHash(none, &a), pass->ComputeParameterHash(none, &c));
    // The keywords go into the hash too: the same sheet with another keyword set gives another
    // result.
    EXPECT_NE(pass->ComputeParameterHash(none, &a), pass->ComputeParameterHash(Keywords({kA}), &a));
}

TEST_F(PassTest, CopyOfThePassContextIsIndependent)
{
    m_Context->properties.SetFloat(PassPropertyId("_Shared"), 0, 1.0f);
    m_Context->keywords.Enable(kA);
    // The copy starts with the keywords and properties set so far. Each later change is made to
    // the copy only, and the original is then checked for it.
    ShaderPassContext copy(*m_Context);
    copy.properties.SetFloat(PassPropertyId("_Shared"), 0, 5.0f);
    copy.properties.SetFloat(PassPropertyId("_OnlyInCopy"), 0, 2.0f);
    copy.keywords.Enable(kB);
    copy.setStencilState = false;

    // The lookup returns an index into the sheet, negative when the property is absent, so it has
    // to be checked before GetFloatAt uses it.
    const int index = m_Context->properties.FindPropertyIndex(PassPropertyId("_Shared"), kShaderPropFloat);
    ASSERT_GE(index, 0);
    EXPECT_EQ(1.0f, m_Context->properties.GetFloatAt(index));
    EXPECT_LT(m_Context->properties.FindPropertyIndex(PassPropertyId("_OnlyInCopy"), kShaderPropFloat), 0);
    EXPECT_FALSE(m_Context->keywords.IsEnabled(kB));
    EXPECT_TRUE(copy.keywords.IsEnabled(kA));
    EXPECT_TRUE(m_Context->setStencilState);
}

TEST_F(PassTest, MadeProgramIsNamedAndHandsOverWhatTheDeviceFound)
{
    ShaderPass* pass = MakePass({{{}}}, {{{}}});
    // Makes the device double report a texture the variant did not declare, as a device does that
    // finds parameters while making the program.
    m_Device->reportedTexture = "_FoundByDevice";
    ShaderSubProgram& fragment = pass->m_State.GetProgram(kShaderStageFragment)->GetVariant(0);
    ASSERT_EQ(nullptr, fragment.program);
    // Called directly, without applying the pass; the first call makes the program and later calls
    // return the same one.
    GpuProgram* made = fragment.EnsureGpuProgram();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, fragment.EnsureGpuProgram()) << "made once";
    EXPECT_EQ(1, m_Device->createdPrograms);
    EXPECT_EQ(1u, m_Device->CountCalls("SetGpuProgramName"));
    // The reported texture becomes a parameter of the variant, and its name is also added to the
    // pass's m_UsedProperties.
    ASSERT_EQ(1u, fragment.m_Parameters.GetTextureParams().size());
    const int32_t name = PassPropertyId("_FoundByDevice");
    EXPECT_EQ(name, fragment.m_Parameters.GetTextureParams()[0].m_NameIndex);
    EXPECT_NE(pass->m_UsedProperties.end(),
              std::find(pass->m_UsedProperties.begin(), pass->m_UsedProperties.end(), name));
    // Code and shader name are needed only to make and name the program, so both are emptied once
    // it exists.
    EXPECT_TRUE(fragment.m_Code.empty());
    EXPECT_TRUE(fragment.m_ShaderName.empty());
}

TEST_F(PassTest, PreparingDeviceStatesCoversEveryNormalPass)
{
    const int32_t zWrite = PassPropertyId("_ZWrite");
    ShaderPass* first = MakePass({{{}}}, {{{}}});
    ShaderPass* second = MakePass({{{}}}, {{{}}});
    first->m_State.zWrite = MakeShaderStateValue(0, zWrite);
    second->m_State.zWrite = MakeShaderStateValue(0, zWrite);
    Shader* shader = MakeShader({first, second});
    ShaderPropertySheet material(kMemShader);
    material.SetFloat(zWrite, 0, 1.0f);
    // The key 77 is simply given here, not computed. The second call finds a set under that key in
    // both passes and adds nothing, so each pass still has one.
    shader->GetRuntimeShader()->PrepareDeviceStates(77, &material, nullptr);
    shader->GetRuntimeShader()->PrepareDeviceStates(77, &material, nullptr);
    for (ShaderPass* pass : {first, second})
    {
        EXPECT_EQ(1, pass->m_State.GetDeviceStateCount());
        const ShaderDeviceStates* states = pass->m_State.FindDeviceStates(77);
        // The states are read through this pointer next, so a missing set has to stop the test
        // here.
        ASSERT_NE(nullptr, states);
        EXPECT_EQ(77u, states->key);
        EXPECT_EQ(1, states->depth->sourceState.depthWrite);
    }
}

TEST_F(PassTest, ThroughTheGraphicsClientTheRealDeviceGetsTheProgramsInStageOrder)
{
    for (bool threaded : {false, true})
    {
        // The client takes over the real device, which is why the test deletes only the client at
        // the end.
        ProgramDeviceDouble* real = TEVRA_NEW(ProgramDeviceDouble, kMemGfxDevice)();
        GfxDeviceClient* client = CreateGfxDeviceClient(real, threaded);
        ASSERT_NE(nullptr, client);
        // The client has to be the current device before the pass is made and applied, so that
        // programs, states and bindings all go through it.
        SetGfxDevice(client);
        ShaderPass* pass = Adopt(MakePass({{{}}}, {{{}}}));
        EXPECT_EQ(0x5, Apply(*pass));
        // In threaded mode the commands may still be waiting when Apply returns. The recorded
        // values of the real device can be read only after this call.
        client->FinishRendering();
        const ShaderSubProgram& vertex = pass->m_State.GetProgram(kShaderStageVertex)->GetVariant(0);
        const ShaderSubProgram& fragment = pass->m_State.GetProgram(kShaderStageFragment)->GetVariant(0);
        EXPECT_EQ(1, real->bindings) << threaded;
        EXPECT_EQ(vertex.program, real->lastPrograms[kShaderVertex]) << threaded;
        EXPECT_EQ(fragment.program, real->lastPrograms[kShaderFragment]) << threaded;
        EXPECT_EQ(nullptr, real->lastPrograms[kShaderGeometry]) << threaded;
        // The pass goes while the client is still the current device, because its programs were
        // made through it. The second FinishRendering lets the resulting commands run before the
        // client is deleted.
        pass->Release();
        client->FinishRendering();
        TEVRA_DELETE(client, kMemGfxDevice);
        // Puts the fixture's device back, since the current device would otherwise be the client
        // that was just deleted.
        SetGfxDevice(m_Device.get());
    }
}

TEST_F(PassTest, VariantArrivingWithAnUnsupportedProgramIsDroppedAndItsKeywordsInvalid)
{
    ShaderPass* pass = MakePass({{{}}}, {{{}}});
    ShaderProgram* fragment = pass->m_State.GetProgram(kShaderStageFragment);
    const uint8_t code[1] = {'S'};
    // Built by hand with the keywords {kB}, so that it already has a program when it is added,
    // instead of getting one on first use.
    ShaderSubProgram* arriving = TEVRA_NEW(ShaderSubProgram, kMemShader)("Test/Shader", 4, code, sizeof(code),
                                                                        &pass->m_UsedProperties, Keywords({kB}));
    arriving->program = TEVRA_NEW(TestGpuProgram, kMemGfxDevice)(false, 4);
    // Taken just before AddVariant, so that the difference of one belongs to the rejected program.
    const size_t destroyedBefore = m_Device->CountCalls("DestroyGpuProgram");
    // AddVariant takes over the sub-program and drops it at once with its program, so arriving
    // must not be used after this line. The variant that was there before stays, hence a count of
    // 1.
    fragment->AddVariant(arriving);
    EXPECT_EQ(1, fragment->GetVariantCount());
    EXPECT_EQ(destroyedBefore + 1, m_Device->CountCalls("DestroyGpuProgram"));
    ShaderKeywordSetList invalid;
    // The dropped variant leaves its keyword set behind, so that variant selection can skip {kB}
    // from then on.
    fragment->AppendInvalidTo(invalid);
    ASSERT_EQ(1u, invalid.size());
    EXPECT_EQ(Keywords({kB}), invalid[0]);
}
