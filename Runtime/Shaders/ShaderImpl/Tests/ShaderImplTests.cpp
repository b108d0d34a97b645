// The runtime shader's structure: queues read from tags, passes and sub-shaders the device cannot
// run dropped, the sub-shaders chosen per render path, and fallbacks found by name.
#include <gtest/gtest.h>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Stage stage of the pass runs one variant (with no keywords); variants 0 leaves it without any.
void GiveProgram(ShaderPass* pass, int stage, int variants = 1)
{
    // The first argument is the stage slot the program is made for, and the last is the number of
    // variants about to be added.
    ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, -1, size_t(variants));
    for (int i = 0; i < variants; ++i)
        program->AddVariant(TEVRA_NEW(ShaderSubProgram, kMemShader)());
    // Release gives up only the reference held here, so the program has to be stored in the pass
    // state first. Swapping the two steps could free the program before the pass holds it.
    pass->m_State.SetProgram(stage, program);
    program->Release();
}

// A pass with both programs unless told otherwise, tagged with its light mode.
ShaderPass* MakePass(const char* lightMode, bool runnable = true, ShaderPass::Kind kind = ShaderPass::kPassNormal)
{
    // A pass that is not runnable gets a vertex program but no fragment program, which is what the
    // support check trips over. Its name is the light mode itself, so messages can be matched by
    // it.
    ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(kind);
    pass->m_Name = lightMode != nullptr ? lightMode : "UNNAMED";
    // Without a light mode the tag stays absent instead of being set to some empty value; a pass
    // like that is a case of its own in the support check.
    if (lightMode != nullptr)
        pass->m_Tags[kTagLightMode] = ShaderTags::GetTagID(lightMode);
    GiveProgram(pass, kShaderStageVertex);
    if (runnable)
        GiveProgram(pass, kShaderStageFragment);
    // The type and flags are worked out from what the pass holds at this moment, so this comes
    // last. A test that changes those tags afterwards has to call it again, as
    // TagsFlagsAndPassesByName does.
    pass->ComputeTypeAndFlags();
    return pass;
}

// The list order gives the pass indices, so the first pass listed is GetPass(0).
SubShader* MakeSubShader(std::initializer_list<ShaderPass*> passes,
                         std::initializer_list<std::pair<const char*, const char*>> tags = {})
{
    SubShader* subShader = TEVRA_NEW(SubShader, kMemShader)();
    // The sub-shader takes over the reference each pass was created with, which is why nothing is
    // released here. A pass held by one sub-shader alone therefore has a reference count of 1.
    for (ShaderPass* pass : passes)
        subShader->AddPass(pass);
    // Tag names and tag values are both stored as IDs from ShaderTags, so two texts are compared
    // as integers. If a name were listed twice, the later value would win.
    for (const auto& tag : tags)
        subShader->m_Tags[ShaderTags::GetTagID(tag.first)] = ShaderTags::GetTagID(tag.second);
    return subShader;
}

// Fixture for tests that need whole Shader objects and not just a ShaderImpl. MakeShader lists
// each shader in m_Shaders and in the script mapper, and TearDown destroys them all.
class ShaderImplTest : public ShaderTestEngine
{
protected:
    // Shaders find the shaders they name through the script mapper, which lists every shader a
    // test makes.
    void SetUp() override
    {
        // The engine comes up before the mapper is installed, and TearDown takes things down in
        // reverse: shaders, mapper, engine.
        ShaderTestEngine::SetUp();
        m_Mapper.Install();
    }
    void TearDown() override
    {
        // Shaders go while the mapper and the engine they were registered with still exist.
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        m_Mapper.Remove();
        ShaderTestEngine::TearDown();
    }

