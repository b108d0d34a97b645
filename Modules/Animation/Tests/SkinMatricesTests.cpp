// Skeleton bindings and skin matrices over a small hierarchy: path hashes, the first transform
// of a path in pre-order, human nodes only, destroyed transforms, the avatar root search, and
// the matrices the hook gives at the bind pose, after a bone turns and without a pose.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AvatarBinding.h"
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinMatrixJob.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

using namespace skelvor::animation;

namespace skin_matrices_tests
{
uint32_t PathCrc(const std::string& text)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), text.data(), text.size()));
}

class SkinMatricesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Root = CreateGameObject("Walker", "Transform", nullptr);
        m_Transforms["Walker"] = m_Root->QueryComponent<Transform>();
    }
    void TearDown() override { DestroyObjectHighLevel(m_Root); }
    Transform* Add(const std::string& key, const std::string& name, const std::string& parent,
                   Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject* object = CreateGameObject(name.c_str(), "Transform", nullptr);
        Transform* transform = object->QueryComponent<Transform>();
        transform->SetParent(m_Transforms.at(parent), false);
        transform->SetLocalPosition(position);
        m_Transforms[key] = transform;
        return transform;
    }
    // A generic avatar of the hierarchy as it stands now.
    const AvatarConstant* BuildConstant(const AvatarBuildSource* source = nullptr)
    {
        return AvatarBuilder::BuildAvatar(source, *m_Root, m_Allocator);
    }

    GameObject* m_Root = nullptr;
    std::map<std::string, Transform*> m_Transforms;
    skelvor::memory::ChainedAllocator m_Allocator{4096, kMemAnimation};
};

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], tolerance) << "entry " << i;
}
} // namespace skin_matrices_tests

using skin_matrices_tests::PathCrc;
using skin_matrices_tests::ExpectMatrixNear;
using skin_matrices_tests::SkinMatricesTest;

TEST(SkinMatrixHookTests, PathHashesJoinNamesWithSlashes)
{
    EXPECT_EQ(PathCrc("Hips"), AppendPathHash(0, true, "Hips"));
    EXPECT_EQ(PathCrc("Hips/Spine"), AppendPathHash(AppendPathHash(0, true, "Hips"), false, "Spine"));
    EXPECT_EQ(PathCrc("Hips/Spine/Chest"),
              AppendPathHash(AppendPathHash(AppendPathHash(0, true, "Hips"), false, "Spine"), false, "Chest"));
}

// The hook lives as long as the module: no skinned mesh calls into animation code once the
// module has gone.
TEST(SkinMatrixHookTests, TheModuleInstallsTheHookAtInitialisationAndClearsItAtCleanup)
{
    StartObjectModelForTests();
    InitializeAnimationModule();
    EXPECT_EQ(&CalculateAnimatorSkinMatrices, GetSkinMatrixHook());
    CleanupAnimationModule();
    EXPECT_EQ(nullptr, GetSkinMatrixHook());
    InitializeAnimationModule();
    EXPECT_EQ(&CalculateAnimatorSkinMatrices, GetSkinMatrixHook());
}

TEST_F(SkinMatricesTest, APathThatOccursTwiceBindsTheFirstInPreOrder)
{
    Transform* first = Add("Hips1", "Hips", "Walker");
    Add("Spine", "Spine", "Hips1");
    const AvatarConstant* constant = BuildConstant();
    Transform* second = Add("Hips2", "Hips", "Walker"); // the same path, later in pre-order
    SkeletonTransformBindings* bindings = BindHumanSkeleton(*m_Transforms["Walker"], *constant, m_Allocator);
    ASSERT_NE(nullptr, bindings);
    const int32_t hips = SkeletonFindNode(*constant->m_AvatarSkeleton.Get(), PathCrc("Hips"));
    ASSERT_GE(hips, 0);
    EXPECT_EQ(first, bindings->nodeTransforms[hips]);
    EXPECT_NE(second, bindings->nodeTransforms[hips]);
    EXPECT_EQ(0u, constant->m_AvatarSkeleton.Get()->m_ID[0]); // the root's own path
    EXPECT_EQ(m_Root->GetInstanceID(), bindings->rootGameObject);
    // A destroyed bound transform leaves its slot null.
    const int32_t spine = SkeletonFindNode(*constant->m_AvatarSkeleton.Get(), PathCrc("Hips/Spine"));
    ASSERT_NE(nullptr, bindings->nodeTransforms[spine]);
    DestroyObjectHighLevel(&m_Transforms["Spine"]->GetGameObject());
    EXPECT_EQ(nullptr, bindings->nodeTransforms[spine]);
    EXPECT_EQ(first, bindings->nodeTransforms[hips]);
    DestroySkeletonTransformBindings(bindings, m_Allocator);
}

