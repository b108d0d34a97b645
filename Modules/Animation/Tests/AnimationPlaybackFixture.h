#pragma once
// A legacy Animation component on a root game object, with the world playing, and helpers that
// make legacy clips of constant or linear curves and add them to it; the clips go with the test.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

class AnimationPlaybackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeAnimationModule();
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
        m_Root = CreateGameObject("Root", "Transform", "Animation", nullptr);
        m_Animation = m_Root->QueryComponent<Animation>();
        m_Transform = m_Root->QueryComponent<Transform>();
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Root);
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
        SetIsPlaying(m_WasPlaying);
    }

    // A new legacy clip, to be filled and then handed to Attach.
    AnimationClip& NewClip(const char* name, int wrapMode)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(name);
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        m_Clips.push_back(clip);
        return *clip;
    }

    // Wakes the filled clip and adds it to the component's clip list.
    AnimationClip& Attach(AnimationClip& clip)
    {
        clip.AwakeFromLoad(kAwakeFromLoadFromFile);
        m_Animation->AddClip(&clip);
        return clip;
    }

    // A legacy clip moving the position of the transform at `path` (the root by default) from
    // `from` (time 0) to `to` (time length), with linear tangents.
    AnimationClip& PositionClip(const char* name, Vector3f from, Vector3f to, float length = 1.0f, int wrapMode = 0,
                                const char* path = "")
    {
        AnimationClip& clip = NewClip(name, wrapMode);
        Vector3Curve curve;
        curve.path = path;
        KeyframeTpl<Vector3f> first(0.0f, from);
        KeyframeTpl<Vector3f> last(length, to);
        const Vector3f slope = length > 0.0f ? (to - from) * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
        first.outSlope = last.inSlope = slope;
        curve.curve.AddKey(first);
        if (length > 0.0f)
            curve.curve.AddKey(last);
        clip.GetPositionCurves().push_back(curve);
        return Attach(clip);
    }

    // A looping legacy clip holding the root's rotation at q for one second.
    AnimationClip& RotationClip(const char* name, const Quaternionf& q)
    {
        AnimationClip& clip = NewClip(name, kWrapLoop);
        QuaternionCurve curve;
        curve.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, q));
        curve.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, q));
        clip.GetRotationCurves().push_back(curve);
        return Attach(clip);
    }

    // A float curve holding one property (of `type` at `path`) at `value` for one second.
    static FloatCurve ConstantCurve(const char* path, const TypeRecord* type, const char* attribute, float value)
    {
        FloatCurve curve;
        curve.path = path;
        curve.type = type;
        curve.attribute = attribute;
        curve.curve.AddKey(Keyframe(0.0f, value));
        curve.curve.AddKey(Keyframe(1.0f, value));
        return curve;
    }

    // A looping legacy clip of that one constant curve.
    AnimationClip& ConstantClip(const char* name, const char* path, const TypeRecord* type, const char* attribute,
                                float value)
    {
        AnimationClip& clip = NewClip(name, kWrapLoop);
        clip.GetFloatCurves().push_back(ConstantCurve(path, type, attribute, value));
        return Attach(clip);
    }

    // Enables the named state at that weight, with no fade.
    AnimationState& Weigh(const char* name, float weight)
    {
        AnimationState& state = State(name);
        state.SetEnabledFlag(true);
        state.SetWeight(weight);
        return state;
    }

    // A child game object of the root with the given components (a null-ended list).
    template <class... Components>
    GameObject& Child(const char* name, Components... components)
    {
        GameObject* child = CreateGameObject(name, "Transform", components..., nullptr);
        child->QueryComponent<Transform>()->SetParent(m_Transform, false);
        return *child;
    }

    AnimationState& State(const char* name)
    {
        AnimationState* state = m_Animation->GetState(name);
        EXPECT_NE(state, nullptr) << name;
        return *state;
    }

    GameObject* m_Root = nullptr;
    Animation* m_Animation = nullptr;
    Transform* m_Transform = nullptr;
    std::vector<AnimationClip*> m_Clips;
    bool m_WasPlaying = false;
};

inline void ExpectNear(const Vector3f& expected, const Vector3f& actual, float epsilon = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, epsilon);
    EXPECT_NEAR(expected.y, actual.y, epsilon);
    EXPECT_NEAR(expected.z, actual.z, epsilon);
}
