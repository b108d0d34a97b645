// The texture sheet's sprite table: one rectangle, pivot offset and size per usable sprite of the
// list, the fallback entry when none is usable, and the renderer's texture.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Checks how a list of sprite references becomes the table of rectangles, pivot offsets and sizes,
// and which texture ID the update returns. A test makes textures and sprites, puts their IDs into
// the sheet with List, calls UpdateSpriteEntries and compares the rows with ExpectEntry. The table
// is only rebuilt by that call, so it must follow each change to the list. The sheet starts
// enabled and in sprite mode, and the fixture destroys the made objects before the graphics
// device.
class UVSpriteTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        ASSERT_TRUE(CreateNullGfxDevice());
        m_Sheet.enabled = true;
        m_Sheet.mode = 1;
        m_Sheet.sprites.clear();
    }
    void TearDown() override
    {
        // IDs are kept instead of pointers and resolved only here, when the object is destroyed.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        // The device goes last because the textures were set up while it existed.
        DestroyGfxDevice();
    }
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Made.push_back(texture->GetInstanceID());
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1);
        return texture;
    }
    Sprite* MakeSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot)
    {
        Sprite* sprite = CreateObjectFromCode<Sprite>();
        m_Made.push_back(sprite->GetInstanceID());
        sprite->SetRect(rect);
        sprite->SetPivot(pivot);
        // The render data is filled by hand. The sprite's rectangle and its texture rectangle are
        // equal, so the expected numbers do not depend on which of the two is read.
        sprite->GetRenderData().texture = texture;
        sprite->GetRenderData().textureRect = rect;
        return sprite;
    }
    // Takes raw instance IDs, so a test can also list null, dangling or wrongly typed references.
    // Each call replaces the whole list.
    void List(std::vector<int32_t> ids)
    {
        m_Sheet.sprites.resize_initialized(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            m_Sheet.sprites[i].sprite = PPtr<Object>::FromInstanceID(ids[i]);
    }
    void ExpectEntry(size_t i, Vector4f rect, Vector2f pivot, Vector2f size)
    {
        // Guards the access below. A failed assert leaves only this helper, so the calling test
        // goes on.
        ASSERT_LT(i, m_Sheet.spriteEntries.size());
        const UVModule::SpriteEntry& e = m_Sheet.spriteEntries[i];
        EXPECT_FLOAT_EQ(rect.x, e.uvRect.x) << i;
        EXPECT_FLOAT_EQ(rect.y, e.uvRect.y) << i;
        EXPECT_FLOAT_EQ(rect.z, e.uvRect.z) << i;
        EXPECT_FLOAT_EQ(rect.w, e.uvRect.w) << i;
        EXPECT_FLOAT_EQ(pivot.x, e.pivotOffset.x) << i;
        EXPECT_FLOAT_EQ(pivot.y, e.pivotOffset.y) << i;
        EXPECT_FLOAT_EQ(size.x, e.size.x) << i;
        EXPECT_FLOAT_EQ(size.y, e.size.y) << i;
    }
    UVModule m_Sheet;
    std::vector<int32_t> m_Made;
};

TEST_F(UVSpriteTableTest, SpritesOnOneTextureGiveTheirRectanglesPivotsAndSizes)
{
    Texture2D* texture = MakeTexture(256, 128);
    Sprite* a = MakeSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f));
    Sprite* b = MakeSprite(texture, Rectf(64, 0, 128, 64), Vector2f(0.0f, 0.0f));
    List({a->GetInstanceID(), b->GetInstanceID()});
    EXPECT_EQ(texture->GetTextureID(), m_Sheet.UpdateSpriteEntries());
    ASSERT_EQ(2u, m_Sheet.spriteEntries.size());
    // On the 256 x 128 texture the right edge is 64 / 256 = 0.25 and the top edge 32 / 128 = 0.25.
    // A centred pivot gives offset 0. Sizes are measured in widths of the first usable sprite: 64
    // / 64 = 1 and 32 / 64 = 0.5.
    ExpectEntry(0, Vector4f(0, 0, 0.25f, 0.25f), Vector2f(0, 0), Vector2f(1, 0.5f));
    // The rectangle holds edges, not a width: (64 + 128) / 256 = 0.75. The offset is 0.5 minus the
    // pivot, so a corner pivot of 0 gives 0.5. The size is 128 / 64 = 2 by 64 / 64 = 1.
    ExpectEntry(1, Vector4f(0.25f, 0, 0.75f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(2, 1));
}

