// Property sheets: entries grouped by kind in insertion order, offsets into one value buffer, the
// array caps, gamma colours, texture bindings with their companions and dimension check, hashing,
// reference counts, the constant-buffer checks and the flat form that carries a sheet to the
// render thread.
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The sheet keys its entries by integer name, so the tests turn each text into its index here.
int32_t Id(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// Sets the project's colour space for one test and puts the previous query back.
class ColorSpaceScope
{
public:
    // The member initialiser reads the old query before the body replaces it, so the destructor
    // has something to put back.
    explicit ColorSpaceScope(int space) : m_Previous(GetActiveColorSpaceQuery())
    {
        s_Space = space;
        // The lambda captures nothing because the value it returns has static storage, and so it
        // does not depend on this object.
        SetActiveColorSpaceQuery([] { return s_Space; });
    }
    ~ColorSpaceScope() { SetActiveColorSpaceQuery(m_Previous); }

private:
    // One value serves every instance, so a test should hold a single scope at a time.
    static inline int s_Space = 0;
    ActiveColorSpaceQuery m_Previous;
};

// Sets the device's constant-buffer capabilities for one test.
class ConstantBufferCapsScope
{
public:
    // Both old values are saved before the body overwrites them; the caps are global and would
    // otherwise carry over into later tests.
    ConstantBufferCapsScope(bool supported, int32_t alignment)
        : m_Supported(GetGraphicsCaps().hasSetConstantBuffer),
          m_Alignment(GetGraphicsCaps().minConstantBufferOffsetAlignment)
    {
        GetGraphicsCaps().hasSetConstantBuffer = supported;
        GetGraphicsCaps().minConstantBufferOffsetAlignment = alignment;
    }
    // Runs on an early return from a failed ASSERT too, so one failing case does not change the
    // caps for the next.
    ~ConstantBufferCapsScope()
    {
        GetGraphicsCaps().hasSetConstantBuffer = m_Supported;
        GetGraphicsCaps().minConstantBufferOffsetAlignment = m_Alignment;
    }

private:
    bool m_Supported;
    int32_t m_Alignment;
};

// Copies the 16 bytes as they lie in the value buffer, without the conversion that GetVectorAt
// applies to gamma properties. The vector must exist: the offset is added to the pointer with no
// check for kNotFound.
void StoredVector(const ShaderPropertySheet& sheet, int32_t name, float out[4])
{
    std::memcpy(out, sheet.GetValueBytes() + sheet.FindPropertyOffset(name, kShaderPropVector), 16);
}
} // namespace

TEST(ShaderPropertySheetTest, AVectorAfterTwoFloatsKeepsItsOffsetWhenAFloatFollows)
{
    ShaderPropertySheet sheet(kMemShader);
    EXPECT_EQ(ShaderPropertySheet::kNotFound, sheet.FindPropertyOffset(Id("_A"), kShaderPropFloat));
    EXPECT_FALSE(sheet.HasProperty(Id("_A")));
    // A sheet with no properties hashes to 0, not to a hash of zero bytes.
    EXPECT_EQ(0u, sheet.ComputeHash());
    sheet.SetFloat(Id("_A"), 0, 1.0f);
    sheet.SetFloat(Id("_B"), 0, 2.0f);
    const float v[4] = {1, 2, 3, 4};
    sheet.SetVector(Id("_V"), v, 0);
    // Two floats of 4 bytes come first, so the vector's value starts at byte 8. Its index is 2
    // because floats are listed before vectors.
    EXPECT_EQ(8u, sheet.FindPropertyOffset(Id("_V"), kShaderPropVector));
    EXPECT_EQ(2, sheet.FindPropertyIndex(Id("_V"), kShaderPropVector));
    // The new name goes in at index 2, the end of the float range, and pushes _V to 3. Its value
    // is appended after the vector's 16 bytes instead, at 8 + 16 = 24. Index and offset are
    // therefore independent, and an index held across an addition can go stale while an offset
    // stays good.
    sheet.SetFloat(Id("_C"), 0, 3.0f);
    EXPECT_EQ(3, sheet.FindPropertyIndex(Id("_V"), kShaderPropVector)) << "the vector range moved by one";
    EXPECT_EQ(8u, sheet.FindPropertyOffset(Id("_V"), kShaderPropVector)) << "its value did not";
    EXPECT_EQ(24u, sheet.FindPropertyOffset(Id("_C"), kShaderPropFloat));
}

