// Image filters: their order on the camera, the chain between source and destination, the blit
// with its pass checks and vertical flip, and the scripting host's registration of behaviours
// with "OnRenderImage"; and the cube-map blend and convolution drawn with the same kind of
// full-target quads.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbes/CubemapFiltering.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraNullDeviceFixture.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTexture.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureCopy.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/NullDevicePassShader.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
class ImageFilterTest : public CameraNullDeviceTest
{
protected:
    void SetUp() override
    {
        CameraNullDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before going on. TearDown still runs in that case, without Install having
        // been called.
        if (HasFatalFailure())
            return;
        m_Mapper.Install();
    }
    void TearDown() override
    {
        // The made shaders, materials and textures go first, while the script mapper that lists
        // the shaders is still installed. The device goes in the same step, which is why the scene
        // fixture's TearDown is called directly below instead of that of the null device fixture.
        ReleaseMadeAndDevice();
        m_Mapper.Remove();
        CameraSceneTest::TearDown();
    }
    // The cast is unchecked and holds only while the fixture's null device is the current one.
    static NullGfxDevice& Device() { return static_cast<NullGfxDevice&>(GetGfxDevice()); }
    // A listed shader of one sub-shader with passCount plain passes.
    Shader* MakeShader(const char* name, int passCount)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetName(name);
        shader->SetRuntimeShader(MakeNullDevicePassRuntimeShader(name, passCount, 'B'));
        // Listing the shader lets engine code find it by name. That is how the blit, conversion
        // and cube-map code get their "Hidden/..." shaders, so a test that leaves one out
        // exercises the missing-shader case.
        m_Mapper.Get()->AddShader(shader);
        m_Made.push_back(shader);
        return shader;
    }
    Material* MakeMaterial(Shader* shader, const char* name)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName(name);
        m_Made.push_back(material);
        return material;
    }
    RenderTexture* MakeTexture(int width = 32, int height = 16)
    {
        // Only the description is set here. A test that needs the surface itself calls Create or
        // EnsureCreated.
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        m_Made.push_back(texture);
        return texture;
    }
    // Tests either start from BeginFrame and expect a running total, or take the count before a
    // step and compare the difference.
    size_t Draws() const { return Device().GetDraws().size(); }

    TestManagerSlot<ScriptMapper> m_Mapper{ManagerContext::kScriptMapper};
    ShaderPassContext m_Context;
};

struct ImageFilterRun
{
    Behaviour* behaviour;
    RenderTexture* source;
    RenderTexture* destination;
};
// The filter callback is a plain function pointer and cannot carry state, so the runs are
// collected in a global. It outlives each test and has to be cleared before a chain is run.
std::vector<ImageFilterRun> s_ImageFilterRuns;

void ImageFilterRecord(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    // Draws nothing itself, so any draw counted while a chain runs was made by the chain.
    s_ImageFilterRuns.push_back(ImageFilterRun{behaviour, source, destination});
}

ImageFilter MakeImageFilter(Behaviour* behaviour, int kind, bool commandBuffer = false)
{
    ImageFilter filter;
    filter.behaviour = behaviour;
    filter.callback = &ImageFilterRecord;
    filter.kind = kind;
    filter.usesCommandBuffer = commandBuffer;
    return filter;
}

