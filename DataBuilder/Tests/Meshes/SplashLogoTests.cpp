// The splash screen's engine logo as DataBuilder writes it into the built-in resources: a sprite
// over its whole texture, stored, inspected and prepared by the engine.
#include <gtest/gtest.h>
#include <filesystem>
#include <sstream>
#include <string>
#include "DataBuilder/SerializedFileInspector.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/SplashLogo.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Builds the splash logo's texture and sprite in memory, checks the prepared quad and bounds, then
// writes both objects to a serialized file and reads the inspector's text about it. The fixture
// supplies what that path needs: the object model, a null graphics device, one texture, one sprite
// and a scratch folder. The order matters, because the sprite's mesh and bounds can be looked at
// only after MakeSplashLogo has filled both objects and PrepareRenderData has run.
class SplashLogoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        ASSERT_TRUE(CreateNullGfxDevice());
        m_Texture = CreateObjectFromCode<Texture2D>();
        m_Sprite = CreateObjectFromCode<Sprite>();
        m_Folder = std::filesystem::temp_directory_path() /
                   ("tevra-splash-logo-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override
    {
        // The sprite goes before the texture it shows, and the device goes last, after the objects
        // made while it was current.
        DestroySingleObject(m_Sprite);
        DestroySingleObject(m_Texture);
        std::filesystem::remove_all(m_Folder);
        DestroyGfxDevice();
    }
    Texture2D* m_Texture = nullptr;
    Sprite* m_Sprite = nullptr;
    std::filesystem::path m_Folder;
};

TEST_F(SplashLogoTest, TheLogoSpriteCoversItsWholeTextureAndIsInspectedFromItsFile)
{
    ASSERT_TRUE(MakeSplashLogo(*m_Texture, *m_Sprite));
    ASSERT_TRUE(m_Sprite->PrepareRenderData(true));
    const SharedMeshData& geometry = *m_Sprite->GetRenderData().m_MeshData;
    StrideIterator<Vector2f> uv = geometry.m_VertexData.MakeBegin<Vector2f>(kShaderChannelTexCoord0);
    // Vertices 0 and 2 are opposite corners of the quad, so these two values show that the sprite
    // spans the full texture.
    EXPECT_EQ(Vector2f(0, 0), uv[0]);
    EXPECT_EQ(Vector2f(1, 1), uv[2]);
    const AABB bounds = m_Sprite->GetBounds(false, false, false);
    // Extents are half sizes: 128 pixels at 100 pixels per unit is 1.28 units, and half of that is
    // 0.64.
    EXPECT_FLOAT_EQ(0.64f, bounds.m_Extent.x);
    EXPECT_FLOAT_EQ(0.64f, bounds.m_Extent.y);

    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    ASSERT_TRUE(writer.AddObject(*m_Texture, 10403));
    ASSERT_TRUE(writer.AddObject(*m_Sprite, 10404));
    const std::string path = (m_Folder / "resources").string();
    ASSERT_TRUE(writer.WriteToFile(path));
    std::ostringstream out;
    ASSERT_EQ(0, InspectSerializedFile(path, path, false, out));
    const std::string account = out.str();
    EXPECT_NE(account.find("sprite 'TevraSplash-cube.png': rect (0, 0, 128, 128) at 100 pixels per unit, pivot (0.5, "
                           "0.5)"),
              std::string::npos)
        << account;
    EXPECT_NE(account.find("4 vertices, 6 indices in 1 sub-mesh; no atlas tags"), std::string::npos) << account;
}
} // namespace
