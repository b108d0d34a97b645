/*
 * Turns a transform hierarchy into an AvatarConstant, with plain nodes for a generic avatar and a
 * human record on top for a humanoid. BuildAvatar is the entry: it checks the human description,
 * collects the transforms depth-first, checks the hierarchy against the description, then hands
 * the list to Build, which allocates and fills the records. The position of an entry in the
 * collected list is its node index in the skeleton, the poses and the hash arrays, so the list
 * must not change order once Build has started. The validators report through an error string, and
 * BuildAvatar logs the first one set and returns null.
 */
#include "Modules/Animation/AvatarBuilder.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include "Modules/Animation/human/HumanHand.h"
#include "Modules/Animation/human/HumanModelInfo.h"
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

using namespace skelvor::animation;
namespace human = skelvor::human;

namespace avatar_builder_impl
{
// The attribute lets the compiler check the arguments against the format string. It sits on a
// declaration of its own because GCC rejects an attribute placed after the parameter list of a
// definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // vsnprintf cuts the text to 1023 characters and ends it with a null, so a message with very
    // long paths is shortened rather than overrunning the buffer.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

uint32_t Crc(const std::string& text)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), text.data(), text.size()));
}

// Recursive, visiting a transform before its children, so a collected parent has a lower index
// than its descendants. PruneToHumanList depends on this order.
void Collect(Transform& transform, const std::string& path, const dynamic_array<core::string>& exclusions,
             AvatarBuilder::NamedTransformList& out)
{
    const std::string name = transform.GetGameObject().GetName();
    // The comparison is exact and by name alone. An excluded transform loses its own entry, yet
    // its name still goes into the paths of its descendants, which keeps those paths equal to the
    // real hierarchy.
    if (std::none_of(exclusions.begin(), exclusions.end(),
                     [&](const core::string& excluded) { return excluded == name.c_str(); }))
        out.push_back({name, path, Crc(path), &transform});
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        const std::string childName = child->GetGameObject().GetName();
        // The root passes on an empty path, so its children start without a slash: below a root
        // "Rig", the chain Hips, Spine gives "", "Hips" and "Hips/Spine". The name of the root is
        // in no path, so renaming it leaves the path hashes as they are.
        Collect(*child, path.empty() ? childName : path + "/" + childName, exclusions, out);
    }
}

// Build stores this index as a node's parent id, where -1 stands for no parent.
int32_t FindByTransform(const AvatarBuilder::NamedTransformList& list, const Transform* transform)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].m_Transform == transform)
            return static_cast<int32_t>(i);
    return -1;
}

// With several transforms of the same name, the first in depth-first order wins.
// ValidateHumanSkeleton rejects such duplicates for mapped bones, but a root motion transform is
// simply taken as the first match.
int32_t FindByName(const AvatarBuilder::NamedTransformList& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].m_Name == name)
            return static_cast<int32_t>(i);
    return -1;
}

// The transform name mapped to each model bone, empty where none is.
std::vector<std::string> TransformNamesByModelBone(const HumanDescription& description)
{
    std::vector<std::string> names(human::kModelBoneCount);
    for (const HumanBone& bone : description.m_HumanBones)
    {
        const int32_t index = AvatarBuilder::HumanBoneIndexFromName(bone.m_HumanBoneName);
        // Names the model does not know are skipped. When several entries name the same bone, the
        // first one with a transform name is kept.
        if (index >= 0 && names[index].empty())
            names[index] = bone.m_TransformName;
    }
    return names;
}

// The walk starts at the parent, so a transform does not count as its own ancestor.
bool IsAncestor(const Transform* ancestor, const Transform* transform)
{
    for (const Transform* t = transform->GetParent(); t != nullptr; t = t->GetParent())
        if (t == ancestor)
            return true;
    return false;
}

