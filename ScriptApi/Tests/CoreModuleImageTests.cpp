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

// A class copies its parent's virtual slots when it is done, so a class defined while its parent
// was still open (a parent naming its own subclass in a method) would miss them. Each class's
// table starts with its parent's: the same method, or an override of that name.
TEST(CoreModuleImage, EveryClassStartsWithItsParentsVirtualSlots)
{
    osk::Image* image = TevraEngine::GetCoreModuleImage();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(TevraEngine::GetCoreModuleClass("TevraEngine", "Transform"), nullptr);
    for (const osk::Class* klass : image->classes)
    {
        const osk::Class* parent = klass->parent;
        if (parent == nullptr || klass->IsInterface())
            continue;
        ASSERT_GE(klass->vtable.size(), parent->vtable.size()) << klass->name;
        for (size_t slot = 0; slot < parent->vtable.size(); ++slot)
        {
            const osk::Method* inherited = parent->vtable[slot];
            const osk::Method* own = klass->vtable[slot];
            ASSERT_NE(own, nullptr) << klass->name << " slot " << slot;
            if (inherited != nullptr)
            {
                EXPECT_EQ(std::string(own->name), inherited->name) << klass->name << " slot " << slot;
            }
        }
    }
}
