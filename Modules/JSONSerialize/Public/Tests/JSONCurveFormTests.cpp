/*
 * Checks the JSON text form of curves, gradients, rect offsets and GUI styles, in both directions.
 * Two helpers wrap a value as the member "v" of a root object, so written text can go straight
 * back into the reading helper. Tests that feed hand-written JSON show what absent, out-of-range
 * or wrongly typed members do to a value. Round-trip tests write a value, compare a piece of the
 * text, then read it into a fresh object.
 */
#include <gtest/gtest.h>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Reads into the caller's value in place, so whatever the text leaves out keeps what the caller
// set before. The check on the last property fails the test when "v" itself is not found; it says
// nothing about members inside it.
template <class T>
void JSONCurveRead(const char* text, T& value)
{
    JSONRead reader(text);
    reader.Transfer(value, "v");
    EXPECT_TRUE(reader.DidReadLastProperty()) << text;
}

template <class T>
core::string JSONCurveWrite(T& value)
{
    JSONWrite writer;
    writer.Transfer(value, "v");
    core::string text;
    writer.OutputToString(text);
    return text;
}
} // namespace

TEST(JSONCurveForms, CurveRoundTripsWithItsKeys)
{
    AnimationCurve curve;
    Keyframe a(0.0f, 1.0f), b(1.0f, 2.5f);
    // A non-zero slope shows that the slope travels through the text, because a key read without
    // one has slope 0.
    b.inSlope = 0.5f;
    curve.GetArray().push_back(a);
    curve.GetArray().push_back(b);
    curve.SetPreInfinityInternal(1);
    curve.SetPostInfinityInternal(8);
    const core::string text = JSONCurveWrite(curve);
    // A find result of 0 makes this a prefix test: it pins the version strings and the order of
    // the first members, and leaves the rest of the text open.
    EXPECT_EQ(text.find("{\"v\":{\"serializedVersion\":\"2\",\"m_Curve\":[{\"serializedVersion\":\"3\",\"time\":0.0,"), 0u)
        << text.c_str();
    AnimationCurve back;
    JSONCurveRead(text.c_str(), back);
    ASSERT_EQ(back.GetArray().size(), 2u);
    EXPECT_EQ(back.GetArray()[1].value, 2.5f);
    EXPECT_EQ(back.GetArray()[1].inSlope, 0.5f);
    EXPECT_EQ(back.GetArray()[0].outWeight, a.outWeight);
    EXPECT_EQ(back.GetPreInfinityInternal(), 1);
    EXPECT_EQ(back.GetPostInfinityInternal(), 8);
}

TEST(JSONCurveForms, AddedKeysStartWithThirdWeights)
{
    AnimationCurve curve;
    // The first key is empty and the second has only a time, so each other field checked below
    // must come from the state in which the reader creates a key.
    JSONCurveRead("{\"v\":{\"m_Curve\":[{},{\"time\":2}]}}", curve);
    ASSERT_EQ(curve.GetArray().size(), 2u);
    // The weights are taken from the constructor and not spelled out, so the test follows the
    // constructor if its value changes.
    const Keyframe expected(0.0f, 0.0f);
    for (const Keyframe& key : curve.GetArray())
    {
        EXPECT_EQ(key.value, 0.0f);
        EXPECT_EQ(key.inSlope, 0.0f);
        EXPECT_EQ(key.weightedMode, 0);
        EXPECT_EQ(key.inWeight, expected.inWeight);
        EXPECT_EQ(key.outWeight, expected.outWeight);
    }
    EXPECT_EQ(curve.GetArray()[1].time, 2.0f);
    // Without this check the weight comparisons above could not tell a properly constructed key
    // from one filled with zeros.
    EXPECT_NE(expected.inWeight, 0.0f);
}

TEST(JSONCurveForms, CurveKeysOfAnotherKindLogAndStay)
{
    AnimationCurve curve;
    // One key up front separates the two outcomes: the number 3 logs and leaves the size at 1,
    // while null empties the array without being treated as a wrong kind.
    curve.GetArray().push_back(Keyframe(1.0f, 1.0f));
    LogCapture capture;
    JSONCurveRead("{\"v\":{\"m_Curve\":3}}", curve);
    EXPECT_TRUE(capture.Contains("Unexpected node type."));
    EXPECT_EQ(curve.GetArray().size(), 1u);
    JSONCurveRead("{\"v\":{\"m_Curve\":null}}", curve);
    EXPECT_EQ(curve.GetArray().size(), 0u);
}