TEST(ShaderPropertySheetTest, GammaColoursAreStoredLinearInLinearSpaceAndReadBack)
{
    // 1 selects linear space, the case in which flagged values are converted on the way in.
    ColorSpaceScope linear(1);
    ShaderPropertySheet sheet(kMemShader);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    sheet.SetVector(Id("_Color"), half, ShaderPropertySheet::kFlagGamma);
    float stored[4];
    StoredVector(sheet, Id("_Color"), stored);
    // The sRGB curve gives ((0.5 + 0.055) / 1.055)^2.4 = 0.214. A plain power of 2.2 would give
    // 0.218, which the tolerance of 0.001 rejects.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(0.214f, stored[i], 0.001f);
    EXPECT_EQ(0.5f, stored[3]) << "alpha is never converted";
    float back[4];
    // The getter undoes the conversion, so callers see the 0.5 they set although the buffer holds
    // 0.214.
    sheet.GetVectorAt(sheet.FindPropertyIndex(Id("_Color"), kShaderPropVector), back);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(0.5f, back[i], 1e-5f);

    // The second write passes no flag, yet it is converted. The inputs cover the ends of the curve
    // and a value above it: 1 and 0 stay exact, while 2 goes through a plain power, 2^2.2 = about
    // 4.59.
    const float bright[4] = {1.0f, 2.0f, 0.0f, 1.0f};
    sheet.SetVector(Id("_Color"), bright, 0);
    StoredVector(sheet, Id("_Color"), stored);
    EXPECT_EQ(1.0f, stored[0]);
    EXPECT_NEAR(std::pow(2.0f, 2.2f), stored[1], 1e-5f) << "the flag stays set without the setter's flag";
    EXPECT_EQ(0.0f, stored[2]);

    // Floats follow the same rule as colour channels. The raw bytes are compared with 0.214 and
    // the getter's result with 0.5, so a conversion missing on either side shows up.
    sheet.SetFloat(Id("_Gray"), ShaderPropertySheet::kFlagGamma, 0.5f);
    const int gray = sheet.FindPropertyIndex(Id("_Gray"), kShaderPropFloat);
    float rawGray;
    std::memcpy(&rawGray, sheet.GetValueBytes() + sheet.GetOffset(gray), 4);
    EXPECT_NEAR(0.214f, rawGray, 0.001f);
    EXPECT_NEAR(0.5f, sheet.GetFloatAt(gray), 1e-5f);
    // The flag is kept in the property's descriptor, which is how later setters and getters know
    // to convert.
    EXPECT_NE(0u, sheet.GetDescriptor(gray) & ShaderPropertySheet::kGammaFlag);
}

TEST(ShaderPropertySheetTest, InGammaSpaceNothingIsConverted)
{
    // 0 selects gamma space. The property is still set with the gamma flag, so it is the colour
    // space alone that keeps 0.5 unchanged in the buffer.
    ColorSpaceScope gamma(0);
    ShaderPropertySheet sheet(kMemShader);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    sheet.SetVector(Id("_Color"), half, ShaderPropertySheet::kFlagGamma);
    float stored[4];
    StoredVector(sheet, Id("_Color"), stored);
    EXPECT_EQ(0.5f, stored[0]);
}

TEST(ShaderPropertySheetTest, AVectorComponentStartsFromTheDefaultAndIsConvertedUnlessAlpha)
{
    ColorSpaceScope linear(1);
    ShaderPropertySheet sheet(kMemShader);
    const float defaults[4] = {0.5f, 1.0f, 0.0f, 0.25f};
    // The property does not exist yet, so the other three components come from the defaults and
    // only component 3 takes 0.75.
    sheet.SetVectorComponent(Id("_Tint"), 3, defaults, ShaderPropertySheet::kFlagGamma, 0.75f);
    float stored[4];
    StoredVector(sheet, Id("_Tint"), stored);
    EXPECT_EQ(0.5f, stored[0]) << "an alpha write leaves the default unconverted";
    EXPECT_EQ(0.75f, stored[3]);
    // No flag is passed here, but the first call left the property flagged, so 0.5 is stored as
    // 0.214. Unlike the alpha write, a write to component 0 is converted.
    sheet.SetVectorComponent(Id("_Tint"), 0, defaults, 0, 0.5f);
    StoredVector(sheet, Id("_Tint"), stored);
    EXPECT_NEAR(0.214f, stored[0], 0.001f) << "the property is gamma-flagged";
}

