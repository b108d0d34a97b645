// DataBuilder's account of a stored light: the settings as the engine loads them, and a type
// out of range named as such.
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/LightInspector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Writes a configured light the way the engine stores it and returns the inspector's account. The
// light is destroyed before the account is made, so the text can come only from the type tree and
// the bytes. A forcedType of -1 leaves the type that configure set.
std::string InspectStoredLight(void (*configure)(Light&), int32_t forcedType = -1)
{
    Light* light = CreateObjectFromCode<Light>();
    light->Reset();
    configure(*light);
    // Set in the shared data directly, after configure and without SetType, so that a number no
    // light type has, such as 9, reaches the stored bytes.
    if (forcedType >= 0)
        light->GetSharedLightData()->m_Type = forcedType;
    TypeTree tree;
    // The tree and the bytes must be made with the same transfer flag, since the inspector reads
    // the bytes by the tree's layout.
    TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
    light->VirtualTransfer(generate);
    BinaryWrite writer(kTransferNoHierarchyLinks);
    light->VirtualTransfer(writer);
    DestroySingleObject(light);
    return DescribeStoredLight(tree, writer.GetData(), writer.GetSize(), false);
}

TEST(LightInspect, TheAccountTellsTheLoadedSettings)
{
    StartObjectModelForTests();
    // Type, colour, intensity, range, spot angle and render mode come from the lambda. The shadow,
    // halo and bake values are the ones a light has after Reset, so a changed default shows up
    // here too.
    EXPECT_EQ("light: spot, colour (1, 0.5, 0.25, 1), intensity 2, range 12, spot angle 45, render mode 1, shadows 0 "
              "(strength 1), halo off, bake type 4",
              InspectStoredLight([](Light& light) {
                  light.SetType(kLightSpot);
                  light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
                  light.SetIntensity(2.0f);
                  light.SetRange(12.0f);
                  light.SetSpotAngle(45.0f);
                  light.SetRenderMode(1);
              }));
    const std::string outOfRange = InspectStoredLight([](Light&) {}, 9);
    EXPECT_NE(std::string::npos, outOfRange.find("light: unknown")) << outOfRange;
    EXPECT_NE(std::string::npos, outOfRange.find("(type out of range: loads as disc)")) << outOfRange;
}
} // namespace
