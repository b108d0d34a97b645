/*
 * Holds the finger part of the human set-up: it creates hand records and gives each mapped phalanx
 * its axes. SetupHand walks the 15 bone slots finger by finger, picks a neighbouring phalanx as
 * reference and passes it with the finger's description to SetupBoneAxes. The slots must be filled
 * in after creation, since a new hand has every one at -1 and would produce nothing.
 */
#include "Modules/Animation/human/HumanHand.h"
#include <new>
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"

namespace skelvor::human
{
namespace human_hand_impl
{
using math::float3;

BoneDescription Finger(float3 minimum, float3 maximum)
{
    // Fingers curl about the axis across the hand; their own axis is the direction to the next
    // phalanx, so the selector takes it from the reference bone.
    return BoneDescription{float4(0, 0, 0, 1), float3(0, 0, 1), minimum, maximum, float3(1, 1, -1), 1, 0};
}

const BoneDescription* FingerDescriptions()
{
    static const BoneDescription table[kFingerCount] = {
        Finger({0, -25, -40}, {0, 25, 40}),  // thumb
        Finger({0, -20, -50}, {0, 20, 50}),  // index
        Finger({0, -7.5f, -50}, {0, 7.5f, 50}), // middle
        Finger({0, -7.5f, -50}, {0, 7.5f, 50}), // ring
        Finger({0, -20, -50}, {0, 20, 50}),  // little
    };
    return table;
}
} // namespace human_hand_impl

Hand* CreateHand(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Hand), alignof(Hand));
    if (memory == nullptr)
        return nullptr;
    Hand* hand = new (memory) Hand();
    InitHand(*hand);
    return hand;
}

void InitHand(Hand& hand)
{
    for (int32_t& bone : hand.m_HandBoneIndex)
        bone = -1;
}

const BoneDescription& GetFingerDescription(int32_t finger)
{
    // Clamps to the thumb so that the lookup stays inside the table.
    return human_hand_impl::FingerDescriptions()[finger >= 0 && finger < kFingerCount ? finger : 0];
}

void SetupHand(const Hand& hand, Skeleton& skeleton, const SkeletonPose& globalPose, bool mirror)
{
    for (int32_t finger = 0; finger < kFingerCount; ++finger)
    {
        // Slots are grouped by finger, so finger 2 (middle) uses slots 6, 7 and 8.
        const int32_t* phalanges = &hand.m_HandBoneIndex[finger * kPhalanxCount];
        for (int32_t k = 0; k < kPhalanxCount; ++k)
        {
            if (phalanges[k] < 0)
                continue;
            int32_t reference = -1;
            float factor = 1.0f;
            if (k == 0)
                reference = phalanges[1];
            else if (k == 1 && phalanges[2] >= 0)
                reference = phalanges[2];
            else if (k == 1)
            {
                // With no distal phalanx the direction is taken from the one behind; the negative
                // factor turns it round to point onwards.
                reference = phalanges[0];
                factor = -0.75f;
            }
            else
            {
                reference = phalanges[1];
                factor = -0.75f;
            }
            // With no neighbour, SetupBoneAxes uses the factor's size as the length, so this gives
            // 1 instead of 0.75.
            if (reference < 0)
                factor = 1.0f;
            SetupBoneAxes(skeleton, globalPose, GetFingerDescription(finger), phalanges[k], reference, mirror, factor);
        }
    }
}
} // namespace skelvor::human
