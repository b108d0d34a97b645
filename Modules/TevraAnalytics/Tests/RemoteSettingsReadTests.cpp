#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Modules/TevraAnalytics/RemoteConfigStore.h"
#include "Modules/TevraAnalytics/RemoteSettingsRead.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
// The configuration's "prefs" map, as a subscription sees it.
class RemoteSettingsReadTest : public testing::Test
{
protected:
    void SetUp() override { m_Store = RemoteConfigStore::Create(); }
    void TearDown() override { RemoteConfigStore::Release(m_Store); }
    const ConfigValues& Prefs(const char* json)
    {
        RemoteConfigStore::ApplyConfig(m_Store, (std::string("{\"prefs\":") + json + "}").c_str(), true, true, 200);
        const ConfigValues* prefs = FindObject(m_Store->GetValues(), "prefs");
        static const ConfigValues none;
        EXPECT_NE(nullptr, prefs) << json;
        return prefs != nullptr ? *prefs : none;
    }
    RemoteConfigStore* m_Store = nullptr;
};
} // namespace

TEST_F(RemoteSettingsReadTest, NamedMembersFromNestedMaps)
{
    RemoteSettingsRead reader(Prefs("{\"count\":7,\"pos\":{\"x\":1,\"z\":2.5},\"flat\":3}"));
    int32_t count = 0;
    Vector3f pos(9, 8, 7);
    Vector3f flat(9, 8, 7);
    core::string kept = "kept";
    reader.Transfer(count, "count");
    reader.Transfer(pos, "pos");
    EXPECT_TRUE(reader.DidReadLastProperty());
    reader.Transfer(flat, "flat"); // a number where a map belongs: found, nothing inside read
    EXPECT_TRUE(reader.DidReadLastProperty());
    reader.Transfer(kept, "missing");
    EXPECT_FALSE(reader.DidReadLastProperty());
    EXPECT_EQ(7, count);
    EXPECT_EQ(Vector3f(1, 8, 2.5f), pos);
    EXPECT_EQ(Vector3f(9, 8, 7), flat);
    EXPECT_EQ("kept", kept);
}

TEST_F(RemoteSettingsReadTest, ScalarsConvertByTheKindTheyHold)
{
    struct ScalarCase
    {
        const char* json;
        int32_t asInt;
        float asFloat;
        const char* asText;
    };
    const ScalarCase cases[] = {
        {"\"7\"", 0, 0.0f, "7"},   {"2.9", 2, 2.9f, ""},  {"-2.5", 0, -2.5f, ""}, {"true", 1, 1.0f, ""},
        {"-3", -3, -3.0f, ""},     {"null", 0, 0.0f, ""}, {"[1]", 0, 0.0f, ""},   {"4294967295", -1, 4294967295.0f, ""},
        {"18446744073709551615", -1, 18446744073709551615.0f, ""},
    };
    for (const ScalarCase& test : cases)
    {
        RemoteSettingsRead reader(Prefs((std::string("{\"v\":") + test.json + "}").c_str()));
        int32_t asInt = 99;
        float asFloat = 99;
        core::string asText = "old";
        reader.Transfer(asInt, "v");
        reader.Transfer(asFloat, "v");
        reader.Transfer(asText, "v");
        EXPECT_EQ(test.asInt, asInt) << test.json;
        EXPECT_EQ(test.asFloat, asFloat) << test.json;
        EXPECT_EQ(test.asText, asText) << test.json;
    }
    RemoteSettingsRead huge(Prefs("{\"v\":1e300}"));
    float infinite = 0;
    uint64_t saturated = 0;
    huge.Transfer(infinite, "v");
    huge.Transfer(saturated, "v");
    EXPECT_TRUE(std::isinf(infinite));
    EXPECT_EQ(UINT64_MAX, saturated);
}

TEST_F(RemoteSettingsReadTest, ColoursMasksAndArrays)
{
    RemoteSettingsRead reader(Prefs("{\"tint\":{\"rgba\":4278190335},\"named\":{\"r\":1,\"g\":2,\"b\":3,\"a\":4},"
                                    "\"mask\":{\"m_Bits\":32},\"plain\":{\"m_Bits\":16},\"mixed\":[1,2.0,true],"
                                    "\"map\":{\"a\":1},\"points\":[{\"x\":1},3]}"));
    ColorRGBA32 tint(1, 1, 1, 1);
    ColorRGBA32 named(9, 9, 9, 9);
    reader.Transfer(tint, "tint");
    reader.Transfer(named, "named");
    EXPECT_EQ(255, tint.r);
    EXPECT_EQ(0, tint.g);
    EXPECT_EQ(0, tint.b);
    EXPECT_EQ(255, tint.a);
    EXPECT_EQ(9, named.r); // no "rgba": unchanged
    LayerMask mask, plain;
    reader.Transfer(mask, "mask");
    reader.Transfer(plain, "plain");
    EXPECT_EQ(0xFFFF0020u, mask.m_Bits);
    EXPECT_EQ(16u, plain.m_Bits);

    std::vector<int32_t> values = {5, 5, 5, 5};
    reader.TransferArray(values, "mixed");
    EXPECT_EQ((std::vector<int32_t>{1, 2, 1}), values);
    reader.TransferArray(values, "map");
    EXPECT_TRUE(values.empty());
    std::vector<Vector3f> points;
    reader.TransferArray(points, "points");
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ(1.0f, points[0].x);
}