TEST(ShaderPropertySheetTest, AFirstTextureSetAddsTheTextureAndItsThreeCompanionsInOrder)
{
    ShaderPropertySheet sheet(kMemShader);
    // A float placed ahead of the vectors makes the vector range start at 1, so an index within
    // the range differs from an index into the sheet.
    sheet.SetFloat(Id("_Gloss"), 0, 0.5f);
    ShaderTextureBindingSnapshot binding;
    binding.textureID = 77;
    binding.dimension = 2;
    // Texel size is laid out as 1/width, 1/height, width, height, here for a 64 by 32 texture.
    const float texel[4] = {1.0f / 64, 1.0f / 32, 64, 32};
    std::memcpy(binding.texelSize, texel, sizeof(texel));
    sheet.SetTextureFromBinding(Id("_MainTex"), &binding);

    // One float, three companion vectors and the texture itself make five.
    ASSERT_EQ(5, sheet.GetPropertyCount());
    const int vectors = sheet.GetKindBegin(kShaderPropVector);
    ASSERT_EQ(3, sheet.GetKindEnd(kShaderPropVector) - vectors);
    const char* const companions[3] = {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Id(companions[i]), sheet.GetName(vectors + i)) << companions[i];
        EXPECT_NE(0u, sheet.GetDescriptor(vectors + i) & ShaderPropertySheet::kCompanionFlag) << companions[i];
    }
    const int texture = sheet.FindPropertyIndex(Id("_MainTex"), kShaderPropTexture);
    const ShaderTextureValue& value = *sheet.GetTextureAt(texture);
    EXPECT_EQ(77u, value.textureID);
    // These indices are relative to the start of the vector range. _MainTex_ST is entry 1 of the
    // sheet but is recorded as 0.
    EXPECT_EQ(0, value.scaleOffsetIndex);
    EXPECT_EQ(1, value.texelSizeIndex);
    EXPECT_EQ(2, value.hdrDecodeIndex);
    float st[4], size[4], hdr[4];
    StoredVector(sheet, Id("_MainTex_ST"), st);
    StoredVector(sheet, Id("_MainTex_TexelSize"), size);
    StoredVector(sheet, Id("_MainTex_HDR"), hdr);
    // With no scale or offset set, _ST starts as scale 1 and offset 0.
    EXPECT_EQ(1.0f, st[0]);
    EXPECT_EQ(0.0f, st[2]);
    EXPECT_EQ(64.0f, size[2]);
    EXPECT_EQ(1.0f, hdr[0]);

    // Later floats move the vector range; companion indices count from its start, so they hold.
    sheet.SetFloat(Id("_Other"), 0, 1.0f);
    float again[4];
    // Despite its name, the call reads whichever companion the relative index selects; here it
    // fetches the texel size, whose third component is the width of 64.
    sheet.GetScaleOffsetByIndex(
        sheet.GetTextureAt(sheet.FindPropertyIndex(Id("_MainTex"), kShaderPropTexture))->texelSizeIndex, again);
    EXPECT_EQ(64.0f, again[2]);

    // A null binding unbinds the texture but keeps the property and its companions. The count of 5
    // + 1 is the earlier five and _Other.
    sheet.SetTextureFromBinding(Id("_MainTex"), nullptr);
    EXPECT_EQ(5 + 1, sheet.GetPropertyCount()) << "no new companions";
    StoredVector(sheet, Id("_MainTex_TexelSize"), size);
    EXPECT_EQ(1.0f, size[0]);
    EXPECT_EQ(1.0f, size[2]) << "unbound: (1, 1, 1, 1)";
    EXPECT_EQ(0u, sheet.GetTextureAt(sheet.FindPropertyIndex(Id("_MainTex"), kShaderPropTexture))->textureID);
}