    // A registered shader named name that holds runtime (built by hand).
    Shader* MakeShader(const char* name, ShaderImpl* runtime)
    {
        // The object is created unregistered and then given its instance ID, since fallback
        // dependencies are recorded by that ID. The name goes into the object, the parsed form and
        // the runtime shader, because lookups and messages use it.
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName(name);
        shader->GetParsedForm()->m_Name = name;
        // With a null runtime the shader is still named and listed but never built. The fallback
        // test uses this to get a shader that can be found but has nothing to offer.
        if (runtime != nullptr)
        {
            runtime->m_Name = name;
            // From here the shader looks after the runtime shader, so tests keep using their
            // ShaderImpl pointer but never delete it. PostBuild needs the runtime shader in place,
            // along with its sub-shaders and tags.
            shader->SetRuntimeShader(runtime);
            shader->PostBuild();
        }
        m_Mapper.Get()->AddShader(shader);
        m_Shaders.push_back(shader);
        return shader;
    }

    // Raw pointers to the shaders made by the current test, kept so that TearDown can destroy
    // them.
    std::vector<Shader*> m_Shaders;
    TestManagerSlot<ScriptMapper> m_Mapper{ManagerContext::kScriptMapper};
};
} // namespace

// A queue text is a known name, matched without regard to case, with an optional signed offset:
// "AlphaTest-50" gives 2450 - 50 = 2400. A space before the sign is accepted, while trailing
// letters, unknown names, empty text and an offset too large for the integer are refused.
TEST(ShaderRenderQueue, QueueTexts)
{
    struct Case
    {
        const char* text;
        bool parsed;
        // For refused texts this is the starting value 1234, because a failed parse must leave the
        // output alone.
        int32_t queue;
    } cases[] = {
        {"Overlay", true, 4000},        {"Geometry+5", true, 2005},   {"AlphaTest-50", true, 2400},
        {"Transparent+1", true, 3001},  {"geometry-10", true, 1990},  {"Background", true, 1000},
        {"Geometry +7", true, 2007},    {"Geometryx", false, 1234},   {"Queue", false, 1234},
        {"", false, 1234},              {"Transparent+99999999999", false, 1234},
    };
    for (const Case& c : cases)
    {
        // Reset for each case, so that a value left by the previous text cannot pass for an
        // untouched output.
        int32_t queue = 1234;
        EXPECT_EQ(c.parsed, ParseRenderQueue(c.text, queue)) << c.text;
        EXPECT_EQ(c.queue, queue) << c.text;
    }
}

TEST_F(ShaderImplTest, QueueTagsOfTheActiveSubShader)
{
    ShaderImpl* impl = TEVRA_NEW(ShaderImpl, kMemShader)();
    // The expected 2005 is Geometry's 2000 plus the offset of 5.
    impl->AddSubShader(MakeSubShader({MakePass(nullptr)}, {{"Queue", "Geometry+5"}}));
    Shader* shader = MakeShader("Tevra/Queued", impl);
    EXPECT_EQ(2005, impl->GetRenderQueue());

    ShaderImpl* bad = TEVRA_NEW(ShaderImpl, kMemShader)();
    bad->AddSubShader(MakeSubShader({MakePass(nullptr)}, {{"Queue", "Geometryx"}}));
    // The capture has to start before MakeShader, since the message is printed while the shader is
    // being built.
    LogCapture capture;
    MakeShader("Tevra/Undefined", bad);
    EXPECT_TRUE(capture.Contains("Shader Tevra/Undefined uses undefined Queue: 'Geometryx'")) << capture.Text();
    // An unreadable queue tag does not make the shader fail; it ends up in the plain Geometry
    // queue, 2000.
    EXPECT_EQ(2000, bad->GetRenderQueue());
    EXPECT_EQ(2000, bad->GetSubShaderRenderQueue(0)); // its own queue failed too: the shader's
    EXPECT_EQ(2005, shader->GetRuntimeShader()->GetSubShaderRenderQueue(0));
}

