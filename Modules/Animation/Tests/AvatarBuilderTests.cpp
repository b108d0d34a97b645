// The avatar builder over small hierarchies: the generic skeleton of every transform, the
// humanoid set-up on the mapped bones, every refusal of the human description, and the checks of
// a built constant moved into other memory and damaged there.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/skelvor/memory/InPlaceAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

using skelvor::animation::AvatarConstant;
using skelvor::animation::CheckAvatarBlock;

namespace avatar_builder_tests
{
// Hashes the characters without the terminating zero, the same way the expected path and name
// hashes are compared below. Paths are joined with '/' and leave out the root's name.
uint32_t Crc(const std::string& text)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), text.data(), text.size()));
}

// Transforms by name under a root, each placed at a local position.
class AvatarBuilderTest : public testing::Test
{
protected:
    // The root is entered in the map too, so that Add can name "Character" as a parent.
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Root = CreateGameObject("Character", "Transform", nullptr);
        m_Transforms["Character"] = m_Root->QueryComponent<Transform>();
    }
    void TearDown() override { DestroyObjectHighLevel(m_Root); }

    // The parent must have been added before: at() throws for an unknown name. The parent is set
    // before the local position, so the position counts from the parent. Names are the map's keys,
    // and a repeated name would take over the earlier entry.
    Transform* Add(const std::string& name, const std::string& parent, Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject* object = CreateGameObject(name.c_str(), "Transform", nullptr);
        Transform* transform = object->QueryComponent<Transform>();
        transform->SetParent(m_Transforms.at(parent), false);
        transform->SetLocalPosition(position);
        m_Transforms[name] = transform;
        return transform;
    }
    // A biped of the required bones under Character/Armature, standing with feet at 0.1.
    AvatarBuildSource Biped()
    {
        Add("Armature", "Character");
        Add("pelvis", "Armature", Vector3f(0, 1, 0));
        // Heights add up down the leg: the pelvis stands at 1, the thigh at 0.95, the shin at 0.5
        // and the foot at 0.1. The right leg mirrors this in x.
        Add("thigh.L", "pelvis", Vector3f(-0.1f, -0.05f, 0));
        Add("shin.L", "thigh.L", Vector3f(0, -0.45f, 0));
        Add("foot.L", "shin.L", Vector3f(0, -0.4f, 0));
        Add("thigh.R", "pelvis", Vector3f(0.1f, -0.05f, 0));
        Add("shin.R", "thigh.R", Vector3f(0, -0.45f, 0));
        Add("foot.R", "shin.R", Vector3f(0, -0.4f, 0));
        Add("spine", "pelvis", Vector3f(0, 0.1f, 0));
        Add("head", "spine", Vector3f(0, 0.5f, 0));
        // The arms run level from the spine at 1.1: shoulder height is 1.4, and x goes from -0.2
        // over -0.45 to -0.7 at the hand.
        Add("arm.L", "spine", Vector3f(-0.2f, 0.3f, 0));
        Add("forearm.L", "arm.L", Vector3f(-0.25f, 0, 0));
        Add("hand.L", "forearm.L", Vector3f(-0.25f, 0, 0));
        Add("arm.R", "spine", Vector3f(0.2f, 0.3f, 0));
        Add("forearm.R", "arm.R", Vector3f(0.25f, 0, 0));
        Add("hand.R", "forearm.R", Vector3f(0.25f, 0, 0));
        Add("antenna", "head", Vector3f(0, 0.2f, 0)); // not a human bone
        AvatarBuildSource source;
        source.m_Name = "Biped";
        source.m_Valid = true;
        source.m_Human = true;
        // The order matters, since tests damage or change entries by index: 0 is the pelvis, 5 the
        // left foot, 8 the head and 13 the left hand. Inserting a bone in the middle would make
        // those tests hit another one.
        const std::pair<const char*, const char*> bones[] = {
            {"pelvis", "Hips"},         {"thigh.L", "LeftUpperLeg"},  {"thigh.R", "RightUpperLeg"},
            {"shin.L", "LeftLowerLeg"}, {"shin.R", "RightLowerLeg"},  {"foot.L", "LeftFoot"},
            {"foot.R", "RightFoot"},    {"spine", "Spine"},           {"head", "Head"},
            {"arm.L", "LeftUpperArm"},  {"arm.R", "RightUpperArm"},   {"forearm.L", "LeftLowerArm"},
            {"forearm.R", "RightLowerArm"}, {"hand.L", "LeftHand"},   {"hand.R", "RightHand"}};
        for (const auto& [transform, bone] : bones)
            source.m_Description.m_HumanBones.push_back({transform, bone, {}});
        // m_SkeletonBones stays empty here, and with the parent check on, that alone is refused,
        // as one of the cases below shows.
        source.m_Description.m_CheckSkeletonParents = false;
        return source;
    }
    // Every build starts again at the front of m_Block, so a constant from an earlier call is
    // overwritten and its pointer must not be used any more. A null source asks for a generic
    // avatar, and null comes back when the build is refused.
    AvatarConstant* Build(const AvatarBuildSource* source)
    {
        m_Allocator = skelvor::memory::InPlaceAllocator(m_Block.data(), m_Block.size());
        return AvatarBuilder::BuildAvatar(source, *m_Root, m_Allocator);
    }
    // How far the allocator has filled the block.
    size_t Used() const { return static_cast<size_t>(m_Allocator.GetCursor() - m_Block.data()); }

    GameObject* m_Root = nullptr;
    std::map<std::string, Transform*> m_Transforms;
    alignas(16) std::array<uint8_t, 1 << 16> m_Block{};
    skelvor::memory::InPlaceAllocator m_Allocator{nullptr, 0};
};
} // namespace avatar_builder_tests

