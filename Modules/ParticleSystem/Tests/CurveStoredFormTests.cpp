/*
 * Checks how curves and gradients are read back from stored bytes, including older layouts and
 * damaged data. Older layouts are imitated by small structs that write the old fields under the
 * type name of the current class; a type tree generated from them then drives the checked read.
 * Damaged data is made by writing a good value, overwriting bytes at known offsets and reading the
 * result while the log is captured. The offsets rest on the exact stream layout, so a change to
 * what the transfer functions write has to be followed here.
 */
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using namespace particle_test;

// A key as stored before weights existed.
struct UnweightedKey
{
    // All four differ from the 9 the target key starts with, so a time or slope that was not read
    // would show.
    float time = 0.5f, value = 2.0f, inSlope = 1.0f, outSlope = -1.0f;
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names have to equal those of the current key, as the checked read matches fields by
        // name.
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// A gradient as stored by version 1: key colours as bytes.
struct ByteGradient
{
    ColorRGBA32 keys[8] = {};
    // The first eight are the colour key times and the last eight the alpha key times, so the
    // entries at 0 and 1 and at 8 and 9 hold the start and end of the range.
    uint16_t times[16] = {0, 65535, 0, 0, 0, 0, 0, 0, 0, 65535, 0, 0, 0, 0, 0, 0};
    int32_t mode = 0;
    // Four colour keys bring key 3, the one the test fills in, into use.
    uint8_t colorKeys = 4, alphaKeys = 2;
    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeys[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kTimes[] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5",
                                             "ctime6", "ctime7", "atime0", "atime1", "atime2", "atime3",
                                             "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(keys[i], kKeys[i]);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(times[i], kTimes[i]);
        transfer.Transfer(mode, "m_Mode");
        transfer.Transfer(colorKeys, "m_NumColorKeys");
        transfer.Transfer(alphaKeys, "m_NumAlphaKeys");
        // 32 bytes of keys, 32 of times, 4 of mode and 2 of counts make 70, padded here to 72.
        transfer.Align();
    }
};

TEST(CurveStoredForms, AKeyStoredWithoutWeightsReadsWithTheDefaultWeights)
{
    UnweightedKey old;
    TypeTree tree;
    Generate(old, tree);
    Keyframe key(9.0f, 9.0f);
    ASSERT_TRUE(ReadChecked(tree, Write(old), key));
    EXPECT_EQ(key.time, 0.5f);
    EXPECT_EQ(key.outSlope, -1.0f);
    EXPECT_EQ(key.weightedMode, 0);
    // The bits of the float nearest to one third; comparing bits allows no rounding difference.
    EXPECT_EQ(std::bit_cast<uint32_t>(key.inWeight), 0x3EAAAAABu);
    EXPECT_EQ(std::bit_cast<uint32_t>(key.outWeight), 0x3EAAAAABu);
}

TEST(CurveStoredForms, AssignDropsKeysThatAreNotNumbers)
{
    const Keyframe keys[3] = {Keyframe(0, 1), Keyframe(0.5f, std::numeric_limits<float>::quiet_NaN()), Keyframe(1, 2)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 3);
    // The middle key is dropped and the last one moves down, so index 1 now holds the value 2.
    ASSERT_EQ(curve.GetKeyCount(), 2u);
    EXPECT_EQ(curve.GetKey(1).value, 2.0f);
}

TEST(CurveStoredForms, ACurveOfNKeysIs16Plus28NBytesAndAGradient168)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxStateCurve, 1.0f);
    AnimationCurve& keys = curve.GetMaxCurve().curve;
    // A 4-byte count, two keys of 28 bytes and 12 bytes after them make 72, which is 16 + 28 * 2.
    EXPECT_EQ(Write(keys).size(), 4u + 28 * 2 + 12);
    Gradient gradient;
    // Eight float colours take 128 bytes, sixteen times 32, the mode 4 and the two counts 2; that
    // is 166, padded to 168.
    EXPECT_EQ(Write(gradient).size(), 168u);
}

TEST(CurveStoredForms, AGradientStoredWithOneKeyOfAKindReadsWithTwo)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBAf(1, 0.5f, 0, 0.25f);
    // A time in mid-range, to show that it is not kept: the single key is spread over both ends, 0
    // and 65535, with the same colour.
    gradient.m_ColorTimes[0] = 30000;
    gradient.m_NumColorKeys = 1;
    gradient.m_NumAlphaKeys = 1;
    Gradient read;
    ASSERT_TRUE(ReadBinary(Write(gradient), read));
    ASSERT_EQ(read.GetNumColorKeys(), 2);
    EXPECT_EQ(read.GetColorTime(0), 0);
    EXPECT_EQ(read.GetColorTime(1), 65535);
    EXPECT_EQ(read.GetKey(1).g, 0.5f);
    EXPECT_EQ(read.GetNumAlphaKeys(), 2);
    EXPECT_EQ(read.GetKey(1).a, 0.25f);
}