// Filters run in the order of their components, whatever order they joined in; an opaque filter
// is kept apart; joining again moves a filter and counts its command buffers once.
TEST_F(ImageFilterTest, FiltersAreOrderedByKindAndComponentAndAreListedOnce)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    GameObject& go = camera.GetGameObject();
    std::vector<Behaviour*> behaviours;
    for (int i = 0; i < 3; ++i)
    {
        behaviours.push_back(&AddScript(go, Script("Filter")));
        // Disabled: the scripting host's own entries leave; the components keep their places.
        behaviours.back()->SetEnabled(false);
    }
    ASSERT_FALSE(camera.HasImageFilters());
    // Components: transform 0, camera 1, the filters 2, 3 and 4.
    ImageFilters& filters = camera.GetImageFilters();
    // They join as 2, 0, 1, against component order, so a list that merely appended them would
    // fail.
    filters.AddImageFilter(MakeImageFilter(behaviours[2], kImageFilterDefault, true));
    filters.AddImageFilter(MakeImageFilter(behaviours[0], kImageFilterDefault));
    filters.AddImageFilter(MakeImageFilter(behaviours[1], kImageFilterAfterScale));
    // The same behaviour joins again with another kind. Its earlier entry leaves the after list,
    // so a behaviour never stands in both.
    filters.AddImageFilter(MakeImageFilter(behaviours[1], kImageFilterOpaque));
    // An exact repeat of the first call: it must neither add a second entry nor count the command
    // buffer again.
    filters.AddImageFilter(MakeImageFilter(behaviours[2], kImageFilterDefault, true));
    ASSERT_EQ(filters.GetAfterFilters().size(), 2u) << "the after-scale entry moved to the opaque list";
    EXPECT_EQ(filters.GetAfterFilters()[0].behaviour, behaviours[0]);
    EXPECT_EQ(filters.GetAfterFilters()[1].behaviour, behaviours[2]);
    ASSERT_EQ(filters.GetOpaqueFilters().size(), 1u);
    EXPECT_TRUE(filters.UsesCommandBuffers());
    // The filter passed in is a newly built value, so entries are matched by content. One removal
    // has to bring the command buffer count to zero; had the repeat been counted, one would be
    // left.
    filters.RemoveImageFilter(MakeImageFilter(behaviours[2], kImageFilterDefault, true));
    EXPECT_FALSE(filters.UsesCommandBuffers()) << "counted once";
    // Behaviour 2 has just been removed, so the two entries expected here are behaviours 0 and 1.
    filters.AddImageFilter(MakeImageFilter(behaviours[1], kImageFilterAfterScale));
    ASSERT_EQ(filters.GetAfterFilters().size(), 2u);
    EXPECT_EQ(filters.GetAfterFilters()[1].behaviour, behaviours[1]) << "after scale comes after the default kind";
}

TEST_F(ImageFilterTest, TheChainDrawsNothingForNoFiltersAndWritesATemporaryForTheSameTexture)
{
    // The chain's final copy back needs the blit shader, which is looked up by this name.
    MakeShader("Hidden/BlitCopy", 1);
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    // DoRender is called directly here, not from a camera's render, so the test sets the current
    // camera itself.
    GetRenderManager().SetCurrentCamera(&camera);
    RenderTexture* texture = MakeTexture();
    dynamic_array<ImageFilter> none(kMemTempAlloc);
    Device().BeginFrame();
    // With no filters the chain is a plain copy from source to destination, and when both are the
    // same texture there is nothing to copy.
    ImageFilters::DoRender(m_Context, texture, texture, none);
    EXPECT_EQ(Draws(), 0u);

    dynamic_array<ImageFilter> one(kMemTempAlloc);
    // Any behaviour will do, since the callback only records the pointer; the camera saves making
    // a script.
    one.push_back(MakeImageFilter(&camera, kImageFilterDefault));
    s_ImageFilterRuns.clear();
    // A filter cannot read and write the same texture at once. The chain gives it a temporary to
    // write to, copies that back with one draw, leaves the real destination active and releases
    // the temporary.
    ImageFilters::DoRender(m_Context, texture, texture, one);
    ASSERT_EQ(s_ImageFilterRuns.size(), 1u);
    EXPECT_EQ(s_ImageFilterRuns[0].source, texture);
    ASSERT_NE(s_ImageFilterRuns[0].destination, nullptr);
    EXPECT_NE(s_ImageFilterRuns[0].destination, texture) << "a temporary";
    EXPECT_EQ(Draws(), 1u) << "blitted back";
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetFreeTextureCount(), 1) << "the temporary is back in the pool";
}

TEST_F(ImageFilterTest, ABlitChecksThePassAndDrawsEveryPassForMinusOne)
{
    Material* material = MakeMaterial(MakeShader("Test/TwoPasses", 2), "Twice");
    RenderTexture* source = MakeTexture();
    RenderTexture* destination = MakeTexture();
    Device().BeginFrame();
    LogCapture capture;
    // The material has passes 0 and 1, so pass 5 is refused with a message before anything is
    // drawn.
    ImageFilters::BlitMaterial(m_Context, source, destination, 0, material, 5, kBlitSetRenderTarget);
    EXPECT_EQ(Draws(), 0u);
    bool logged = false;
    // Other messages may be printed as well, so each one is searched for the expected text.
    for (const LogCapture::Print& print : capture.Prints())
        logged |= print.text.find("Invalid pass number (5) for Graphics.Blit (Material \"Twice\" with 2 passes)") !=
                  std::string::npos;
    EXPECT_TRUE(logged);
    // The count runs on through the test: two draws for -1, which means every pass, and then one
    // more for pass 1, the last valid index.
    ImageFilters::BlitMaterial(m_Context, source, destination, 0, material, -1, kBlitSetRenderTarget);
    EXPECT_EQ(Draws(), 2u);
    ImageFilters::BlitMaterial(m_Context, source, destination, 0, material, 1, kBlitSetRenderTarget);
    EXPECT_EQ(Draws(), 3u);
}

