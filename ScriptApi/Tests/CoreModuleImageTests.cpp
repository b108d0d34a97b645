// The core script module is compiled into every program that runs scripts, and defined once the
// runtime has started.
#include <gtest/gtest.h>
#include "ScriptApi/CoreModule/CoreModuleImage.h"

TEST(CoreModuleImage, IsDefinedWhenTheRuntimeRuns)
{
    osk::Image* image = TevraEngine::GetCoreModuleImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->assemblyName, "TevraEngine.CoreModule");
    EXPECT_EQ(TevraEngine::GetCoreModuleClass("TevraEngine", "NoSuchClass"), nullptr);
}