// Which sub-shaders survive the support check, and what is printed.
TEST_F(ShaderImplTest, UnsupportedPassesAndSubShaders)
{
    struct Case
    {
        const char* name;
        // A function and not a ready sub-shader, so that the passes of a case are created only
        // when it runs and belong to that case's ShaderImpl.
        std::function<SubShader*()> make;
        int passesLeft; // -1: the sub-shader goes
        // Null does not mean silence: it only asserts that "All passes removed" is not printed.
        const char* printed;
    } cases[] = {
        {"a grab pass alone",
         [] { return MakeSubShader({MakePass("ForwardBase", false), MakePass(nullptr, true, ShaderPass::kPassGrab)}); },
         -1, nullptr},
        {"a pass without light mode", [] { return MakeSubShader({MakePass(nullptr, false), MakePass("ForwardBase")}); },
         -1, nullptr},
        {"a vertex-lit pass", [] { return MakeSubShader({MakePass("Vertex", false), MakePass("Always")}); }, -1,
         nullptr},
        {"forward base takes forward add along",
         [] { return MakeSubShader({MakePass("ForwardBase", false), MakePass("ForwardAdd"), MakePass("Always")}); }, 1,
         "Pass 'ForwardBase' has no fragment shader"},
        {"all passes removed", [] { return MakeSubShader({MakePass("ShadowCaster", false)}); }, -1,
         "Unsupported: 'Tevra/Support' - All passes removed"},
        {"grab pass and a normal one",
         [] { return MakeSubShader({MakePass(nullptr, true, ShaderPass::kPassGrab), MakePass("Always")}); }, 2, nullptr},
    };
    // Losing a pass is fatal to the sub-shader when that pass has no light mode or is vertex-lit,
    // even if a runnable pass is left. A failing forward base pass only takes forward add with it:
    // of three passes, "Always" remains, hence 1. A grab pass cannot keep a sub-shader alive by
    // itself.
    for (const Case& c : cases)
    {
        // This ShaderImpl lives on the stack and is never given to a Shader, so the test runs the
        // two removal steps itself. The name is set by hand because the printed message contains
        // it.
        ShaderImpl impl;
        impl.m_Name = "Tevra/Support";
        impl.AddSubShader(c.make());
        LogCapture capture;
        impl.RemoveUnsupportedSubShaders();
        impl.DestroyRemovedSubShaders();
        if (c.passesLeft < 0)
            EXPECT_EQ(0, impl.GetSubShaderCount()) << c.name;
        else
        {
            // An assertion and not an expectation, because GetSubShader(0) on the next line needs
            // the sub-shader to be there.
            ASSERT_EQ(1, impl.GetSubShaderCount()) << c.name;
            EXPECT_EQ(c.passesLeft, impl.GetSubShader(0).GetPassCount()) << c.name;
        }
        if (c.printed != nullptr)
            EXPECT_TRUE(capture.Contains(c.printed)) << c.name << ": " << capture.Text();
        else
            EXPECT_FALSE(capture.Contains("All passes removed")) << c.name << ": " << capture.Text();
    }
}

TEST_F(ShaderImplTest, RenderPathsPreferEarlierSubShaders)
{
    // A forward only, B vertex-lit and forward: vertex-lit from B, forward from A.
    ShaderImpl* first = TEVRA_NEW(ShaderImpl, kMemShader)();
    // Path 0 is vertex-lit and path 2 is forward. The first sub-shader has no vertex-lit pass, so
    // path 0 has to go on to index 1, while path 2 already finds its pass at index 0.
    first->AddSubShader(MakeSubShader({MakePass("ForwardBase")}));
    first->AddSubShader(MakeSubShader({MakePass("Vertex"), MakePass("ForwardBase")}));
    MakeShader("Tevra/PathsA", first);
    EXPECT_EQ(1, first->GetRenderPathSubShader(0));
    EXPECT_EQ(0, first->GetRenderPathSubShader(2));

    // A vertex-lit, B forward: forward would take a later sub-shader than vertex-lit, so none.
    ShaderImpl* second = TEVRA_NEW(ShaderImpl, kMemShader)();
    // Vertex-lit is found at index 0 and forward not before index 1. A path may take an earlier
    // sub-shader than vertex-lit but not a later one, so forward answers -1.
    second->AddSubShader(MakeSubShader({MakePass("Vertex")}));
    second->AddSubShader(MakeSubShader({MakePass("ForwardBase")}));
    MakeShader("Tevra/PathsB", second);
    EXPECT_EQ(0, second->GetRenderPathSubShader(0));
    EXPECT_EQ(-1, second->GetRenderPathSubShader(2));

    // A sub-shader of a render pipeline is never chosen.
    ShaderImpl* pipeline = TEVRA_NEW(ShaderImpl, kMemShader)();
    pipeline->AddSubShader(MakeSubShader({MakePass("ForwardBase")}, {{"RenderPipeline", "Scriptable"}}));
    pipeline->AddSubShader(MakeSubShader({MakePass("Always")}, {{"Queue", "Transparent"}}));
    MakeShader("Tevra/Pipeline", pipeline);
    // Index 0 could run, but its RenderPipeline tag rules it out, so the active sub-shader is the
    // next one. The queue is read from there too, giving Transparent's 3000.
    EXPECT_EQ(1, pipeline->GetActiveSubShaderIndex());
    EXPECT_EQ(1, pipeline->GetRenderPathSubShader(2)); // "Always" serves vertex-lit and forward
    EXPECT_EQ(3000, pipeline->GetRenderQueue());
}