// The copy material outlives the shader it was made with: once that shader is unloaded and the
// blit shader loaded again, the material takes the new one and a blit still draws.
TEST_F(ImageFilterTest, TheCopyMaterialTakesTheBlitShaderLoadedAfterItsOwnWasUnloaded)
{
    Shader* first = MakeShader("Hidden/BlitCopy", 1);
    Material* copy = GetBlitMaterial(0);
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(first, copy->GetShader());
    // The shader is destroyed by hand on the next line, so it must leave the list first or the
    // teardown would destroy it a second time.
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), first));
    DestroySingleObject(first);
    // The material does not keep the shader alive, nor is it left with a dangling pointer: its
    // shader simply reads as null once the object is gone.
    ASSERT_EQ(nullptr, copy->GetShader());
    Shader* second = MakeShader("Hidden/BlitCopy", 1);
    // Asking for the material is what gives it the newly loaded shader, so this call has to come
    // before the check of its shader.
    EXPECT_EQ(copy, GetBlitMaterial(0)) << "the same material, kept for the program";
    EXPECT_EQ(second, copy->GetShader());
    RenderTexture* source = MakeTexture();
    RenderTexture* destination = MakeTexture();
    Device().BeginFrame();
    ImageFilters::Blit(m_Context, source, destination);
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(ImageFilterTest, ASourceStoredUpsideDownIsDrawnWithVFlipped)
{
    Material* material = MakeMaterial(MakeShader("Test/OnePass", 1), "Once");
    RenderTexture* source = MakeTexture();
    RenderTexture* destination = MakeTexture();
    RenderTexture::EnsureCreated(source);
    Device().BeginFrame();
    const bool savedOrigin = GetGraphicsCaps().textureOriginBottom;
    // The capabilities are global state. The flag is pinned so that the expected coordinates do
    // not depend on what the device reported, and it is put back after the loop.
    GetGraphicsCaps().textureOriginBottom = false;
    for (const bool flipped : {false, true})
    {
        source->CorrectVerticalTexelSize(flipped);
        // A negative texel height is the mark of a texture stored upside down; the blit needs no
        // separate argument for it.
        ASSERT_EQ(source->GetTexelSizeY() < 0.0f, flipped);
        ImageFilters::BlitMaterial(m_Context, source, destination, 0, material, -1, kBlitSetRenderTarget);
        ASSERT_FALSE(Device().GetDraws().empty());
        // This refers to the last recorded draw and is taken anew in each round, because the next
        // blit adds to the list.
        const NullGfxDevice::DrawRecord& quad = Device().GetDraws().back();
        ASSERT_EQ(quad.vertices.size(), 4u);
        EXPECT_FLOAT_EQ(quad.vertices[0].position.y, 0.0f);
        // The corner at the bottom of the target samples v = 0 from an upright source and v = 1
        // from a flipped one. Only the texture coordinate changes; the position stays at y = 0.
        EXPECT_FLOAT_EQ(quad.vertices[0].uv.y, flipped ? 1.0f : 0.0f) << flipped;
        EXPECT_EQ(destination->GetFlipState(), flipped);
    }
    GetGraphicsCaps().textureOriginBottom = savedOrigin;
}