// The elements are value-initialised, so numbers start at zero. Null means either a count of zero
// or a failed allocation, which is why Build tests count > 0 before it treats null as an error.
template <class T>
T* NewArray(RuntimeBaseAllocator& allocator, int32_t count)
{
    if (count <= 0)
        return nullptr;
    void* memory = allocator.Allocate(sizeof(T) * static_cast<size_t>(count), alignof(T));
    return memory != nullptr ? new (memory) T[count]() : nullptr;
}

skelvor::math::xform LocalXform(const Transform& transform)
{
    const Vector3f p = transform.GetLocalPosition();
    const Quaternionf q = transform.GetLocalRotation();
    const Vector3f s = transform.GetLocalScale();
    skelvor::math::xform x;
    x.t = skelvor::math::float3(p.x, p.y, p.z);
    x.q = skelvor::math::float4(q.x, q.y, q.z, q.w);
    x.s = skelvor::math::float3(s.x, s.y, s.z);
    return x;
}
} // namespace avatar_builder_impl
using namespace avatar_builder_impl;

namespace AvatarBuilder
{
int32_t HumanBoneIndexFromName(const std::string& name)
{
    return HumanModelInfo::BoneIndexFromName(name.c_str());
}

void CollectTransforms(Transform& transform, const dynamic_array<core::string>& exclusions, NamedTransformList& out)
{
    Collect(transform, "", exclusions, out);
}

// Checks the description by itself, without a hierarchy: required bones are present, no human bone
// is listed twice and no transform serves two bones. The last rule matters to Build, where a node
// has room for one axes id.
bool ValidateHumanBones(const HumanDescription& description, std::string& error, bool requireAny)
{
    const std::vector<HumanBone>& bones = description.m_HumanBones;
    if (requireAny && bones.empty())
    {
        error = "No human bone found. Ensure both rig type match";
        return false;
    }
    for (int32_t bone = 0; bone < HumanModelInfo::BoneCount(); ++bone)
    {
        if (!HumanModelInfo::RequiredBone(bone))
            continue;
        // An entry counts by its human bone name alone; whether its transform exists is left to
        // ValidateHumanSkeleton.
        const bool found = std::any_of(bones.begin(), bones.end(), [&](const HumanBone& entry)
                                       { return entry.m_HumanBoneName == HumanModelInfo::BoneName(bone).c_str(); });
        if (!found)
        {
            error = Format("Required human bone '%s' not found", HumanModelInfo::BoneName(bone).c_str());
            return false;
        }
    }
    for (size_t i = 0; i < bones.size(); ++i)
    {
        if (bones[i].m_TransformName.empty())
            continue;
        for (size_t j = i + 1; j < bones.size(); ++j)
            if (bones[j].m_HumanBoneName == bones[i].m_HumanBoneName)
            {
                error = Format("Found duplicate human bone '%s' with transform '%s' and '%s'",
                               bones[i].m_HumanBoneName.c_str(), bones[j].m_TransformName.c_str(),
                               bones[i].m_TransformName.c_str());
                return false;
            }
    }
    for (size_t i = 0; i < bones.size(); ++i)
    {
        // Entries without a transform are passed over, since otherwise two unmapped bones would be
        // reported as sharing one.
        if (bones[i].m_TransformName.empty())
            continue;
        for (size_t j = i + 1; j < bones.size(); ++j)
            if (bones[j].m_TransformName == bones[i].m_TransformName)
            {
                error = Format("Found duplicate transform '%s' for human bone '%s' and '%s'",
                               bones[i].m_TransformName.c_str(), bones[i].m_HumanBoneName.c_str(),
                               bones[j].m_HumanBoneName.c_str());
                return false;
            }
    }
    return true;
}

// Checks the description against the collected transforms. It first resolves each mapped bone to
// exactly one transform, and the later steps compare the parents of those transforms with the
// model and with the list. BuildAvatar passes the pruned list, so unmapped side branches cannot
// cause an error here.
bool ValidateHumanSkeleton(const HumanDescription& description, const NamedTransformList& list, Transform& root,
                           std::string& error)
{
    const std::vector<std::string> mapped = TransformNamesByModelBone(description);
    std::vector<const Transform*> boneTransforms(human::kModelBoneCount, nullptr);
    for (int32_t bone = 0; bone < human::kModelBoneCount; ++bone)
    {
        if (mapped[bone].empty())
            continue;
        // The scan goes on after the first match, because a second transform of the same name
        // would make the mapping ambiguous.
        int32_t first = -1;
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].m_Name != mapped[bone])
                continue;
            if (first >= 0)
            {
                error = Format("Ambiguous Transform '%s' and '%s' found in hierarchy for human bone '%s'. Transform "
                               "name mapped to a human bone must be unique.",
                               list[first].m_Path.c_str(), list[i].m_Path.c_str(), human::GetBoneName(bone));
                return false;
            }
            first = static_cast<int32_t>(i);
        }
        // Only bones below kHumanBoneCount must be found. A finger bone whose transform is missing
        // stays null and is skipped by the checks below.
        if (first < 0 && bone < human::kHumanBoneCount)
        {
            error = Format("Transform '%s' for human bone '%s' not found", mapped[bone].c_str(), human::GetBoneName(bone));
            return false;
        }
        boneTransforms[bone] = first >= 0 ? list[first].m_Transform : nullptr;
    }
    if (const Transform* hips = boneTransforms[human::kHips])
    {
        const Transform* parent = hips->GetParent();
        if (parent == nullptr)
        {
            error = Format("Hips bone '%s' must have a parent", mapped[human::kHips].c_str());
            return false;
        }
        // The parent must be in the list as well, otherwise the hips would have no parent node in
        // the skeleton.
        if (FindByTransform(list, parent) < 0)
        {
            error = Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton",
                           parent->GetGameObject().GetName());
            return false;
        }
    }
    for (int32_t bone = 0; bone < human::kModelBoneCount; ++bone)
    {
        if (boneTransforms[bone] == nullptr)
            continue;
        // Optional bones may be unmapped, so the walk climbs the model's parents until it meets a
        // required bone and compares with that one. If bone C has the optional parent B and B has
        // the required parent A, the test is whether A's transform lies above C's. A bone with no
        // required bone above it is not tested.
        int32_t ancestor = HumanModelInfo::BoneMapping(bone);
        while (ancestor >= 0 && !HumanModelInfo::RequiredBone(ancestor))
            ancestor = HumanModelInfo::BoneMapping(ancestor);
        if (ancestor < 0 || boneTransforms[ancestor] == nullptr)
            continue;
        if (!IsAncestor(boneTransforms[ancestor], boneTransforms[bone]))
        {
            error = Format("Transform '%s' is not an ancestor of '%s'", mapped[ancestor].c_str(), mapped[bone].c_str());
            return false;
        }
    }
    // Every entry except the root needs its parent in the list, so that no node between the root
    // and a bone is left out. An excluded transform in the middle of a chain ends up here as an
    // error.
    for (const NamedTransform& entry : list)
    {
        if (entry.m_Transform == &root)
            continue;
        const Transform* parent = entry.m_Transform->GetParent();
        if (parent == nullptr || FindByTransform(list, parent) < 0)
        {
            error = Format("Transform '%s' parent '%s' must be included in the HumanDescription Skeleton",
                           entry.m_Name.c_str(), parent != nullptr ? parent->GetGameObject().GetName() : "");
            return false;
        }
    }
    if (!description.m_CheckSkeletonParents)
        return true;
    // The first skeleton bone of the description stands for the root, whose name may differ from
    // that of the game object. A recorded parent equal to it is therefore accepted without
    // comparison, as is an empty one.
    const std::string rootBone = description.m_SkeletonBones.empty() ? "" : description.m_SkeletonBones[0].m_Name;
    for (const NamedTransform& entry : list)
    {
        const Transform* parent = entry.m_Transform->GetParent();
        if (entry.m_Transform == &root || parent == nullptr)
            continue;
        const auto bone = std::find_if(description.m_SkeletonBones.begin(), description.m_SkeletonBones.end(),
                                       [&](const SkeletonBone& b) { return b.m_Name == entry.m_Name; });
        if (bone == description.m_SkeletonBones.end())
        {
            error = Format("Transform '%s' not found in HumanDescription.", entry.m_Name.c_str());
            return false;
        }
        const std::string actual = parent->GetGameObject().GetName();
        if (!bone->m_ParentName.empty() && bone->m_ParentName != rootBone && bone->m_ParentName != actual)
        {
            error = Format("Parent for '%s' differs from one found in HumanDescription. '%s' was found instead of '%s'.",
                           entry.m_Name.c_str(), actual.c_str(), bone->m_ParentName.c_str());
            return false;
        }
    }
    return true;
}
} // namespace AvatarBuilder

