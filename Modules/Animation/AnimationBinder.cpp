/*
 * Turns animation curves, each keyed by a path, a class and an attribute name, into records that
 * say which object and value to write. A key is hashed, then inserted into a lookup that numbers
 * distinct keys from 0. BindCurves walks that lookup, finds each key's transform below the root
 * and fills the record with the key's number. Plain fields are found by byte offset in generated
 * type trees, which stay cached until ReleaseTypeTrees. Binding also flags the transforms whose
 * channels are animated and lists the topmost ones as roots. Material curves carry a packed kind
 * that ApplyMaterialValue takes apart again on each write.
 */
#include "Modules/Animation/AnimationBinder.h"
#include <cstdlib>
#include <cstring>
#include <map>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Modules/Animation/AnimatedFieldKind.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kCurveKeySeed = 0x8f37154b;

// Packed material kinds: kind in bits 0-4, the property ID's low 24 bits in 5-28, the component
// in 29-31.
int32_t PackMaterialKind(int32_t kind, int32_t propertyID, int32_t component)
{
    // The kind must fit in 5 bits and the component must be 0 to 3. Property 7 with component 2
    // adds 7 << 5 = 224 and 2 << 29 = 0x40000000. A component of 4 or more would set the sign bit,
    // and ApplyMaterialValue would then take the negative kind for a non-material one.
    const uint32_t packed = static_cast<uint32_t>(kind) | ((static_cast<uint32_t>(propertyID) & 0xFFFFFFu) << 5) |
                            (static_cast<uint32_t>(component) << 29);
    return static_cast<int32_t>(packed);
}

void ClearAnimatedFlags(Transform& transform)
{
    transform.SetAnimatedTransformBit(false);
    for (int i = 0; i < transform.GetChildCount(); ++i)
        ClearAnimatedFlags(*transform.GetChild(i));
}

// Stops at the first flagged transform on each branch, so a root never lies below another root. If
// a hip and its child spine are both flagged, the list gets the hip alone.
void CollectAnimatedRoots(Transform& transform, dynamic_array<Transform*>& roots)
{
    if (transform.HasAnimatedTransformBit())
    {
        roots.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
        CollectAnimatedRoots(*transform.GetChild(i), roots);
}

// The same four names that ResolveTarget binds as built-in transform channels; BindCurves flags a
// transform for these and not for its other fields.
bool IsTransformChannel(const char* attribute)
{
    return std::strcmp(attribute, "m_LocalRotation") == 0 || std::strcmp(attribute, "m_LocalEuler") == 0 ||
           std::strcmp(attribute, "m_LocalPosition") == 0 || std::strcmp(attribute, "m_LocalScale") == 0;
}

// The material attribute grammar: [N].name.channel, [N].name, name.channel or name.
bool ResolveMaterialAttribute(const char* attribute, BoundCurve& bound)
{
    int32_t slot = 0;
    const char* property = attribute;
    if (attribute[0] == '[')
    {
        slot = static_cast<int32_t>(std::strtol(attribute + 1, nullptr, 10));
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        property = dot + 1;
    }
    // Searched from the property onwards, so the dot that ends the "[N]" prefix is not taken for
    // the channel separator.
    const char* dot = std::strchr(property, '.');
    const size_t attributeLength = std::strlen(attribute);
    const char last = attributeLength > 0 ? attribute[attributeLength - 1] : '\0';
    int32_t kind = kBindMaterialFloat;
    int32_t component = 0;
    core::string name(kMemAnimation);
    if (dot == nullptr)
    {
        name.assign(property);
    }
    else
    {
        name.assign(property, static_cast<size_t>(dot - property));
        const char* channel = dot + 1;
        switch (channel[0])
        {
            case 'r':
                // "r" must be the last character of the attribute, so "_Color.red" is refused.
                if (channel + 1 != attribute + attributeLength)
                    return false;
                kind = kBindMaterialVector;
                component = 0;
                break;
            case 'x': kind = kBindMaterialVector; component = 0; break;
            case 'g':
            case 'y': kind = kBindMaterialVector; component = 1; break;
            case 'b':
            case 'z': kind = kBindMaterialVector; component = 2; break;
            case 'a':
            case 'w': kind = kBindMaterialVector; component = 3; break;
            // Scale and offset share one four-part value: scale x and y are components 0 and 1,
            // offset x and y are 2 and 3. "_MainTex.offset.y" starts its channel with "o" and ends
            // in "y", so it becomes component 3.
            case 's': kind = kBindMaterialScaleOffset; component = last == 'x' ? 0 : 1; break;
            case 'o': kind = kBindMaterialScaleOffset; component = last == 'x' ? 2 : 3; break;
            default: return false;
        }
    }
    const FastPropertyName id = FastPropertyName::FromName(name.c_str());
    bound.kind = PackMaterialKind(kind, id.index, component);
    // The address field holds the material slot number here, not a pointer; ApplyMaterialValue
    // casts it back and must be the one to interpret it.
    bound.targetAddress = reinterpret_cast<void*>(static_cast<intptr_t>(slot));
    return true;
}

// A class binding registered for the key's class (or a base of it) that knows the attribute.
bool ResolveCustomTarget(const TypeRecord* type, Object& target, const char* attribute, BoundCurve& bound)
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCachePtr();
    if (cache == nullptr)
        return false;
    const GenericBinding binding = cache->CreateGenericBinding("", type, 0, attribute, false);
    return cache->BindCustom(binding, target, bound) != kGenericHandlerNone;
}
} // namespace

