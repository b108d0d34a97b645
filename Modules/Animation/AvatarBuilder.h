#pragma once
// Builds an avatar constant from a game object's transform hierarchy: a generic avatar gets a
// skeleton of every transform below the object, a humanoid also gets the human set-up on the
// 25-bone model, after its human description has been checked against the hierarchy (the first
// problem found is logged and nothing is built).
//
//   AvatarConstant* constant = AvatarBuilder::BuildAvatar(&source, *gameObject, allocator);
#include <string>
#include <vector>
#include "Modules/Animation/AvatarConstant.h"
#include "Modules/Animation/HumanDescription.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

class GameObject;
class Transform;
class RuntimeBaseAllocator;

// What the builder reads of an avatar: its name, whether it is valid and humanoid, and its
// description.
struct AvatarBuildSource
{
    std::string m_Name;
    bool m_Valid = false;
    bool m_Human = false;
    HumanDescription m_Description;
};

namespace AvatarBuilder
{
struct NamedTransform
{
    std::string m_Name;
    std::string m_Path; // names below the collection's root joined by "/"; the root's own is empty
    uint32_t m_PathHash = 0;
    Transform* m_Transform = nullptr;
};
using NamedTransformList = std::vector<NamedTransform>;

// Null (with the failure logged against the game object) when the avatar does not fit the
// hierarchy or the allocator runs out; without a valid avatar the build is generic.
skelvor::animation::AvatarConstant* BuildAvatar(const AvatarBuildSource* avatar, GameObject& gameObject,
                                                RuntimeBaseAllocator& allocator);
// Depth-first from transform (itself, then each child in order); excluded names are left out,
// their children still visited.
void CollectTransforms(Transform& transform, const dynamic_array<core::string>& exclusions, NamedTransformList& out);
bool ValidateHumanBones(const HumanDescription& description, std::string& error, bool requireAny);
bool ValidateHumanSkeleton(const HumanDescription& description, const NamedTransformList& skeleton, Transform& root,
                           std::string& error);
// The model bone (0 to 54) of a human bone name, -1 for a name the model does not have.
int32_t HumanBoneIndexFromName(const std::string& name);
} // namespace AvatarBuilder
