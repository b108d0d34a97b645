// How the sampler blends the weighted states and what it tells the objects it writes: stored
// fields reach their object's own update in the frame, activity is the weighted sum of the
// states' values, higher layers take their share of the weight first, additive states add their
// motion on top, and a state limited to a sub-tree drives only that sub-tree.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <utility>
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/Tests/AnimationPlaybackFixture.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const float kDegrees = 0.017453292f;

Quaternionf RotationY(float degrees)
{
    return EulerToQuaternion(Vector3f(0.0f, degrees * kDegrees, 0.0f), 4);
}

void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual)
{
    EXPECT_NEAR(1.0f, std::fabs(Dot(expected, actual)), 1e-5f)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}
} // namespace

// Steps every enabled state without advancing its time (their weights and times stay as set), so
// that the component takes their dirty bits (a re-sort by layer among them) and blends.
class AnimationBlendingTest : public AnimationPlaybackTest
{
protected:
    void Step()
    {
        for (size_t i = 0; i < m_Animation->GetAnimationStateCount(); ++i)
            m_Animation->GetAnimationStateAtIndex(i)->SetLastGlobalTime(0.0);
        m_Animation->UpdateAnimation(0.0);
    }

    // More states taking part than the fast path holds, driving a transform nothing else
    // animates: the general path blends every record.
    void TakeTheGeneralPath()
    {
        Child("Elsewhere");
        for (int i = 0; i < Animation::kMaxActiveStates; ++i)
        {
            const std::string name = "Filler" + std::to_string(100 + i);
            PositionClip(name.c_str(), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, kWrapLoop, "Elsewhere");
            Weigh(name.c_str(), 1.0f);
        }
    }
};

// An activity curve is the weighted sum of the states' values: the child is active when the sum
// is above 0.001 in magnitude, whichever state weighs more, in both blending paths.
TEST_F(AnimationBlendingTest, ActivityIsTheWeightedSumOfTheStatesValues)
{
    struct Case
    {
        float heavyWeight, heavyValue, lightWeight, lightValue;
        bool active;
    };
    const Case cases[] = {
        {0.6f, 0.0f, 0.4f, 1.0f, true},   {0.6f, 1.0f, 0.4f, 0.0f, true},  {0.5f, 0.0f, 0.5f, 0.0f, false},
        {1.0f, 0.3f, 0.0f, 0.0f, true},   {1.0f, -0.3f, 0.0f, 0.0f, true}, {0.6f, 0.0f, 0.4f, 0.002f, false},
        {1.0f, 0.0011f, 0.0f, 0.0f, true}, {1.0f, 0.001f, 0.0f, 0.0f, false},
    };
    for (const bool general : {false, true})
    {
        GameObject& flag = Child(general ? "FlagGeneral" : "Flag");
        const char* path = general ? "FlagGeneral" : "Flag";
        AnimationClip& heavy = ConstantClip(general ? "HeavyGeneral" : "Heavy", path, TypeOf<GameObject>(), "m_IsActive", 0);
        AnimationClip& light = ConstantClip(general ? "LightGeneral" : "Light", path, TypeOf<GameObject>(), "m_IsActive", 0);
        if (general)
            TakeTheGeneralPath();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (general ? "general" : "fast") << " path, " << c.heavyWeight << " x "
                                            << c.heavyValue << " + " << c.lightWeight << " x " << c.lightValue);
            heavy.GetFloatCurves()[0].curve.GetKey(0).value = heavy.GetFloatCurves()[0].curve.GetKey(1).value =
                c.heavyValue;
            light.GetFloatCurves()[0].curve.GetKey(0).value = light.GetFloatCurves()[0].curve.GetKey(1).value =
                c.lightValue;
            heavy.GetFloatCurves()[0].curve.InvalidateCache();
            light.GetFloatCurves()[0].curve.InvalidateCache();
            Weigh(heavy.GetName(), c.heavyWeight);
            Weigh(light.GetName(), c.lightWeight);
            flag.SetActive(!c.active);
            Step();
            EXPECT_EQ(c.active, flag.IsSelfActive());
        }
        for (AnimationClip* clip : {&heavy, &light})
            State(clip->GetName()).Stop();
    }
}