// The scripting host makes an enabled behaviour with "OnRenderImage" a filter of the camera
// beside it and takes it away when it is disabled.
TEST_F(ImageFilterTest, TheScriptingHostAddsAndRemovesOnRenderImageFilters)
{
    MakeShader("Hidden/BlitCopy", 1);
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    ScriptBehaviour* filter = &AddScript(camera.GetGameObject(), Script("Filter"));
    ASSERT_NE(filter, nullptr);
    // Nothing was registered by hand: adding the enabled script was enough to put it on the
    // camera's list.
    ASSERT_TRUE(camera.HasImageFilters());
    EXPECT_EQ(camera.GetImageFilters().GetAfterFilters()[0].behaviour, filter);
    // Drops what the script logged while it was being set up, so that only messages from the
    // render remain.
    TakeLog();
    Device().BeginFrame();
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnRenderImage"), (std::vector<std::string>{"Eye.OnRenderImage"}));
    filter->SetEnabled(false);
    EXPECT_FALSE(camera.HasImageFilters());
    // Renders again to show that the disabled script is really no longer called, not just missing
    // from the list.
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_TRUE(TakeMessages("OnRenderImage").empty());
}
// Texture conversion draws through the blit: the converting material into a pool temporary,
// which goes back to the pool once the conversion has copied it.
TEST_F(ImageFilterTest, TextureConversionDrawsThroughTheBlitIntoAPoolTemporary)
{
    MakeShader("Hidden/ConvertTexture", 1);
    // A copy of the whole structure, because several fields are changed below and all go back in
    // one assignment at the end.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    // Setting every bit makes each format count as usable for each purpose, so format support
    // cannot stop the conversion before it draws.
    for (uint32_t& usage : caps.formatUsage)
        usage = ~0u;
    caps.copyTextureSupport = 31;
    caps.maxRenderTextureSize = 4096;
    Texture2D* source = CreateObjectFromCode<Texture2D>(kMemTexture);
    Texture2D* destination = CreateObjectFromCode<Texture2D>(kMemTexture);
    m_Made.push_back(source);
    m_Made.push_back(destination);
    ASSERT_TRUE(source->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    ASSERT_TRUE(destination->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    Device().BeginFrame();
    LogCapture capture;
    EXPECT_TRUE(ConvertTexture(*source, 0, *destination, 0)) << capture.Text();
    // Only the conversion into the temporary is a draw; moving the result into the destination
    // texture adds none.
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetFreeTextureCount(), 1) << "the temporary is back in the pool";
    GetGraphicsCaps() = savedCaps;
}
// Custom render textures initialise through the blit: from a material with its pass 0, or
// from a texture with the copy material; each draws one full-target quad into the texture.
TEST_F(ImageFilterTest, CustomRenderTextureInitialisationsDrawThroughTheBlit)
{
    MakeShader("Hidden/BlitCopy", 1);
    Material* initialization = MakeMaterial(MakeShader("Test/OnePass", 1), "Initialisation");
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    for (uint32_t& usage : caps.formatUsage)
        usage = ~0u;
    caps.maxRenderTextureSize = 4096;
    // The manager is shared by the whole program. Textures left in it by earlier tests would be
    // updated too and spoil the count of one draw.
    GetCustomRenderTextureManager().Cleanup();
    RenderTexture* source = MakeTexture(8, 8);
    ASSERT_TRUE(source->Create());
    const struct
    {
        const char* name;
        bool fromMaterial;
    } cases[] = {{"from a material", true}, {"from a texture", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
        m_Made.push_back(texture);
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetDepthFormat(0);
        // On demand, the texture gets no regular updates of its own, so the single draw expected
        // below is the initialisation.
        texture->SetUpdateMode(kCustomRenderTextureOnDemand);
        if (c.fromMaterial)
        {
            texture->SetInitializationSource(kCustomRenderTextureInitFromMaterial);
            texture->SetInitializationMaterial(initialization);
        }
        else
            texture->SetInitializationTexture(source);
        // The texture is fully described before it awakes, so the update that follows works from
        // the final size and initialisation source.
        texture->AwakeFromLoad(kAwakeFromLoadFromCode);
        Device().BeginFrame();
        const size_t before = Draws();
        GetCustomRenderTextureManager().Update(true);
        EXPECT_EQ(before + 1, Draws());
        // Takes the texture out again, so that the next case's update has only its own texture to
        // draw.
        GetCustomRenderTextureManager().RemoveTexture(*texture);
    }
    GetCustomRenderTextureManager().Cleanup();
    GetGraphicsCaps() = savedCaps;
}

class CubemapFilteringTest : public ImageFilterTest
{
protected:
    RenderTexture* MakeCube(int size, bool mips)
    {
        RenderTexture* cube = MakeTexture(size, size);
        cube->SetDimension(4);
        cube->SetMipMap(mips);
        // The filtering code draws the mips itself, so automatic generation must not overwrite
        // them.
        cube->SetAutoGenerateMips(false);
        return cube;
    }
};

TEST_F(CubemapFilteringTest, TheBlendClampsItsFactorAndDrawsSixFacesPerMip)
{
    RenderTexture* destination = MakeCube(8, false);
    // Null sources are accepted, as the successful calls below show, so this failure comes from
    // the missing shader alone.
    EXPECT_FALSE(BlendCubemaps(nullptr, nullptr, destination, 0.5f)) << "no blend shader";
    MakeShader("Hidden/CubeBlend", 1);
    Device().BeginFrame();
    // One factor above the range, one below and one inside: 1.5 becomes 1, -2 becomes 0 and 0.25
    // stays as it is. The value is read back from the material that the blend keeps.
    for (const float t : {1.5f, -2.0f, 0.25f})
    {
        ASSERT_TRUE(BlendCubemaps(nullptr, nullptr, destination, t));
        EXPECT_FLOAT_EQ(GetCubemapFilteringMaterial(kCubemapBlendMaterial)->GetFloat(FastPropertyName::FromName("_value")),
                        std::clamp(t, 0.0f, 1.0f));
    }
    EXPECT_EQ(Draws(), 18u) << "one mip, six faces, three blends";
    RenderTexture* chain = MakeCube(8, true);
    const size_t before = Draws();
    ASSERT_TRUE(BlendCubemaps(nullptr, nullptr, chain, 0.5f));
    // A size of 8 halves three times down to 1, giving four mips of six faces each.
    EXPECT_EQ(Draws() - before, 24u) << "mips 8, 4, 2 and 1";
}

// The filtering materials outlive the shaders they were made with: after a shader is unloaded and
// loaded again under its name, each kind's kept material draws with the new one.
TEST_F(CubemapFilteringTest, EachMaterialTakesItsShaderLoadedAfterItsOwnWasUnloaded)
{
    const struct
    {
        int kind;
        const char* shader;
    } kinds[] = {{kCubemapBlendMaterial, "Hidden/CubeBlend"},
                 {kCubemapBlurMaterial, "Hidden/CubeBlur"},
                 {kCubemapCopyMaterial, "Hidden/CubeCopy"}};
    // Each kind keeps its own material, so the unloading and reloading is repeated for all three.
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.shader);
        Shader* first = MakeShader(k.shader, 1);
        Material* material = GetCubemapFilteringMaterial(k.kind);
        ASSERT_NE(nullptr, material);
        ASSERT_EQ(first, material->GetShader());
        m_Made.erase(std::find(m_Made.begin(), m_Made.end(), first));
        DestroySingleObject(first);
        Shader* second = MakeShader(k.shader, 1);
        // As with the copy material, it is this request that puts the new shader on the kept
        // material.
        EXPECT_EQ(material, GetCubemapFilteringMaterial(k.kind)) << "the same material, kept for the program";
        EXPECT_EQ(second, material->GetShader());
    }
    RenderTexture* destination = MakeCube(8, false);
    Device().BeginFrame();
    ASSERT_TRUE(BlendCubemaps(nullptr, nullptr, destination, 0.5f));
    EXPECT_EQ(Draws(), 6u) << "the blend still draws its six faces";
}

