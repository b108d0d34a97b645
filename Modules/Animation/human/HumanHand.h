#pragma once
// The fingers of a human hand: the hand bone table the avatar builder fills (every finger
// unmapped at creation), the description record of each finger (its three phalanges share it),
// and the set-up of the finger bones' axes that the human set-up runs for each hand.
#include <cstdint>
#include "Modules/Animation/human/Human.h"

class RuntimeBaseAllocator;

namespace skelvor::human
{
inline constexpr int32_t kFingerCount = 5;   // thumb, index, middle, ring, little
inline constexpr int32_t kPhalanxCount = 3;  // proximal, intermediate, distal

// Null when the allocator runs out.
Hand* CreateHand(RuntimeBaseAllocator& allocator);
// Every finger bone unmapped (-1).
void InitHand(Hand& hand);
// The description record of a finger (0 thumb .. 4 little); the thumb's for other values.
const BoneDescription& GetFingerDescription(int32_t finger);
// Sets up the axes of each mapped finger bone, aimed along its finger towards the next phalanx
// (the last one back from the one before). mirror as SetupBoneAxes: set for the left hand.
void SetupHand(const Hand& hand, Skeleton& skeleton, const SkeletonPose& globalPose, bool mirror);
} // namespace skelvor::human
