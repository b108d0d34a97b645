// DataBuilder's account of a stored reflection probe (settings as the engine loads them, clamps
// applied), and the flare shader of the content compiling with the flare vertex inputs.
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/ReflectionProbeInspector.h"
#include "DataBuilder/ShaderCompiler.h"
#include "DataBuilder/FlareInspector.h"
#include "DataBuilder/SkyboxInspector.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Skybox/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
TEST(ReflectionProbeInspect, TheAccountTellsTheLoadedSettings)
{
    StartObjectModelForTests();
    ReflectionProbe* probe = CreateObjectFromCode<ReflectionProbe>();
    probe->Reset();
    probe->SetMode(kReflectionProbeRealtime);
    probe->SetRefreshMode(kReflectionProbeRefreshEveryFrame);
    probe->SetTimeSlicingMode(1);
    probe->SetResolution(64);
    probe->SetBoxSize(Vector3f(4, 2, 8));
    probe->SetBoxProjection(true);
    // Both clip distances are set to 0 to reach the clamps. The account gives 0.01 for near and
    // 0.01001 for far, so near has a floor and far is kept just above near, never equal to it.
    probe->SetNearClip(0.0f);
    probe->SetFarClip(0.0f);
    probe->SetImportance(3);
    TypeTree tree;
    TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
    probe->VirtualTransfer(generate);
    BinaryWrite writer(kTransferNoHierarchyLinks);
    probe->VirtualTransfer(writer);
    // The bytes belong to the writer, so the probe can go before they are inspected.
    DestroySingleObject(probe);
    EXPECT_EQ("reflection probe: cube, real-time, refresh every frame, slicing 1, resolution 64, box (4, 2, 8) at "
              "offset (0, 0, 0), box projection, clip 0.01 to 0.01001, intensity 1, importance 3",
              DescribeStoredReflectionProbe(tree, writer.GetData(), writer.GetSize(), false));
    // The same bytes with half their size given: the inspector has to notice the early end and
    // refuse, not fill in defaults.
    EXPECT_EQ("reflection probe: its data could not be read",
              DescribeStoredReflectionProbe(tree, writer.GetData(), writer.GetSize() / 2, false));
}

TEST(FlareShader, CompilesWithTheFlareVertexInputs)
{
    ShaderCompileResult result;
    const std::string path = std::string(TEVRA_LIGHTING_SHADERS_FOLDER) + "/Internal-Flare.shader";
    ASSERT_TRUE(CompileShaderFile(path, result)) << (result.errors.empty() ? path : result.errors[0]);
    EXPECT_TRUE(result.errors.empty());
    // Each flag gathers over all programs, so one program per platform is enough. The stages are
    // not told apart here.
    bool gles = false, metal = false;
    for (const CompiledShaderProgram& program : result.programs)
    {
        // Checked for every program, so a second pass with another name in this shader would fail
        // the test.
        EXPECT_EQ(program.passName, "FLARE");
        gles |= program.platform == kShaderPlatformGLES3;
        metal |= program.platform == kShaderPlatformMetal;
    }
    EXPECT_TRUE(gles);
    EXPECT_TRUE(metal);
}
} // namespace

namespace
{
// A skybox component read back as the engine reads it: enabled, with a material of its own; a
// cut stored form is refused with the same words as the other accounts.
TEST(SkyboxInspect, TheAccountTellsWhetherTheComponentHasItsOwnMaterial)
{
    StartObjectModelForTests();
    // One material serves the whole loop and is destroyed after it, so it still exists whenever
    // the first skybox is stored.
    Material* material = CreateObjectFromCode<Material>();
    for (bool withMaterial : {true, false})
    {
        Skybox* skybox = CreateObjectFromCode<Skybox>();
        // The second round stores a null material. That is a valid state with its own wording, and
        // must not be mistaken for unreadable data.
        skybox->SetMaterial(withMaterial ? material : nullptr);
        TypeTree tree;
        TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
        skybox->VirtualTransfer(generate);
        BinaryWrite writer(kTransferNoHierarchyLinks);
        skybox->VirtualTransfer(writer);
        DestroySingleObject(skybox);
        EXPECT_EQ(withMaterial ? "skybox: enabled, its own material" : "skybox: enabled, no material (the scene's skybox draws)",
                  DescribeStoredSkybox(tree, writer.GetData(), writer.GetSize(), false));
        // Checked in both rounds, so the refusal doesn't depend on whether a material was stored.
        EXPECT_EQ("skybox: its data could not be read",
                  DescribeStoredSkybox(tree, writer.GetData(), writer.GetSize() / 2, false));
    }
    DestroySingleObject(material);
}
} // namespace

namespace
{
// A flare asset read back as the engine reads it (an out-of-range layout clamped); a cut stored
// form is refused.
TEST(FlareInspect, TheAccountTellsTheLoadedAsset)
{
    StartObjectModelForTests();
    Flare* flare = CreateObjectFromCode<Flare>();
    // 40 is beyond the last layout, and the account below shows 5 in its place.
    flare->SetTextureLayout(40);
    flare->SetUseFog(false);
    // Three default elements: the account gives only their number, so their contents don't matter
    // here.
    flare->GetElements().resize_initialized(3, FlareElement());
    TypeTree tree;
    TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
    flare->VirtualTransfer(generate);
    BinaryWrite writer(kTransferNoHierarchyLinks);
    flare->VirtualTransfer(writer);
    DestroySingleObject(flare);
    EXPECT_EQ("flare: layout 5, 3 elements, no texture, fog off",
              DescribeStoredFlare(tree, writer.GetData(), writer.GetSize(), false));
    // Here just the last 8 bytes are missing, a much smaller loss than the half cut off in the
    // probe and skybox tests, and the account is refused all the same.
    EXPECT_EQ("flare: its data could not be read",
              DescribeStoredFlare(tree, writer.GetData(), writer.GetSize() - 8, false));
}
} // namespace