namespace avatar_builder_impl
{
// The human list of step C: every transform, pruned from the last entry back to the mapped
// transforms and their ancestors.
AvatarBuilder::NamedTransformList PruneToHumanList(AvatarBuilder::NamedTransformList list,
                                                   const HumanDescription& description)
{
    // Going backwards decides the children before their parent, so one pass is enough, and erasing
    // entry i moves only entries already handled. For Root, Hips, Spine, Prop with Hips and Spine
    // mapped and Prop an unmapped child of Hips, Prop goes first, Spine and Hips stay as mapped,
    // and Root stays because Hips is still behind it.
    for (size_t i = list.size(); i-- > 0;)
    {
        bool hasLaterChild = false;
        for (size_t j = i + 1; j < list.size() && !hasLaterChild; ++j)
            hasLaterChild = list[j].m_Transform->GetParent() == list[i].m_Transform;
        const bool mapped = std::any_of(description.m_HumanBones.begin(), description.m_HumanBones.end(),
                                        [&](const HumanBone& bone) { return bone.m_TransformName == list[i].m_Name; });
        if (!hasLaterChild && !mapped)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return list;
}

// Allocates the constant and all its parts from allocator and links them. A null return means an
// allocation failed; the parts made until then stay with the allocator, so it has to be one that
// can release everything together. A humanoid build needs a non-null avatar.
AvatarConstant* Build(const AvatarBuilder::NamedTransformList& list, const AvatarBuildSource* avatar, bool humanoid,
                      RuntimeBaseAllocator& allocator)
{
    const int32_t count = static_cast<int32_t>(list.size());
    void* memory = allocator.Allocate(sizeof(AvatarConstant), alignof(AvatarConstant));
    if (memory == nullptr)
        return nullptr;
    AvatarConstant* constant = new (memory) AvatarConstant();
    std::vector<std::string> mapped;
    int32_t axesCount = 0;
    if (humanoid)
    {
        mapped = TransformNamesByModelBone(avatar->m_Description);
        // Counts with the same condition that hands out axes ids further down. The two must agree:
        // if 20 bones resolve to nodes, the skeleton gets 20 axes and the ids run from 0 to 19.
        axesCount = static_cast<int32_t>(std::count_if(mapped.begin(), mapped.end(),
                                                       [&](const std::string& name)
                                                       { return !name.empty() && FindByName(list, name) >= 0; }));
    }
    Skeleton* skeleton = CreateSkeleton(count, axesCount, allocator);
    if (skeleton == nullptr)
        return nullptr;
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    uint32_t* pathHashes = NewArray<uint32_t>(allocator, count);
    uint32_t* nameHashes = NewArray<uint32_t>(allocator, count);
    if (local == nullptr || global == nullptr || (count > 0 && (pathHashes == nullptr || nameHashes == nullptr)))
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        // Node 0 is given no parent outright, since the game object may itself hang below
        // transforms that are not part of the skeleton.
        skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : FindByTransform(list, list[i].m_Transform->GetParent());
        skeleton->m_ID[i] = list[i].m_PathHash;
        pathHashes[i] = list[i].m_PathHash;
        nameHashes[i] = Crc(list[i].m_Name);
        local->m_X[i] = LocalXform(*list[i].m_Transform);
    }
    // Needs the parent ids and the local pose filled in by the loop above. The local pose then
    // goes to m_AvatarSkeletonPose and the global one to m_DefaultPose.
    ComputeGlobalPose(*skeleton, *local, *global);
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(local);
    constant->m_DefaultPose.Set(global);
    constant->m_SkeletonNameIDCount = count;
    constant->m_SkeletonNameIDArray.Set(pathHashes);
    constant->m_NameHashCount = count;
    constant->m_NameHashArray.Set(nameHashes);
    // A name that is not in the list gives -1, which CheckAvatarBlock accepts as no root motion
    // bone.
    if (avatar != nullptr && !avatar->m_Description.m_RootMotionTransformName.empty())
        constant->m_RootMotionBoneIndex = FindByName(list, avatar->m_Description.m_RootMotionTransformName);
    if (!humanoid)
        return constant;

    const HumanDescription& description = avatar->m_Description;
    // The human gets a pose of its own but shares the avatar's skeleton. CheckAvatarBlock refuses
    // a human that stands on any other.
    SkeletonPose* humanPose = CreateSkeletonPose(*skeleton, allocator);
    human::Human* humanRecord = humanPose != nullptr ? human::CreateHuman(skeleton, humanPose, allocator) : nullptr;
    int32_t* boneNodes = NewArray<int32_t>(allocator, human::kHumanBoneCount);
    human::Hand* hands[2] = {human::CreateHand(allocator), human::CreateHand(allocator)};
    if (humanRecord == nullptr || boneNodes == nullptr || hands[0] == nullptr || hands[1] == nullptr)
        return nullptr;
    int32_t nextAxes = 0;
    for (int32_t bone = 0; bone < human::kModelBoneCount; ++bone)
    {
        const int32_t node = mapped[bone].empty() ? -1 : FindByName(list, mapped[bone]);
        // Axes ids follow the order of the model bones, not of the nodes, and nodes without a
        // mapped bone get none here.
        if (node >= 0)
            skeleton->m_Node[node].m_AxesId = nextAxes++;
        if (bone < human::kHumanBoneCount)
            humanRecord->m_HumanBoneIndex[bone] = node;
        else
        {
            // Model bones after the body are the fingers, first those of the left hand, then those
            // of the right. With 25 body bones and 15 per hand, bone 41 is finger 16, which lands
            // in hands[1] at slot 1.
            const int32_t finger = bone - human::kHumanBoneCount;
            hands[finger / human::kHandBoneCount]->m_HandBoneIndex[finger % human::kHandBoneCount] = node;
        }
    }
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
        boneNodes[bone] = humanRecord->m_HumanBoneIndex[bone];
    for (int32_t i = 0; i < human::kTuningValueCount; ++i)
        humanRecord->m_TuningValues[i] = description.m_TuningValues[i];
    humanRecord->m_Spacing = description.m_TuningValues[6];
    // Each of the lowest three bits becomes one flag: a value of 5 sets m_Flags[0] and m_Flags[2].
    for (int32_t i = 0; i < 3; ++i)
        humanRecord->m_Flags[i] = ((description.m_TranslationFlags >> i) & 1u) != 0;
    humanRecord->m_LeftHand.Set(hands[0]);
    humanRecord->m_RightHand.Set(hands[1]);
    human::AdjustHumanMass(*humanRecord);
    // Runs after the bone indices, hands and axes ids are in place, and before the description's
    // limits are written, so that those have the last word.
    human::SetupHuman(*humanRecord, *global);
    // Limits the description changes replace those of the model, in radians.
    constexpr float kDegreesToRadians = 0.017453292f;
    for (const HumanBone& bone : description.m_HumanBones)
    {
        const int32_t index = AvatarBuilder::HumanBoneIndexFromName(bone.m_HumanBoneName);
        // The index is tested before mapped is read, as an unknown bone name gives -1. The node
        // comes from mapped rather than from the entry itself, which keeps it the node that
        // received the axes id.
        const int32_t node = index >= 0 && !mapped[index].empty() ? FindByName(list, mapped[index]) : -1;
        if (!bone.m_Limit.m_Modified || node < 0 || skeleton->m_Node[node].m_AxesId < 0)
            continue;
        Axes& axes = skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId];
        const HumanLimit& limit = bone.m_Limit;
        // The description holds degrees: a range of -40 to 40 is stored as about -0.698 to 0.698.
        axes.m_LimitMin = skelvor::math::float4(limit.m_Min.x * kDegreesToRadians, limit.m_Min.y * kDegreesToRadians,
                                                limit.m_Min.z * kDegreesToRadians, 0);
        axes.m_LimitMax = skelvor::math::float4(limit.m_Max.x * kDegreesToRadians, limit.m_Max.y * kDegreesToRadians,
                                                limit.m_Max.z * kDegreesToRadians, 0);
    }
    constant->m_Human.Set(humanRecord);
    constant->m_HumanSkeletonIndexCount = human::kHumanBoneCount;
    constant->m_HumanSkeletonIndexArray.Set(boneNodes);
    return constant;
}
} // namespace avatar_builder_impl