using avatar_builder_tests::AvatarBuilderTest;
using avatar_builder_tests::Crc;

TEST_F(AvatarBuilderTest, AGenericAvatarHasANodePerTransformWithPathHashesAndTheDefaultPose)
{
    Add("Hips", "Character", Vector3f(0, 1, 0));
    Add("Spine", "Hips", Vector3f(0, 0.5f, 0));
    Add("Tail", "Hips", Vector3f(0, 0, -1));
    AvatarConstant* constant = Build(nullptr);
    ASSERT_NE(nullptr, constant);
    const auto& skeleton = *constant->m_AvatarSkeleton.Get();
    // Four nodes: the root Character, then Hips, Spine and Tail. The root counts as a node
    // although its name is in no path.
    ASSERT_EQ(4, skeleton.m_Count);
    EXPECT_EQ(0u, skeleton.m_ID[0]); // the root's own path is empty
    EXPECT_EQ(Crc("Hips"), skeleton.m_ID[1]);
    EXPECT_EQ(Crc("Hips/Spine"), skeleton.m_ID[2]);
    EXPECT_EQ(Crc("Hips/Tail"), skeleton.m_ID[3]);
    // Only the root has parent -1. Spine and Tail both name node 1, Hips, and a parent comes
    // before its children, which the block check relies on too.
    EXPECT_EQ(-1, skeleton.m_Node[0].m_ParentId);
    EXPECT_EQ(1, skeleton.m_Node[2].m_ParentId);
    EXPECT_EQ(1, skeleton.m_Node[3].m_ParentId);
    // m_ID hashes the whole path "Hips/Spine", while this array hashes the bare name of the same
    // node.
    EXPECT_EQ(Crc("Spine"), constant->m_NameHashArray[2]);
    // The default pose is accumulated from the root, 1 + 0.5 = 1.5 for Spine, while the skeleton
    // pose keeps the local 0.5.
    EXPECT_FLOAT_EQ(1.5f, constant->m_DefaultPose->m_X[2].t.y);
    EXPECT_FLOAT_EQ(0.5f, constant->m_AvatarSkeletonPose->m_X[2].t.y);
    EXPECT_FALSE(skelvor::animation::AvatarConstantIsHuman(*constant));
    EXPECT_TRUE(CheckAvatarBlock(m_Block.data(), m_Block.data() + Used(), "test"));
}