TEST(JSONCurveForms, FirstVersionGradientKeysAreByteColours)
{
    Gradient gradient;
    // With no "serializedVersion" the data counts as version 1, where channels run from 0 to 255:
    // 255 becomes 1.0 and 0 stays 0.0.
    JSONCurveRead("{\"v\":{\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255}}}", gradient);
    EXPECT_EQ(gradient.m_Keys[0].r, 1.0f);
    EXPECT_EQ(gradient.m_Keys[0].g, 0.0f);
    EXPECT_EQ(gradient.m_Keys[0].b, 0.0f);
    EXPECT_EQ(gradient.m_Keys[0].a, 1.0f);
    // Slot 1 is left as it was.
    EXPECT_EQ(gradient.m_Keys[1].g, 1.0f);
    Gradient second;
    // From version 2 the channels are floats, so 0.5 is taken as it is. The missing "g" keeps the
    // 1.0 that a new gradient starts with.
    JSONCurveRead("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.5}}}", second);
    EXPECT_EQ(second.m_Keys[0].r, 0.5f);
    EXPECT_EQ(second.m_Keys[0].g, 1.0f);
}

TEST(JSONCurveForms, GradientKeyCountsStayWithinTheSlots)
{
    struct Case
    {
        const char* text;
        int colorKeys;
        int alphaKeys;
    };
    // Counts are brought into the range 2 to 8: 9 and 255 become 8, 1 and 0 become 2, and 5 and 3
    // pass unchanged.
    const Case cases[] = {
        {"{\"v\":{\"m_NumColorKeys\":9,\"m_NumAlphaKeys\":255}}", 8, 8},
        {"{\"v\":{\"m_NumColorKeys\":1,\"m_NumAlphaKeys\":0}}", 2, 2},
        {"{\"v\":{\"m_NumColorKeys\":5,\"m_NumAlphaKeys\":3}}", 5, 3},
    };
    for (const Case& c : cases)
    {
        Gradient gradient;
        JSONCurveRead(c.text, gradient);
        EXPECT_EQ(gradient.GetNumColorKeys(), c.colorKeys) << c.text;
        EXPECT_EQ(gradient.GetNumAlphaKeys(), c.alphaKeys) << c.text;
    }
    Gradient one;
    one.m_Keys[0] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    // A single colour key is widened to two. Slot 1 takes the colour of slot 0, hence g is 0.5,
    // and the two times become the ends 0 and 65535 in place of the 7 and 9 in the text.
    JSONCurveRead("{\"v\":{\"serializedVersion\":\"2\",\"m_NumColorKeys\":1,\"ctime0\":7,\"ctime1\":9}}", one);
    EXPECT_EQ(one.m_Keys[1].g, 0.5f);
    EXPECT_EQ(one.GetColorTime(0), 0);
    EXPECT_EQ(one.GetColorTime(1), 65535);
}

TEST(JSONCurveForms, GradientRoundTripsEverySlot)
{
    Gradient gradient;
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        // Each slot gets its own colour and times, so slots that were swapped or skipped would
        // show. Eighths and sixteenths are exact in binary, which allows the exact comparison at
        // the end.
        gradient.m_Keys[i] = ColorRGBAf(i / 8.0f, 0.5f, 1.0f - i / 8.0f, i / 16.0f);
        gradient.m_ColorTimes[i] = static_cast<uint16_t>(i * 1000);
        gradient.m_AlphaTimes[i] = static_cast<uint16_t>(i * 2000 + 1);
    }
    gradient.m_NumColorKeys = 8;
    gradient.m_NumAlphaKeys = 5;
    gradient.m_Mode = 1;
    const core::string text = JSONCurveWrite(gradient);
    EXPECT_EQ(text.find("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.0,"), 0u) << text.c_str();
    Gradient back;
    JSONCurveRead(text.c_str(), back);
    EXPECT_TRUE(back == gradient);
    // The byte comparison covers the keys of every slot, including those beyond the five alpha
    // keys in use.
    EXPECT_EQ(memcmp(back.m_Keys, gradient.m_Keys, sizeof(gradient.m_Keys)), 0);
}