// Positions, rotations and scales of a transform blend over the states that have a curve for
// each of them, in both blending paths: a rotation keyed on the far side (-q) is taken on the
// side of the sum, a channel only some states key is shared among those alone, and a state that
// keys nothing on the transform leaves it alone.
TEST_F(AnimationBlendingTest, TransformChannelsBlendOverTheStatesThatKeyThem)
{
    struct Channels
    {
        bool position;
        Vector3f at;
        Quaternionf rotation;
        bool scale;
        Vector3f size;
    };
    // A: everything; B: everything, its rotation stored as -q; C: the rotation only.
    const Channels channels[] = {
        {true, Vector3f(1, 0, 0), RotationY(30.0f), true, Vector3f(1, 1, 1)},
        {true, Vector3f(0, 2, 0), RotationY(90.0f) * -1.0f, true, Vector3f(3, 3, 3)},
        {false, Vector3f(0, 0, 0), RotationY(60.0f), false, Vector3f(0, 0, 0)},
    };
    const float weights[] = {0.5f, 0.3f, 0.2f};
    for (const bool general : {false, true})
    {
        SCOPED_TRACE(general ? "general path" : "fast path");
        const std::string suffix = general ? "General" : "Fast";
        const std::string path = "Arm" + suffix;
        Transform& arm = *Child(path.c_str()).QueryComponent<Transform>();
        Transform& untouched = *Child(("Still" + suffix).c_str()).QueryComponent<Transform>();
        untouched.SetLocalPosition(Vector3f(7, 7, 7));
        std::string names[3];
        for (int i = 0; i < 3; ++i)
        {
            names[i] = std::string(1, static_cast<char>('A' + i)) + suffix;
            AnimationClip& clip = NewClip(names[i].c_str(), kWrapLoop);
            const Channels& c = channels[i];
            auto held = [&](const Vector3f& value) {
                Vector3Curve curve;
                curve.path = path.c_str();
                curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, value));
                curve.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, value));
                return curve;
            };
            if (c.position)
                clip.GetPositionCurves().push_back(held(c.at));
            QuaternionCurve rotation;
            rotation.path = path.c_str();
            rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, c.rotation));
            rotation.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, c.rotation));
            clip.GetRotationCurves().push_back(rotation);
            if (c.scale)
                clip.GetScaleCurves().push_back(held(c.size));
            Attach(clip);
        }
        if (general)
            TakeTheGeneralPath();
        for (int i = 0; i < 3; ++i)
            Weigh(names[i].c_str(), weights[i]);
        Step();
        // Position and scale: A and B only, their weights normalised over the two.
        ExpectNear(Vector3f(0.625f, 0.75f, 0.0f), arm.GetLocalPosition());
        ExpectNear(Vector3f(1.75f, 1.75f, 1.75f), arm.GetLocalScale());
        const Quaternionf sum = RotationY(30.0f) * 0.5f + RotationY(90.0f) * 0.3f + RotationY(60.0f) * 0.2f;
        ExpectSameRotation(Normalize(sum), arm.GetLocalRotation());
        ExpectNear(Vector3f(7, 7, 7), untouched.GetLocalPosition());
        for (const std::string& name : names)
            State(name.c_str()).Stop();
    }
}

// Layers, highest first: a layer's states take their share of what is left (a layer summing
// above 1 is scaled to 1), the states of lower layers share the remainder.
TEST_F(AnimationBlendingTest, HigherLayersTakeTheirShareFirstAndLowerLayersTheRemainder)
{
    PositionClip("Upper", Vector3f(4, 0, 0), Vector3f(4, 0, 0), 1.0f, kWrapLoop);
    PositionClip("LowerA", Vector3f(0, 4, 0), Vector3f(0, 4, 0), 1.0f, kWrapLoop);
    PositionClip("LowerB", Vector3f(0, 0, 4), Vector3f(0, 0, 4), 1.0f, kWrapLoop);
    State("Upper").SetLayer(1);
    State("Upper").SetDirtyMask(Animation::kDirtyResort);
    struct Case
    {
        float upper, lowerA, lowerB;
        Vector3f position;
    };
    const Case cases[] = {
        {0.75f, 1.0f, 0.0f, Vector3f(3, 1, 0)},  // the lower layer gets the 0.25 left
        {0.5f, 1.0f, 1.0f, Vector3f(2, 1, 1)},   // the remainder 0.5 is shared by the lower states
        {1.5f, 1.0f, 0.0f, Vector3f(4, 0, 0)},   // scaled to 1: nothing is left
        {0.5f, 0.25f, 0.0f, Vector3f(3.2f, 0.8f, 0)},   // 0.5 and half of 0.25, normalised
        {0.0f, 1.0f, 1.0f, Vector3f(0, 2, 2)},   // an empty upper layer leaves the whole weight
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.upper << " over " << c.lowerA << " and " << c.lowerB);
        Weigh("Upper", c.upper);
        Weigh("LowerA", c.lowerA);
        Weigh("LowerB", c.lowerB);
        Step();
        ExpectNear(c.position, m_Transform->GetLocalPosition());
    }
}

