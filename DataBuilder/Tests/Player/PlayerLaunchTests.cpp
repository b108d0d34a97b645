// The player's launch steps over bundles written by DataBuilder: without and with graphics (on
// the null device), the first scene, and the cleanup; and the launches that must stop.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/Player/PlayerLaunchFixture.h"
#include "DataBuilder/Tests/SampleBundleCopy.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderCompilerPlatform.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Each test takes the launch in the same order: a bundle on disk, the scripting runtime if wanted,
// PlayerInitEngineNoGraphics, a null device, PlayerInitEngineGraphics, then PlayerLoadFirstScene.
// A test stops at the step it is about and may leave the engine running, since the fixture's
// TearDown shuts down whatever is up.
class PlayerLaunchTest : public PlayerLaunchFixture
{
protected:
    // Leaves a bundle in the test's own folder. With packed false the loose data files and the
    // archive are both there; with true the loose files named by GetSampleBundleDataFiles are
    // deleted, so a launch that still works must have read the archive. It returns void because
    // the ASSERT macros can only be used in such functions.
    void WriteBundle(bool packed)
    {
        // The bundle is written from engine objects, by an engine brought up and down again for it
        // as the DataBuilder command does, before the launch brings up its own.
        std::string error;
        ASSERT_TRUE(CopySampleBundleWrittenByItsOwnEngine(PathOf("bundle"), error)) << error;
        if (packed)
        {
            // The player finds its files in the data archive only.
            for (const std::string& name : GetSampleBundleDataFiles())
                ASSERT_TRUE(std::filesystem::remove(PathOf("bundle/Data/" + name))) << name;
        }
    }

    core::string Data() const { return core::string(PathOf("bundle/Data").c_str()); }
    core::string Bundle() const { return core::string(PathOf("bundle").c_str()); }
    // The one Managed folder serves as both path arguments. The count of 1 leaves out the closing
    // null of the argument list. The result is also true when a runtime is already running,
    // whatever the folder.
    bool StartScripting(const std::string& managed)
    {
        const char* arguments[] = {"TevraPlayer", nullptr};
        return InitializeScriptingRuntime(managed.c_str(), managed.c_str(), 1, arguments);
    }
};

TEST_F(PlayerLaunchTest, WithoutAManagersFileTheLaunchStopsBeforeAnyManagerLoads)
{
    // The data folder exists but is empty, so the launch fails on the missing managers file and
    // not on a missing folder.
    MakeFolder("bundle");
    MakeFolder("bundle/Data");
    LogCapture capture;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    EXPECT_TRUE(
        capture.Contains("No GlobalGameManagers file was found at " + PathOf("bundle/Data") + ", quitting player!\n"))
        << capture.Text();
    // Every slot is checked, not only the early managers, to show that the launch gave up before
    // filling the table.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerFromContext(slot)) << slot;
    // The failed launch had already started the base engine, so the first cleanup has work to do
    // and returns true. The second finds nothing and returns false; TearDown then calls it once
    // more, so repeated calls have to stay harmless.
    EXPECT_TRUE(PlayerCleanup(true)) << "the engine that did start is shut down";
    EXPECT_FALSE(IsEngineInitialized());
    EXPECT_FALSE(PlayerCleanup(true)) << "cleanup happens once";
}

// The parameter is handed to WriteBundle as packed: false for loose files, true for the archive
// alone.
class PlayerLaunchBundleTest : public PlayerLaunchTest, public testing::WithParamInterface<bool>
{
};