namespace animation_binder_impl
{
constexpr uint32_t kNoByteOffset = 0xFFFFFFFFu;
constexpr uint32_t kScriptMemoryBit = 0x80000000u;

// One generated type tree per engine class the field search has met, kept for the run.
using TypeTreesByClass = std::map<const TypeRecord*, TypeTree*>;
TypeTreesByClass* s_TypeTrees = nullptr;

// The tree is built from the first object met of each class and shared by later ones. The returned
// reference is good until ReleaseTypeTrees.
const TypeTree& TypeTreeOf(Object& target)
{
    if (s_TypeTrees == nullptr)
        s_TypeTrees = TEVRA_NEW(TypeTreesByClass, kMemAnimation)();
    // A reference to the map's own slot, so the assignment below also stores the new tree in the
    // cache.
    TypeTree*& tree = (*s_TypeTrees)[target.GetType()];
    if (tree == nullptr)
    {
        tree = TEVRA_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        TypeTreeGenerate generate(*tree, kTransferNoOptions);
        target.VirtualTransfer(generate);
    }
    return *tree;
}

// The node of a '.'-separated path of field names below the root, or kNone.
int FindFieldNode(const TypeTree& tree, const char* attribute)
{
    int node = 0;
    const char* name = attribute;
    char part[256];
    while (node != TypeTree::kNone)
    {
        const char* dot = std::strchr(name, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
        if (length == 0 || length >= sizeof(part))
            return TypeTree::kNone;
        std::memcpy(part, name, length);
        part[length] = '\0';
        node = tree.FindChild(node, part);
        if (dot == nullptr)
            return node;
        name = dot + 1;
    }
    return TypeTree::kNone;
}

// A transform keeps its channels in its hierarchy; the fields of its stored form are a staging
// copy that nothing reads back, so writes there would be lost.
bool IsTransformStagingField(const char* attribute)
{
    for (const char* channel : {"m_LocalPosition", "m_LocalRotation", "m_LocalScale"})
    {
        const size_t n = std::strlen(channel);
        // The character after the name decides: "m_LocalPosition" and "m_LocalPosition.x" match,
        // while a longer name such as "m_LocalPositionX" does not.
        if (std::strncmp(attribute, channel, n) == 0 && (attribute[n] == '\0' || attribute[n] == '.'))
            return true;
    }
    return false;
}

} // namespace animation_binder_impl

// Looks the attribute up in the type tree of the target's class and accepts it if the field has an
// offset in the object and a kind that can be animated. The record is written only on success.
bool AnimationBinder::ResolveStoredField(Object& target, const char* attribute, BoundCurve& bound)
{
    using namespace animation_binder_impl;
    if (target.Is<Transform>() && IsTransformStagingField(attribute))
        return false;
    const TypeTree& tree = TypeTreeOf(target);
    const int node = FindFieldNode(tree, attribute);
    if (node == TypeTree::kNone)
        return false;
    const uint32_t offset = tree.GetByteOffset(node);
    // The offset is added to the object's address below, so a value that means no offset, or one
    // with the top bit set, must not get through.
    if (offset == kNoByteOffset || (offset & kScriptMemoryBit) != 0)
        return false;
    int32_t kind = AnimatedValueKindOfNode(tree.GetTypeName(node), tree.GetNode(node).m_MetaFlag);
    if (kind == kBindUnbound && (tree.GetNode(node).m_MetaFlag & kMetaNotAnimatable) == 0)
    {
        if (std::strcmp(tree.GetTypeName(node), "PPtr<Material>") == 0)
            kind = kBindMaterialPPtr;
        else if (std::strcmp(tree.GetTypeName(node), "PPtr<Sprite>") == 0)
            kind = kBindSpritePPtr;
    }
    if (kind == kBindUnbound)
        return false;
    bound.kind = kind;
    // A raw address inside the object, valid only while the target lives.
    bound.targetAddress = reinterpret_cast<uint8_t*>(&target) + offset;
    bound.targetObject = &target;
    return true;
}

// Compares the stored hashes first, which spares most string compares. Both keys therefore need
// ComputeCurveKeyHash beforehand; equal texts with different stored hashes count as different
// keys.
bool CurveKeyEqual::operator()(const CurveKey& a, const CurveKey& b) const
{
    return a.hash == b.hash && a.type == b.type && a.scriptInstanceID == b.scriptInstanceID && std::strcmp(a.path, b.path) == 0 &&
           std::strcmp(a.attribute, b.attribute) == 0;
}

CurveKeyLookup::CurveKeyLookup() : entries(kMemHashMap)
{
    entries.reserve(2048);
}

namespace AnimationBinder
{
uint32_t ComputeCurveKeyHash(CurveKey& key)
{
    // Class and script ID are left out of the hash, so keys that differ only in those collide and
    // are told apart by CurveKeyEqual.
    uint32_t h = XXH32(key.path, std::strlen(key.path), kCurveKeySeed) ^
                 XXH32(key.attribute, std::strlen(key.attribute), kCurveKeySeed) ^
                 static_cast<uint32_t>(kClassIDTransform);
    // Raises 0 and 1 to 2, so a computed hash is never below 2.
    if (h <= 2)
        h = 2;
    key.hash = h;
    return h;
}

int32_t InsertCurveKey(CurveKeyLookup& lookup, const CurveKey& key)
{
    auto found = lookup.entries.find(key);
    if (found != lookup.entries.end())
        return found->second;
    // The size before the insertion is the next free number. Inserting A, B, A returns 0, 1, 0, so
    // the numbers run without gaps, and BindCurves relies on that when it sizes its records by the
    // entry count.
    const int32_t index = static_cast<int32_t>(lookup.entries.size());
    lookup.entries.insert(key, index);
    return index;
}

int32_t FindCurveKey(const CurveKeyLookup& lookup, const CurveKey& key)
{
    auto found = lookup.entries.find(key);
    return found != lookup.entries.end() ? found->second : -1;
}

// Picks the target by class; a null or unhandled class gives false. For a material curve, the
// target passed in is the renderer, not the material.
bool ResolveTarget(const TypeRecord* type, Object& target, const char* attribute, BoundCurve& bound)
{
    if (type == TypeOf<Transform>() || (type != nullptr && type->IsDerivedFrom(TypeOf<Transform>())))
    {
        Transform& transform = static_cast<Transform&>(target);
        (void)transform;
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
            bound.kind = kBindTransformPosition;
        else if (std::strcmp(attribute, "m_LocalScale") == 0)
            bound.kind = kBindTransformScale;
        else if (std::strcmp(attribute, "m_LocalRotation") == 0)
            bound.kind = kBindTransformRotation;
        else if (std::strcmp(attribute, "m_LocalEuler") == 0)
            bound.kind = kBindTransformEuler;
        else
            return ResolveCustomTarget(type, target, attribute, bound) ||
                   ResolveStoredField(target, attribute, bound);
        // For the built-in channels the address is the transform itself; the kind tells which
        // channel is meant.
        bound.targetAddress = &target;
        bound.targetObject = &target;
        return true;
    }
    if (type == TypeOf<GameObject>())
    {
        if (std::strcmp(attribute, "m_IsActive") != 0)
            return ResolveStoredField(target, attribute, bound);
        bound.kind = kBindGameObjectActive;
        bound.targetAddress = &target;
        bound.targetObject = &target;
        return true;
    }
    if (type == TypeOf<Material>())
    {
        if (!ResolveMaterialAttribute(attribute, bound))
            return false;
        bound.targetObject = &target;
        return true;
    }
    return false;
}

void BindCurves(const CurveKeyLookup& lookup, Transform& root, dynamic_array<BoundCurve>& bound,
                dynamic_array<Transform*>& roots)
{
    bound.resize_initialized(lookup.entries.size(), BoundCurve());
    // Clears what an earlier bind left, so a curve that no longer resolves ends up unbound instead
    // of keeping its old target.
    for (BoundCurve& record : bound)
        record = BoundCurve();
    roots.clear();
    // Must come before the loop sets new flags; otherwise transforms animated by an earlier bind
    // would still be collected as roots.
    ClearAnimatedFlags(root);
    for (const auto& entry : lookup.entries)
    {
        const CurveKey& key = entry.first;
        BoundCurve& record = bound[static_cast<size_t>(entry.second)];
        Transform* transform = key.path[0] == '\0' ? &root : root.Find(key.path);
        if (transform == nullptr || key.type == nullptr)
            continue;
        GameObject* gameObject = transform->GetGameObjectPtr();
        // Filled apart from the record, so a failed attempt leaves nothing half-written in the
        // output.
        BoundCurve result;
        bool resolved = false;
        if (key.type->IsDerivedFrom(TypeOf<Transform>()))
        {
            resolved = ResolveTarget(key.type, *transform, key.attribute, result);
        }
        else if (key.type == TypeOf<Material>())
        {
            Component* renderer =
                gameObject != nullptr ? gameObject->QueryComponentByType(TypeOf<Renderer>()) : nullptr;
            resolved = renderer != nullptr && ResolveTarget(key.type, *renderer, key.attribute, result);
        }
        else
        {
            // Game-object activity, plain fields and class bindings of other classes.
            if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCachePtr())
            {
                const GenericBinding binding =
                    cache->CreateGenericBinding(key.path, key.type, key.scriptInstanceID, key.attribute, false);
                resolved = cache->BindGeneric(binding, *transform, result) != kGenericHandlerNone;
            }
            // The game object's other fields: the binder's own search of its stored form.
            if (!resolved && key.type == TypeOf<GameObject>() && gameObject != nullptr &&
                std::strcmp(key.attribute, "m_IsActive") != 0)
                resolved = ResolveTarget(key.type, *gameObject, key.attribute, result);
        }
        if (!resolved)
            continue;
        if (key.type->IsDerivedFrom(TypeOf<Transform>()) && IsTransformChannel(key.attribute))
            result.targetObject->SetAnimatedTransformBit(true);
        // Relies on every successful resolver having set targetObject, which is dereferenced here.
        result.targetInstanceID = result.targetObject->GetInstanceID();
        record = result;
    }
    // Runs after the loop because a root is known only once all flags are set.
    CollectAnimatedRoots(root, roots);
}

bool ApplyMaterialValue(const BoundCurve& bound, float value)
{
    if (bound.customBinding != nullptr)
    {
        bound.customBinding->WriteFloat(bound, value);
        return true;
    }
    // Packing only adds bits above the kind, so a packed kind is never smaller than its plain one
    // and this comparison works before unpacking.
    if (bound.kind < kBindMaterialFloat)
        return false;
    const uint32_t packed = static_cast<uint32_t>(bound.kind);
    const int32_t kind = static_cast<int32_t>(packed & 0x1Fu);
    const int32_t component = static_cast<int32_t>(packed >> 29);
    FastPropertyName name;
    // The mask drops the component bits, which the shift leaves just above the 24 bits of the ID.
    name.index = static_cast<int32_t>((packed >> 5) & 0xFFFFFFu);
    Renderer* renderer = DynamicObjectCast<Renderer>(bound.targetObject);
    const intptr_t slot = reinterpret_cast<intptr_t>(bound.targetAddress);
    // The slot is checked on each write, since the renderer's material count can differ from what
    // it was at binding.
    if (renderer == nullptr || slot < 0 || slot >= renderer->GetMaterialCount())
        return false;
    Material* material = renderer->GetMaterialInstance(static_cast<int>(slot));
    if (material == nullptr)
        return false;
    if (kind == kBindMaterialScaleOffset)
        material->SetTextureScaleOffsetComponent(name, component, value);
    else if (kind == kBindMaterialVector)
        material->SetColorComponent(name, component, value);
    else
        material->SetFloat(name, value);
    return true;
}

bool IsAnimatedTransform(const Transform& transform)
{
    return transform.HasAnimatedTransformBit();
}
} // namespace AnimationBinder

namespace AnimationBinder
{
void ReleaseTypeTrees()
{
    using animation_binder_impl::s_TypeTrees;
    if (s_TypeTrees == nullptr)
        return;
    // The map holds plain pointers, so the trees must be deleted before it.
    for (auto& [type, tree] : *s_TypeTrees)
        TEVRA_DELETE(tree, kMemTypeTree);
    TEVRA_DELETE(s_TypeTrees, kMemAnimation);
    // Lets TypeTreeOf start a new cache if a field is looked up later, and makes a second release
    // do nothing.
    s_TypeTrees = nullptr;
}
} // namespace AnimationBinder