TEST(ShaderPropertySheetTest, ScaleAndOffsetSnapWithinAMillionthOfOneAndZero)
{
    // Scale and offset snap as separate pairs, and a pair snaps only when both of its components
    // are close enough. In the first row the scale becomes (1, 1), but the offset keeps 0.0000005
    // because 0.3 is not near 0. In the third row the scale of 2 likewise keeps 1.0000005 from
    // snapping. The comparison is exact, since a tolerance would hide the very difference under
    // test.
    const struct
    {
        float scale[2];
        float offset[2];
        float expected[4];
    } cases[] = {
        {{1.0000005f, 1.0f}, {0.0000005f, 0.3f}, {1.0f, 1.0f, 0.0000005f, 0.3f}},
        {{1.0000005f, 0.9999995f}, {0.0000005f, -0.0000005f}, {1.0f, 1.0f, 0.0f, 0.0f}},
        {{2.0f, 1.0000005f}, {0.25f, 0.0f}, {2.0f, 1.0000005f, 0.25f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        ShaderPropertySheet sheet(kMemShader);
        sheet.SetTextureScaleOffset(Id("_MainTex"), c.scale, c.offset);
        float st[4];
        StoredVector(sheet, Id("_MainTex_ST"), st);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], st[i]) << "component " << i << " of scale " << c.scale[0];
    }
    ShaderPropertySheet sheet(kMemShader);
    // Setting one component on an empty sheet creates the whole vector from (1, 1, 0, 0), so
    // component 3, the second offset, becomes 0.5 and the scale remains 1.
    sheet.SetTextureScaleOffsetComponent(Id("_MainTex"), 3, 0.5f);
    float st[4];
    StoredVector(sheet, Id("_MainTex_ST"), st);
    EXPECT_EQ(1.0f, st[0]);
    EXPECT_EQ(0.5f, st[3]);
}

TEST(ShaderPropertySheetTest, KnownCompanionNamesAreUsedAsGiven)
{
    ShaderPropertySheet sheet(kMemShader);
    TexturePropertyKey key(Id("_Detail"));
    // A companion name given in the key replaces the derived one, so _DetailScale is added and
    // _Detail_ST is not. The texel size name was left unset and is still derived from the
    // texture's name.
    key.scaleOffsetName = Id("_DetailScale");
    sheet.SetTextureWithSize(key, 5, 128, 64, 1.0f / 128, 1.0f / 64);
    EXPECT_GE(sheet.FindPropertyIndex(Id("_DetailScale"), kShaderPropVector), 0);
    EXPECT_LT(sheet.FindPropertyIndex(Id("_Detail_ST"), kShaderPropVector), 0);
    float size[4];
    StoredVector(sheet, Id("_Detail_TexelSize"), size);
    EXPECT_EQ(128.0f, size[2]);
    // SetTextureWithSize takes no dimension argument and records 2, the value for a 2D texture.
    EXPECT_EQ(2, sheet.GetTextureAt(sheet.FindPropertyIndex(Id("_Detail"), kShaderPropTexture))->dimension);
}

TEST(ShaderPropertySheetTest, ATexturePropertyCopiesWithItsCompanions)
{
    ShaderPropertySheet source(kMemShader);
    source.SetTextureWithSize(Id("_GrabTexture"), 9, 256, 128, 1.0f / 256, 1.0f / 128);
    ShaderPropertySheet target(kMemShader);
    // The float and the vector give the target a different layout from the source. The scale
    // companion has relative index 0 in the source and must become 1 here; copied unchanged, it
    // would point at _Unrelated.
    target.SetFloat(Id("_First"), 0, 1.0f);
    const float v[4] = {1, 2, 3, 4};
    target.SetVector(Id("_Unrelated"), v, 0);
    ASSERT_TRUE(target.CopyTexturePropertyFrom(source, Id("_GrabTexture")));
    const ShaderTextureValue& value =
        *target.GetTextureAt(target.FindPropertyIndex(Id("_GrabTexture"), kShaderPropTexture));
    EXPECT_EQ(9u, value.textureID);
    EXPECT_EQ(1, value.scaleOffsetIndex) << "after the unrelated vector";
    float size[4];
    // Reading through the rebuilt index proves that it leads to the copied values: component 2 is
    // the width of 256.
    target.GetScaleOffsetByIndex(value.texelSizeIndex, size);
    EXPECT_EQ(256.0f, size[2]);

    LogCapture capture;
    // A name the source lacks returns false and is named in the log.
    EXPECT_FALSE(target.CopyTexturePropertyFrom(source, Id("_NotThere")));
    EXPECT_TRUE(capture.Contains("_NotThere"));
    // Clears the ID wherever texture 9 is bound but leaves the property in place, so the lookup on
    // the next line still finds it.
    target.ClearTextureID(9);
    EXPECT_EQ(0u, target.GetTextureAt(target.FindPropertyIndex(Id("_GrabTexture"), kShaderPropTexture))->textureID);
}

