#pragma once
// What the human model tells the rest of the module about itself: the count, names and parents
// of its bones (the 25 body bones, then the 15 finger bones of each hand), which body bones it
// requires, the finger bones' names per hand, and the extra bone names the avatar builder leaves
// out of its transform collection.
//
//   for (int32_t i = 0; i < HumanModelInfo::BoneCount(); ++i)
//       if (HumanModelInfo::RequiredBone(i)) Need(HumanModelInfo::BoneName(i));
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

namespace HumanModelInfo
{
int32_t BoneCount();
// The model's name of body bone i; empty outside 0..24.
core::string BoneName(int32_t bone);
// False above 24 (and below 0).
bool RequiredBone(int32_t bone);
// The parent in the model of bone i of the 55 (body, left fingers, right fingers); -1 for the
// hips and for indices outside 0..54.
int32_t BoneMapping(int32_t bone);
int32_t FingerBoneCount(bool left);
// "Left Index Intermediate" for (true, 4); only the side's prefix for i outside 0..14.
core::string FingerBoneName(bool left, int32_t finger);
// Names the avatar builder's transform collection leaves out (none in this model); created on
// first use, freed by ReleaseExtraBoneNames at module shutdown.
const dynamic_array<core::string>& ExtraBoneNames();
void ReleaseExtraBoneNames();
// The model bone (0 to 54) of a body or finger bone name, -1 for a name the model does not have.
int32_t BoneIndexFromName(const char* name);
} // namespace HumanModelInfo
