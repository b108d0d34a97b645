/*
 * Answers the module's questions about the human model, mostly by passing them on to the model's
 * own tables. Finger names are the exception: they are put together from a side prefix and two
 * word lists, and the search from name back to index rebuilds those same names. The one piece of
 * state is the extra-names list, which exists from its first request until it is released.
 */
#include "Modules/Animation/human/HumanModelInfo.h"
#include <cstring>
#include "Modules/Animation/human/Human.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace human_model_info_impl
{
const char* const kFingerNames[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[3] = {"Proximal", "Intermediate", "Distal"};
dynamic_array<core::string>* s_ExtraBoneNames = nullptr;
} // namespace human_model_info_impl
using namespace human_model_info_impl;

namespace HumanModelInfo
{
int32_t BoneCount()
{
    return skelvor::human::kHumanBoneCount;
}

core::string BoneName(int32_t bone)
{
    if (bone < 0 || bone >= skelvor::human::kHumanBoneCount)
        return core::string(kMemAnimation);
    return core::string(skelvor::human::GetBoneName(bone), kMemAnimation);
}

bool RequiredBone(int32_t bone)
{
    return skelvor::human::IsRequiredBone(bone);
}

int32_t BoneMapping(int32_t bone)
{
    return skelvor::human::GetBoneParent(bone);
}

int32_t FingerBoneCount(bool)
{
    return skelvor::human::kHandBoneCount;
}

core::string FingerBoneName(bool left, int32_t finger)
{
    core::string name(left ? "Left " : "Right ", kMemAnimation);
    if (finger < 0 || finger >= skelvor::human::kHandBoneCount)
        return name;
    // Each finger has three consecutive bones: 4 gives 4 / 3 = 1, Index, and 4 % 3 = 1,
    // Intermediate.
    name += kFingerNames[finger / 3];
    name += ' ';
    name += kPhalanxNames[finger % 3];
    return name;
}

const dynamic_array<core::string>& ExtraBoneNames()
{
    if (s_ExtraBoneNames == nullptr)
        s_ExtraBoneNames = TEVRA_NEW(dynamic_array<core::string>, kMemAnimation)(kMemAnimation);
    return *s_ExtraBoneNames;
}

void ReleaseExtraBoneNames()
{
    TEVRA_DELETE(s_ExtraBoneNames, kMemAnimation);
    // Without the reset, a later ExtraBoneNames would return the freed list instead of making a
    // new one.
    s_ExtraBoneNames = nullptr;
}

int32_t BoneIndexFromName(const char* name)
{
    for (int32_t bone = 0; bone < skelvor::human::kHumanBoneCount; ++bone)
        if (std::strcmp(name, skelvor::human::GetBoneName(bone)) == 0)
            return bone;
    // Hand bones follow the body bones: side 1, finger 14 gives 25 + 1 * 15 + 14 = 54.
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t finger = 0; finger < skelvor::human::kHandBoneCount; ++finger)
            if (FingerBoneName(side == 0, finger) == name)
                return skelvor::human::kHumanBoneCount + side * skelvor::human::kHandBoneCount + finger;
    return -1;
}
} // namespace HumanModelInfo