TEST(CurveStoredForms, VersionOneGradientKeysAreBytes)
{
    ByteGradient old;
    old.keys[3] = ColorRGBA32(255, 128, 0, 255);
    TypeTree tree;
    Generate(old, tree);
    // The version on the tree, not the bytes, tells the reader that the keys are stored as bytes.
    SetStoredVersion(tree, "Gradient", 1);
    Gradient read;
    ASSERT_TRUE(ReadChecked(tree, Write(old), read));
    // Each byte is divided by 255, so 128 becomes about 0.502 and not exactly one half.
    EXPECT_EQ(read.GetKey(3), ColorRGBAf(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(read.GetNumColorKeys(), 4);
}

// Stored values that no writer makes: each is refused or cut, with a logged error.
TEST(CurveStoredForms, CorruptStoredValuesAreRefusedOrCutWithAnError)
{
    struct Case
    {
        const char* what;
        void (*corrupt)(Bytes&);
        // True when the whole read must fail; otherwise the bad part is dropped or replaced and
        // the read succeeds.
        bool readFails;
        const char* logged;
        // Null where the read fails, as there is then no result to look at.
        void (*check)(const MinMaxCurve&, const MinMaxGradient&);
    };
    // Curve stream: mode, align, scalar, minScalar, max curve (count at 12, keys at 16), min curve.
    static const Case kCases[] = {
        {"key count past the data", [](Bytes& b) { b[12] = 0xff; b[13] = 0xff; b[14] = 0xff; b[15] = 0x0f; }, true,
         "invalid element count", nullptr},
        {"NaN key time",
         [](Bytes& b) {
             // Byte 16 is the time of the first key, straight after the count.
             const float bad = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(b.data() + 16, &bad, 4);
         },
         false, "not a number",
         [](const MinMaxCurve& c, const MinMaxGradient&) { EXPECT_EQ(c.FindMaxCurve()->curve.GetKeyCount(), 1u); }},
        {"infinite key value",
         [](Bytes& b) {
             // 16 + 28 skips the first key and 4 more its successor's time, which leads to the
             // second key's value at byte 48.
             const float bad = std::numeric_limits<float>::infinity();
             std::memcpy(b.data() + 16 + 28 + 4, &bad, 4);
         },
         false, "not a number",
         [](const MinMaxCurve& c, const MinMaxGradient&) {
             EXPECT_EQ(c.FindMaxCurve()->curve.GetKeyCount(), 1u);
             // Had the infinite key stayed, it could have reached the evaluated value.
             EXPECT_TRUE(std::isfinite(c.Evaluate(0.5f, 0.5f)));
         }},
        {"unknown curve mode", [](Bytes& b) { b[0] = 9; }, false, "unknown mode",
         [](const MinMaxCurve& c, const MinMaxGradient&) { EXPECT_EQ(c.minMaxState, kMinMaxStateScalar); }},
    };
    // Each case starts from a freshly written two-key curve, so no damage carries over to the
    // next.
    for (const Case& c : kCases)
    {
        MinMaxCurve curve;
        curve.Reset(kMinMaxStateCurve, 2.0f);
        Bytes bytes = Write(curve);
        c.corrupt(bytes);
        LogCapture log;
        MinMaxCurve read;
        EXPECT_EQ(!ReadBinary(bytes, read), c.readFails) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        if (c.check != nullptr)
            c.check(read, MinMaxGradient());
    }

    // Gradient stream: mode, align, two colours, max gradient at 36 (counts at 36 + 164).
    struct GradientCase
    {
        const char* what;
        // The maximum gradient begins at 36, after 4 bytes of mode and two colours of 16, so the
        // two counts sit at bytes 200 and 201.
        size_t offset;
        uint8_t value;
        const char* logged;
    } gradientCases[] = {
        {"nine colour keys", 36 + 164, 9, "9 colour keys"},
        {"200 alpha keys", 36 + 165, 200, "200 alpha keys"},
        {"unknown colour mode", 0, 7, "unknown mode"},
    };
    for (const GradientCase& c : gradientCases)
    {
        MinMaxGradient gradient;
        gradient.SetMode(kMinMaxGradientGradient);
        Bytes bytes = Write(gradient);
        bytes[c.offset] = c.value;
        LogCapture log;
        MinMaxGradient read;
        // Unlike the impossible key count above, these values do not fail the read; they are cut
        // to what the type can hold.
        EXPECT_TRUE(ReadBinary(bytes, read)) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        // Guarded because the result need not hold a gradient, as when the stored mode is unknown.
        if (const Gradient* g = read.FindMaxGradient())
        {
            EXPECT_LE(g->GetNumColorKeys(), 8) << c.what;
            EXPECT_LE(g->GetNumAlphaKeys(), 8) << c.what;
        }
        // Whatever was read evaluates within the keys.
        (void)read.Evaluate(0.7f, 0.3f);
    }
}
} // namespace
