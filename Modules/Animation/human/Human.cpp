/*
 * Turns a 25-bone body model and a skeleton's global pose into a root frame, a scale and an axes
 * record for the mapped nodes that have one. Constant tables indexed by model bone give parents,
 * masses, limits and signs, while Human::m_HumanBoneIndex links a bone to its skeleton node, or to
 * -1 for none. The caller creates the record, fills in node indices, lets the masses of unmapped
 * bones move to neighbours, then runs the set-up, which hands the fingers to SetupHand at the end.
 * Required bones are read unchecked there, so a human taken from a data block has to pass
 * CheckHumanBlock first.
 */
#include "Modules/Animation/human/Human.h"
#include "Modules/Animation/human/HumanHand.h"
#include <cmath>
#include <new>
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/Logging/LogAssert.h"

namespace skelvor::human
{
using math::float3;

namespace human_impl
{
// Indexed by model bone: 25 body names in HumanBone order, then 15 for the left hand and 15 for
// the right, three per finger. GetBoneParent computes finger parents from this same order, so the
// two must change together.
const char* const kBoneNames[kModelBoneCount] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm",
    "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
    "Left Thumb Proximal", "Left Thumb Intermediate", "Left Thumb Distal", "Left Index Proximal",
    "Left Index Intermediate", "Left Index Distal", "Left Middle Proximal", "Left Middle Intermediate",
    "Left Middle Distal", "Left Ring Proximal", "Left Ring Intermediate", "Left Ring Distal", "Left Little Proximal",
    "Left Little Intermediate", "Left Little Distal", "Right Thumb Proximal", "Right Thumb Intermediate",
    "Right Thumb Distal", "Right Index Proximal", "Right Index Intermediate", "Right Index Distal",
    "Right Middle Proximal", "Right Middle Intermediate", "Right Middle Distal", "Right Ring Proximal",
    "Right Ring Intermediate", "Right Ring Distal", "Right Little Proximal", "Right Little Intermediate",
    "Right Little Distal"};

// Parents are HumanBone values in the full model, whether or not they are mapped: both shoulders
// hang from kUpperChest (9), the eyes and jaw from kHead (11). A caller walking up may therefore
// land on a bone without a node.
const int32_t kBodyParents[kHumanBoneCount] = {-1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 10, 9,
                                               9,  12, 13, 14, 15, 16, 17, 5, 6, 11, 11, 11};
// Relative weights, not fractions: they add up to 82.5, and InitHuman divides by that sum. The
// eyes and jaw weigh 0, so by default they do not shift the centre of mass.
const float kMasses[kHumanBoneCount] = {12, 10, 10, 4, 4, 0.8f, 0.8f, 2.5f, 12, 12, 1, 4, 0.5f,
                                        0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};

// Fills a record with m_Kind fixed at 1, which SetupBoneAxes copies into the axes' m_Type. Limits
// are given in degrees and become radians only there.
BoneDescription Bone(float4 pre, float3 axis, float3 minimum, float3 maximum, float3 sign, int32_t selector)
{
    return BoneDescription{pre, axis, minimum, maximum, sign, 1, selector};
}

const BoneDescription* Descriptions()
{
    // Rows follow HumanBone order, since the lookup is by position alone. A left and right pair
    // shares its limits and differs in the signs, and for the arms also in the direction of
    // m_PreQ; this is why SetupHuman can pass mirror as true for both sides. The table is static,
    // so references into it stay valid.
    static const BoneDescription table[kHumanBoneCount] = {
        Bone({0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0),
        Bone({-0.268f, 0, 0, 1}, {1, 0, 0}, {-60, -60, -90}, {60, 60, 50}, {1, 1, 1}, 0),
        Bone({-0.268f, 0, 0, 1}, {1, 0, 0}, {-60, -60, -90}, {60, 60, 50}, {-1, -1, 1}, 0),
        Bone({0.839f, 0, 0, 1}, {1, 0, 0}, {-90, 0, -80}, {90, 0, 80}, {1, 1, -1}, 0),
        Bone({0.839f, 0, 0, 1}, {1, 0, 0}, {-90, 0, -80}, {90, 0, 80}, {-1, 1, -1}, 0),
        Bone({0, 0, 0, 1}, {1, 0, 0}, {0, -30, -50}, {0, 30, 50}, {1, 1, 1}, -2),
        Bone({0, 0, 0, 1}, {1, 0, 0}, {0, -30, -50}, {0, 30, 50}, {1, -1, 1}, -2),
        Bone({0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0),
        Bone({0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0),
        Bone({0, 0, 0, 1}, {-1, 0, 0}, {-20, -20, -20}, {20, 20, 20}, {1, 1, 1}, 0),
        Bone({0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 0),
        Bone({0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1}, 2),
        Bone({0, 0, 0, 1}, {0, 0, 1}, {0, -15, -15}, {0, 15, 30}, {1, 1, -1}, 0),
        Bone({0, 0, 0, 1}, {0, 0, 1}, {0, -15, -15}, {0, 15, 30}, {1, 1, 1}, 0),
        Bone({0, 0.268f, 0.364f, 1}, {0, 0, 1}, {-90, -100, -60}, {90, 100, 100}, {1, 1, -1}, 0),
        Bone({0, -0.268f, -0.364f, 1}, {0, 0, 1}, {-90, -100, -60}, {90, 100, 100}, {-1, 1, 1}, 0),
        Bone({0, 0.839f, 0, 1}, {0, 1, 0}, {-90, 0, -80}, {90, 0, 80}, {1, 1, -1}, 0),
        Bone({0, -0.839f, 0, 1}, {0, 1, 0}, {-90, 0, -80}, {90, 0, 80}, {-1, 1, 1}, 0),
        Bone({0, 0, 0, 1}, {0, 0, 1}, {0, -40, -80}, {0, 40, 80}, {1, 1, -1}, 0),
        Bone({0, 0, 0, 1}, {0, 0, 1}, {0, -40, -80}, {0, 40, 80}, {1, 1, 1}, 0),
        Bone({0, 0, 0, 1}, {1, 0, 0}, {0, 0, -50}, {0, 0, 50}, {1, 1, 1}, 3),
        Bone({0, 0, 0, 1}, {1, 0, 0}, {0, 0, -50}, {0, 0, 50}, {1, 1, 1}, 3),
        Bone({0, 0, 0, 1}, {1, 0, 0}, {0, -20, -10}, {0, 20, 15}, {1, 1, -1}, 3),
        Bone({0, 0, 0, 1}, {1, 0, 0}, {0, -20, -10}, {0, 20, 15}, {1, -1, -1}, 3),
        Bone({0.09f, 0, 0, 1}, {1, 0, 0}, {0, -10, -10}, {0, 10, 10}, {1, 1, -1}, 3),
    };
    return table;
}

// The bone must be mapped: an index of -1 would read in front of the pose array. Callers test
// optional bones with Mapped and rely on required ones having a node.
float3 Position(const Human& human, const SkeletonPose& pose, int32_t bone)
{
    return pose.m_X[human.m_HumanBoneIndex[bone]].t;
}
bool Mapped(const Human& human, int32_t bone)
{
    return human.m_HumanBoneIndex[bone] >= 0;
}
float3 Mid(const float3& a, const float3& b)
{
    return (a + b) * 0.5f;
}
float4 ToFloat4(const float3& v)
{
    return float4(v.x, v.y, v.z, 0.0f);
}
// The first mapped bone of the list, -1 when none is.
int32_t FirstMapped(const Human& human, std::initializer_list<int32_t> bones)
{
    // List order is the preference order, so callers put the nearest neighbour first. The result
    // is a human bone, not a node; SetupHuman converts it afterwards.
    for (int32_t bone : bones)
        if (Mapped(human, bone))
            return bone;
    return -1;
}
float3 AxisOfSelector(int32_t selector)
{
    // Selector 0 has to be handled by the caller, because here it would fall into the default and
    // give -Z.
    switch (selector)
    {
    case 1: return float3(1, 0, 0);
    case 2: return float3(0, 1, 0);
    case 3: return float3(0, 0, 1);
    case -1: return float3(-1, 0, 0);
    case -2: return float3(0, -1, 0);
    default: return float3(0, 0, -1);
    }
}
} // namespace human_impl
using namespace human_impl;

const char* GetBoneName(int32_t modelBone)
{
    return modelBone >= 0 && modelBone < kModelBoneCount ? kBoneNames[modelBone] : "";
}

int32_t GetBoneParent(int32_t modelBone)
{
    if (modelBone < 0 || modelBone >= kModelBoneCount)
        return -1;
    if (modelBone < kHumanBoneCount)
        return kBodyParents[modelBone];
    // Fingers start at 25, so 25 to 39 belong to the left hand and 40 to 54 to the right.
    const int32_t hand = modelBone < kHumanBoneCount + kHandBoneCount ? kLeftHand : kRightHand;
    // Each hand has 15 bones, a multiple of 3, so one remainder works for both. Bone 28 gives 0
    // and hangs from kLeftHand, bone 29 gives 1 and hangs from 28, and bone 40 gives 0 and hangs
    // from kRightHand.
    const int32_t phalanx = (modelBone - kHumanBoneCount) % 3;
    return phalanx == 0 ? hand : modelBone - 1;
}

bool IsRequiredBone(int32_t bone)
{
    // The mask covers bones 0 to 7 (hips, legs, feet, spine), 11 (head) and 14 to 19 (arms and
    // hands). The range test comes first because shifting a 32-bit value by a negative count or by
    // 32 or more is undefined.
    return bone >= 0 && bone < kHumanBoneCount && ((kRequiredBoneMask >> bone) & 1u) != 0;
}

float GetDefaultBoneMass(int32_t bone)
{
    // Gives the raw table weight, for example 12 for the hips, whereas m_HumanBoneMass holds the
    // normalised share, 12 / 82.5 or about 0.145.
    return bone >= 0 && bone < kHumanBoneCount ? kMasses[bone] : 0.0f;
}

const BoneDescription& GetBoneDescription(int32_t bone)
{
    // An index out of range yields the hips' record, so the reference can always be used.
    return Descriptions()[bone >= 0 && bone < kHumanBoneCount ? bone : 0];
}

void InitHuman(Human& human)
{
    human.m_RootX = xform();
    human.m_Skeleton.Set(nullptr);
    human.m_SkeletonPose.Set(nullptr);
    human.m_LeftHand.Set(nullptr);
    human.m_RightHand.Set(nullptr);
    float sum = 0.0f;
    for (float mass : kMasses)
        sum += mass;
    for (int32_t i = 0; i < kHumanBoneCount; ++i)
    {
        human.m_HumanBoneIndex[i] = -1;
        // The shares sum to 1 over all 25 bones, including those that stay unmapped;
        // AdjustHumanMass later moves shares around without changing that total.
        human.m_HumanBoneMass[i] = kMasses[i] / sum;
    }
    human.m_Scale = 1.0f;
    const float tuning[kTuningValueCount] = {0.5f, 0.5f, 0.5f, 0.5f, 0.05f, 0.05f};
    for (int32_t i = 0; i < kTuningValueCount; ++i)
        human.m_TuningValues[i] = tuning[i];
    human.m_Spacing = 0.0f;
    for (bool& flag : human.m_Flags)
        flag = false;
}

Human* CreateHuman(Skeleton* skeleton, SkeletonPose* pose, RuntimeBaseAllocator& allocator)
{
    // The alignment matches alignas(16) on Human, which the placement new below depends on.
    void* memory = allocator.Allocate(sizeof(Human), 16);
    if (memory == nullptr)
        return nullptr;
    Human* human = new (memory) Human();
    InitHuman(*human);
    // The pointers are set after InitHuman, which clears them. The human refers to the skeleton
    // and pose without copying them, so both must outlive its use. A null pose only makes
    // SetupHuman skip the local pose.
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(pose);
    return human;
}

// Run this once the node indices are filled in and before the centre of mass is taken, since
// HumanCenterOfMass skips unmapped bones and would lose their share. A second run changes nothing,
// as the moved masses are already 0.
void AdjustHumanMass(Human& human)
{
    // The order lets mass cascade towards the spine: neck and shoulders go first, then upper
    // chest, then chest. With all five unmapped, the weights 1 + 0.5 + 0.5 + 12 reach the chest,
    // whose own 12 makes 26, and the spine ends at 28.5 of 82.5. Moving the chest earlier would
    // strand what arrives later.
    const int32_t moves[][2] = {{kNeck, kUpperChest},   {kLeftShoulder, kUpperChest}, {kRightShoulder, kUpperChest},
                                {kUpperChest, kChest},  {kChest, kSpine},             {kLeftToes, kLeftFoot},
                                {kRightToes, kRightFoot}};
    for (const auto& move : moves)
    {
        if (human.m_HumanBoneIndex[move[0]] >= 0)
            continue;
        human.m_HumanBoneMass[move[1]] += human.m_HumanBoneMass[move[0]];
        human.m_HumanBoneMass[move[0]] = 0.0f;
    }
}

// Estimates where a bone's mass sits, mostly halfway to the next joint, in the space of the given
// pose. The bone itself must be mapped, and so must the required bones it is averaged with, such
// as both upper legs and the spine for the hips.
float4 HumanBodyPoint(const Human& human, const SkeletonPose& pose, int32_t bone)
{
    auto p = [&](int32_t b) { return Position(human, pose, b); };
    // All three are needed for the four-point averages; if one is missing, the chest cases use the
    // upper arms, which are required bones.
    const bool neckAndShoulders = Mapped(human, kNeck) && Mapped(human, kLeftShoulder) && Mapped(human, kRightShoulder);
    switch (bone)
    {
    case kHips: return ToFloat4((p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine)) * (1.0f / 3.0f));
    case kLeftUpperLeg: return ToFloat4(Mid(p(kLeftUpperLeg), p(kLeftLowerLeg)));
    case kRightUpperLeg: return ToFloat4(Mid(p(kRightUpperLeg), p(kRightLowerLeg)));
    case kLeftLowerLeg: return ToFloat4(Mid(p(kLeftLowerLeg), p(kLeftFoot)));
    case kRightLowerLeg: return ToFloat4(Mid(p(kRightLowerLeg), p(kRightFoot)));
    case kSpine:
        if (Mapped(human, kChest))
            return ToFloat4(Mid(p(kSpine), p(kChest)));
        // Without a chest the spine stands for the whole trunk, so the point is pulled up towards
        // the arms. The weights 0.1 + 0.45 + 0.45 still sum to 1.
        return ToFloat4(p(kSpine) * 0.1f + (p(kLeftUpperArm) + p(kRightUpperArm)) * 0.45f);
    case kChest:
        if (Mapped(human, kUpperChest))
            return ToFloat4(Mid(p(kChest), p(kUpperChest)));
        if (neckAndShoulders)
            return ToFloat4((p(kChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25f);
        return ToFloat4((p(kChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * (1.0f / 3.0f));
    case kUpperChest:
        if (neckAndShoulders)
            return ToFloat4((p(kUpperChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25f);
        return ToFloat4((p(kUpperChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * (1.0f / 3.0f));
    case kNeck: return ToFloat4(Mid(p(kNeck), p(kHead)));
    case kLeftShoulder: return ToFloat4(Mid(p(kLeftShoulder), p(kLeftUpperArm)));
    case kRightShoulder: return ToFloat4(Mid(p(kRightShoulder), p(kRightUpperArm)));
    case kLeftUpperArm: return ToFloat4(Mid(p(kLeftUpperArm), p(kLeftLowerArm)));
    case kRightUpperArm: return ToFloat4(Mid(p(kRightUpperArm), p(kRightLowerArm)));
    case kLeftLowerArm: return ToFloat4(Mid(p(kLeftLowerArm), p(kLeftHand)));
    case kRightLowerArm: return ToFloat4(Mid(p(kRightLowerArm), p(kRightHand)));
    // Feet, head, hands, toes, eyes and jaw have no further joint to average with, so their own
    // position is used.
    default: return ToFloat4(p(bone));
    }
}

float4 HumanCenterOfMass(const Human& human, const SkeletonPose& pose)
{
    float3 sum;
    float mass = 0.0f;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (!Mapped(human, bone))
            continue;
        const float4 point = HumanBodyPoint(human, pose, bone);
        sum = sum + float3(point.x, point.y, point.z) * human.m_HumanBoneMass[bone];
        mass += human.m_HumanBoneMass[bone];
    }
    // Dividing by the mass actually gathered keeps this a true average even when some shares were
    // skipped. At least one mapped bone must have a mass above 0.
    return ToFloat4(sum * (1.0f / mass));
}

// Builds the body's frame from the four limb roots instead of from the hips node, so it does not
// depend on how that node's own axes are oriented.
float4 HumanRootRotation(const Human& human, const SkeletonPose& pose)
{
    auto p = [&](int32_t b) { return Position(human, pose, b); };
    const float3 up = math::Normalize(Mid(p(kLeftUpperArm), p(kRightUpperArm)) - Mid(p(kLeftUpperLeg), p(kRightUpperLeg)));
    // Both differences run from left to right, so hips and shoulders each contribute to the
    // sideways direction.
    const float3 side = math::Normalize((p(kRightUpperLeg) - p(kLeftUpperLeg)) + (p(kRightUpperArm) - p(kLeftUpperArm)));
    // With side (1, 0, 0) and up (0, 1, 0) this gives z (0, 0, 1), and the next cross product
    // gives x (1, 0, 0). Recomputing x removes any lean of side towards up.
    const float3 z = math::Cross(side, up);
    const float3 x = math::Cross(up, z);
    const float4 q = math::QuatFromColumns(x, up, z);
    // The result is relative to the rotation already stored in m_RootX, which is why SetupHuman
    // resets that field before calling.
    return math::QuatNormalize(math::QuatMul(q, math::QuatConj(human.m_RootX.q)));
}

void SetupBoneAxes(Skeleton& skeleton, const SkeletonPose& pose, const BoneDescription& description, int32_t node,
                   int32_t referenceNode, bool mirror, float factor)
{
    // An unmapped node, or one beyond the skeleton or the pose, is skipped silently. This lets
    // callers pass node indices straight through.
    if (node < 0 || node >= skeleton.m_Count || node >= pose.m_Count)
        return;
    const int32_t a = skeleton.m_Node[node].m_AxesId;
    if (a < 0 || a >= skeleton.m_AxesCount)
        return;
    animation::Axes& axes = skeleton.m_AxesArray[a];
    constexpr float kDegreesToRadians = 0.017453292f;
    const float3& minimum = description.m_LimitMinDegrees;
    const float3& maximum = description.m_LimitMaxDegrees;
    axes.m_LimitMin = float4(minimum.x * kDegreesToRadians, minimum.y * kDegreesToRadians,
                             minimum.z * kDegreesToRadians, 0);
    axes.m_LimitMax = float4(maximum.x * kDegreesToRadians, maximum.y * kDegreesToRadians,
                             maximum.z * kDegreesToRadians, 0);
    // The table signs apply as they stand when mirror is true; otherwise x and z flip, turning (1,
    // 1, -1) into (-1, 1, 1) for the right hand's fingers.
    float3 sign = description.m_Sign;
    if (!mirror)
        sign = sign * float3(-1, 1, -1);
    axes.m_Sgn = float4(sign.x, sign.y, sign.z, 0);
    axes.m_Length = 1.0f;
    axes.m_Type = description.m_Kind;

    const float3 position = pose.m_X[node].t;
    const float4 rotation = pose.m_X[node].q;
    const float3& mainAxis = description.m_MainAxis;
    float3 o(1, 0, 0), f(0, 0, 1), g(0, 1, 0);
    float m = 1.0f;
    if (referenceNode >= 0 && referenceNode < pose.m_Count)
    {
        // A negative factor reverses the direction. Leaf bones use this to aim away from the joint
        // behind them: for the head, (neck - head) * -1 points from the neck up through the head.
        const float3 d = (pose.m_X[referenceNode].t - position) * factor;
        const float dLength = math::Length(d);
        // A zero distance, or a direction parallel to the main axis, would leave a zero cross
        // product to normalise, so the default frame is kept.
        if (dLength > 1e-15f && math::Length(math::Cross(mainAxis, d)) > 1e-15f)
        {
            m = dLength;
            o = d * (1.0f / m);
            f = math::Normalize(math::Cross(mainAxis, o));
            // With o along the bone and f at right angles to both o and the main axis, g is the
            // main axis with its part along o removed.
            g = math::Cross(o, f);
        }
    }
    // A selector replaces the direction but leaves m alone, so the head points along +Y while its
    // length still comes from the neck.
    if (description.m_AxisSelector != 0)
    {
        const float3 v = AxisOfSelector(description.m_AxisSelector);
        if (math::Length(math::Cross(mainAxis, v)) > 1e-15f)
        {
            o = v;
            f = math::Normalize(math::Cross(mainAxis, v));
            g = math::Cross(o, f);
        }
    }
    // Without a usable reference m is still 1, so the length is just the size of the factor.
    axes.m_Length = std::fabs(factor) * m;

    const float4 frame = math::QuatFromColumns(o, f, g);
    // Expresses the frame in the node's own space by taking out its global rotation.
    axes.m_PostQ = math::QuatNormalize(math::QuatMul(math::QuatConj(rotation), frame));
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    // A parent must come before its child in the node order. That also keeps the index inside the
    // pose, since node was checked against its count; otherwise the parent counts as unrotated.
    const float4 parentRotation = parent >= 0 && parent < node ? pose.m_X[parent].q : float4(0, 0, 0, 1);
    float4 pre = description.m_PreQ;
    // Negating w alone gives the inverse rotation: (-0.268, 0, 0, 1) turns about 30 degrees one
    // way around X, and (-0.268, 0, 0, -1) the same amount the other way.
    if (!mirror)
        pre.w = -pre.w;
    // The frame goes into the parent's space with the default turn applied. When that turn is
    // identity, m_PreQ times the conjugate of m_PostQ gives back the node's local rotation in this
    // pose.
    axes.m_PreQ = math::QuatNormalize(math::QuatMul(math::QuatMul(math::QuatConj(parentRotation), pre), frame));
}

// Expects node indices and masses to be final and the pose to be global, with every required bone
// mapped.
void SetupHuman(Human& human, const SkeletonPose& globalPose)
{
    // Clears the rotation of an earlier run, which HumanRootRotation would otherwise divide out of
    // the new one.
    human.m_RootX = xform();
    const float4 center = HumanCenterOfMass(human, globalPose);
    human.m_RootX.t = float3(center.x, center.y, center.z);
    human.m_RootX.q = HumanRootRotation(human, globalPose);
    human.m_RootX.s = float3(1, 1, 1);
    // The scale is the height of the centre of mass above y = 0, so the pose should stand on that
    // plane.
    human.m_Scale = center.y;
    Skeleton* skeleton = human.m_Skeleton.Get();
    // Root frame and scale are already stored by now; only the local pose and the axes need a
    // skeleton.
    if (skeleton == nullptr)
        return;
    if (SkeletonPose* local = human.m_SkeletonPose.Get())
        animation::ComputeLocalPose(*skeleton, globalPose, *local);

    struct Reference
    {
        std::initializer_list<int32_t> bones;
        float factor;
    };
    auto node = [&](int32_t bone) { return bone >= 0 ? human.m_HumanBoneIndex[bone] : -1; };
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t n = human.m_HumanBoneIndex[bone];
        if (n < 0)
            continue;
        int32_t reference = -1;
        float factor = 1.0f;
        switch (bone)
        {
        case kHips: reference = FirstMapped(human, {kSpine}); break;
        case kLeftUpperLeg: reference = FirstMapped(human, {kLeftLowerLeg}); break;
        case kRightUpperLeg: reference = FirstMapped(human, {kRightLowerLeg}); break;
        case kLeftLowerLeg: reference = FirstMapped(human, {kLeftFoot}); break;
        case kRightLowerLeg: reference = FirstMapped(human, {kRightFoot}); break;
        case kLeftFoot:
        // No reference is given, so the ankle height becomes the bone length: a foot at y = 0.1
        // gets length 0.1. The direction is -Y, from selector -2.
        case kRightFoot: factor = -globalPose.m_X[n].t.y; break;
        case kSpine: reference = FirstMapped(human, {kChest, kUpperChest, kNeck, kHead}); break;
        case kChest: reference = FirstMapped(human, {kUpperChest, kNeck, kHead}); break;
        case kUpperChest: reference = FirstMapped(human, {kNeck, kHead}); break;
        case kNeck: reference = FirstMapped(human, {kHead}); break;
        case kHead:
            // The further away the reference is, the smaller the share of the distance that is
            // used: all of it from the neck, half from the chest, a quarter from the spine.
            reference = FirstMapped(human, {kNeck, kChest, kSpine});
            factor = reference == kNeck ? -1.0f : reference == kChest ? -0.5f : -0.25f;
            break;
        case kLeftShoulder: reference = FirstMapped(human, {kLeftUpperArm}); break;
        case kRightShoulder: reference = FirstMapped(human, {kRightUpperArm}); break;
        case kLeftUpperArm: reference = FirstMapped(human, {kLeftLowerArm}); break;
        case kRightUpperArm: reference = FirstMapped(human, {kRightLowerArm}); break;
        case kLeftLowerArm: reference = FirstMapped(human, {kLeftHand}); break;
        case kRightLowerArm: reference = FirstMapped(human, {kRightHand}); break;
        // The hand has no child among the body bones, so it continues the line of the forearm,
        // hence the negative factor.
        case kLeftHand: reference = FirstMapped(human, {kLeftLowerArm}); factor = -0.5f; break;
        case kRightHand: reference = FirstMapped(human, {kRightLowerArm}); factor = -0.5f; break;
        // The foot supplies only a length here, because selector 3 fixes the direction to +Z.
        case kLeftToes: reference = FirstMapped(human, {kLeftFoot}); factor = 0.5f; break;
        case kRightToes: reference = FirstMapped(human, {kRightFoot}); factor = 0.5f; break;
        // Eyes and jaw have no reference, so they get length 0.1 and point along +Z through
        // selector 3.
        default: factor = 0.1f; break;
        }
        SetupBoneAxes(*skeleton, globalPose, GetBoneDescription(bone), n, node(reference), true, factor);
    }
    // The fingers: one description per finger serves both hands, mirrored for the right one.
    if (const Hand* left = human.m_LeftHand.Get())
        SetupHand(*left, *skeleton, globalPose, true);
    if (const Hand* right = human.m_RightHand.Get())
        SetupHand(*right, *skeleton, globalPose, false);
}

// The checks run from the outside in: each record is proved to lie in the block before its fields
// are read, and the skeleton's node count then bounds all the bone indices.
bool CheckHumanBlock(const Human* human, const uint8_t* begin, const uint8_t* end, const char* what)
{
    FAIL_IF_V(!animation::IsArrayInBlock(human, 1, sizeof(Human), alignof(Human), begin, end), false,
              "%s: the human record lies outside its data", what);
    const Skeleton* skeleton = animation::OffsetTargetInBlock(human->m_Skeleton, begin, end);
    FAIL_IF_V(skeleton == nullptr, false, "%s: the human has no skeleton", what);
    if (!animation::CheckSkeletonBlock(skeleton, begin, end, what))
        return false;
    // A missing pose is accepted, as SetupHuman does without one.
    const SkeletonPose* pose = animation::OffsetTargetInBlock(human->m_SkeletonPose, begin, end);
    if (pose != nullptr && !animation::CheckSkeletonPoseBlock(pose, skeleton->m_Count, begin, end, what))
        return false;
    for (const OffsetPtr<Hand>* handPointer : {&human->m_LeftHand, &human->m_RightHand})
    {
        const Hand* hand = animation::OffsetTargetInBlock(*handPointer, begin, end);
        // An absent hand counts as zero elements, which lets null through while a hand that is
        // present must fit completely.
        FAIL_IF_V(!animation::IsArrayInBlock(hand, hand != nullptr ? 1 : 0, sizeof(Hand), alignof(Hand), begin, end),
                  false, "%s: a hand record lies outside its data", what);
        for (int32_t i = 0; hand != nullptr && i < kHandBoneCount; ++i)
            FAIL_IF_V(hand->m_HandBoneIndex[i] < -1 || hand->m_HandBoneIndex[i] >= skeleton->m_Count, false,
                      "%s: finger bone %d names node %d of %d", what, i, hand->m_HandBoneIndex[i], skeleton->m_Count);
    }
    // The set-up reads the required bones' nodes unchecked: each must name a node.
    for (int32_t i = 0; i < kHumanBoneCount; ++i)
        FAIL_IF_V(human->m_HumanBoneIndex[i] < (IsRequiredBone(i) ? 0 : -1) || human->m_HumanBoneIndex[i] >= skeleton->m_Count,
                  false, "%s: human bone %s names node %d of %d", what, kBoneNames[i], human->m_HumanBoneIndex[i],
                  skeleton->m_Count);
    return true;
}
} // namespace skelvor::human