TEST_F(ShaderImplTest, ShadowCasterPasses)
{
    ShaderImpl* impl = TEVRA_NEW(ShaderImpl, kMemShader)();
    impl->AddSubShader(MakeSubShader({MakePass("ForwardBase")}));
    impl->AddSubShader(MakeSubShader({MakePass("ForwardBase"), MakePass("ShadowCaster")}));
    impl->AddSubShader(MakeSubShader({MakePass("ShadowCaster")}, {{"ForceNoShadowCasting", "True"}}));
    Shader* shader = MakeShader("Tevra/Shadows", impl);
    // The 9 matches no expected answer, so the check for 1 shows that the call really wrote the
    // index.
    uint32_t index = 9;
    // The search starts at the given sub-shader and moves on: index 0 has no shadow caster, so the
    // pass comes from index 1. Starting at 1 finds the same pass, as the starting sub-shader is
    // included.
    ShaderPass* pass = shader->GetShadowCasterPassToUse(0, index);
    // Comparing the addresses of the names compares the pass objects themselves, and a null pass
    // is never dereferenced.
    EXPECT_EQ(&impl->GetSubShader(1).GetPass(1)->m_Name, pass != nullptr ? &pass->m_Name : nullptr);
    EXPECT_EQ(1u, index);
    EXPECT_EQ(impl->GetSubShader(1).GetPass(1), shader->GetShadowCasterPassToUse(1, index));
    // Sub-shader 2 does have a shadow caster pass, but its ForceNoShadowCasting tag keeps it from
    // being used, and nothing follows it.
    EXPECT_EQ(nullptr, shader->GetShadowCasterPassToUse(2, index));
    EXPECT_EQ(2, shader->GetSubShaderWithTagValue(kTagForceNoShadowCasting, kTagTrue));
    // None of these sub-shaders carries a Queue tag, and -1 is the answer for no match.
    EXPECT_EQ(-1, shader->GetSubShaderWithTagValue(kTagQueue, kTagTrue));
}