// Walks the whole launch and checks after each phase what that phase alone should have added:
// early managers without graphics, then the device's textures, built-in shaders and remaining
// managers, then the scene, and at last the shutdown in its two steps.
TEST_P(PlayerLaunchBundleTest, TheSampleBundleLaunchesAndLoadsItsFirstScene)
{
    WriteBundle(GetParam());
    // The runtime has to be up before the engine here, because the scripting manager, loaded with
    // graphics further down, opens the assemblies that the runtime already holds.
    ASSERT_TRUE(StartScripting(PathOf("bundle/Data/Managed")));

    // Capturing starts after the bundle is written, so messages of the engine that wrote it cannot
    // satisfy the checks below.
    LogCapture capture;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle())) << capture.Text();
    EXPECT_NE(nullptr, DynamicObjectCast<PlayerSettings>(GetManagerFromContext(ManagerContext::kPlayerSettings)));
    EXPECT_NE(nullptr, DynamicObjectCast<InputManager>(GetManagerFromContext(ManagerContext::kInputManager)));
    EXPECT_NE(nullptr, DynamicObjectCast<BuildSettings>(GetManagerFromContext(ManagerContext::kBuildSettings)));
    EXPECT_NE(nullptr, DynamicObjectCast<GraphicsSettings>(GetManagerFromContext(ManagerContext::kGraphicsSettings)));
    const QualitySettings* quality =
        DynamicObjectCast<QualitySettings>(GetManagerFromContext(ManagerContext::kQualitySettings));
    ASSERT_NE(nullptr, quality);
    // The bundle's own levels, read from its global managers, with the bundle's current level.
    ASSERT_EQ(6, quality->GetQualitySettingsCount());
    EXPECT_STREQ("Very Low", quality->GetQualityLevels()[0].name.c_str());
    EXPECT_STREQ("Ultra", quality->GetQualityLevels()[5].name.c_str());
    EXPECT_EQ(kSampleBundleQualityLevel, quality->GetCurrentIndex());
    EXPECT_STREQ("High", quality->GetCurrent().name.c_str());
    EXPECT_NE(nullptr, DynamicObjectCast<RuntimeInitializeOnLoadManager>(
                           GetManagerFromContext(ManagerContext::kRuntimeInitializeOnLoadManager)));
    // Managers load in two groups. This slot must still be empty now and is checked again after
    // PlayerInitEngineGraphics, which fills it.
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kTagManager)) << "the others load with graphics";

    // The device comes first: the graphics start-up uploads textures to it and picks shader
    // defines by its platform.
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics()) << capture.Text();
    EXPECT_TRUE(capture.Contains("Initialize engine version: ")) << capture.Text();
    // The built-in textures are made once graphics exist, and the device has them: two cubes and
    // the 2D ones (the null device makes the volume and array defaults too).
    ASSERT_NE(nullptr, GetWhiteTexture());
    EXPECT_STREQ("TevraWhite", GetWhiteTexture()->GetName());
    // The cast holds because CreateNullGfxDevice made the device above. The null device counts
    // calls by name, which lets the test see uploads without any real graphics.
    const NullGfxDevice& device = static_cast<const NullGfxDevice&>(GetRealGfxDevice());
    EXPECT_EQ(2u, device.CountCalls("UploadTextureCube"));
    // A lower bound, unlike the exact counts around it: further 2D textures may be uploaded
    // without failing the test, but fewer than 14 means a built-in one was not made.
    EXPECT_LE(14u, device.CountCalls("UploadTexture2D"));
    EXPECT_EQ(2u, device.CountCalls("UploadTexture3D")) << "the volume default and the volume dither mask";
    EXPECT_EQ(1u, device.CountCalls("UploadTexture2DArray"));
    EXPECT_EQ(1u, device.CountCalls("UploadTextureCubeArray"));
    EXPECT_NE(0u, GetDefaultTextureIDForDimension(2));
    // The graphics start-up chose the bundle's defines for the null device's shader platform.
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    ASSERT_NE(nullptr, graphics);
    EXPECT_EQ(kShaderCompilerPlatformNone, graphics->GetCurrentPlatformShaderDefines().shaderPlatform);
    // The light halos' shader comes from the built-in resources file, with its one pass.
    Shader* halo = graphics->GetBuiltinShaderSettings(BuiltinShaderType::LightHalo).m_Shader;
    ASSERT_NE(nullptr, halo) << capture.Text();
    EXPECT_STREQ("Hidden/Internal-Halo", halo->GetName());
    ASSERT_NE(nullptr, halo->GetRuntimeShader());
    ASSERT_EQ(1, halo->GetRuntimeShader()->GetSubShaderCount());
    EXPECT_EQ(1, halo->GetRuntimeShader()->GetSubShader(0).GetPassCount());
    // The sample bundle sets no lens flare shader, so this entry resolves to null while the halo's
    // does not. The cast turns the reference into a plain pointer for the comparison.
    EXPECT_EQ(nullptr, static_cast<Shader*>(graphics->GetBuiltinShaderSettings(BuiltinShaderType::LensFlare).m_Shader));
    EXPECT_NE(nullptr, DynamicObjectCast<TagManager>(GetManagerFromContext(ManagerContext::kTagManager)));
    // The scripting manager loads with them and opens the assemblies the runtime holds.
    const ManagedCodeManager* scripting = GetManagedCodeManagerPtr();
    ASSERT_NE(nullptr, scripting);
    // At least two, since entries 0 and 1 are read next; the bundle may hold more assemblies after
    // them.
    ASSERT_LE(2, scripting->GetAssemblyCount());
    EXPECT_EQ("TevraEngine.dll", scripting->GetAssemblyNames()[0]);
    EXPECT_EQ("TevraEngine.CoreModule.dll", scripting->GetAssemblyNames()[1]);
    // Names and types are parallel lists, one entry of each per assembly.
    EXPECT_EQ(scripting->GetAssemblyNames().size(), scripting->GetAssemblyTypes().size());

    // With false the scene is loaded by the time the call returns, so the active scene can be
    // checked at once; the next test covers the queued form.
    ASSERT_TRUE(PlayerLoadFirstScene(false)) << capture.Text();
    TevraScene* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(GetBuildSettings().scenes[0], scene->GetPath());

    // PlayerCleanup ends the engine but leaves the scripting runtime running, which the checks
    // between the two calls show. CleanupScriptingRuntime then stops it, the same order that
    // TearDown uses.
    EXPECT_TRUE(PlayerCleanup(true));
    EXPECT_FALSE(IsEngineInitialized());
    EXPECT_EQ(nullptr, GetWhiteTexture()) << "the render settings' class clean-up forgets them";
    EXPECT_EQ(nullptr, GetManagedCodeManagerPtr());
    EXPECT_TRUE(osk::IsInitialized()) << "the shell stops the runtime after the engine";
    CleanupScriptingRuntime();
    EXPECT_FALSE(osk::IsInitialized());
    EXPECT_EQ(2, PlayerGetState());
}