// Additive states add their clip's motion since its first key, at their weight (at most 1), on
// top of what the normal pass wrote; a rotation is composed on the right of the current one.
TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirMotionSinceTheFirstKeyOnTop)
{
    PositionClip("Base", Vector3f(1, 0, 0), Vector3f(1, 0, 0), 1.0f, kWrapLoop);
    PositionClip("Sway", Vector3f(0, 1, 0), Vector3f(0, 3, 0), 1.0f, kWrapLoop);
    AnimationState& sway = State("Sway");
    sway.SetBlendMode(kAdditive);
    Weigh("Base", 1.0f);
    for (const auto& [weight, position] : {std::pair<float, Vector3f>{0.5f, Vector3f(1, 0.5f, 0)},
                                           {1.0f, Vector3f(1, 1, 0)}, {1.5f, Vector3f(1, 1, 0)}})
    {
        SCOPED_TRACE(testing::Message() << "additive weight " << weight);
        Weigh("Sway", weight);
        sway.SetTime(0.5);
        Step();
        ExpectNear(position, m_Transform->GetLocalPosition());
    }
    sway.Stop();
    State("Base").Stop();

    // A rotation: 30 degrees about y at the first key, 90 at the sampled one, on a transform
    // tilted about x that no normal state drives.
    AnimationClip& turn = NewClip("Turn", kWrapClampForever);
    QuaternionCurve curve;
    curve.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, RotationY(30.0f)));
    curve.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, RotationY(90.0f)));
    turn.GetRotationCurves().push_back(curve);
    Attach(turn);
    const Quaternionf tilt = EulerToQuaternion(Vector3f(20.0f * kDegrees, 0.0f, 0.0f), 4);
    m_Transform->SetLocalRotation(tilt);
    AnimationState& state = Weigh("Turn", 1.0f);
    state.SetBlendMode(kAdditive);
    state.SetTime(1.0);
    Step();
    ExpectSameRotation(tilt * RotationY(60.0f), m_Transform->GetLocalRotation());
}

// A state limited to mixing transforms drives those transforms only, and with a recursive entry
// their descendants too; the other transforms keep their values.
TEST_F(AnimationBlendingTest, AStateWithMixingTransformsDrivesOnlyThatSubTree)
{
    Transform& arm = *Child("Arm").QueryComponent<Transform>();
    Transform& leg = *Child("Leg").QueryComponent<Transform>();
    GameObject* hand = CreateGameObject("Hand", "Transform", nullptr);
    hand->QueryComponent<Transform>()->SetParent(&arm, false);
    Transform& handTransform = *hand->QueryComponent<Transform>();

    const struct
    {
        const char* path;
        Vector3f value;
    } keys[] = {{"Arm", Vector3f(0, 1, 0)}, {"Arm/Hand", Vector3f(0, 2, 0)}, {"Leg", Vector3f(0, 3, 0)}};
    for (const char* name : {"WaveDeep", "WaveShallow"})
    {
        AnimationClip& wave = NewClip(name, kWrapLoop);
        for (const auto& key : keys)
        {
            Vector3Curve curve;
            curve.path = key.path;
            curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, key.value));
            curve.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, key.value));
            wave.GetPositionCurves().push_back(curve);
        }
        Attach(wave);
    }
    State("WaveDeep").AddMixingTransform(&arm, true);
    State("WaveShallow").AddMixingTransform(&arm, false);
    const Vector3f rest(9, 9, 9);
    for (const auto& [name, handPosition] :
         {std::pair<const char*, Vector3f>{"WaveDeep", Vector3f(0, 2, 0)}, {"WaveShallow", rest}})
    {
        SCOPED_TRACE(name);
        for (Transform* t : {&arm, &handTransform, &leg})
            t->SetLocalPosition(rest);
        m_Animation->StopAll();
        Weigh(name, 1.0f);
        Step();
        ExpectNear(Vector3f(0, 1, 0), arm.GetLocalPosition());
        ExpectNear(handPosition, handTransform.GetLocalPosition());
        ExpectNear(rest, leg.GetLocalPosition());
    }
}

// The turret's flash keys its light's enabled flag: after the frame's animation step the light
// is one of the scene's lights again, and a renderer keyed off has left the renderer scene.
TEST_F(AnimationBlendingTest, KeyedFieldsReachTheLightAndTheRendererInTheFrame)
{
    GameObject& muzzle = Child("Muzzle", "Light");
    GameObject& body = Child("Body", "MeshFilter", "MeshRenderer");
    Light& light = *muzzle.QueryComponent<Light>();
    Renderer& renderer = *static_cast<Renderer*>(body.QueryComponentByType(TypeOf<Renderer>()));
    light.SetEnabled(false);
    ASSERT_FALSE(light.IsInLightList());
    ASSERT_TRUE(renderer.IsInScene());

    AnimationClip& flash = NewClip("Flash", kWrapLoop);
    flash.GetFloatCurves().push_back(ConstantCurve("Muzzle", TypeOf<Light>(), "m_Enabled", 1.0f));
    flash.GetFloatCurves().push_back(ConstantCurve("Body", TypeOf<MeshRenderer>(), "m_Enabled", 0.0f));
    Attach(flash);
    ASSERT_TRUE(m_Animation->Play("Flash", Animation::kPlaySameLayer));
    State("Flash").SetLastGlobalTime(0.0);
    ASSERT_NE(nullptr, GetAnimationManager());
    GetAnimationManager()->UpdateList(false, 0.1);

    EXPECT_TRUE(light.GetEnabled());
    EXPECT_TRUE(light.IsInLightList()) << "the light was told of its keyed enabled flag";
    EXPECT_FALSE(renderer.GetEnabled());
    EXPECT_FALSE(renderer.IsInScene()) << "the renderer was told of its keyed enabled flag";
}
