// GUI texture drawing: the nine-slice grid, the clamped corner radii and border widths, and the
// refusals of a null texture, a missing material and a pass the material does not have.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
TEST(GUITextureGeometry, BordersCutANineSliceGridAndNoBordersAQuad)
{
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
    const ColorRGBA32 white(255, 255, 255, 255);
    // Zero borders take the quad path; its two triangles share the edge between vertices 1 and 2.
    BuildGUITextureGeometry(Rectf(0, 0, 100, 50), Rectf(0, 0, 1, 1), 1.0f, 1.0f, 1.0f / 64, 1.0f / 32, 0, 0, 0, 0,
                            white, vertices, indices);
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));

    // A 64 x 32 texture with 4-pixel borders.
    BuildGUITextureGeometry(Rectf(10, 20, 100, 50), Rectf(0, 0, 1, 1), 1.0f, 1.0f, 1.0f / 64, 1.0f / 32, 4, 4, 4, 4,
                            white, vertices, indices);
    // The vectors still held the quad's four vertices, so exactly 16 shows that a build replaces
    // their contents; appending would give 20.
    ASSERT_EQ(vertices.size(), 16u);
    // Nine cells of two triangles with three indices each: 9 x 2 x 3 = 54.
    EXPECT_EQ(indices.size(), 54u);
    EXPECT_FLOAT_EQ(vertices[1].u, 4.0f / 64);
    // The right border is measured back from the far edge: 64 - 4 = 60 texels here, and 10 + 100 -
    // 4 = 106 on screen.
    EXPECT_FLOAT_EQ(vertices[2].u, 60.0f / 64);
    EXPECT_FLOAT_EQ(vertices[1].x, 14.0f);
    EXPECT_FLOAT_EQ(vertices[2].x, 106.0f);
    // Vertex 4 starts the second row of four: the bottom edge is 20 + 50 = 70, and the 4-pixel
    // border takes it to 66.
    EXPECT_FLOAT_EQ(vertices[4].y, 66.0f) << "rows from the bottom (y + height) up";
    EXPECT_FLOAT_EQ(vertices[4].v, 4.0f / 32);
    // The quad's winding again, with a row stride of 4 instead of 2.
    EXPECT_EQ((std::vector<uint16_t>(indices.begin(), indices.begin() + 6)), (std::vector<uint16_t>{0, 4, 1, 1, 4, 5}));
}

TEST(GUITextureGeometry, CornerRadiiAndBorderWidthsAreClampedToTheRectangle)
{
    // The limit is min(100, 50) / 2 = 25, so 80 and 30 drop to 25, 10 stays and -5 rises to 0.
    const Vector4f radii = ClampGUITextureCornerRadii(100, 50, Vector4f(80, 10, -5, 30));
    EXPECT_EQ(radii, Vector4f(25, 10, 0, 25));
    EXPECT_EQ(ClampGUITextureBorderWidths(100, 50, Vector4f(0, 0, 0, 0), radii), Vector4f(100, 50, 100, 50));
    // Each width pairs with the radius in the same component: 100 - 25 = 75 caps the 90, 50 - 10 =
    // 40 caps the 60, -1 becomes 0, and 5 is under its cap of 25.
    EXPECT_EQ(ClampGUITextureBorderWidths(100, 50, Vector4f(90, 60, -1, 5), radii), Vector4f(75, 40, 0, 5));
}

class GUITextureDrawTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // Objects go in the order they were added, so a material is destroyed before the shader it
        // uses.
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }
    // Assembles a shader in code, with one subshader holding one pass, so pass 0 is the only valid
    // index.
    Material* OnePassMaterial()
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetName("GUITextureTests/OnePass");
        ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
        SubShader* subShader = TEVRA_NEW(SubShader, kMemShader)();
        subShader->AddPass(TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal));
        runtime->AddSubShader(subShader);
        shader->SetRuntimeShader(runtime);
        Material* material = Material::CreateMaterial(shader, 0);
        // The name is part of the message expected for the invalid pass.
        material->SetName("OnePass");
        m_Made.push_back(material);
        m_Made.push_back(shader);
        return material;
    }
    std::vector<Object*> m_Made;
};

TEST_F(GUITextureDrawTest, BadRequestsAreLoggedAndDrawNothing)
{
    Material* material = OnePassMaterial();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Made.push_back(texture);
    const ColorRGBA32 white(255, 255, 255, 255);
    struct Case
    {
        Texture* texture;
        Material* material;
        int pass;
        const char* message;
    };
    // Each row has a single bad argument, so the logged message can only come from that check.
    const Case cases[] = {
        {nullptr, material, 0, "DrawGUITexture: texture is null"},
        {texture, nullptr, 0, "DrawGUITexture: material is null"},
        {texture, material, 2, "Invalid pass number (2) for Graphics.DrawTexture. Material=OnePass, npasses=1"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per row keeps an earlier row's message from satisfying this one.
        LogCapture capture;
        DrawGUITexture(Rectf(0, 0, 10, 10), c.texture, white, c.material, c.pass);
        EXPECT_TRUE(capture.Contains(c.message)) << c.message << ": " << capture.Text();
    }
}
} // namespace