TEST(JSONCurveForms, RectOffsetMembers)
{
    RectOffsetValue offset{1, 2, 3, 4};
    EXPECT_EQ(JSONCurveWrite(offset), "{\"v\":{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4}}");
    RectOffsetValue back;
    // "m_Right" and "m_Top" are absent and keep the zeros of a new value; the -1 shows that
    // negative offsets are not clamped.
    JSONCurveRead("{\"v\":{\"m_Left\":5,\"m_Bottom\":-1}}", back);
    EXPECT_EQ(back.left, 5);
    EXPECT_EQ(back.right, 0);
    EXPECT_EQ(back.bottom, -1);
}

TEST(JSONCurveForms, GUIStyleWithOnlyANameKeepsTheStyleDefaults)
{
    GUIStyle style;
    JSONCurveRead(R"({"v":{"m_Name":"button"}})", style);
    EXPECT_STREQ(style.m_Name.c_str(), "button");
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    EXPECT_FALSE(style.m_WordWrap);
    // All eight states are walked because each is a separate member with its own defaults: no
    // background and opaque black text.
    for (const GUIStyleState* state : {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
                                       &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused})
    {
        EXPECT_EQ(state->m_Background, 0);
        EXPECT_TRUE(state->m_TextColor == ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

TEST(JSONCurveForms, GUIStyleRoundTripsAndReferencesCarryTheirInstanceID)
{
    GUIStyle style;
    style.m_Name = "label";
    style.m_Hover.m_Background = 41;
    style.m_OnFocused.m_TextColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    style.m_Padding = RectOffsetValue{1, 2, 3, 4};
    style.m_Font = 77;
    style.m_FontSize = 14;
    style.m_Alignment = 4;
    style.m_WordWrap = true;
    style.m_ContentOffset = Vector2f(1.5f, -2.0f);
    // No other value set here prints as "9.0", so the search for it below can only hit a stored
    // clip offset.
    style.m_ClipOffset = Vector2f(9.0f, 9.0f);
    style.m_FixedHeight = 20.0f;
    style.m_StretchHeight = true;
    const core::string text = JSONCurveWrite(style);
    EXPECT_EQ(text.find(R"({"v":{"m_Name":"label","m_Normal":{"m_Background":{"instanceID":0},"m_TextColor":{)"), 0u)
        << text.c_str();
    EXPECT_NE(text.find(R"("m_Font":{"instanceID":77},"m_FontSize":14,"m_FontStyle":0,"m_Alignment":4,)"
                        R"("m_WordWrap":true,"m_RichText":true,)"),
              core::string::npos)
        << text.c_str();
    // The clip offset is never stored.
    EXPECT_EQ(text.find("9.0"), core::string::npos) << text.c_str();
    GUIStyle back;
    JSONCurveRead(text.c_str(), back);
    EXPECT_STREQ(back.m_Name.c_str(), "label");
    EXPECT_EQ(back.m_Hover.m_Background, 41);
    EXPECT_TRUE(back.m_OnFocused.m_TextColor == style.m_OnFocused.m_TextColor);
    EXPECT_EQ(back.m_Padding.bottom, 4);
    EXPECT_EQ(back.m_Font, 77);
    EXPECT_EQ(back.m_FontSize, 14);
    EXPECT_EQ(back.m_Alignment, 4);
    EXPECT_TRUE(back.m_WordWrap);
    EXPECT_TRUE(back.m_ContentOffset == style.m_ContentOffset);
    EXPECT_TRUE(back.m_ClipOffset == Vector2f(0.0f, 0.0f));
    EXPECT_EQ(back.m_FixedHeight, 20.0f);
    EXPECT_TRUE(back.m_StretchHeight);

    // A reference object without "instanceID" reads as none; an absent one keeps the value.
    GUIStyle references;
    references.m_Font = 5;
    references.m_Normal.m_Background = 6;
    // "m_Font" is present but empty, so 5 becomes 0. "m_Normal" is present without "m_Background",
    // so its 6 stays.
    JSONCurveRead(R"({"v":{"m_Font":{},"m_Normal":{"m_TextColor":{"r":1}}}})", references);
    EXPECT_EQ(references.m_Font, 0);
    EXPECT_EQ(references.m_Normal.m_Background, 6);
}
