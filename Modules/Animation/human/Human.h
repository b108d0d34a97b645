#pragma once
// The 25-bone human model and the human set-up built on it: the model's bone names, parents
// (with the 30 finger bones of the two hands), default masses and required bones; the Human
// record that maps the model onto a skeleton's nodes, with its normalised masses, root frame and
// scale; and the set-up that computes the root frame, the skeleton's local pose and the per-bone
// axes from a global pose. Plain functions over records from a skelvor allocator.
//
//   Human* human = CreateHuman(skeleton, pose, allocator);
//   human->m_HumanBoneIndex[kHips] = hipsNode; ... AdjustHumanMass(*human);
//   SetupHuman(*human, *globalPose);
#include <cstdint>
#include "Modules/Animation/skelvor/OffsetPtr.h"
#include "Modules/Animation/skelvor/animation/Skeleton.h"

class RuntimeBaseAllocator;

namespace skelvor::human
{
using animation::Skeleton;
using animation::SkeletonPose;
using math::float4;
using math::xform;

enum HumanBone : int32_t
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kUpperChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kLastBone
};
inline constexpr int32_t kHumanBoneCount = kLastBone;       // 25
inline constexpr int32_t kHandBoneCount = 15;                // five fingers of three phalanges
inline constexpr int32_t kModelBoneCount = kHumanBoneCount + 2 * kHandBoneCount; // 55
inline constexpr uint32_t kRequiredBoneMask = 0xFC8FF;
inline constexpr int32_t kTuningValueCount = 6;

// The model's bone names ("Hips" ... "Jaw"), the finger bones after them in the model's order.
const char* GetBoneName(int32_t modelBone);
// The parent of a model bone (-1 for the hips), over all 55 bones.
int32_t GetBoneParent(int32_t modelBone);
bool IsRequiredBone(int32_t bone);
float GetDefaultBoneMass(int32_t bone);

// One description record per bone: the default frame and limits of the human set-up.
struct BoneDescription
{
    float4 m_PreQ;                // stored unnormalised
    math::float3 m_MainAxis;
    math::float3 m_LimitMinDegrees;
    math::float3 m_LimitMaxDegrees;
    math::float3 m_Sign;
    int32_t m_Kind;
    // 0: the direction to the reference bone; 1 +X, 2 +Y, 3 +Z, -1 -X, -2 -Y, other -Z.
    int32_t m_AxisSelector;
};
const BoneDescription& GetBoneDescription(int32_t bone);

// The skeleton nodes of one hand's finger bones (-1: not mapped).
struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];
};

struct alignas(16) Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    float m_Scale;
    float m_TuningValues[kTuningValueCount];
    float m_Spacing;
    bool m_Flags[3];
};

// Null when the allocator runs out.
Human* CreateHuman(Skeleton* skeleton, SkeletonPose* pose, RuntimeBaseAllocator& allocator);
// The creation values, every pointer null.
void InitHuman(Human& human);
// Moves the masses of unmapped optional bones to their mapped neighbours.
void AdjustHumanMass(Human& human);
void SetupHuman(Human& human, const SkeletonPose& globalPose);
float4 HumanBodyPoint(const Human& human, const SkeletonPose& globalPose, int32_t bone);
float4 HumanCenterOfMass(const Human& human, const SkeletonPose& globalPose);
float4 HumanRootRotation(const Human& human, const SkeletonPose& globalPose);
// Stores the axes record of node (nothing when the node has none); referenceNode -1: none.
void SetupBoneAxes(Skeleton& skeleton, const SkeletonPose& globalPose, const BoneDescription& description,
                   int32_t node, int32_t referenceNode, bool mirror, float factor);
// Whether a block holds a human every set-up step may walk: its record, hands, skeleton and pose
// inside, bone indices nodes of that skeleton (or -1 for an optional bone).
bool CheckHumanBlock(const Human* human, const uint8_t* begin, const uint8_t* end, const char* what);
} // namespace skelvor::human
