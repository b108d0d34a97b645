// The core script module is compiled into every program that runs scripts, and defined once the
// runtime has started.
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/YieldInstruction.h"

TEST(CoreModuleImage, IsDefinedWhenTheRuntimeRuns)
{
    osk::Image* image = TevraEngine::GetCoreModuleImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->assemblyName, "TevraEngine.CoreModule");
    EXPECT_EQ(TevraEngine::GetCoreModuleClass("TevraEngine", "NoSuchClass"), nullptr);
}

// The object classes' part may derive from the yield base: it is defined by then, holds nothing
// but the object header and sits directly on System.Object.
TEST(CoreModuleImage, YieldInstructionIsAFieldlessObjectClass)
{
    osk::Class* yield = TevraEngine::GetCoreModuleClass("TevraEngine", "YieldInstruction");
    ASSERT_NE(yield, nullptr);
    EXPECT_EQ(yield, TevraEngine::YieldInstruction::GetClass());
    EXPECT_EQ(yield->parent, osk::Corlib().object);
    EXPECT_TRUE(yield->fields.empty());
    EXPECT_EQ(yield->instanceSize, osk::kObjectHeaderSize);
    bool hasConstructor = false;
    for (const osk::Method* method : yield->methods)
        hasConstructor |= std::string(method->name) == ".ctor" && method->parameters.empty();
    EXPECT_TRUE(hasConstructor);
}
