#pragma once
// The baked data a clip carries besides its curves: streamed, dense and constant curve samples,
// the clip's motion figures (start, stop and foot-start transforms, average speeds, loop
// settings) and a 200-entry index array (-1: empty). The constant and every array it points at
// live in the clip's chained allocator and refer to each other by offset pointers, so the block
// moves and goes as a whole. Nothing samples the baked data: it is read, kept and written back,
// and the clip answers its queries from the times, speeds, loop flag and index array.
//
//   EnsureMuscleClip(clip.m_MuscleClip, clip.m_MuscleClipSize, clip.m_ClipAllocator);
//   TransferMuscleClip(transfer, *clip.m_MuscleClip, clip.m_ClipAllocator);
#include <cstdint>
#include "Modules/Animation/skelvor/OffsetPtr.h"
#include "Modules/Animation/skelvor/math/SkelvorTypes.h"

namespace skelvor::memory
{
class ChainedAllocator;
}

namespace skelvor::animation
{
using math::float3;
using math::float4;
using math::xform;

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
    float3 m_HintT;
    float m_HintWeightT = 0.0f;
};

struct HandPose
{
    static constexpr uint32_t kDoFCount = 20;
    xform m_GrabX;
    float m_DoFArray[kDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;
};

struct HumanPose
{
    static constexpr uint32_t kGoalCount = 4;
    static constexpr uint32_t kDoFCount = 55;
    static constexpr uint32_t kTDoFCount = 21;
    xform m_RootX;
    float3 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kDoFCount] = {};
    float3 m_TDoFArray[kTDoFCount];
};

struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
};

struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;
};

// Allocated on its own, zero-initialised.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
};

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;
};

struct ClipMuscleConstant
{
    static constexpr uint32_t kIndexCount = 200;

    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_StopX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float3 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kIndexCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
};

// When constant is null: reserves reserveSize bytes in the allocator (nothing for 0), then makes
// a default constant there (16-byte aligned). What the clip's readers and writer run right after
// "m_MuscleClipSize".
void EnsureMuscleClip(ClipMuscleConstant*& constant, uint32_t reserveSize, memory::ChainedAllocator& allocator);

// The stored form of the constant ("ClipMuscleConstant", version 3) through one of the transfer
// visitors (TypeTreeGenerate, BinaryWrite, BinaryRead, SafeBinaryRead); arrays read are allocated
// from the allocator, and a missing Clip record is made there first. A count the stream cannot
// hold fails the transfer (the constant keeps valid, possibly empty, arrays).
template <class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, ClipMuscleConstant& constant, memory::ChainedAllocator& allocator,
                        const char* name);
} // namespace skelvor::animation