TEST_F(UVSpriteTableTest, SpritesOnDifferentTexturesAllShowTheFirst)
{
    Texture2D* one = MakeTexture(256, 128);
    Texture2D* two = MakeTexture(256, 128);
    // The test means something only if the two textures have different IDs.
    ASSERT_NE(one->GetTextureID(), two->GetTextureID());
    Sprite* a = MakeSprite(one, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f));
    Sprite* b = MakeSprite(two, Rectf(64, 0, 128, 64), Vector2f(0.0f, 0.0f));
    List({a->GetInstanceID(), b->GetInstanceID()});
    EXPECT_EQ(one->GetTextureID(), m_Sheet.UpdateSpriteEntries());
    ASSERT_EQ(2u, m_Sheet.spriteEntries.size());
    ExpectEntry(0, Vector4f(0, 0, 0.25f, 0.25f), Vector2f(0, 0), Vector2f(1, 0.5f));
    // The second sprite keeps its row, so the number of entries still matches the list, but the
    // row repeats all of the first one's values, pivot and size included.
    ExpectEntry(1, Vector4f(0, 0, 0.25f, 0.25f), Vector2f(0, 0), Vector2f(1, 0.5f));
}

TEST_F(UVSpriteTableTest, UnusableReferencesAreSkipped)
{
    Texture2D* texture = MakeTexture(256, 128);
    Sprite* valid = MakeSprite(texture, Rectf(64, 0, 128, 64), Vector2f(0.0f, 0.0f));
    // A null reference, a texture (not a sprite) and a dangling ID before the valid sprite.
    List({0, texture->GetInstanceID(), 987654, valid->GetInstanceID()});
    EXPECT_EQ(texture->GetTextureID(), m_Sheet.UpdateSpriteEntries());
    // Skipped references leave no gap: the fourth in the list becomes row 0.
    ASSERT_EQ(1u, m_Sheet.spriteEntries.size());
    // The same rectangle had size 2 x 1 behind a 64 wide sprite. Here it is the first usable one
    // and sets the unit itself: 128 / 128 = 1 and 64 / 128 = 0.5.
    ExpectEntry(0, Vector4f(0.25f, 0, 0.75f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(1, 0.5f));
}

TEST_F(UVSpriteTableTest, WithoutAUsableSpriteOneEmptyEntryAndNoTexture)
{
    List({});
    EXPECT_EQ(0u, m_Sheet.UpdateSpriteEntries());
    ASSERT_EQ(1u, m_Sheet.spriteEntries.size());
    // The table is never left empty after an update in sprite mode; the single row has an empty
    // rectangle and a size of 1 x 1.
    ExpectEntry(0, Vector4f(0, 0, 0, 0), Vector2f(0, 0), Vector2f(1, 1));
    // A sprite without a texture is not usable either.
    Sprite* bare = MakeSprite(nullptr, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f));
    List({bare->GetInstanceID()});
    EXPECT_EQ(0u, m_Sheet.UpdateSpriteEntries());
    ASSERT_EQ(1u, m_Sheet.spriteEntries.size());
    ExpectEntry(0, Vector4f(0, 0, 0, 0), Vector2f(0, 0), Vector2f(1, 1));
}

TEST_F(UVSpriteTableTest, GridModeAndADisabledModuleLeaveTheTableAlone)
{
    Texture2D* texture = MakeTexture(256, 128);
    Sprite* a = MakeSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f));
    List({a->GetInstanceID()});
    m_Sheet.mode = 0;
    EXPECT_EQ(0u, m_Sheet.UpdateSpriteEntries());
    // No update has run in sprite mode in this test, so an empty table shows that not even the
    // fallback row was added.
    EXPECT_TRUE(m_Sheet.spriteEntries.empty());
    m_Sheet.mode = 1;
    // Back in sprite mode with a usable sprite listed, so the disabled flag alone now stops the
    // update.
    m_Sheet.enabled = false;
    EXPECT_EQ(0u, m_Sheet.UpdateSpriteEntries());
    EXPECT_TRUE(m_Sheet.spriteEntries.empty());
}
} // namespace