TEST(ShaderPropertySheetTest, ConstantBuffersFollowTheDevicesCapabilities)
{
    const char* const kUnsupported =
        "SetConstantBuffer: The current renderer does not support constant buffers. This call will have no effect.";
    const char* const kNoOffsets = "SetConstantBuffer: The current renderer does not support binding constant "
                                   "buffers with non-zero offset. This call will have no effect.";
    const char* const kMisaligned = "SetConstantBuffer: The offset must be a multiple of "
                                    "SystemInfo.minConstantBufferOffsetAlignment. This call will have no effect.";
    // An alignment of 0 means that only offset 0 can be bound, so 16 is refused there. Otherwise
    // the offset must divide evenly: 48 is 3 x 16 and is stored, while 40 leaves 8 and is refused.
    const struct
    {
        bool supported;
        int32_t alignment;
        uint32_t offset;
        const char* warning; // null: stored
    } cases[] = {
        {false, 16, 0, kUnsupported}, {true, 0, 0, nullptr},       {true, 0, 16, kNoOffsets},
        {true, 16, 48, nullptr},      {true, 16, 40, kMisaligned}, {true, 256, 256, nullptr},
    };
    for (const auto& c : cases)
    {
        // Constructed inside the loop, so each row's caps are put back before the next row saves
        // and sets them.
        ConstantBufferCapsScope caps(c.supported, c.alignment);
        ShaderPropertySheet sheet(kMemShader);
        LogCapture capture;
        const int index = sheet.SetConstantBuffer(Id("_Globals"), 7, c.offset, 64, 0);
        if (c.warning == nullptr)
        {
            ASSERT_GE(index, 0) << "offset " << c.offset << " alignment " << c.alignment;
            ShaderConstantBufferValue value;
            // The value is copied out instead of being read through a cast pointer, because the
            // value buffer is only a run of bytes.
            std::memcpy(&value, sheet.GetValueBytes() + sheet.GetOffset(index), sizeof(value));
            EXPECT_EQ(c.offset, value.offset);
            EXPECT_EQ("", capture.Text());
        }
        else
        {
            EXPECT_EQ(-1, index);
            EXPECT_EQ(0, sheet.GetPropertyCount()) << "nothing stored";
            EXPECT_TRUE(capture.Contains(c.warning)) << capture.Text();
        }
    }
}

TEST(ShaderPropertySheetTest, HashesAreXxHashOfNamesDescriptorsThenValues)
{
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(Id("_A"), 0, 1.0f);
    const float v[4] = {1, 2, 3, 4};
    sheet.SetVector(Id("_V"), v, 0);
    const int32_t names[2] = {Id("_A"), Id("_V")};
    const uint32_t descriptors[2] = {sheet.GetDescriptor(0), sheet.GetDescriptor(1)};
    // The hashes are chained: the hash of the names seeds the hash of the descriptors, and that
    // result, the layout hash, seeds the hash of the values. Two names and two descriptors take 8
    // bytes each. Names must be listed in sheet order, with the float before the vector.
    const uint32_t layout = XXH32(descriptors, 8, XXH32(names, 8, 0x8F37154Bu));
    // ComputeHash has to run before the getters below, which return the hashes it stored.
    const uint32_t value = sheet.ComputeHash();
    EXPECT_EQ(layout, sheet.GetLayoutHash());
    // The values take 4 bytes for the float and 16 for the vector, 20 in all.
    EXPECT_EQ(XXH32(sheet.GetValueBytes(), 20, layout), value);
    EXPECT_EQ(value, sheet.GetValueHash());

    sheet.SetFloat(Id("_A"), 0, 2.0f);
    // The getter still returns the old hash after a change, so code that compares sheets by hash
    // must call ComputeHash first.
    EXPECT_EQ(value, sheet.GetValueHash()) << "not kept up to date by setters";
    EXPECT_NE(value, sheet.ComputeHash());
    EXPECT_EQ(layout, sheet.GetLayoutHash()) << "same names and descriptors";
    sheet.Clear(true);
    EXPECT_EQ(0u, sheet.GetValueHash());
    EXPECT_EQ(0, sheet.GetPropertyCount());
}