// Same launch without a scripting runtime, which neither the engine start nor the scene load needs
// in order to succeed.
TEST_P(PlayerLaunchBundleTest, AFirstSceneQueuedAsAnOperationLoadsWhenPumped)
{
    WriteBundle(GetParam());
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics());
    LoadSceneOperation* operation = nullptr;
    // With true the call only queues the load and hands the operation back through the second
    // argument. Success here means queued, not loaded.
    ASSERT_TRUE(PlayerLoadFirstScene(true, &operation));
    ASSERT_NE(nullptr, operation);
    // Runs the queued work to its end on the spot, so IsDone can be checked without a frame loop.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    // The caller holds a reference to the operation and must give it back. It comes after the last
    // use, as the operation may not outlive the release.
    operation->Release();
    EXPECT_NE(nullptr, GetSceneManager().GetActiveScene());
}

// testing::Bool supplies false and true, so each TEST_P above runs twice, once per layout. The
// lambda turns the value into the test name's suffix, for example false into "loose".
INSTANTIATE_TEST_SUITE_P(LooseAndPacked, PlayerLaunchBundleTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "packed" : "loose"; });

TEST_F(PlayerLaunchTest, ABuildWithoutScenesCannotLoadItsFirstScene)
{
    WriteBundle(false);
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics());
    // The list is emptied in memory after the managers have loaded, so everything before the first
    // scene works as usual and only PlayerLoadFirstScene meets a build with no scenes.
    GetBuildSettings().scenes.clear();
    LogCapture capture;
    EXPECT_FALSE(PlayerLoadFirstScene(false));
    EXPECT_TRUE(capture.Contains("the build settings list no scene")) << capture.Text();
    EXPECT_EQ(nullptr, GetSceneManager().GetActiveScene());
}