TEST_F(ShaderImplTest, FallbacksAreFoundByNameAndShareTheirPasses)
{
    // The fallback is made first, so that the mapper already lists it when the main shader looks
    // it up by name.
    ShaderImpl* fallbackImpl = TEVRA_NEW(ShaderImpl, kMemShader)();
    fallbackImpl->AddSubShader(MakeSubShader({MakePass("Always")}));
    Shader* fallback = MakeShader("Tevra/Fallback", fallbackImpl);

    ShaderImpl* impl = TEVRA_NEW(ShaderImpl, kMemShader)();
    impl->AddSubShader(MakeSubShader({MakePass("ForwardBase")}));
    impl->m_FallbackName = "Tevra/Fallback";
    impl->m_Dependencies.push_back({core::string("Base"), core::string("Tevra/Nowhere")});
    Shader* shader = MakeShader("Tevra/Main", impl);
    Shader::DependencyIDs dependencies;
    LogCapture capture;
    // With false as the last argument the name is looked up through the script mapper, and the
    // instance ID of the shader found is added to dependencies.
    impl->AddFallbackSubShaders(shader->GetShaderName(), dependencies, false);
    impl->ResolveDependencies(shader->GetShaderName(), dependencies, false);
    ASSERT_EQ(2, impl->GetSubShaderCount());
    EXPECT_TRUE(impl->GetSubShader(1).m_FromFallback);
    // The borrowed sub-shader points to the same pass object instead of a copy. The count of 2 is
    // one reference from the fallback's own sub-shader and one from the borrowing one, so either
    // shader can go first.
    EXPECT_EQ(fallbackImpl->GetSubShader(0).GetPass(0), impl->GetSubShader(1).GetPass(0));
    EXPECT_EQ(2, fallbackImpl->GetSubShader(0).GetPass(0)->GetRefCount());
    // The dependency that was not found adds no entry, which leaves the fallback's ID alone in the
    // list.
    EXPECT_EQ((Shader::DependencyIDs{fallback->GetInstanceID()}), dependencies);
    EXPECT_TRUE(capture.Contains("Shader 'Tevra/Main': dependency 'Base' shader 'Tevra/Nowhere' not found"))
        << capture.Text();

    // Baked shaders look among their dependencies only.
    ShaderImpl* baked = TEVRA_NEW(ShaderImpl, kMemShader)();
    baked->m_FallbackName = "Tevra/Fallback";
    Shader* bakedShader = MakeShader("Tevra/Baked", baked);
    Shader::DependencyIDs none;
    // Cleared so that messages from the steps above cannot satisfy the checks below.
    capture.Clear();
    // The mapper does know "Tevra/Fallback", but with true only the given list counts, and it is
    // empty. The later call passes the list filled above, which holds the fallback's ID, and
    // succeeds.
    baked->AddFallbackSubShaders(bakedShader->GetShaderName(), none, true);
    EXPECT_TRUE(capture.Contains("Shader 'Tevra/Baked': fallback shader 'Tevra/Fallback' not found")) << capture.Text();
    EXPECT_EQ(0, baked->GetSubShaderCount());
    baked->AddFallbackSubShaders(bakedShader->GetShaderName(), dependencies, true);
    EXPECT_EQ(1, baked->GetSubShaderCount());

    // A fallback without runtime shader is reported.
    MakeShader("Tevra/Unbuilt", nullptr);
    ShaderImpl* third = TEVRA_NEW(ShaderImpl, kMemShader)();
    third->m_FallbackName = "Tevra/Unbuilt";
    Shader* thirdShader = MakeShader("Tevra/Third", third);
    capture.Clear();
    third->AddFallbackSubShaders(thirdShader->GetShaderName(), dependencies, false);
    EXPECT_TRUE(capture.Contains("failed to set fallback shader 'Tevra/Unbuilt'")) << capture.Text();
}

TEST_F(ShaderImplTest, PruningDropsWhatCannotRunAndFallsBackToTheErrorShader)
{
    ShaderImpl* impl = TEVRA_NEW(ShaderImpl, kMemShader)();
    impl->AddSubShader(MakeSubShader({MakePass("ForwardBase")}));
    Shader* shader = MakeShader("Tevra/Pruned", impl);
    ShaderImpl* kept = TEVRA_NEW(ShaderImpl, kMemShader)();
    kept->AddSubShader(MakeSubShader({MakePass("ForwardBase")}));
    Shader* other = MakeShader("Tevra/Kept", kept);
    // Its pass's fragment program lost every variant at draw time.
    GiveProgram(impl->GetSubShader(0).GetPass(0), kShaderStageFragment, 0);
    // Queueing only notes the shader; the sub-shaders are checked when PruneQueued runs. A null
    // shader may be queued and has no effect.
    Shader::QueueForPruning(shader);
    Shader::QueueForPruning(other);
    Shader::QueueForPruning(nullptr);
    LogCapture capture;
    Shader::PruneQueued();
    // The only sub-shader had a fragment program without variants, so nothing was left and the
    // shader switched to the default runtime shader. The test no longer uses impl after this.
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(kept, other->GetRuntimeShader());
    EXPECT_EQ(1, kept->GetSubShaderCount());
    // Queued twice, pruned twice: the second run finds nothing more.
    Shader::QueueForPruning(other);
    // The same shader may be in the queue more than once, and pruning it again must leave a usable
    // sub-shader in place.
    Shader::QueueForPruning(other);
    Shader::PruneQueued();
    EXPECT_EQ(1, kept->GetSubShaderCount());
}