TEST(ShaderPropertySheetTest, ACopyHasTheSameContentsAndHashes)
{
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetTextureWithSize(Id("_MainTex"), 3, 4, 4, 0.25f, 0.25f);
    sheet.SetFloat(Id("_A"), 0, 1.0f);
    sheet.ComputeHash();
    ShaderPropertySheet copy(sheet, kMemMaterial);
    EXPECT_EQ(sheet.GetPropertyCount(), copy.GetPropertyCount());
    // The stored hash comes across with the copy. The next check recomputes it from the copied
    // contents, so copying the number alone would not pass.
    EXPECT_EQ(sheet.GetValueHash(), copy.GetValueHash());
    EXPECT_EQ(sheet.GetValueHash(), copy.ComputeHash());
    // The label is the one given to the constructor, not the source's.
    EXPECT_EQ(kMemMaterial, copy.GetMemoryLabel());
}

TEST(ShaderPropertySheetTest, TheLastReleaseFromAnyThreadDestroysASharedSheet)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    sheet->SetFloat(Id("_A"), 0, 1.0f);
    const int kThreads = 4;
    const int kRounds = 1000;
    // All references are taken before any thread starts, so the count cannot reach zero while the
    // threads release theirs.
    for (int i = 0; i < kThreads * kRounds; ++i)
        sheet->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [sheet]
            {
                for (int i = 0; i < kRounds; ++i)
                    sheet->Release();
            });
    for (std::thread& thread : threads)
        thread.join();
    // Create hands out one reference. With 4 x 1000 added and the same number released, that one
    // remains; a lost update in the counter would leave another number.
    EXPECT_EQ(1, sheet->GetRefCount());
    sheet->Release(); // freed: the leak checker sees any miss
}

TEST(ShaderPropertySheetTest, APropertyPastTheOffsetRangeIsRefusedInsteadOfWrapping)
{
    ShaderPropertySheet sheet(kMemShader);
    // Matrix arrays of 1023 elements take 65472 bytes: the 17th starts below 1 MiB, the 18th not.
    int index = -1;
    for (int i = 0; i < 17; ++i)
    {
        // 1023 is the largest array the sheet accepts, so each call uses as much of the offset
        // range as one property can.
        index = sheet.SetArrayProperty(Id(("_Bones" + std::to_string(i)).c_str()), kShaderPropMatrix, nullptr, 1023);
        ASSERT_GE(index, 0) << i;
    }
    // 16 x 65472 = 1047552, which is 1024 bytes short of 1 MiB (1048576). The limit applies to
    // where a value starts, not to where it ends, so this array is accepted although it runs past
    // that point.
    EXPECT_EQ(16u * 65472u, sheet.GetOffset(index));
    float marker[16];
    for (float& value : marker)
        value = 7.0f;
    sheet.SetArrayProperty(Id("_Bones1"), kShaderPropMatrix, nullptr, 1);
    LogCapture capture;
    // The values now end at 17 x 65472 = 1113024, beyond the last offset that can be recorded, so
    // even a single matrix is refused.
    EXPECT_EQ(-1, sheet.SetArrayProperty(Id("_Bones17"), kShaderPropMatrix, marker, 1));
    EXPECT_TRUE(capture.Contains("Property (_Bones17) cannot be added")) << capture.Text();
    EXPECT_EQ(17, sheet.GetPropertyCount());
    // Small values are refused for the same reason: it is the starting offset that does not fit,
    // whatever the size.
    sheet.SetFloat(Id("_Late"), 0, 1.0f);
    sheet.SetTextureByID(Id("_LateTex"), 1, 2, 0);
    EXPECT_EQ(17, sheet.GetPropertyCount());
    const int second = sheet.FindPropertyIndex(Id("_Bones1"), kShaderPropMatrix);
    EXPECT_EQ(0.0f, reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.GetOffset(second))[0])
        << "no value wrapped onto another property";
}