TEST_F(PlayerLaunchTest, AManagersFileWithoutAnEarlyManagerStopsTheLaunchWithItsSlot)
{
    WriteBundle(false);
    // Another bundle's preload data in place of the managers: no object 1 of class PlayerSettings.
    std::filesystem::copy_file(PathOf("bundle/Data/globalgamemanagers.assets"),
                               PathOf("bundle/Data/globalgamemanagers"),
                               std::filesystem::copy_options::overwrite_existing);
    // The archive holds the proper managers file, so it has to go as well; the swapped loose file
    // is then the only one the launch can find.
    ASSERT_TRUE(std::filesystem::remove(PathOf(std::string("bundle/Data/") + kSampleBundleArchiveName)));
    LogCapture capture;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    // The message carries both class and slot. Slot 0 shows that the launch stopped at
    // PlayerSettings and did not go on to later managers.
    EXPECT_TRUE(capture.Contains("PlayerInitEngineNoGraphics settings: Failed to load PlayerSettings (internal index "
                                 "#0)"))
        << capture.Text();
}

// The built-in shaders come from the bundle's built-in resources file: the error shader when
// graphics start, the clear shader when first asked for, each once until the graphics clean-up.
TEST_F(PlayerLaunchTest, TheErrorShaderLoadsSilentlyFromTheBundlesBuiltinResources)
{
    WriteBundle(false);
    LogCapture capture;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle())) << capture.Text();
    EXPECT_EQ(nullptr, Shader::GetDefaultCached()) << "not before graphics start";
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics()) << capture.Text();
    EXPECT_FALSE(capture.Contains("could not be loaded from the resource file")) << capture.Text();

    Shader* error = Shader::GetDefaultCached();
    ASSERT_NE(nullptr, error) << "loaded by the graphics start-up";
    EXPECT_STREQ("Hidden/InternalErrorShader", error->GetName());
    EXPECT_EQ(63u, error->GetHideFlags()) << "read from the built-in resources file";
    // Equal instance IDs show that the cached shader is the very object the built-in resource
    // table refers to, not a copy with the same name.
    EXPECT_EQ(GetBuiltinResources().GetResourceInstanceID(TypeOf<Shader>(), "Internal-ErrorShader.shader"),
              error->GetInstanceID());
    // All three ways to the error shader must give one object: the cached getter, the getter that
    // loads when needed, and the loader itself.
    EXPECT_EQ(error, Shader::GetDefault());
    EXPECT_EQ(error, Shader::LoadDefault());

    Shader* clear = Shader::GetClearShader();
    ASSERT_NE(nullptr, clear);
    EXPECT_NE(error, clear);
    EXPECT_STREQ("Hidden/Internal-Clear", clear->GetName());
    EXPECT_EQ(63u, clear->GetHideFlags());
    EXPECT_EQ(clear, Shader::GetClearShader());
    EXPECT_EQ(error, Shader::GetDefault()) << "the clear shader has a cache of its own";

    // Forgotten at the graphics clean-up, looked up again at the next start-up.
    ASSERT_TRUE(CleanupEngineGraphics());
    EXPECT_EQ(nullptr, Shader::GetDefaultCached());
    // Only the graphics part is restarted; the managers stay loaded, so no second
    // PlayerInitEngineNoGraphics is needed. The shaders are compared by name from here on, as the
    // earlier pointers are not to be used after the clean-up.
    ASSERT_TRUE(InitializeEngineGraphics());
    Shader* again = Shader::GetDefaultCached();
    ASSERT_NE(nullptr, again) << capture.Text();
    EXPECT_STREQ("Hidden/InternalErrorShader", again->GetName());
    Shader* clearAgain = Shader::GetClearShader();
    ASSERT_NE(nullptr, clearAgain);
    EXPECT_STREQ("Hidden/Internal-Clear", clearAgain->GetName());
    // The capture has run since before the launch, so this covers both graphics start-ups and the
    // clear shader's two loads.
    EXPECT_FALSE(capture.Contains("could not be loaded from the resource file")) << capture.Text();
}

