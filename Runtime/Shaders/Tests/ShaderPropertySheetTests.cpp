// Property sheets: entries grouped by kind in insertion order, offsets into one value buffer, the
// array caps, texture bindings with their dimension check, and the flat form that carries a sheet
// to the render thread.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
int32_t Id(const char* name)
{
    return FastPropertyName::FromName(name).index;
}
} // namespace

TEST(ShaderPropertySheetTest, KindsStayGroupedAndValuesAppendInAdditionOrder)
{
    ShaderPropertySheet sheet(kMemShader);
    EXPECT_EQ(ShaderPropertySheet::kNotFound, sheet.FindPropertyOffset(Id("_A"), kShaderPropFloat));
    const float v[4] = {1, 2, 3, 4};
    sheet.SetVector(Id("_V"), v, 0);
    sheet.SetFloat(Id("_A"), 0, 0.5f);
    sheet.SetComputeBuffer(Id("_B"), 9, 0);
    sheet.SetFloat(Id("_C"), 0, 1.5f);
    sheet.SetFloat(Id("_A"), 0, 2.5f);

    ASSERT_EQ(4, sheet.GetPropertyCount());
    EXPECT_EQ(0, sheet.GetKindBegin(kShaderPropFloat));
    EXPECT_EQ(2, sheet.GetKindEnd(kShaderPropFloat));
    EXPECT_EQ(Id("_A"), sheet.GetName(0));
    EXPECT_EQ(Id("_C"), sheet.GetName(1));
    EXPECT_EQ(Id("_V"), sheet.GetName(2));
    EXPECT_EQ(3, sheet.GetKindBegin(kShaderPropTexture));
    EXPECT_EQ(3, sheet.GetKindBegin(kShaderPropBuffer));
    EXPECT_EQ(0u, sheet.FindPropertyOffset(Id("_V"), kShaderPropVector));
    EXPECT_EQ(16u, sheet.FindPropertyOffset(Id("_A"), kShaderPropFloat));
    EXPECT_EQ(20u, sheet.FindPropertyOffset(Id("_B"), kShaderPropBuffer));
    EXPECT_EQ(24u, sheet.FindPropertyOffset(Id("_C"), kShaderPropFloat));
    EXPECT_EQ(28u, sheet.GetValueByteCount());
    EXPECT_EQ(ShaderPropertySheet::kNotFound, sheet.FindPropertyOffset(Id("_A"), kShaderPropVector)) << "by kind";
    float a;
    std::memcpy(&a, sheet.GetValueBytes() + 16, 4);
    EXPECT_EQ(2.5f, a) << "set again in place";
    EXPECT_TRUE(sheet.HasProperty(Id("_B")));
    EXPECT_FALSE(sheet.HasProperty(Id("_Nothing")));
}

TEST(ShaderPropertySheetTest, ArraysAreCappedAndNeverGrow)
{
    ShaderPropertySheet sheet(kMemShader);
    LogCapture capture;
    EXPECT_EQ(-1, sheet.SetArrayProperty(Id("_Arr"), kShaderPropFloat, nullptr, 0));
    EXPECT_EQ(0, sheet.GetPropertyCount());

    const int big = sheet.SetArrayProperty(Id("_Big"), kShaderPropFloat, nullptr, 1500);
    EXPECT_EQ(1023, sheet.GetArraySize(big));
    EXPECT_TRUE(capture.Contains("Property (_Big) exceeds maximum allowed array size (1500). Cap to (1023)."))
        << capture.Text();

    const float three[3] = {1, 2, 3};
    const float five[5] = {9, 9, 9, 9, 9};
    const int arr = sheet.SetArrayProperty(Id("_Arr"), kShaderPropFloat, three, 3);
    sheet.SetArrayProperty(Id("_Arr"), kShaderPropFloat, five, 5);
    EXPECT_TRUE(capture.Contains("Property (_Arr) exceeds previous array size (5 vs 3). Cap to previous size."))
        << capture.Text();
    EXPECT_EQ(3, sheet.GetArraySize(arr));
    const float* stored = reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.GetOffset(arr));
    EXPECT_EQ(9.0f, stored[2]);
    for (int i = 0; i < 1023; ++i)
        ASSERT_EQ(0.0f, reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.GetOffset(big))[i]);
}