// The result has three values: -1 when the convolution cannot run, 0 when it ran but the chain is
// not finished, and 1 when the chain is complete.
TEST_F(CubemapFilteringTest, TheConvolutionReportsWhenTheChainIsComplete)
{
    RenderTexture* tiny = MakeCube(1, false);
    RenderTexture* target = MakeCube(8, true);
    // The scratch cube has the same size and mips as the target, so every level of one has its
    // counterpart in the other.
    RenderTexture* scratch = MakeCube(8, true);
    // The textures are valid here, so the -1 can only come from the shaders, which have not been
    // made yet.
    EXPECT_EQ(ConvolveCubemap(target, scratch, 1, 63, 1, -1, true), -1) << "no shaders";
    MakeShader("Hidden/CubeBlur", 1);
    MakeShader("Hidden/CubeCopy", 1);
    // Both shaders are listed by now, which leaves the null target as the reason for the -1.
    EXPECT_EQ(ConvolveCubemap(nullptr, scratch, 1, 63, 1, -1, true), -1);
    // A cube without a smaller level is not an error. It returns 0, and passing the same texture
    // as target and scratch does no harm because nothing is blurred.
    EXPECT_EQ(ConvolveCubemap(tiny, tiny, 1, 63, 1, -1, true), 0) << "1 x 1: nothing to blur";
    // A time slice that stops before the 1 x 1 mip is not complete.
    EXPECT_EQ(ConvolveCubemap(target, scratch, 1, 63, 1, 1, false), 0);
    // The finishing call over every face completes the chain and filters it trilinearly.
    EXPECT_EQ(ConvolveCubemap(target, scratch, 1, 63, 1, -1, true), 1);
    EXPECT_EQ(target->GetSettings().m_FilterMode, int(kTexFilterTrilinear));
    // The face mask has one bit per face: 63 is all six, while 31 lacks bit 5. Even a finishing
    // call reports 0 as long as a face is left out.
    EXPECT_EQ(ConvolveCubemap(target, scratch, 1, 31, 1, -1, true), 0) << "face 5 not done yet";
}
} // namespace