TEST_F(AvatarBuilderTest, AHumanoidMapsItsBonesAndSetsUpTheHuman)
{
    AvatarBuildSource source = Biped();
    // Only a limit marked as modified is meant to be taken from the description. The z maximum of
    // 20 degrees must come out in radians, about 0.349.
    source.m_Description.m_HumanBones[5].m_Limit.m_Modified = true; // the left foot
    source.m_Description.m_HumanBones[5].m_Limit.m_Max = Vector3f(0, 10, 20);
    AvatarConstant* constant = Build(&source);
    ASSERT_NE(nullptr, constant);
    ASSERT_TRUE(skelvor::animation::AvatarConstantIsHuman(*constant));
    const auto& human = *constant->m_Human.Get();
    const auto& skeleton = *constant->m_AvatarSkeleton.Get();
    const int32_t hips = human.m_HumanBoneIndex[skelvor::human::kHips];
    ASSERT_GE(hips, 0);
    EXPECT_EQ(Crc("Armature/pelvis"), skeleton.m_ID[hips]);
    // Chest was not mapped, and -1 marks that. Tests of a bone index therefore look for zero or
    // more before using it.
    EXPECT_EQ(-1, human.m_HumanBoneIndex[skelvor::human::kChest]);
    EXPECT_EQ(hips, constant->m_HumanSkeletonIndexArray[skelvor::human::kHips]);
    const int32_t leftFoot = human.m_HumanBoneIndex[skelvor::human::kLeftFoot];
    const auto& footAxes = skeleton.m_AxesArray[skeleton.m_Node[leftFoot].m_AxesId];
    // No toe is mapped below the foot, and its length equals its height above the ground: 1 - 0.05
    // - 0.45 - 0.4 = 0.1. The sums are rounded in float, hence the tolerance.
    EXPECT_NEAR(0.1f, footAxes.m_Length, 1e-5f);
    EXPECT_FLOAT_EQ(20 * 0.017453292f, footAxes.m_LimitMax.z);
    // The antenna hangs below a human bone and is kept in the skeleton, but it gets no axes
    // record.
    const int32_t antenna = skelvor::animation::SkeletonFindNode(skeleton, Crc("Armature/pelvis/spine/head/antenna"));
    ASSERT_GE(antenna, 0);
    EXPECT_EQ(-1, skeleton.m_Node[antenna].m_AxesId); // not a human bone
    EXPECT_GT(human.m_HumanBoneMass[skelvor::human::kSpine], 2.5f / 82.5f);
    EXPECT_TRUE(CheckAvatarBlock(m_Block.data(), m_Block.data() + Used(), "test"));
}

// Fingers mapped on both hands get axes from the hand set-up: aimed at the next phalanx (the
// last one back at the one before, by a factor of -0.75), mirrored on the right hand, and
// a finger of one phalanx keeps unit length; unmapped fingers stay out of the hand tables.
TEST_F(AvatarBuilderTest, MappedFingersAreSetUpOnBothHands)
{
    AvatarBuildSource source = Biped();
    // The fingers hang from the hands that Biped() adds, so they can only be added after it. The
    // left index gets all three phalanges, the right thumb just one.
    Add("index1.L", "hand.L", Vector3f(-0.1f, 0, 0));
    Add("index2.L", "index1.L", Vector3f(-0.04f, 0, 0));
    Add("index3.L", "index2.L", Vector3f(-0.02f, 0, 0));
    Add("thumb1.R", "hand.R", Vector3f(0.05f, 0, 0.05f));
    for (const auto& [transform, bone] : {std::pair<const char*, const char*>{"index1.L", "Left Index Proximal"},
                                          {"index2.L", "Left Index Intermediate"},
                                          {"index3.L", "Left Index Distal"},
                                          {"thumb1.R", "Right Thumb Proximal"}})
        source.m_Description.m_HumanBones.push_back({transform, bone, {}});
    AvatarConstant* constant = Build(&source);
    ASSERT_NE(nullptr, constant);
    const auto& human = *constant->m_Human.Get();
    const auto& skeleton = *constant->m_AvatarSkeleton.Get();
    const auto& left = *human.m_LeftHand.Get();
    const auto& right = *human.m_RightHand.Get();
    // Hand tables hold node numbers of the avatar skeleton, and the node in turn names its axes
    // record, so two lookups lead to the axes.
    auto axesOf = [&](int32_t node) -> const skelvor::animation::Axes&
    {
        EXPECT_GE(node, 0);
        return skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId];
    };
    // A hand table has three places per finger: the thumb takes 0 to 2 and the index finger 3 to
    // 5, in the order proximal, intermediate, distal. Each length is the distance to the next
    // phalanx, here 0.04.
    EXPECT_NEAR(0.04f, axesOf(left.m_HandBoneIndex[3]).m_Length, 1e-5f);          // proximal to intermediate
    EXPECT_NEAR(0.02f, axesOf(left.m_HandBoneIndex[4]).m_Length, 1e-5f);          // intermediate to distal
    // Distal: a quarter shorter distance back, and the length carries the factor once more.
    EXPECT_NEAR(0.75f * 0.75f * 0.02f, axesOf(left.m_HandBoneIndex[5]).m_Length, 1e-5f);
    // The description carries no modified limit for this finger, so 50 degrees, about 0.873
    // radians, is the default.
    EXPECT_FLOAT_EQ(50 * 0.017453292f, axesOf(left.m_HandBoneIndex[3]).m_LimitMax.z);
    EXPECT_EQ(1, axesOf(left.m_HandBoneIndex[3]).m_Type);
    // The right thumb has no next phalanx: unit length, and the sign of the mirrored side.
    const auto& thumb = axesOf(right.m_HandBoneIndex[0]);
    EXPECT_FLOAT_EQ(1.0f, thumb.m_Length);
    EXPECT_FLOAT_EQ(-axesOf(left.m_HandBoneIndex[3]).m_Sgn.x, thumb.m_Sgn.x);
    EXPECT_FLOAT_EQ(-axesOf(left.m_HandBoneIndex[3]).m_Sgn.z, thumb.m_Sgn.z);
    // The places next to the index finger on both sides and the last place of the table show that
    // mapping one finger fills nothing else.
    for (int32_t i : {0, 1, 2, 6, 14})
        EXPECT_EQ(-1, left.m_HandBoneIndex[i]) << i;
    for (int32_t i = 1; i < 15; ++i)
        EXPECT_EQ(-1, right.m_HandBoneIndex[i]) << i;
    EXPECT_TRUE(CheckAvatarBlock(m_Block.data(), m_Block.data() + Used(), "test"));
}