TEST(ShaderPropertySheetTest, MatrixArraysReadBackWhole)
{
    ShaderPropertySheet sheet(kMemShader);
    Matrix4x4f bones[2];
    // Numbers the 32 floats in order across both matrices, so the last element of the second must
    // read 31 and a swapped or shortened copy would show.
    for (int i = 0; i < 32; ++i)
        bones[i / 16].GetPtr()[i % 16] = float(i);
    sheet.SetArrayProperty(Id("_Bones"), kShaderPropMatrix, bones, 2);
    const dynamic_array<Matrix4x4f> back = sheet.GetMatrixArray(Id("_Bones"));
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ(31.0f, back[1].GetPtr()[15]);
    // A missing name gives an empty array, so callers need no separate check that the property
    // exists.
    EXPECT_TRUE(sheet.GetMatrixArray(Id("_None")).empty());
}

TEST(ShaderPropertySheetTest, KindsStayGroupedAndValuesAppendInAdditionOrder)
{
    ShaderPropertySheet sheet(kMemShader);
    EXPECT_EQ(ShaderPropertySheet::kNotFound, sheet.FindPropertyOffset(Id("_A"), kShaderPropFloat));
    const float v[4] = {1, 2, 3, 4};
    // The vector is added first although floats are listed first, so the order of entries and the
    // order of values differ from the start.
    sheet.SetVector(Id("_V"), v, 0);
    sheet.SetFloat(Id("_A"), 0, 0.5f);
    sheet.SetComputeBuffer(Id("_B"), 9, 0);
    sheet.SetFloat(Id("_C"), 0, 1.5f);
    // Setting an existing name overwrites its 4 bytes at offset 16 and adds neither an entry nor a
    // value, so the count is 4 after five calls.
    sheet.SetFloat(Id("_A"), 0, 2.5f);

    ASSERT_EQ(4, sheet.GetPropertyCount());
    EXPECT_EQ(0, sheet.GetKindBegin(kShaderPropFloat));
    EXPECT_EQ(2, sheet.GetKindEnd(kShaderPropFloat));
    EXPECT_EQ(Id("_A"), sheet.GetName(0));
    EXPECT_EQ(Id("_C"), sheet.GetName(1));
    EXPECT_EQ(Id("_V"), sheet.GetName(2));
    // There are no textures, so their range is empty and begins where the buffers do, after two
    // floats and one vector.
    EXPECT_EQ(3, sheet.GetKindBegin(kShaderPropTexture));
    EXPECT_EQ(3, sheet.GetKindBegin(kShaderPropBuffer));
    // Values lie in the order they were added: _V at 0, _A at 16, _B at 20 and _C at 24, which
    // ends the buffer at 28.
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
    // An empty array is refused and leaves no entry, so the same name can be added below with
    // three elements.
    EXPECT_EQ(-1, sheet.SetArrayProperty(Id("_Arr"), kShaderPropFloat, nullptr, 0));
    EXPECT_EQ(0, sheet.GetPropertyCount());

    // The request for 1500 is cut to 1023 and still succeeds; the log reports both numbers.
    const int big = sheet.SetArrayProperty(Id("_Big"), kShaderPropFloat, nullptr, 1500);
    EXPECT_EQ(1023, sheet.GetArraySize(big));
    EXPECT_TRUE(capture.Contains("Property (_Big) exceeds maximum allowed array size (1500). Cap to (1023)."))
        << capture.Text();

    const float three[3] = {1, 2, 3};
    const float five[5] = {9, 9, 9, 9, 9};
    const int arr = sheet.SetArrayProperty(Id("_Arr"), kShaderPropFloat, three, 3);
    // The size is fixed when the array is first added, because other values may already follow it
    // in the buffer. The first three of the five elements are written and the rest are dropped.
    sheet.SetArrayProperty(Id("_Arr"), kShaderPropFloat, five, 5);
    EXPECT_TRUE(capture.Contains("Property (_Arr) exceeds previous array size (5 vs 3). Cap to previous size."))
        << capture.Text();
    EXPECT_EQ(3, sheet.GetArraySize(arr));
    // Fetched after the last setter, since adding a property can move the value buffer.
    const float* stored = reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.GetOffset(arr));
    EXPECT_EQ(9.0f, stored[2]);
    // Null data gives zeros, for the whole capped length.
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
    // A new property gets a declared dimension of 1, which accepts any texture, so binding
    // dimension 3 logs nothing.
    EXPECT_EQ(1, value.declaredDimension);
    EXPECT_EQ(5, value.descriptor);
    EXPECT_EQ(-1, value.defaultTexture);

    // Builds a texture value outside a sheet to give it a declared dimension of 2. Binding a
    // texture of dimension 4, a cube, logs the mismatch, but the ID is still replaced with 13.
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
// The block is sized by GetFlattenedSize before writing, because WriteFlattened receives only a
// pointer and cannot check the room.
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
    // The flat form carries the stored hashes, so they are computed first; the non-zero check
    // further down relies on this.
    sheet.ComputeHash();
    const std::vector<uint8_t> flat = Flattened(sheet);
    // Ranges, four names and descriptors, 4 + 12 + 16 + 36 value bytes and the two hashes.
    ASSERT_EQ(28u + 8 * 4 + 68 + 8, flat.size());

    ShaderPropertySheet copy(kMemShader);
    // An aligned block is used in place, so flat must outlive copy and stay unchanged while copy
    // still reads from it.
    ASSERT_TRUE(copy.ReadFlattened(flat.data(), flat.size()));
    EXPECT_EQ(4, copy.GetPropertyCount());
    // Flattening the copy again must give the same bytes, which compares ranges, names,
    // descriptors, values and hashes at once.
    EXPECT_EQ(flat, Flattened(copy));
    EXPECT_EQ(sheet.GetValueHash(), copy.GetValueHash());
    EXPECT_EQ(sheet.GetLayoutHash(), copy.GetLayoutHash());
    EXPECT_NE(0u, copy.GetValueHash());
    for (int kind = 0; kind < kShaderPropKindCount; ++kind)
        EXPECT_EQ(sheet.GetKindBegin(ShaderPropertyKind(kind)), copy.GetKindBegin(ShaderPropertyKind(kind)));
    // A sheet read in place still takes new values (into memory of its own).
    copy.SetFloat(Id("_Extra"), 0, 3.0f);
    EXPECT_EQ(5, copy.GetPropertyCount());
    // The original sheet still flattens to the same block after the copy has grown.
    EXPECT_EQ(flat, Flattened(sheet));

    // A block that is not 4-byte aligned is copied.
    std::vector<uint8_t> shifted(flat.size() + 1);
    // Starting one byte in puts the block at an odd address, which the in-place path cannot use.
    std::memcpy(shifted.data() + 1, flat.data(), flat.size());
    ShaderPropertySheet unaligned(kMemShader);
    ASSERT_TRUE(unaligned.ReadFlattened(shifted.data() + 1, flat.size()));
    EXPECT_EQ(flat, Flattened(unaligned));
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
    // Returns a copy of the good block with one 4-byte word replaced, so each case has a single
    // defect and the others are not affected.
    auto withWord = [&](size_t offset, uint32_t value)
    {
        std::vector<uint8_t> bad = good;
        memcpy(bad.data() + offset, &value, 4);
        return bad;
    };
    // The ranges take 28 bytes and the two names 8, so the first descriptor, the float's, is at
    // byte 36.
    const size_t firstDescriptor = 28 + 2 * 4;
    // The good block is 72 bytes: 28 of ranges, 16 of names and descriptors, 20 of values and 8 of
    // hashes. A descriptor holds the offset in its low 20 bits and the array size above them, so
    // 40 << 20 asks for 160 bytes of floats, and 200 is an offset past the 20. With 12 bytes cut,
    // only 16 follow the descriptors, too few for the values.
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
        // The target starts with a property so that the count of 0 below shows that a refused read
        // clears old contents as well.
        target.SetFloat(Id("_Old"), 0, 1.0f);
        LogCapture capture;
        EXPECT_FALSE(target.ReadFlattened(c.block.data(), c.block.size())) << c.what;
        EXPECT_TRUE(capture.Contains(c.message)) << c.what;
        EXPECT_EQ(0, target.GetPropertyCount()) << c.what;
    }
}
