// The screen manager's blit texture: a LowerResBlitTexture made on first use with hide flags 61,
// the same one on later requests, and destroyed with the screen manager that owns it.
#include <gtest/gtest.h>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Reports a fixed size, so the test needs no real screen.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

// Counts the live objects. The test compares with a count taken beforehand, so textures that
// already exist do not matter.
size_t CountBlitTextures()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<LowerResBlitTexture>(), found, false);
    return found.size();
}
} // namespace

TEST(LowerResBlitTexture, IsATextureOfTheBuildsClassTable)
{
    StartObjectModelForTests();
    const TypeRecord* type = TypeManager::Get().FindTypeByClassID(1480428607);
    // The lookup by number must give the very record that TypeOf gives, not just an equal one.
    ASSERT_EQ(TypeOf<LowerResBlitTexture>(), type);
    EXPECT_TRUE(type->IsDerivedFrom(TypeOf<Texture>()));
    // A factory and a type that is not abstract together mean that objects can be made from the
    // type record alone.
    EXPECT_NE(nullptr, type->factory);
    EXPECT_FALSE(type->isAbstract);
}

TEST(LowerResBlitTexture, TheScreenManagerMakesItOnceAndDestroysItWithItself)
{
    StartObjectModelForTests();
    const size_t before = CountBlitTextures();
    // Kept outside the block, because the pointer must not be used once the screen manager has
    // gone; the id can still be looked up.
    int32_t id = 0;
    {
        FixedScreen screen;
        Texture* texture = screen.GetBlitTexture();
        ASSERT_NE(nullptr, texture);
        EXPECT_NE(nullptr, DynamicObjectCast<LowerResBlitTexture>(texture));
        EXPECT_EQ(61u, texture->GetHideFlags());
        EXPECT_EQ(texture, static_cast<Texture*>(screen.GetBlitTexture()));
        EXPECT_EQ(before + 1, CountBlitTextures());
        id = texture->GetInstanceID();
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(before, CountBlitTextures());
}
