// Clips described in JSON: curves on other properties with their tangents, events in time order
// with their parameters, and the clip's settings; a description with a wrong field is refused
// with the file, the field and the reason.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "DataBuilder/AnimationClipDescription.h"
#include "DataBuilder/ClipScriptAssets.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/BaseClasses/TypeManager.h"

namespace
{
// Gives each test a new clip and an empty error text. Read passes no script lookup, so a test that
// needs scripts calls ReadAnimationClipDescription itself.
class AnimationClipDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model has to be running before an engine object can be created.
        StartObjectModelForTests();
        m_Clip = CreateObjectFromCode<AnimationClip>(kMemAnimation);
    }
    void TearDown() override { DestroySingleObject(m_Clip); }
    bool Read(const std::string& text) { return ReadAnimationClipDescription(text, "flash.json", "flash", *m_Clip, m_Error); }
    AnimationClip* m_Clip = nullptr;
    std::string m_Error;
};
} // namespace

// Reads one description that uses most kinds of field at once and checks what reached the clip.
// The second event is written with the earlier time, and the last light key carries slopes of its
// own, so that sorting and the override of the "linear" tangents both show.
TEST_F(AnimationClipDescriptionTest, CurvesEventsAndSettingsAreRead)
{
    ASSERT_TRUE(Read(R"({"wrapMode": "pingPong", "legacy": false, "sampleRate": 24, "compressed": true,
        "curves": [{"path": "Muzzle", "class": "Light", "attribute": "m_Intensity", "tangents": "linear",
                    "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 2}, {"time": 1, "value": 1, "inSlope": 7, "outSlope": 8}]},
                   {"path": "", "class": "GameObject", "attribute": "m_IsActive", "tangents": "step",
                    "keys": [{"time": 0, "value": 1}, {"time": 2, "value": 0}]}],
        "events": [{"time": 0.75, "function": "Late", "int": -3},
                   {"time": 0.25, "function": "Early", "string": "big", "float": 1.5}]})"))
        << m_Error;
    EXPECT_STREQ(m_Clip->GetName(), "flash");
    // The engine's number for "pingPong".
    EXPECT_EQ(m_Clip->GetWrapMode(), 4);
    EXPECT_FALSE(m_Clip->IsLegacy());
    EXPECT_TRUE(m_Clip->IsCompressed());
    EXPECT_FLOAT_EQ(m_Clip->GetSampleRate(), 24.0f);
    ASSERT_EQ(m_Clip->GetFloatCurves().size(), 2u);
    const FloatCurve& light = m_Clip->GetFloatCurves()[0];
    EXPECT_STREQ(light.path.c_str(), "Muzzle");
    EXPECT_EQ(light.type, TypeManager::Get().FindTypeByName("Light"));
    EXPECT_STREQ(light.attribute.c_str(), "m_Intensity");
    // Linear tangents where the key gives none; its own where it does.
    EXPECT_FLOAT_EQ(light.curve.GetKey(1).inSlope, 4.0f);
    // The slope on each side of the middle key is that of the line to its neighbour: (2 - 0) / 0.5
    // = 4 coming in and (1 - 2) / 0.5 = -2 going out.
    EXPECT_FLOAT_EQ(light.curve.GetKey(1).outSlope, -2.0f);
    EXPECT_FLOAT_EQ(light.curve.GetKey(2).inSlope, 7.0f);
    // Halfway through the segment from 0 to 2, so a straight line gives 1.
    EXPECT_NEAR(light.curve.Evaluate(0.25f), 1.0f, 1e-6);
    const FloatCurve& active = m_Clip->GetFloatCurves()[1];
    EXPECT_EQ(active.type, TypeManager::Get().FindTypeByName("GameObject"));
    // A step curve holds its value right up to the next key, here at 2 s.
    EXPECT_FLOAT_EQ(active.curve.Evaluate(1.99f), 1.0f);
    // Events in time order, whatever the order written.
    ASSERT_EQ(m_Clip->GetEvents().size(), 2u);
    const AnimationEvent& early = m_Clip->GetEvents()[0];
    EXPECT_STREQ(early.functionName.c_str(), "Early");
    EXPECT_STREQ(early.data.c_str(), "big");
    EXPECT_FLOAT_EQ(early.floatParameter, 1.5f);
    EXPECT_EQ(m_Clip->GetEvents()[1].intParameter, -3);
    // The range is asked for after the clip has been awakened. It runs to 2 s because the step
    // curve's last key lies there, although the light's curve ends at 1 s.
    m_Clip->AwakeFromLoad(kAwakeFromLoadFromCode);
    EXPECT_EQ(m_Clip->GetRange(), std::make_pair(0.0f, 2.0f));
}

// Runs a table of faulty descriptions through the reader and looks for a fragment of the expected
// message, which names the field by its path, such as curves[0].keys[1].time.
TEST_F(AnimationClipDescriptionTest, WrongFieldsAreRefusedWithTheirPlace)
{
    // A complete curve to splice into the cases that test a field at the top level. Without it
    // they could be refused for holding neither curves nor events, and the faulty field would not
    // be what is tested.
    const std::string curve = R"("curves": [{"class": "Light", "attribute": "m_Intensity", "keys": [{"time": 0, "value": 0}]}])";
    struct Case
    {
        std::string text;
        const char* reason;
    };
    // The fragments may stop short of the full message, as the sample rate's does before the
    // permitted range. The case with two keys at 1 s shows that equal times are refused as well as
    // falling ones.
    const Case cases[] = {
        {"[1]", "'flash.json' does not hold an object"},
        {"{\"name\": \"x\"}", "'flash.json' holds neither curves nor events"},
        {"{" + curve + ", \"speed\": 2}", "\"speed\" is not a field of this description"},
        {"{" + curve + ", \"wrapMode\": \"bounce\"}", "\"wrapMode\" names an unknown wrap mode \"bounce\""},
        {"{" + curve + ", \"sampleRate\": 0}", "\"sampleRate\" is 0, outside"},
        {R"({"curves": [{"class": "Lamp", "attribute": "a", "keys": [{"time": 0, "value": 0}]}]})",
         "\"curves[0].class\" names \"Lamp\", which is no component class"},
        {R"({"curves": [{"class": "Light", "attribute": "a", "keys": [{"time": 1, "value": 0}, {"time": 1, "value": 2}]}]})",
         "\"curves[0].keys[1].time\" does not come after the key before it"},
        {R"({"curves": [{"class": "Light", "attribute": "a", "keys": [{"time": 0, "value": 0, "inSlope": 1}]}]})",
         "\"curves[0].keys[0]\" gives one slope of two"},
        {R"({"events": [{"time": 0, "function": ""}]})", "\"events[0].function\" is empty"},
        {R"({"events": [{"time": 0, "function": "F", "int": 1.5}]})", "\"events[0].int\" is not a whole number"},
        {"{\"events\": [", "'flash.json' is not JSON"},
    };
    for (const Case& c : cases)
    {
        // Cleared so that a message left by the case before cannot satisfy this one.
        m_Error.clear();
        EXPECT_FALSE(Read(c.text)) << c.text;
        EXPECT_NE(m_Error.find(c.reason), std::string::npos) << c.text << ": " << m_Error;
    }
    // Nothing of a refused description reaches the clip.
    EXPECT_TRUE(m_Clip->GetFloatCurves().empty());
    // The clip is shared by all the cases, several of which hold a valid curve beside the faulty
    // field, so this would show anything stored before the refusal.
    EXPECT_TRUE(m_Clip->GetEvents().empty());
}

// A curve on a script behaviour's field names the script's class: the curve is on the behaviours'
// class with that script's asset, one asset to a class however many curves name it; a script
// where no scripts are known, a class other than the behaviours' and a name that is no class are
// refused with the field.
TEST_F(AnimationClipDescriptionTest, CurvesOnScriptFieldsTakeTheirScriptAssets)
{
    ClipScriptAssets scripts;
    const ClipScriptLookup lookup = scripts.Lookup();
    // The first curve leaves out the class and the second names ScriptBehaviour; both forms are
    // accepted and end on the same class. The second also leaves out the path.
    const std::string text = R"({"curves": [
        {"path": "Lamp", "script": "Beacon", "attribute": "glow.strength", "keys": [{"time": 0, "value": 1}]},
        {"script": "Beacon", "class": "ScriptBehaviour", "attribute": "speed", "keys": [{"time": 1, "value": 2}]}]})";
    ASSERT_TRUE(ReadAnimationClipDescription(text, "flash.json", "flash", *m_Clip, m_Error, &lookup)) << m_Error;
    // Two curves name Beacon, yet one asset is made for it.
    ASSERT_EQ(scripts.GetAssets().size(), 1u);
    ScriptAsset* beacon = scripts.GetAssets()[0];
    EXPECT_STREQ(beacon->GetScriptClassName().c_str(), "Beacon");
    ASSERT_EQ(m_Clip->GetFloatCurves().size(), 2u);
    for (const FloatCurve& curve : m_Clip->GetFloatCurves())
    {
        EXPECT_EQ(curve.type, TypeOf<ScriptBehaviour>());
        // Both curves must refer to that one asset, which is compared by instance ID.
        EXPECT_EQ(curve.script.GetInstanceID(), beacon->GetInstanceID());
    }
    EXPECT_STREQ(m_Clip->GetFloatCurves()[0].attribute.c_str(), "glow.strength");

    // Each case states whether the lookup is passed, since the first is refused just because there
    // is none. The last one has neither script nor class and is refused for the missing class, so
    // the class may be left out when a script is named.
    const struct
    {
        const char* text;
        bool withScripts;
        const char* error;
    } refusals[] = {
        {R"({"curves": [{"script": "Beacon", "attribute": "a", "keys": [{"time": 0, "value": 1}]}]})", false,
         "\"curves[0].script\" names a script where no scripts are known"},
        {R"({"curves": [{"script": "Beacon", "class": "Light", "attribute": "a", "keys": [{"time": 0, "value": 1}]}]})",
         true, "but a curve on a script's field is on a ScriptBehaviour"},
        {R"({"curves": [{"script": "Bea con", "attribute": "a", "keys": [{"time": 0, "value": 1}]}]})", true,
         "\"curves[0].script\" names \"Bea con\": is no class name"},
        {R"({"curves": [{"script": "", "attribute": "a", "keys": [{"time": 0, "value": 1}]}]})", true,
         "\"curves[0].script\" is empty"},
        {R"({"curves": [{"attribute": "a", "keys": [{"time": 0, "value": 1}]}]})", true,
         "\"curves[0].class\" is missing"},
    };
    for (const auto& refusal : refusals)
    {
        // A new clip for each refusal, as m_Clip already holds the two curves read above.
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>(kMemAnimation);
        std::string error;
        EXPECT_FALSE(ReadAnimationClipDescription(refusal.text, "flash.json", "flash", *clip, error,
                                                  refusal.withScripts ? &lookup : nullptr))
            << refusal.text;
        EXPECT_NE(error.find(refusal.error), std::string::npos) << error;
        DestroySingleObject(clip);
    }
    // No refusal added an asset: "Bea con" is turned down by its name, and the others name Beacon
    // or no script at all.
    EXPECT_EQ(scripts.GetAssets().size(), 1u);
    // The test destroys the assets itself, after the last use of the lookup that gave them out.
    for (ScriptAsset* script : scripts.GetAssets())
        DestroySingleObject(script);
}