TEST_F(AvatarBuilderTest, EveryRefusalOfTheDescriptionIsLoggedAndBuildsNothing)
{
    // Each case turns a valid biped into one with a single fault. The message is searched as a
    // substring of the log, so it need not be the whole line.
    struct Case
    {
        const char* message;
        void (*damage)(AvatarBuildSource&);
    };
    const Case cases[] = {
        {"Avatar 'Biped' is configured as a Humanoid but his HumanDescription is empty",
         [](AvatarBuildSource& s) { s.m_Description.m_HumanBones.clear(); }},
        {"Required human bone 'Head' not found",
         [](AvatarBuildSource& s) { s.m_Description.m_HumanBones.erase(s.m_Description.m_HumanBones.begin() + 8); }},
        {"Found duplicate human bone 'Head' with transform 'antenna' and 'head'",
         [](AvatarBuildSource& s) { s.m_Description.m_HumanBones.push_back({"antenna", "Head", {}}); }},
        {"Found duplicate transform 'head' for human bone 'Head' and 'Jaw'",
         [](AvatarBuildSource& s) { s.m_Description.m_HumanBones.push_back({"head", "Jaw", {}}); }},
        {"Transform 'nose' for human bone 'Jaw' not found",
         [](AvatarBuildSource& s) { s.m_Description.m_HumanBones.push_back({"nose", "Jaw", {}}); }},
        {"Transform 'forearm.L' is not an ancestor of 'antenna'",
         [](AvatarBuildSource& s) { s.m_Description.m_HumanBones[13].m_TransformName = "antenna"; }},
        {"Hips bone 'Character' must have a parent",
         [](AvatarBuildSource& s) { s.m_Description.m_HumanBones[0].m_TransformName = "Character"; }},
        {"Transform 'Armature' not found in HumanDescription.",
         [](AvatarBuildSource& s) { s.m_Description.m_CheckSkeletonParents = true; }},
        {"Parent for 'pelvis' differs from one found in HumanDescription. 'Armature' was found instead of 'Root'.",
         [](AvatarBuildSource& s)
         {
             // Character and Armature are listed so that the check gets as far as the pelvis,
             // whose listed parent Root differs from its real parent Armature.
             s.m_Description.m_CheckSkeletonParents = true;
             s.m_Description.m_SkeletonBones = {{"Character", "", {}, {}, {}}, {"Armature", "", {}, {}, {}},
                                                {"pelvis", "Root", {}, {}, {}}};
         }},
        {"Cannot find root motion transform 'Mover'.",
         [](AvatarBuildSource& s)
         {
             // With the human part switched off the bone checks do not come first, and the root
             // motion name is what gets refused.
             s.m_Human = false;
             s.m_Description.m_RootMotionTransformName = "Mover";
         }},
    };
    for (const Case& c : cases)
    {
        // Biped() adds its transforms to the current root, so each round needs an empty one. A
        // second call on the same root would give every bone a twin of the same name.
        AvatarBuildSource source = Biped();
        c.damage(source);
        LogCapture capture;
        EXPECT_EQ(nullptr, Build(&source)) << c.message;
        EXPECT_TRUE(capture.Contains(c.message)) << c.message << "\n" << capture.Text();
        // Fresh hierarchy for the next case.
        DestroyObjectHighLevel(m_Root);
        // The map still points to transforms of the destroyed hierarchy and must be emptied before
        // it is filled again.
        m_Transforms.clear();
        m_Root = CreateGameObject("Character", "Transform", nullptr);
        m_Transforms["Character"] = m_Root->QueryComponent<Transform>();
    }
}