// The bundle lists its game shaders in the script mapper: they are found by name, and the default
// material is the bundle's "Standard" with its declared properties.
TEST_F(PlayerLaunchTest, TheBundlesShadersAreFoundByNameAndTheDefaultMaterialIsStandard)
{
    WriteBundle(false);
    LogCapture capture;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle())) << capture.Text();
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics()) << capture.Text();
    ASSERT_NE(nullptr, GetScriptMapperPtr()) << "the manager of slot 4";
    Shader* standard = FindShaderByName("Standard");
    ASSERT_NE(nullptr, standard);
    EXPECT_STREQ("Standard", standard->GetShaderName());
    ASSERT_NE(nullptr, FindShaderByName("Unlit/Texture"));
    // Lookup is case-sensitive: "Standard" was found above, while the lower-case spelling gives
    // null.
    EXPECT_EQ(nullptr, FindShaderByName("standard"));

    Material* material = Material::GetDefaultMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(standard, material->GetShader());
    EXPECT_EQ(Material::kEngineMaterialHideFlags, material->GetHideFlags());
    EXPECT_EQ(material, Material::GetDefaultMaterial()) << "made once";
    const ColorRGBAf color = material->GetColor(FastPropertyName::FromName("_Color"));
    EXPECT_EQ(1.0f, color.r);
    EXPECT_EQ(1.0f, color.a);
    // Asking for a property the shader does not declare would be logged, so silence shows that the
    // white _Color read above is a declared value and not a fallback.
    EXPECT_FALSE(capture.Contains("Material doesn't have")) << capture.Text();

    // The graphics start-up made the material of empty renderer slots: no shader of its own, drawn
    // with the bundle's error shader.
    Material* emptySlots = Material::GetDefaultMaterialForEmptySlots();
    ASSERT_NE(nullptr, emptySlots);
    // An instance ID of 0 is a null reference. GetShader still returns a shader, because it falls
    // back to the default one, as the next check shows.
    EXPECT_EQ(0, emptySlots->GetShaderPPtr().GetInstanceID());
    EXPECT_EQ(Shader::GetDefault(), emptySlots->GetShader());
    // Without this the comparison above would also pass with both sides null.
    ASSERT_NE(nullptr, Shader::GetDefault());
    EXPECT_EQ(Material::kEngineMaterialHideFlags, emptySlots->GetHideFlags());
}