TEST_F(SkinMatricesTest, AHumanBindingTakesHumanNodesAndTheirAncestorsOnly)
{
    Add("Armature", "Armature", "Walker");
    Add("Hips", "Hips", "Armature");
    Add("Gun", "Gun", "Hips");
    AvatarConstant* constant = const_cast<AvatarConstant*>(BuildConstant());
    // A human part naming only the hips (node 2) and a bone with no node.
    int32_t* bones = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * 2, 4));
    bones[0] = 2;
    bones[1] = -1;
    constant->m_HumanSkeletonIndexArray.Set(bones);
    constant->m_HumanSkeletonIndexCount = 2;
    SkeletonTransformBindings* bindings = BindHumanSkeleton(*m_Transforms["Walker"], *constant, m_Allocator);
    ASSERT_EQ(4, bindings->nodeCount);
    EXPECT_EQ(m_Transforms["Walker"], bindings->nodeTransforms[0]);
    EXPECT_EQ(m_Transforms["Armature"], bindings->nodeTransforms[1]);
    EXPECT_EQ(m_Transforms["Hips"], bindings->nodeTransforms[2]);
    EXPECT_EQ(nullptr, bindings->nodeTransforms[3]); // the gun is no human bone
    EXPECT_EQ(1.0f, bindings->defaultPose->m_X[2].s.x);
    DestroySkeletonTransformBindings(bindings, m_Allocator);

    // The exposed children of the root: those whose path names a node.
    Add("Loose", "Loose", "Walker");
    SkeletonTransformBindings* exposed = BindExposedTransforms(*m_Transforms["Walker"], *constant, m_Allocator);
    ASSERT_EQ(1, exposed->exposedCount);
    EXPECT_EQ(m_Transforms["Armature"], exposed->exposedTransforms[0].transform);
    EXPECT_EQ(1, exposed->exposedTransforms[0].nodeIndex);
    DestroySkeletonTransformBindings(exposed, m_Allocator);
}

TEST_F(SkinMatricesTest, TheAvatarRootIsTheTransformWhoseChildrenMatchTheSkeletonBest)
{
    Add("Rig", "Rig", "Walker");
    Add("Hips", "Hips", "Rig");
    Add("Legs", "Legs", "Hips");
    // The avatar was made from the rig alone.
    GameObject* model = CreateGameObject("Model", "Transform", nullptr);
    GameObject* hips = CreateGameObject("Hips", "Transform", nullptr);
    GameObject* legs = CreateGameObject("Legs", "Transform", nullptr);
    hips->QueryComponent<Transform>()->SetParent(model->QueryComponent<Transform>(), false);
    legs->QueryComponent<Transform>()->SetParent(hips->QueryComponent<Transform>(), false);
    const AvatarConstant* constant = AvatarBuilder::BuildAvatar(nullptr, *model, m_Allocator);
    AvatarBindingOwner owner;
    owner.m_AvatarConstant = constant;
    owner.m_Transform = m_Transforms["Walker"];
    EXPECT_EQ(m_Transforms["Rig"], AvatarBinding::GetAvatarRoot(owner));
    EXPECT_EQ(m_Transforms["Rig"]->GetInstanceID(), owner.m_AvatarRootID);
    owner.m_AvatarRootID = 0;
    owner.m_HasTransformHierarchy = false; // matched by path down the skeleton
    EXPECT_EQ(m_Transforms["Rig"], AvatarBinding::GetAvatarRoot(owner));
    DestroyObjectHighLevel(model);
}