TEST(ShaderPropertySheetTest, TextureBindingsReportADimensionMismatchButKeepTheBinding)
{
    ShaderPropertySheet sheet(kMemShader);
    LogCapture capture;
    sheet.SetTextureByID(Id("_Tex"), 12, 3, 5);
    EXPECT_EQ("", capture.Text()) << "a new property takes any dimension";
    const int index = sheet.FindPropertyIndex(Id("_Tex"), kShaderPropTexture);
    ASSERT_GE(index, 0);
    const ShaderTextureValue& value = *sheet.GetTextureAt(index);
    EXPECT_EQ(12u, value.textureID);
    EXPECT_EQ(3, value.dimension);
    EXPECT_EQ(1, value.declaredDimension);
    EXPECT_EQ(5, value.descriptor);
    EXPECT_EQ(-1, value.defaultTexture);

    ShaderTextureValue declared;
    declared.declaredDimension = 2;
    SetShaderTextureBinding(declared, 13, 4, 0, 1, "_Cube");
    EXPECT_TRUE(capture.Contains("Error assigning CUBE texture to 2D texture property '_Cube': Dimensions must match"))
        << capture.Text();
    EXPECT_EQ(13u, declared.textureID);
    EXPECT_EQ(1, declared.multisampled);
}

namespace
{
std::vector<uint8_t> Flattened(const ShaderPropertySheet& sheet)
{
    std::vector<uint8_t> flat(sheet.GetFlattenedSize());
    sheet.WriteFlattened(flat.data());
    return flat;
}
} // namespace

TEST(ShaderPropertySheetTest, TheFlatFormRebuildsTheSameSheet)
{
    ShaderPropertySheet sheet(kMemShader);
    const float v[4] = {1, 2, 3, 4};
    sheet.SetVector(Id("_Tint"), v, 0);
    sheet.SetFloat(Id("_Gloss"), 0, 0.5f);
    sheet.SetArrayProperty(Id("_Weights"), kShaderPropFloat, nullptr, 3);
    sheet.SetTextureByID(Id("_MainTex"), 42, 2, 0);
    const std::vector<uint8_t> flat = Flattened(sheet);
    // Ranges, four names and descriptors, 4 + 12 + 16 + 36 value bytes and the two hashes.
    ASSERT_EQ(28u + 8 * 4 + 68 + 8, flat.size());

    ShaderPropertySheet copy(kMemShader);
    ASSERT_TRUE(copy.ReadFlattened(flat.data(), flat.size()));
    EXPECT_EQ(4, copy.GetPropertyCount());
    EXPECT_EQ(flat, Flattened(copy));
    EXPECT_EQ(sheet.FindPropertyOffset(Id("_Tint"), kShaderPropVector),
              copy.FindPropertyOffset(Id("_Tint"), kShaderPropVector));
    ASSERT_NE(nullptr, copy.GetTextureAt(copy.FindPropertyIndex(Id("_MainTex"), kShaderPropTexture)));
}

TEST(ShaderPropertySheetTest, AMalformedFlatFormIsRefusedAndLeavesTheSheetEmpty)
{
    ShaderPropertySheet sheet(kMemShader);
    const float v[4] = {1, 2, 3, 4};
    sheet.SetVector(Id("_Tint"), v, 0);
    sheet.SetFloat(Id("_Gloss"), 0, 0.5f);
    const std::vector<uint8_t> good = Flattened(sheet);
    auto withWord = [&](size_t offset, uint32_t value)
    {
        std::vector<uint8_t> bad = good;
        memcpy(bad.data() + offset, &value, 4);
        return bad;
    };
    const size_t firstDescriptor = 28 + 2 * 4;
    const struct
    {
        const char* what;
        std::vector<uint8_t> block;
        const char* message;
    } cases[] = {
        {"shorter than the fixed part", std::vector<uint8_t>(good.begin(), good.begin() + 20), "too short"},
        {"ranges out of order", withWord(4, 5), "kind ranges"},
        {"more names than bytes", withWord(24, 1000), "kind ranges"},
        {"a value past the end", withWord(firstDescriptor, 200), "outside its values"},
        {"an array past the end", withWord(firstDescriptor, 0 | (40u << 20)), "outside its values"},
        {"truncated values", std::vector<uint8_t>(good.begin(), good.end() - 12), "outside its values"},
    };
    for (const auto& c : cases)
    {
        ShaderPropertySheet target(kMemShader);
        target.SetFloat(Id("_Old"), 0, 1.0f);
        LogCapture capture;
        EXPECT_FALSE(target.ReadFlattened(c.block.data(), c.block.size())) << c.what;
        EXPECT_TRUE(capture.Contains(c.message)) << c.what;
        EXPECT_EQ(0, target.GetPropertyCount()) << c.what;
    }
}