TEST_F(PlayerLaunchTest, WithoutTheBuiltinResourcesFileTheBuiltinShadersAreNullAndSaySo)
{
    WriteBundle(false);
    ASSERT_TRUE(std::filesystem::remove(PathOf(std::string("bundle/Data/") + kSampleBundleBuiltinResourcesFile)));
    LogCapture capture;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle())) << capture.Text();
    ASSERT_TRUE(CreateNullGfxDevice());
    // The start-up still reports success: a missing built-in shader is logged and left null, and
    // does not fail the launch.
    EXPECT_TRUE(PlayerInitEngineGraphics()) << "the launch goes on without them";
    EXPECT_TRUE(
        capture.Contains("The resource Internal-ErrorShader.shader could not be loaded from the resource file!"))
        << capture.Text();
    EXPECT_EQ(nullptr, Shader::GetDefaultCached());
    EXPECT_EQ(nullptr, Shader::GetClearShader());
    EXPECT_TRUE(capture.Contains("The resource Internal-Clear.shader could not be loaded from the resource file!"))
        << capture.Text();
    // A shader that is not there is asked for again (and reported again), never remembered.
    capture.Clear();
    // With the log just cleared, the message checked next can only come from this call, which
    // proves that the earlier failure was not cached.
    EXPECT_EQ(nullptr, Shader::GetDefault());
    EXPECT_TRUE(
        capture.Contains("The resource Internal-ErrorShader.shader could not be loaded from the resource file!"))
        << capture.Text();
    // Even the first scene loads without the built-in shaders.
    ASSERT_TRUE(PlayerLoadFirstScene(false)) << capture.Text();
}

// A remembered built-in shader that is destroyed is looked up again, not handed out destroyed.
TEST_F(PlayerLaunchTest, ADestroyedBuiltinShaderIsLookedUpAgain)
{
    WriteBundle(false);
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics());
    // These two calls fill both caches. The pointers are not kept, since the objects are about to
    // be destroyed.
    ASSERT_NE(nullptr, Shader::GetDefault());
    ASSERT_NE(nullptr, Shader::GetClearShader());
    GetBuiltinResources().UnloadResource(TypeOf<Shader>(), "Internal-ErrorShader.shader");
    GetBuiltinResources().UnloadResource(TypeOf<Shader>(), "Internal-Clear.shader");
    // The cached getter notices the destroyed object and returns null without loading; GetDefault,
    // called next, is what brings the shader back.
    EXPECT_EQ(nullptr, Shader::GetDefaultCached());
    Shader* error = Shader::GetDefault();
    ASSERT_NE(nullptr, error);
    EXPECT_STREQ("Hidden/InternalErrorShader", error->GetName());
    Shader* clear = Shader::GetClearShader();
    ASSERT_NE(nullptr, clear);
    EXPECT_STREQ("Hidden/Internal-Clear", clear->GetName());
}

// The runtime starts only on a Managed folder holding the metadata of the images compiled into
// this program.
TEST_F(PlayerLaunchTest, TheScriptingRuntimeStartsOnlyOnAManagedFolderWithItsMetadata)
{
    // The first two cases fail because the folder itself is not found, the empty path included.
    // The last one names a folder that exists but holds no metadata, so it gets a different
    // message.
    struct
    {
        std::string folder;
        const char* expected;
    } refused[] = {
        {"/nonexistent/Data/Managed", "'/nonexistent/Data/Managed' does not exist"},
        {"", "does not exist"},
        {PathOf("empty"), "is missing"},
    };
    MakeFolder("empty");
    for (const auto& test : refused)
    {
        // A fresh capture for each case. The first case's message also contains "does not exist",
        // so a shared log would let the second case pass without a message of its own.
        LogCapture capture;
        EXPECT_FALSE(StartScripting(test.folder)) << test.folder;
        EXPECT_TRUE(capture.Contains(test.expected)) << capture.Text();
        EXPECT_FALSE(osk::IsInitialized());
    }

    WriteBundle(false);
    ASSERT_TRUE(StartScripting(PathOf("bundle/Data/Managed")));
    EXPECT_TRUE(osk::IsInitialized());
    EXPECT_EQ("OSKREL Root Domain", osk::GetRootDomain()->name);
    // This folder was refused in the loop above; it is accepted now only because the running
    // runtime is kept and the folder is not looked at.
    EXPECT_TRUE(StartScripting(PathOf("empty"))) << "a running runtime stays as it is";
    CleanupScriptingRuntime();
    EXPECT_FALSE(osk::IsInitialized());
    // Stopping a stopped runtime must do no harm: TearDown does it again after every test,
    // including those that never started one.
    CleanupScriptingRuntime();
}
} // namespace