TEST_F(ShaderImplTest, TagsFlagsAndPassesByName)
{
    ShaderImpl* impl = TEVRA_NEW(ShaderImpl, kMemShader)();
    ShaderPass* base = MakePass("ForwardBase");
    base->m_Name = "Base";
    base->m_Tags[kTagPassFlags] = ShaderTags::GetTagID("OnlyDirectional");
    base->m_Tags[kTagRequireOptions] = ShaderTags::GetTagID("SoftVegetation");
    // MakePass computed the flags before these two tags were set, so they must be computed again
    // for the tags to show in GetFlags.
    base->ComputeTypeAndFlags();
    ShaderPass* add = MakePass("ForwardAdd");
    add->m_Tags[kTagShadowSupport] = kTagTrue;
    // "Mystery" is no known light mode. The pass stays in the sub-shader and keeps its index, but
    // gets the type kPassNeverExecuted.
    impl->AddSubShader(MakeSubShader({base, add, MakePass("Mystery")},
                                     {{"IgnoreProjector", "True"}, {"DisableBatching", "LodFading"}}));
    impl->AddSubShader(MakeSubShader({MakePass("Always")}, {{"RenderType", "Opaque"}}));
    impl->m_FallbackName = "Tevra/Flags"; // its own name: ignored
    Shader* shader = MakeShader("Tevra/Flags", impl);
    Shader::DependencyIDs dependencies;
    impl->AddFallbackSubShaders(shader->GetShaderName(), dependencies, false);
    EXPECT_EQ(2, impl->GetSubShaderCount());

    const SubShader& first = impl->GetSubShader(0);
    EXPECT_EQ(uint32_t(kPassFlagOnlyDirectional | kPassFlagSoftVegetation), base->GetFlags());
    EXPECT_EQ(kPassNeverExecuted, first.GetPass(2)->GetPassType());
    EXPECT_TRUE(first.m_HasForwardAdd);
    EXPECT_TRUE(first.m_ForwardAddShadows);
    EXPECT_TRUE(first.m_ForwardBaseOnlyDirectional);
    // The mask has one bit per render path: forward is path 2, so 1 << 2 = 4. For "Always"
    // vertex-lit joins in, and 1 + 4 = 5.
    EXPECT_EQ(4u, first.m_RenderPathMask);
    EXPECT_TRUE(impl->GetIgnoreProjector());
    EXPECT_EQ(2, impl->GetDisableBatching());
    EXPECT_TRUE(impl->IsAnyLit());
    EXPECT_EQ(5u, impl->GetSubShader(1).m_RenderPathMask); // "Always" alone: vertex-lit and forward
    const int32_t renderType = ShaderTags::GetTagID("RenderType");
    // Only the second sub-shader has the RenderType tag. With false the search reaches it; with
    // true it does not, and 0 stands for no tag.
    EXPECT_EQ(ShaderTags::GetTagID("Opaque"), impl->GetTag(renderType, false));
    EXPECT_EQ(0, impl->GetTag(renderType, true));

    std::vector<ShaderPass*> found;
    // Passes are matched by m_Name without regard to case, not by light mode, so "BASE" finds the
    // pass renamed to "Base".
    first.FindPassesByName("BASE", found);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(base, found[0]);
    // Each pass found comes with a reference of its own for the caller, on top of the
    // sub-shader's. The caller has to release it, or the pass would outlive its shader.
    EXPECT_EQ(2, base->GetRefCount());
    found[0]->Release();
}
