#pragma once
// What an avatar says about a character's rig: which transform plays which human bone (with
// optional limits), the expected skeleton (its first bone is the skeleton's root), the tuning
// values handed to the human set-up and the checks the avatar builder runs.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct HumanLimit
{
    Vector3f m_Min = Vector3f(0, 0, 0); // degrees
    Vector3f m_Max = Vector3f(0, 0, 0); // degrees
    Vector3f m_Center = Vector3f(0, 0, 0);
    float m_AxisLength = 0.0f;
    bool m_Modified = false; // the limit replaces the model's default
};

struct HumanBone
{
    std::string m_TransformName;
    std::string m_HumanBoneName;
    HumanLimit m_Limit;
};

struct SkeletonBone
{
    std::string m_Name;
    std::string m_ParentName;
    Vector3f m_Position = Vector3f(0, 0, 0);
    Quaternionf m_Rotation = Quaternionf::identity();
    Vector3f m_Scale = Vector3f(1, 1, 1);
};

struct HumanDescription
{
    std::vector<HumanBone> m_HumanBones;
    std::vector<SkeletonBone> m_SkeletonBones;
    float m_TuningValues[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.05f, 0.05f, 0.0f, 1.0f};
    std::string m_RootMotionTransformName;
    uint16_t m_TranslationFlags = 0;
    bool m_CheckSkeletonParents = true;
};
