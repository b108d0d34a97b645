#pragma once
// Turns the curves of the clips an animation component plays into direct write targets. Each
// curve names what it animates by a transform path below the component's transform, a class and
// an attribute; the component gathers these keys from all its states into one lookup (indices in
// first-insertion order), and the binder resolves every key once against the current hierarchy
// into one BoundCurve per index. It also marks the transforms that transform channels write and
// lists the topmost of them.
//
//   CurveKeyLookup lookup;
//   int index = AnimationBinder::InsertCurveKey(lookup, key);
//   AnimationBinder::BindCurves(lookup, root, boundCurves, animatedRoots);
//   AnimationBinder::ApplyMaterialValue(boundCurves[i], 0.5f);
//
// Main thread only; nothing is logged (an unresolved key binds as kind 0).
#include <cstdint>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"

class Transform;
struct TypeRecord;

// The kinds of bound values.
enum BoundCurveKind : int32_t
{
    kBindUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindInt = 10,
    kBindDiscrete = 11,
    kBindMaterialPPtr = 12,
    kBindSpritePPtr = 13,
    kBindMaterialFloat = 14,
    kBindMaterialVector = 15,
    kBindMaterialScaleOffset = 16,
    kBindCustomFirst = 21,
    kBindCustomLast = 37,
};

// The identity of one animated value. The strings belong to the clip's curve records.
struct CurveKey
{
    const char* path = "";
    const TypeRecord* type = nullptr;
    const char* attribute = "";
    int32_t scriptInstanceID = 0; // the script asset of a script field, 0 for none
    uint32_t hash = 0;
};

struct CurveKeyHasher
{
    size_t operator()(const CurveKey& key) const { return key.hash; }
};
struct CurveKeyEqual
{
    bool operator()(const CurveKey& a, const CurveKey& b) const;
};
// Keys to curve indices, 0..n-1 in first-insertion order.
struct CurveKeyLookup
{
    CurveKeyLookup();
    core::hash_map<CurveKey, int32_t, CurveKeyHasher, CurveKeyEqual> entries;
};

// The bit of a Transform's flag word that says a transform channel writes it.
constexpr uint32_t kAnimatedTransformFlag = Object::kAnimatedTransformBit;

namespace AnimationBinder
{
// Hashes the key's path and attribute into key.hash (never 0, 1 or 2) and returns it.
uint32_t ComputeCurveKeyHash(CurveKey& key);
// The key's index, inserting it with the next index when new.
int32_t InsertCurveKey(CurveKeyLookup& lookup, const CurveKey& key);
// The index of the key, or -1.
int32_t FindCurveKey(const CurveKeyLookup& lookup, const CurveKey& key);
// One record per key of the lookup, in index order; the topmost animated transforms in roots.
void BindCurves(const CurveKeyLookup& lookup, Transform& root, dynamic_array<BoundCurve>& bound,
                dynamic_array<Transform*>& roots);
// Resolution on a found target for the GameObject, Transform and Material classes: the channels,
// activity and material attributes; a Transform's other attributes through its class bindings,
// then, like a GameObject's, through a search of the class's stored fields (float, bool, int,
// material or sprite reference at a byte offset in the object).
bool ResolveTarget(const TypeRecord* type, Object& target, const char* attribute, BoundCurve& bound);
// The search of a class's stored fields: a "float", "bool" (or boolean "UInt8") or "int" field,
// or a "PPtr<Material>" or "PPtr<Sprite>", named by a '.'-separated path from the root and kept at
// a byte offset in the object; not a transform channel's staging copy.
bool ResolveStoredField(Object& target, const char* attribute, BoundCurve& bound);
// Writes a float to a material (kinds 14-16) or through the record's class binding; false when
// it cannot be written.
bool ApplyMaterialValue(const BoundCurve& bound, float value);
// Frees the type trees the field search of Transform and GameObject keys generated (one per
// class met), at module cleanup.
void ReleaseTypeTrees();
// Whether the flag word marks the transform as animated.
bool IsAnimatedTransform(const Transform& transform);
} // namespace AnimationBinder