TEST_F(AvatarBuilderTest, AMovedConstantStillChecksAndDamageIsRefusedWithItsPlace)
{
    AvatarBuildSource source = Biped();
    ASSERT_NE(nullptr, Build(&source));
    const size_t size = Used();
    alignas(16) static uint8_t moved[1 << 16];
    std::memcpy(moved, m_Block.data(), size);
    // The links inside the constant are offsets from their own place, so a plain byte copy at
    // another address is still whole. For the same reason positions measured in the first block
    // hold in the copy.
    ASSERT_TRUE(CheckAvatarBlock(moved, moved + size, "moved"));
    const auto* original = reinterpret_cast<const AvatarConstant*>(m_Block.data());
    const size_t skeletonAt = static_cast<size_t>(reinterpret_cast<const uint8_t*>(original->m_AvatarSkeleton.Get()) -
                                                  m_Block.data());
    const auto* skeleton = original->m_AvatarSkeleton.Get();
    const size_t nodesAt = static_cast<size_t>(reinterpret_cast<const uint8_t*>(skeleton->m_Node.Get()) - m_Block.data());
    const size_t humanAt =
        static_cast<size_t>(reinterpret_cast<const uint8_t*>(original->m_Human.Get()) - m_Block.data());
    // The low `width` bytes of `value` are written at byte `at` of the copy. A width of 0 writes
    // nothing and shortens the block instead.
    struct Case
    {
        const char* message;
        size_t at;
        int64_t value;
        size_t width;
    };
    // A node takes 8 bytes, the parent first and the axes number at byte 4, so nodesAt + 8 * 3 is
    // the parent of node 3. Parent 3 would be the node itself and 7 a later one. The root fails
    // with parent 0 for the same reason. Hips may not be -1, although that is fine for an unmapped
    // Chest.
    const Case cases[] = {
        {"the skeleton record lies outside", offsetof(AvatarConstant, m_AvatarSkeleton), 1 << 20, 8},
        {"the skeleton record lies outside", offsetof(AvatarConstant, m_AvatarSkeleton), -64, 8},
        {"nodes run past its data", skeletonAt + offsetof(skelvor::animation::Skeleton, m_Count), 100000, 4},
        {"negative skeleton counts", skeletonAt + offsetof(skelvor::animation::Skeleton, m_Count), -1, 4},
        {"axes records run past", skeletonAt + offsetof(skelvor::animation::Skeleton, m_AxesCount), 5000, 4},
        {"node IDs run past", skeletonAt + offsetof(skelvor::animation::Skeleton, m_ID), 1 << 24, 8},
        {"which is not an earlier node", nodesAt + 8 * 3, 3, 4},
        {"which is not an earlier node", nodesAt + 8 * 3, 7, 4},
        {"which is not an earlier node", nodesAt, 0, 4},
        {"has the axes record", nodesAt + 8 * 3 + 4, 99, 4},
        {"human bones", offsetof(AvatarConstant, m_HumanSkeletonIndexCount), 26, 4},
        {"the root motion bone", offsetof(AvatarConstant, m_RootMotionBoneIndex), 500, 4},
        {"too short for an avatar", 0, 0, 0},
        {"human bone Hips names node -1", humanAt + offsetof(skelvor::human::Human, m_HumanBoneIndex), -1, 4},
        {"human bone Chest names node 9999", humanAt + offsetof(skelvor::human::Human, m_HumanBoneIndex) + 4 * 8, 9999, 4},
        {"the human has no skeleton", humanAt + offsetof(skelvor::human::Human, m_Skeleton), 0, 8},
    };
    for (const Case& c : cases)
    {
        // The copy is restored before each case, so that a refusal comes from this damage and not
        // from an earlier one.
        std::memcpy(moved, m_Block.data(), size);
        size_t length = size;
        // One byte less than the fixed record, so not even its own fields may be read.
        if (c.width == 0)
            length = sizeof(AvatarConstant) - 1;
        else
            std::memcpy(moved + c.at, &c.value, c.width); // little-endian low bytes
        LogCapture capture;
        EXPECT_FALSE(CheckAvatarBlock(moved, moved + length, "moved")) << c.message;
        EXPECT_TRUE(capture.Contains(c.message)) << c.message << "\n" << capture.Text();
    }
    // A cut block: every length short of the whole is refused or reads only what it holds.
    for (size_t length = 0; length < size; length += 7)
    {
        LogCapture capture;
        CheckAvatarBlock(moved, moved + length, "cut");
    }
}