namespace AvatarBuilder
{
AvatarConstant* BuildAvatar(const AvatarBuildSource* avatar, GameObject& gameObject, RuntimeBaseAllocator& allocator)
{
    const int32_t objectID = gameObject.GetInstanceID();
    const bool valid = avatar != nullptr && avatar->m_Valid;
    // Humanoid implies a non-null, valid avatar, and the code below dereferences avatar on the
    // strength of that.
    const bool humanoid = valid && avatar->m_Human;
    Transform* root = gameObject.QueryComponent<Transform>();
    FAIL_IF_OBJECT_V(root == nullptr, objectID, nullptr, "Game object '%s' has no transform to build an avatar from",
                     gameObject.GetName());
    std::string error;
    // An empty bone list gets its own message here, which is why ValidateHumanBones is called with
    // requireAny false. The results of the validators are not used; an empty error string is what
    // lets the build go on.
    if (humanoid && avatar->m_Description.m_HumanBones.empty())
        error = Format("Avatar '%s' is configured as a Humanoid but his HumanDescription is empty, reimport the asset "
                       "or create a new one.",
                       avatar->m_Name.c_str());
    else if (humanoid)
        ValidateHumanBones(avatar->m_Description, error, false);
    NamedTransformList skeleton;
    if (error.empty())
    {
        NamedTransformList all;
        CollectTransforms(*root, HumanModelInfo::ExtraBoneNames(), all);
        // Only a generic avatar fails on a missing root motion transform.
        if (valid && !humanoid && !avatar->m_Description.m_RootMotionTransformName.empty() &&
            FindByName(all, avatar->m_Description.m_RootMotionTransformName) < 0)
            error = Format("Cannot find root motion transform '%s'.",
                           avatar->m_Description.m_RootMotionTransformName.c_str());
        CollectTransforms(*root, HumanModelInfo::ExtraBoneNames(), skeleton);
        // Pruning works on a copy and serves the check alone. The skeleton is built from the
        // unpruned list, so props and other unmapped transforms still become nodes.
        if (error.empty() && humanoid)
            ValidateHumanSkeleton(avatar->m_Description, PruneToHumanList(all, avatar->m_Description), *root, error);
    }
    FAIL_IF_OBJECT_V(!error.empty(), objectID, nullptr, "%s", error.c_str());
    // An avatar that is not valid is passed as null, so its description, including the root motion
    // name, has no effect on the generic build.
    AvatarConstant* constant = Build(skeleton, valid ? avatar : nullptr, humanoid, allocator);
    FAIL_IF_OBJECT_V(constant == nullptr, objectID, nullptr, "Out of memory building the avatar of '%s'",
                     gameObject.GetName());
    return constant;
}
} // namespace AvatarBuilder
