/*
 * Pins down how JSONRead and JSONWrite turn single values into JSON text and back, one kind of
 * value per test. Three small templates carry the traffic: one reads member "v" from literal text,
 * one writes a value as member "v", and the third chains the two with the same flags. Many reads
 * start from an initial value that differs from the expected result, which tells "overwritten with
 * zero" from "left alone". Tests share no state, because each helper call builds its own reader or
 * writer.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/MathTransfer.h"

namespace
{
// Makes a 64-bit integer travel as a string of sixteen hex digits, as SixtyFourBitIntegers shows.
constexpr uint32_t kJSONFormHexFlag = 0x1000000u;

// Reads member "v" of text into a value starting at initial.
template <class T>
T JSONFormRead(const char* text, T initial, uint32_t metaFlags = kMetaNone)
{
    JSONRead reader(text);
    // The transfer works in place on the by-value parameter, so whatever the reader leaves
    // untouched comes back as the caller passed it.
    reader.Transfer(initial, "v", metaFlags);
    return initial;
}

template <class T>
core::string JSONFormWrite(T value, uint32_t metaFlags = kMetaNone)
{
    JSONWrite writer;
    writer.Transfer(value, "v", metaFlags);
    core::string text;
    writer.OutputToString(text);
    return text;
}

// Writes value as member "v" and reads it back into a value starting at initial.
template <class T>
T JSONFormRoundTrip(T value, T initial, uint32_t metaFlags = kMetaNone)
{
    // Both directions get the same flags, because a text written under the hex flag has to be read
    // under it too.
    const core::string text = JSONFormWrite(value, metaFlags);
    return JSONFormRead(text.c_str(), initial, metaFlags);
}
} // namespace

TEST(JSONValueForms, IntegerReadRules)
{
    // An integer literal too wide for its target keeps its low bits: 300 - 256 = 44, 70000 - 65536
    // = 4464 and 3000000000 - 4294967296 = -1294967296. A negative one read as unsigned 32-bit
    // gives 0 instead of wrapping.
    EXPECT_EQ(JSONFormRead<uint8_t>("{\"v\":300}", 0), 44);
    EXPECT_EQ(JSONFormRead<int16_t>("{\"v\":70000}", 0), 4464);
    EXPECT_EQ(JSONFormRead<uint32_t>("{\"v\":-1}", 9), 0u);
    EXPECT_EQ(JSONFormRead<int32_t>("{\"v\":3000000000}", 0), -1294967296);
    // Reals lose their fraction, and a negative real gives 0 here, not -2. A real above the
    // unsigned 32-bit range stops at its maximum, as 1e20 does below.
    EXPECT_EQ(JSONFormRead<int32_t>("{\"v\":-2.5}", 9), 0);
    EXPECT_EQ(JSONFormRead<int32_t>("{\"v\":2.9}", 9), 2);
    // Digits in a string are parsed after leading blanks, up to the first other character. Null,
    // true and NaN replace the 9 with 0, so they count as values rather than as an absent member.
    EXPECT_EQ(JSONFormRead<int32_t>("{\"v\":\"  -12ab\"}", 9), -12);
    EXPECT_EQ(JSONFormRead<int32_t>("{\"v\":null}", 9), 0);
    EXPECT_EQ(JSONFormRead<int32_t>("{\"v\":true}", 9), 0);
    EXPECT_EQ(JSONFormRead<uint32_t>("{\"v\":1e20}", 9), 4294967295u);
    EXPECT_EQ(JSONFormRead<int32_t>("{\"v\":NaN}", 9), 0);
    // A character is a number: its code unit, and a string holding a letter gives 0.
    EXPECT_EQ(JSONFormWrite<uint16_t>(u'A', kMetaCharacter), "{\"v\":65}");
    EXPECT_EQ(JSONFormRead<uint16_t>("{\"v\":\"A\"}", 9, kMetaCharacter), 0);
}

TEST(JSONValueForms, BooleanFlagMakesBytesTruthValues)
{
    struct Case
    {
        const char* text;
        uint8_t boolean;
        uint8_t byte;
    };
    const Case cases[] = {
        {"{\"v\":true}", 1, 0},     {"{\"v\":false}", 0, 0},  {"{\"v\":\"TRUE\"}", 1, 0},
        {"{\"v\":\"False\"}", 0, 0}, {"{\"v\":\"yes\"}", 0, 0}, {"{\"v\":\"7\"}", 7, 7},
        {"{\"v\":2}", 2, 2},        {"{\"v\":null}", 0, 0},
    };
    // Each text is read with and without kMetaBoolean. Only the flagged read knows true and
    // "TRUE"; numbers and digit strings give the same byte in both, so 2 stays 2 and is not
    // reduced to 1. The start value 9 is in no row, so a byte left alone would fail.
    for (const Case& c : cases)
    {
        EXPECT_EQ(JSONFormRead<uint8_t>(c.text, 9, kMetaBoolean), c.boolean) << c.text;
        EXPECT_EQ(JSONFormRead<uint8_t>(c.text, 9), c.byte) << c.text;
    }
    // Writing does reduce: 2 becomes true, so a flagged 2 would come back as 1 after a round trip.
    EXPECT_EQ(JSONFormWrite<uint8_t>(2, kMetaBoolean), "{\"v\":true}");
    EXPECT_EQ(JSONFormWrite<uint8_t>(0, kMetaBoolean), "{\"v\":false}");
    EXPECT_EQ(JSONFormWrite<uint8_t>(2), "{\"v\":2}");
}

TEST(JSONValueForms, EngineTruthValue)
{
    // bool treats strings differently from a flagged byte: "True" counts, but "1" gives false
    // where "7" gave 7 above. The number 0.5 is true, so it is not cut to 0 first. An object gives
    // false, replacing the initial true.
    EXPECT_EQ(JSONFormRead<bool>("{\"v\":\"True\"}", false), true);
    EXPECT_EQ(JSONFormRead<bool>("{\"v\":\"1\"}", true), false);
    EXPECT_EQ(JSONFormRead<bool>("{\"v\":0.5}", false), true);
    EXPECT_EQ(JSONFormRead<bool>("{\"v\":{}}", true), false);
    EXPECT_EQ(JSONFormWrite(true), "{\"v\":true}");
}

TEST(JSONValueForms, SixtyFourBitIntegers)
{
    // A real stops at the unsigned 32-bit maximum even for a 64-bit target, while integer literals
    // and digit strings of that size arrive whole.
    EXPECT_EQ(JSONFormRead<int64_t>("{\"v\":1e10}", 0), 4294967295);
    EXPECT_EQ(JSONFormRead<int64_t>("{\"v\":\"9000000000\"}", 0), 9000000000);
    // Null leaves a 64-bit value alone, unlike the 32-bit read in IntegerReadRules, where it gives
    // 0.
    EXPECT_EQ(JSONFormRead<int64_t>("{\"v\":null}", 77), 77);
    EXPECT_EQ(JSONFormRead<uint64_t>("{\"v\":-1}", 5), 0u);
    EXPECT_EQ(JSONFormRead<int64_t>("{\"v\":-9000000000}", 0), -9000000000);
    EXPECT_EQ(JSONFormRead<uint64_t>("{\"v\":18446744073709551615}", 0), 18446744073709551615u);
    // Bytes go lowest first, two digits each: 1 is the byte 01 followed by seven zero bytes.
    EXPECT_EQ(JSONFormWrite<int64_t>(1, kJSONFormHexFlag), "{\"v\":\"0100000000000000\"}");
    EXPECT_EQ(JSONFormRoundTrip<int64_t>(1, 0, kJSONFormHexFlag), 1);
    // Uses each of the sixteen hex digits once and sets the top bit, so a wrong digit or a signed
    // path would show.
    EXPECT_EQ(JSONFormRoundTrip<uint64_t>(0xFEDCBA9876543210u, 0, kJSONFormHexFlag), 0xFEDCBA9876543210u);
    // Under the hex flag only a string of sixteen digits is read.
    EXPECT_EQ(JSONFormRead<int64_t>("{\"v\":5}", 3, kJSONFormHexFlag), 3);
    EXPECT_EQ(JSONFormRead<int64_t>("{\"v\":\"01\"}", 3, kJSONFormHexFlag), 3);
}

TEST(JSONValueForms, FloatsAndStrings)
{
    // In a string the exponent is not parsed, so "1.5e3" stops at 1.5, while the same characters
    // as a bare number give 1500. Text without a leading number gives 0 in place of the initial 4.
    EXPECT_EQ(JSONFormRead<float>("{\"v\":\"1.5e3\"}", 0), 1.5f);
    EXPECT_EQ(JSONFormRead<float>("{\"v\":\"abc\"}", 4), 0.0f);
    EXPECT_EQ(JSONFormRead<float>("{\"v\":1.5e3}", 0), 1500.0f);
    EXPECT_EQ(JSONFormRead<double>("{\"v\":0.1}", 0), 0.1);
    EXPECT_EQ(JSONFormRead<double>("{\"v\":[1]}", 4), 0.0);
    // Doubles beyond the float range become infinities, not undefined values.
    EXPECT_EQ(JSONFormRead<float>("{\"v\":1e300}", 0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(JSONFormRead<float>("{\"v\":-1e300}", 0), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(JSONFormRead<uint32_t>("{\"v\":4294967295.5}", 0), 4294967295u);
    struct Case
    {
        const char* text;
        const char* result;
    };
    // A string target takes the text of other kinds of value: reals get six decimals, integers
    // none, even beyond 32 bits. Objects and null give an empty string, which replaces "old", and
    // an escaped NUL cuts the text to "a".
    const Case cases[] = {
        {"{\"v\":1.5}", "1.500000"},  {"{\"v\":12}", "12"},        {"{\"v\":false}", "false"},
        {"{\"v\":{}}", ""},           {"{\"v\":\"a\\u0000b\"}", "a"}, {"{\"v\":-3000000000}", "-3000000000"},
        {"{\"v\":4000000000}", "4000000000"}, {"{\"v\":null}", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JSONFormRead<core::string>(c.text, core::string("old")), c.result) << c.text;
}

TEST(JSONValueForms, VectorsReadMemberByMember)
{
    // Only x is in the text, so y and z keep 6 and 7: members that are not found stay as they
    // were.
    const Vector3f read = JSONFormRead("{\"v\":{\"x\":1}}", Vector3f(5, 6, 7));
    EXPECT_EQ(read.x, 1.0f);
    EXPECT_EQ(read.y, 6.0f);
    EXPECT_EQ(read.z, 7.0f);
    JSONRead reader("{\"v\":3}");
    Vector3f kept(5, 6, 7);
    reader.Transfer(kept, "v");
    // A number where an object belongs still counts as read, though kept does not change. The
    // result therefore tells that the member was found, not that its value was used.
    EXPECT_TRUE(reader.DidReadLastProperty());
    EXPECT_EQ(kept.x, 5.0f);
    EXPECT_EQ(JSONFormWrite(Vector3f(1, 2.5f, -3)), "{\"v\":{\"x\":1.0,\"y\":2.5,\"z\":-3.0}}");
}

TEST(JSONValueForms, RectAndLayerMaskCarryAVersion)
{
    Rectf rect(1, 2, 3, 4);
    EXPECT_EQ(JSONFormWrite(rect), "{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}");
    const Rectf withoutVersion = JSONFormRead("{\"v\":{\"x\":1,\"y\":2,\"width\":3,\"height\":4}}", Rectf(0, 0, 0, 0));
    EXPECT_EQ(withoutVersion.width, 3.0f);
    EXPECT_EQ(withoutVersion.height, 4.0f);

    LayerMask mask;
    mask.m_Bits = 32;
    EXPECT_EQ(JSONFormWrite(mask), "{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}");
    struct Case
    {
        const char* text;
        uint32_t bits;
    };
    // Masks with no version or version "1" are converted. In these rows the upper sixteen bits are
    // filled when bit 5 is set: 32 is 0x20, and 0x20 | 0xFFFF0000 = 0xFFFF0020. In 16 that bit is
    // clear and nothing is added. Version "2" is taken as it stands.
    const Case cases[] = {
        {"{\"v\":{\"m_Bits\":32}}", 0xFFFF0020u},
        {"{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}", 32u},
        {"{\"v\":{\"m_Bits\":16}}", 16u},
        {"{\"v\":{\"serializedVersion\":\"1\",\"m_Bits\":33}}", 0xFFFF0021u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JSONFormRead(c.text, LayerMask{}).m_Bits, c.bits) << c.text;
    // The writer puts version "2" in the text, which keeps 32 from being widened on the way back.
    EXPECT_EQ(JSONFormRoundTrip(mask, LayerMask{}).m_Bits, 32u);
}

TEST(JSONValueForms, MatrixMembersNameRowThenColumn)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = i == 0 || i == 5 || i == 10 || i == 15 ? 1.0f : 0.0f;
    // An identity matrix looks the same with rows and columns swapped; one value off the diagonal
    // makes the two orders differ.
    matrix.Get(0, 3) = 5.0f;
    const core::string text = JSONFormWrite(matrix);
    EXPECT_NE(text.find("\"e03\":5.0"), core::string::npos) << text.c_str();
    EXPECT_NE(text.find("\"e30\":0.0"), core::string::npos) << text.c_str();
    Matrix4x4f back;
    // Starts from zeros, so the ones and the 5 can only come from the text.
    memset(&back, 0, sizeof(back));
    back = JSONFormRead(text.c_str(), back);
    EXPECT_EQ(memcmp(&back, &matrix, sizeof(matrix)), 0);
}

TEST(JSONValueForms, HarmonicsMemberNames)
{
    SphericalHarmonicsL2 sh;
    // Each coefficient gets its own value, so two swapped members would show in the memcmp at the
    // end.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = static_cast<float>(i);
    JSONWrite writer;
    writer.Transfer(sh, "v");
    const JSONValue& object = writer.GetDocument()["v"];
    // Ends the test on failure, since the checks below index members up to 10.
    ASSERT_EQ(object.MemberCount(), 27u);
    // Indexes are padded with a blank to two places, so the names below ten contain a space.
    EXPECT_STREQ(object.MemberBegin()[0].name.GetString(), "sh[ 0]");
    EXPECT_STREQ(object.MemberBegin()[9].name.GetString(), "sh[ 9]");
    EXPECT_STREQ(object.MemberBegin()[10].name.GetString(), "sh[10]");
    SphericalHarmonicsL2 back;
    memset(&back, 0, sizeof(back));
    back = JSONFormRoundTrip(sh, back);
    EXPECT_EQ(memcmp(&back, &sh, sizeof(sh)), 0);
}

TEST(JSONValueForms, EveryValueTypeRoundTrips)
{
    // The unsigned values 200, 60000 and 18000000000000000000 do not fit the signed type of the
    // same width, so a signed path would change them.
    EXPECT_EQ(JSONFormRoundTrip<int8_t>(-100, 0), -100);
    EXPECT_EQ(JSONFormRoundTrip<uint8_t>(200, 0), 200);
    EXPECT_EQ(JSONFormRoundTrip<int16_t>(-30000, 0), -30000);
    EXPECT_EQ(JSONFormRoundTrip<uint16_t>(60000, 0), 60000);
    // 2147483648 does not fit in a 32-bit int, so the smallest value is built by subtracting 1.
    EXPECT_EQ(JSONFormRoundTrip<int32_t>(-2147483647 - 1, 0), -2147483647 - 1);
    EXPECT_EQ(JSONFormRoundTrip<uint32_t>(4294967295u, 0), 4294967295u);
    EXPECT_EQ(JSONFormRoundTrip<int64_t>(-9000000000000000000, 0), -9000000000000000000);
    EXPECT_EQ(JSONFormRoundTrip<uint64_t>(18000000000000000000u, 0), 18000000000000000000u);
    // Exact equality needs a text with enough digits to identify the number, not a rounded one.
    EXPECT_EQ(JSONFormRoundTrip<float>(0.1f, 0), 0.1f);
    EXPECT_EQ(JSONFormRoundTrip<double>(1.0 / 3.0, 0), 1.0 / 3.0);
    EXPECT_EQ(JSONFormRoundTrip<uint8_t>(1, 0, kMetaBoolean), 1);
    // The quote, the newline and the control character have to be escaped when written and
    // restored when read.
    EXPECT_EQ(JSONFormRoundTrip(core::string("t\"ex\nt\x01"), core::string()), "t\"ex\nt\x01");

    // Components differ from each other and from the zeros read into, so a swap or a skipped
    // member among those checked would fail.
    const Vector2f v2 = JSONFormRoundTrip(Vector2f(1.25f, -2), Vector2f(0, 0));
    EXPECT_EQ(v2.x, 1.25f);
    EXPECT_EQ(v2.y, -2.0f);
    const Vector4f v4 = JSONFormRoundTrip(Vector4f(1, 2, 3, 4), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(v4.w, 4.0f);
    const Quaternionf q = JSONFormRoundTrip(Quaternionf(1, 2, 3, 4), Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.w, 4.0f);
    const ColorRGBAf color = JSONFormRoundTrip(ColorRGBAf(0.5f, 0.25f, 1, 0.125f), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(color.g, 0.25f);
    EXPECT_EQ(color.a, 0.125f);
    const ColorRGBA32 color32 = JSONFormRoundTrip(ColorRGBA32(1, 2, 3, 255), ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(color32.r, 1);
    EXPECT_EQ(color32.a, 255);
    EXPECT_EQ(JSONFormWrite(ColorRGBA32(1, 2, 3, 255)), "{\"v\":{\"r\":1,\"g\":2,\"b\":3,\"a\":255}}");
    const Rectf rect = JSONFormRoundTrip(Rectf(1, 2, 3, 4), Rectf(0, 0, 0, 0));
    EXPECT_EQ(rect.x, 1.0f);
    EXPECT_EQ(rect.height, 4.0f);
    const AABB box = JSONFormRoundTrip(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    EXPECT_EQ(box.m_Center.y, 2.0f);
    EXPECT_EQ(box.m_Extent.z, 6.0f);
    const Vector2Int i2 = JSONFormRoundTrip(Vector2Int{-1, 2}, Vector2Int{});
    EXPECT_EQ(i2.x, -1);
    EXPECT_EQ(i2.y, 2);
    const RectInt rectInt = JSONFormRoundTrip(RectInt{1, 2, 3, 4}, RectInt{});
    EXPECT_EQ(rectInt.width, 3);
    EXPECT_EQ(rectInt.height, 4);
    const BoundsInt boundsInt = JSONFormRoundTrip(BoundsInt{{1, 2, 3}, {4, 5, 6}}, BoundsInt{});
    EXPECT_EQ(boundsInt.m_Position.z, 3);
    EXPECT_EQ(boundsInt.m_Size.x, 4);
    EXPECT_EQ(JSONFormWrite(BoundsInt{{1, 2, 3}, {4, 5, 6}}),
              "{\"v\":{\"m_Position\":{\"x\":1,\"y\":2,\"z\":3},\"m_Size\":{\"x\":4,\"y\":5,\"z\":6}}}");
    EXPECT_EQ(JSONFormRoundTrip(PropertyName{-7}, PropertyName{}).id, -7);
    EXPECT_EQ(JSONFormWrite(PropertyName{-7}), "{\"v\":{\"id\":-7}}");
}

TEST(JSONValueForms, ObjectReferencesByInstanceID)
{
    PPtr<Object> reference = PPtr<Object>::FromInstanceID(1234);
    // The instance ID travels in m_FileID, and m_PathID is written as 0. Reading takes no notice
    // of the path ID: the 99 below has no effect and 1234 comes back.
    EXPECT_EQ(JSONFormWrite(reference), "{\"v\":{\"m_FileID\":1234,\"m_PathID\":0}}");
    const PPtr<Object> read = JSONFormRead("{\"v\":{\"m_FileID\":1234,\"m_PathID\":99}}", PPtr<Object>());
    EXPECT_EQ(read.GetInstanceID(), 1234);
    // An absent "m_FileID" leaves the reference as it was.
    const PPtr<Object> kept = JSONFormRead("{\"v\":{\"m_PathID\":5}}", PPtr<Object>::FromInstanceID(7));
    EXPECT_EQ(kept.GetInstanceID(), 7);
}