TEST_F(SkinMatricesTest, AtTheBindPoseTheMatricesAreIdentityAndATurnedPoseGivesItsTurn)
{
    Add("Hips", "Hips", "Walker", Vector3f(0, 1, 0));
    Transform* knee = Add("Knee", "Knee", "Hips", Vector3f(0, -0.5f, 0));
    AvatarBuildSource source;
    source.m_Valid = true;
    AvatarBindingOwner owner;
    owner.m_Avatar = &source;
    owner.m_AvatarConstant = BuildConstant(&source);
    owner.m_Transform = m_Transforms["Walker"];
    const Skeleton* skeleton = AvatarBinding::GetSkeleton(owner);
    ASSERT_NE(nullptr, skeleton);
    ASSERT_EQ(3, skeleton->m_Count);
    EXPECT_TRUE(owner.m_Record.m_BuiltByBuilder);

    // Bind poses: the inverse of each bone's world matrix as it stands.
    SharedMeshData* mesh = SharedMeshData::Create(kMemGeometry);
    const uint16_t bones[2] = {1, 2};
    for (uint16_t node : bones)
    {
        const Matrix4x4f world = (node == 1 ? m_Transforms["Hips"] : knee)->GetLocalToWorldMatrix();
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertAffineMatrix(world, inverse));
        mesh->m_BindPose.push_back(inverse);
    }
    alignas(16) Matrix4x4f output[2];
    SkinMatrixJob job{};
    job.poseSource = &owner;
    job.boneIndices = bones;
    job.rootIndex = 0;
    job.matrixCount = 2;
    job.meshData = mesh;
    job.rootAccess = m_Transforms["Walker"]->GetTransformAccess();
    job.output = output;
    CalculateAnimatorSkinMatrices(&job);
    ExpectMatrixNear(Matrix4x4f::identity, output[0]);
    ExpectMatrixNear(Matrix4x4f::identity, output[1]);

    // Moving the transforms changes nothing while the owner drives them: the hook reads the
    // default pose, never the transforms.
    knee->SetLocalRotation(Quaternionf(0.70710678f, 0, 0, 0.70710678f));
    CalculateAnimatorSkinMatrices(&job);
    ExpectMatrixNear(Matrix4x4f::identity, output[1]);
    // In the optimised mode the record's global pose is read: the knee turned a quarter about x
    // turns the bind-space points about the knee, a foot point (0, 0, 0) going to (0, 0.5, -0.5).
    owner.m_HasTransformHierarchy = false;
    AvatarBindingRecord& record = owner.m_Record;
    record.m_SkeletonPose->m_X[2].q = skelvor::math::float4(0.70710678f, 0, 0, 0.70710678f);
    ComputeGlobalPose(*record.m_Skeleton, *record.m_SkeletonPose, *record.m_GlobalPose);
    CalculateAnimatorSkinMatrices(&job);
    ExpectMatrixNear(Matrix4x4f::identity, output[0]);
    const float* m = output[1].m_Data;
    EXPECT_NEAR(0.0f, m[12], 1e-5f);
    EXPECT_NEAR(0.5f, m[13], 1e-5f);
    EXPECT_NEAR(-0.5f, m[14], 1e-5f);
    EXPECT_EQ(1.0f, m[15]);

    // Pose space: the global matrices as they are (the knee at height 0.5).
    job.poseSpace = 1;
    CalculateAnimatorSkinMatrices(&job);
    EXPECT_NEAR(0.5f, output[1].m_Data[13], 1e-5f);
    mesh->Release();
}

TEST_F(SkinMatricesTest, WithoutAPoseTheMatricesAreIdentityAndTheFailureIsLogged)
{
    AvatarBindingOwner owner; // never set up: no skeleton
    alignas(16) Matrix4x4f output[3];
    std::memset(output, 0x7F, sizeof(output));
    const uint16_t bones[3] = {0, 1, 2};
    SkinMatrixJob job{};
    job.poseSource = &owner;
    job.boneIndices = bones;
    job.matrixCount = 3;
    job.output = output;
    LogCapture capture;
    CalculateAnimatorSkinMatrices(&job);
    EXPECT_TRUE(capture.Contains("no animated pose. thread failure."));
    for (const Matrix4x4f& matrix : output)
        ExpectMatrixNear(Matrix4x4f::identity, matrix, 0);
}
