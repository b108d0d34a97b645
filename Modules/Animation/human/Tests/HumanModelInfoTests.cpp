// The human model's answers to the rest of the module: counts, names, parents and required bones
// at their edges, the finger names of both hands, and the names the builder looks bones up by.
#include <gtest/gtest.h>
#include "Modules/Animation/human/Human.h"
#include "Modules/Animation/human/HumanModelInfo.h"

TEST(HumanModelInfoTests, CountsNamesParentsAndRequiredBonesAtTheirEdges)
{
    EXPECT_EQ(25, HumanModelInfo::BoneCount());
    EXPECT_EQ(15, HumanModelInfo::FingerBoneCount(true));
    EXPECT_EQ(15, HumanModelInfo::FingerBoneCount(false));
    EXPECT_TRUE(HumanModelInfo::BoneName(0) == "Hips");
    EXPECT_TRUE(HumanModelInfo::BoneName(24) == "Jaw");
    EXPECT_TRUE(HumanModelInfo::BoneName(25).empty());
    EXPECT_TRUE(HumanModelInfo::BoneName(-1).empty());
    EXPECT_TRUE(HumanModelInfo::RequiredBone(0));
    EXPECT_FALSE(HumanModelInfo::RequiredBone(skelvor::human::kChest));
    EXPECT_FALSE(HumanModelInfo::RequiredBone(25));
    EXPECT_EQ(-1, HumanModelInfo::BoneMapping(0));
    EXPECT_EQ(skelvor::human::kLeftHand, HumanModelInfo::BoneMapping(25));
    EXPECT_EQ(53, HumanModelInfo::BoneMapping(54));
    EXPECT_EQ(-1, HumanModelInfo::BoneMapping(55));
}

TEST(HumanModelInfoTests, FingerNamesAreSideFingerAndPhalanx)
{
    const struct
    {
        bool left;
        int32_t finger;
        const char* name;
    } cases[] = {
        {true, 0, "Left Thumb Proximal"},       {true, 4, "Left Index Intermediate"},
        {false, 8, "Right Middle Distal"},      {false, 14, "Right Little Distal"},
        {true, 15, "Left "},                    {false, -1, "Right "},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(HumanModelInfo::FingerBoneName(c.left, c.finger) == c.name) << c.name;
}

TEST(HumanModelInfoTests, BonesAreFoundByTheirModelNames)
{
    EXPECT_EQ(skelvor::human::kHips, HumanModelInfo::BoneIndexFromName("Hips"));
    EXPECT_EQ(25 + 4, HumanModelInfo::BoneIndexFromName("Left Index Intermediate"));
    EXPECT_EQ(40 + 14, HumanModelInfo::BoneIndexFromName("Right Little Distal"));
    EXPECT_EQ(-1, HumanModelInfo::BoneIndexFromName("Left "));
    EXPECT_EQ(-1, HumanModelInfo::BoneIndexFromName("hips"));
    // Every name the model's own table holds finds its bone.
    for (int32_t bone = 0; bone < skelvor::human::kModelBoneCount; ++bone)
        EXPECT_EQ(bone, HumanModelInfo::BoneIndexFromName(skelvor::human::GetBoneName(bone)));
    EXPECT_TRUE(HumanModelInfo::ExtraBoneNames().empty());
    HumanModelInfo::ReleaseExtraBoneNames();
}
