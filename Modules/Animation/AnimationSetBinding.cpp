/*
 * Merges the curve bindings of several clips into one set of slots and records, for each clip,
 * which of its curves feeds which slot. Create walks the clips' bindings twice: the first pass
 * gathers their union in a hash map and marks each binding animated or constant, then the union is
 * sorted and numbered, and the second pass looks each binding up again to fill the per-clip index
 * tables. Both passes advance a running curve number by the binding's component count, so they
 * must step alike. The output arrays and structs come from the caller's allocator, while the
 * working containers are temporary. Destroy gives the memory back and needs that same allocator.
 */
#include "Modules/Animation/AnimationSetBinding.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Utilities/CRC32.h"

using namespace skelvor::animation;

namespace
{
constexpr uint32_t kSetPositionAttribute = 1;
constexpr uint32_t kSetRotationAttribute = 2;
constexpr uint32_t kSetScaleAttribute = 3;
constexpr uint32_t kSetEulerAttribute = 4;
// Constant values closer than this are the same in every clip.
constexpr float kSetConstantTolerance = 1e-6f;
// Of a muscle constant's index array, the entries of root motion.
constexpr int kSetRootMotionIndexCount = 14;

// The numeric order matters, as SortsBefore puts the larger state first. An entry moves from new
// to constant or animated, and from constant to animated, but not back; once the first pass of
// Create is over no entry is new.
enum SetBindingState : int32_t
{
    kSetStateNew = 0,
    kSetStateConstant = 2,
    kSetStateAnimated = 3,
};

// Only for these bindings is the attribute one of the channel numbers above. For the others it is
// an identifier such as the CRC-32 that Create looks for, so the type has to be tested before the
// attribute is read as a channel.
bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.typeID == kClassIDTransform;
}

bool IsRotationAttribute(uint32_t attribute)
{
    return attribute == kSetRotationAttribute || attribute == kSetEulerAttribute;
}

// Euler curves and quaternion curves of one path drive one rotation.
uint32_t SortedAttribute(uint32_t attribute)
{
    return attribute == kSetEulerAttribute ? kSetRotationAttribute : attribute;
}

// The number of consecutive float curves a binding takes up. Create adds it up to find where each
// binding starts: a position, a quaternion rotation and a plain float start at curves 0, 3 and 7,
// and the next binding at 8. A wrong count here would shift every later binding of the clip.
uint32_t ComponentCount(const GenericBinding& binding)
{
    if (!IsTransformBinding(binding))
        return 1;
    switch (binding.attribute)
    {
        case kSetPositionAttribute:
        case kSetScaleAttribute:
        case kSetEulerAttribute: return 3;
        case kSetRotationAttribute: return 4;
        default: return 1;
    }
}

// Null when the ID does not lead to a ScriptAsset.
ScriptingClassPtr ScriptClassOf(int32_t instanceID)
{
    PPtr<Object> pointer;
    pointer.SetInstanceID(instanceID);
    const ScriptAsset* script = DynamicObjectCast<ScriptAsset>(static_cast<Object*>(pointer));
    return script != nullptr ? script->GetClass() : nullptr;
}

// Different instance IDs still match when both script assets give the same class. An ID of 0
// matches only another 0, and a script whose class cannot be found matches only its own ID.
bool SameScript(const GenericBinding& a, const GenericBinding& b)
{
    const int32_t first = a.script.GetInstanceID();
    const int32_t second = b.script.GetInstanceID();
    if (first == second)
        return true;
    if (first == 0 || second == 0)
        return false;
    ScriptingClassPtr klass = ScriptClassOf(first);
    return klass != nullptr && klass == ScriptClassOf(second);
}

struct SetBindingHash
{
    size_t operator()(const GenericBinding& binding) const
    {
        // Bindings that SetBindingEqual holds equal must hash alike, so both rotation attributes
        // give one constant. It is what the general formula yields for the quaternion attribute: 2
        // * 65537 = 0x20002. Type and script are left out of the hash, and the comparison tells
        // such bindings apart.
        const uint32_t attribute =
            IsRotationAttribute(binding.attribute) ? 0x20002u : binding.attribute * 65537u;
        return binding.path ^ attribute;
    }
};

struct SetBindingEqual
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        // For a rotation, customType is the Euler order (Create copies it to eulerOrders), which
        // must not split one rotation into two slots. For other bindings it is part of the
        // identity.
        const bool rotations = IsRotationAttribute(a.attribute) && IsRotationAttribute(b.attribute);
        return a.path == b.path && (a.attribute == b.attribute || rotations) && a.typeID == b.typeID &&
               a.isPPtrCurve == b.isPPtrCurve && (rotations || a.customType == b.customType) && SameScript(a, b);
    }
};

// What the map keeps per distinct binding. The index stays -1 for a binding that gets no slot. The
// constants have room for a quaternion, the widest binding, and count only while the state is
// constant.
struct SetBindingEntry
{
    int32_t type = kAnimationSetNone;
    int32_t index = -1;
    int32_t state = kSetStateNew;
    float constants[4] = {};
};

typedef core::hash_map<GenericBinding, SetBindingEntry, SetBindingHash, SetBindingEqual> SetBindingMap;

struct SortedBinding
{
    GenericBinding binding;
    SetBindingEntry* entry;
};

// Animated before constant; transform bindings first, by channel and path; the others by class,
// kind of curve, custom binding, path, script and attribute.
bool SortsBefore(const SortedBinding& x, const SortedBinding& y)
{
    // Only transform bindings can be constant, so the overall order is animated transforms, then
    // all other bindings, then constant transforms. Create relies on the animated transforms
    // coming before the constant ones.
    if (x.entry->state != y.entry->state)
        return x.entry->state > y.entry->state;
    const GenericBinding& a = x.binding;
    const GenericBinding& b = y.binding;
    const bool aTransform = IsTransformBinding(a);
    const bool bTransform = IsTransformBinding(b);
    if (aTransform != bTransform)
        return aTransform;
    if (aTransform)
    {
        // Comparing the channel before the path keeps all positions together, then rotations, then
        // scales. Euler and quaternion rotations compare as one channel.
        if (SortedAttribute(a.attribute) != SortedAttribute(b.attribute))
            return SortedAttribute(a.attribute) < SortedAttribute(b.attribute);
        return a.path < b.path;
    }
    if (a.typeID != b.typeID)
        return a.typeID < b.typeID;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return SortedAttribute(a.attribute) < SortedAttribute(b.attribute);
}

// What one clip's baked data says about its curves.
struct ClipCurves
{
    // Null for a missing clip or one without muscle data; both passes of Create skip such a clip,
    // and bindings is then null too.
    const ClipMuscleConstant* muscle = nullptr;
    const AnimationClipBindingConstant* bindings = nullptr;
    uint32_t animatedCount = 0; // streamed and dense curves; the rest are constant
    uint32_t constantCount = 0;
    const float* constants = nullptr;
};

// The pointers refer to the clip's own data and nothing is copied. If the muscle constant holds no
// clip data, the counts stay 0 and constants stays null, which makes Create treat all its bindings
// as animated.
ClipCurves CurvesOf(const AnimationClip* clip)
{
    ClipCurves curves;
    curves.muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr;
    if (curves.muscle == nullptr)
        return curves;
    curves.bindings = &clip->GetClipBindingConstant();
    if (const Clip* data = curves.muscle->m_Clip.Get())
    {
        curves.animatedCount = data->m_StreamedClip.curveCount + data->m_DenseClip.m_CurveCount;
        curves.constantCount = data->m_ConstantClip.dataSize;
        curves.constants = data->m_ConstantClip.data.Get();
    }
    return curves;
}

// The memory is raw: no constructor runs, so the caller has to fill every element. A count of 0
// gives null without asking the allocator, and the alignment is at least 4 bytes even for 16-bit
// elements.
template <class T>
T* AllocateArray(RuntimeBaseAllocator& allocator, size_t count)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(allocator.Allocate(count * sizeof(T), alignof(T) < 4 ? 4 : alignof(T)));
}

// Copies the bytes without running constructors, so T has to be a type that can be copied that
// way. An empty source gives null.
template <class T>
T* CopyArray(RuntimeBaseAllocator& allocator, const dynamic_array<T>& source)
{
    T* copy = AllocateArray<T>(allocator, source.size());
    if (copy != nullptr)
        std::memcpy(static_cast<void*>(copy), source.data(), source.size() * sizeof(T));
    return copy;
}

int16_t* FilledArray(RuntimeBaseAllocator& allocator, size_t count, int16_t value)
{
    int16_t* array = AllocateArray<int16_t>(allocator, count);
    for (size_t i = 0; i < count; ++i)
        array[i] = value;
    return array;
}

// Curve indices beyond 16 bits are no curve the tables can name.
int16_t CurveIndex(uint32_t curve)
{
    // 32767 is the last curve that fits; 32768 becomes -1, the same value the tables hold for a
    // slot the clip has no curve for.
    return curve <= 0x7FFFu ? static_cast<int16_t>(curve) : int16_t(-1);
}
} // namespace

AnimationSetBinding* AnimationSetBinding::Create(const AnimationClip* const* clips, size_t clipCount,
                                                 RuntimeBaseAllocator& allocator)
{
    dynamic_array<ClipCurves> curves(kMemTempAlloc);
    curves.resize_initialized(clipCount);
    AnimationSet* set = static_cast<AnimationSet*>(allocator.Allocate(sizeof(AnimationSet), alignof(AnimationSet)));
    *set = AnimationSet{};
    set->clipCount = static_cast<uint32_t>(clipCount);
    set->clips = AllocateArray<AnimationSetClip>(allocator, clipCount);
    set->gravityWeightIndex = -1;
    set->layerCount = 4;
    for (size_t i = 0; i < clipCount; ++i)
    {
        // The array comes unconstructed from the allocator, so each element is given its defaults
        // before anything is read from it. A null clips array leaves every entry with a null clip.
        set->clips[i] = AnimationSetClip{};
        set->clips[i].clip = clips != nullptr ? clips[i] : nullptr;
        curves[i] = CurvesOf(set->clips[i].clip);
        if (const ClipMuscleConstant* muscle = curves[i].muscle)
        {
            // One root motion entry other than -1, in any of the clips, is enough to set the flag
            // for the whole set.
            for (int k = 0; k < kSetRootMotionIndexCount; ++k)
                set->rootMotion |= muscle->m_IndexArray[k] != -1 ? 1 : 0;
        }
    }

    // The union of the bindings, each animated or constant with the same values in every clip.
    SetBindingMap map(kMemTempAlloc);
    map.reserve(64);
    for (const ClipCurves& clip : curves)
    {
        if (clip.muscle == nullptr)
            continue;
        // The clip's curves are numbered through in binding order, animated ones first and
        // constants after them, so this running number alone tells which part a binding falls in.
        uint32_t curve = 0;
        for (const GenericBinding& binding : clip.bindings->genericBindings)
        {
            const uint32_t components = ComponentCount(binding);
            // An insert for a binding already in the map returns the existing entry, so the clips
            // share it. The key stays the one met first: if one clip keys a rotation with
            // quaternions and a later one with Euler angles, the set lists the quaternion binding.
            SetBindingEntry& entry = map.insert(binding, SetBindingEntry()).first->second;
            const bool constant = curve >= clip.animatedCount && IsTransformBinding(binding);
            // Offset into the constant values: with 10 animated curves, a rotation at curve 13
            // starts at constant 3 and needs at least 7 of them. For an animated curve the
            // unsigned subtraction wraps round, but the result is then not used, as the test below
            // checks the constant flag first.
            const uint32_t first = curve - clip.animatedCount;
            // A constant whose values the baked data does not hold counts as animated.
            const bool held = constant && first + components <= clip.constantCount && clip.constants != nullptr;
            // This is final for the entry: neither branch below acts on one that is already
            // animated, whatever later clips hold.
            if (!constant || !held)
            {
                entry.state = kSetStateAnimated;
            }
            else if (entry.state == kSetStateNew)
            {
                entry.state = kSetStateConstant;
                // The first clip that holds the constant sets the reference that later clips are
                // compared with, not with each other. Values of 0, 0.0000008 and -0.0000008 in
                // three clips therefore remain constant, though the last two differ by more than
                // the tolerance.
                for (uint32_t k = 0; k < components; ++k)
                    entry.constants[k] = clip.constants[first + k];
            }
            else if (entry.state == kSetStateConstant)
            {
                for (uint32_t k = 0; k < components; ++k)
                {
                    if (std::fabs(entry.constants[k] - clip.constants[first + k]) > kSetConstantTolerance)
                        entry.state = kSetStateAnimated;
                }
            }
            curve += components;
        }
    }

    dynamic_array<SortedBinding> sorted(kMemTempAlloc);
    sorted.reserve(map.size());
    // The entries are pointed to inside the map, so nothing may be inserted from here on; the
    // second pass only looks bindings up.
    for (auto& pair : map)
        sorted.push_back(SortedBinding{pair.first, &pair.second});
    std::sort(sorted.begin(), sorted.end(), &SortsBefore);

    // Slots by type in sorted order; object references after the integers.
    int32_t positions = 0, rotations = 0, scales = 0, floats = 0, integers = 0, references = 0;
    // Numbering in sorted order gives animated transforms the low slots of their channel: with two
    // animated positions and one constant, the animated ones get 0 and 1 and the constant one 2.
    for (SortedBinding& item : sorted)
    {
        const GenericBinding& binding = item.binding;
        SetBindingEntry& entry = *item.entry;
        if (IsTransformBinding(binding))
        {
            switch (binding.attribute)
            {
                case kSetPositionAttribute: entry.type = kAnimationSetPosition, entry.index = positions++; break;
                case kSetRotationAttribute:
                case kSetEulerAttribute: entry.type = kAnimationSetRotation, entry.index = rotations++; break;
                case kSetScaleAttribute: entry.type = kAnimationSetScale, entry.index = scales++; break;
                default: entry.type = kAnimationSetNone, entry.index = -1; break;
            }
        }
        else if (binding.isPPtrCurve != 0)
        {
            // References share the discrete slots but follow the integers, whose number is known
            // only when this loop ends; the next loop numbers them. With 3 integers and 2
            // references, the references get slots 3 and 4.
            continue;
        }
        else if (binding.isIntCurve != 0)
        {
            entry.type = kAnimationSetDiscrete, entry.index = integers++;
        }
        else if (GenericAnimationBindingCache::IsHumanCurve(binding))
        {
            // Human curves get no slot, and as no list below accepts this type, they appear
            // neither in the lists nor in the clip tables.
            entry.type = kAnimationSetNone, entry.index = -1;
        }
        else
        {
            entry.type = kAnimationSetFloat, entry.index = floats++;
        }
    }
    for (SortedBinding& item : sorted)
    {
        if (!IsTransformBinding(item.binding) && item.binding.isPPtrCurve != 0)
            item.entry->type = kAnimationSetDiscrete, item.entry->index = integers + references++;
    }

    // The lists are filled in the same sorted order in which the slots were numbered, so the place
    // of a float, integer or reference in its list matches its slot. The value table below depends
    // on that.
    dynamic_array<GenericBinding> floatList(kMemTempAlloc), integerList(kMemTempAlloc), referenceList(kMemTempAlloc);
    dynamic_array<AnimationSetTransformBinding> transformList(kMemTempAlloc);
    dynamic_array<SetBindingEntry*> transformEntries(kMemTempAlloc);
    dynamic_array<float> constantList(kMemTempAlloc);
    uint32_t animatedTransforms = 0;
    for (const SortedBinding& item : sorted)
    {
        const GenericBinding& binding = item.binding;
        const SetBindingEntry& entry = *item.entry;
        if (IsTransformBinding(binding))
        {
            // Channels the set has no slot for are left out.
            if (entry.type == kAnimationSetNone)
                continue;
            transformList.push_back(AnimationSetTransformBinding{binding.path, binding.attribute});
            transformEntries.push_back(item.entry);
            // As the animated transforms come first, the list size at the last of them is their
            // number. Constants are appended without gaps, so a reader has to step by channel
            // width: a constant position followed by a constant quaternion takes 3 + 4 = 7 floats.
            if (entry.state == kSetStateAnimated)
                animatedTransforms = static_cast<uint32_t>(transformList.size());
            else
                constantList.insert(constantList.end(), entry.constants, entry.constants + ComponentCount(binding));
        }
        else if (binding.isPPtrCurve != 0)
        {
            // Has to be tested before the discrete type, which references carry as well.
            referenceList.push_back(binding);
        }
        else if (entry.type == kAnimationSetDiscrete)
        {
            integerList.push_back(binding);
        }
        else if (entry.type == kAnimationSetFloat)
        {
            floatList.push_back(binding);
        }
    }

    // Each clip's curve for each slot.
    for (size_t i = 0; i < clipCount; ++i)
    {
        const ClipCurves& clip = curves[i];
        AnimationSetClip& out = set->clips[i];
        if (clip.muscle == nullptr)
            continue;
        const size_t discretes = static_cast<size_t>(integers + references);
        // Everything starts at -1, meaning this clip has no curve for the slot; only the Euler
        // orders and reference flags start at 0. Rotations and Euler angles have a table each over
        // the same slots, and a binding fills just one of them.
        out.positions = FilledArray(allocator, static_cast<size_t>(positions), -1);
        out.rotations = FilledArray(allocator, static_cast<size_t>(rotations), -1);
        out.eulers = FilledArray(allocator, static_cast<size_t>(rotations), -1);
        out.eulerOrders = FilledArray(allocator, static_cast<size_t>(rotations), 0);
        out.scales = FilledArray(allocator, static_cast<size_t>(scales), -1);
        out.floats = FilledArray(allocator, static_cast<size_t>(floats), -1);
        out.discretes = FilledArray(allocator, discretes, -1);
        out.discreteIsReference = FilledArray(allocator, discretes, 0);
        // Points into the clip's own array, so the clip must outlive the set, and Destroy leaves
        // this pointer alone.
        out.pptrCurveMapping = clip.bindings->pptrCurveMapping.data();
        uint32_t curve = 0;
        uint32_t animatedEnd = 0;
        for (const GenericBinding& binding : clip.bindings->genericBindings)
        {
            const uint32_t components = ComponentCount(binding);
            // The lookup cannot fail, since the first pass inserted every binding of this same
            // clip.
            auto found = map.find(binding);
            const SetBindingEntry& entry = found->second;
            // Only the first curve of a binding is stored; its other components are the curves
            // right after it.
            const int16_t index = CurveIndex(curve);
            if (entry.index >= 0)
            {
                switch (entry.type)
                {
                    case kAnimationSetFloat: out.floats[entry.index] = index; break;
                    case kAnimationSetDiscrete:
                        out.discretes[entry.index] = index;
                        out.discreteIsReference[entry.index] = binding.isPPtrCurve != 0 ? 1 : 0;
                        break;
                    case kAnimationSetPosition: out.positions[entry.index] = index; break;
                    case kAnimationSetRotation:
                        if (binding.attribute == kSetEulerAttribute)
                        {
                            out.eulers[entry.index] = index;
                            out.eulerOrders[entry.index] = binding.customType;
                        }
                        else
                        {
                            out.rotations[entry.index] = index;
                        }
                        break;
                    case kAnimationSetScale: out.scales[entry.index] = index; break;
                    default: break;
                }
            }
            // Ends up just past the last binding that starts among the animated curves. Constant
            // curves do not move it.
            if (curve < clip.animatedCount)
                animatedEnd = curve + components;
            curve += components;
        }
        // The count has to reach past the animated curves and also past every curve the muscle
        // constant refers to, which may be a constant one. With animated curves ending at 12 and a
        // largest index of 14, the count is 15; with neither it is 0.
        int32_t largest = -1;
        for (int32_t entry : clip.muscle->m_IndexArray)
            largest = std::max(largest, entry);
        out.curveCount = std::max(static_cast<int32_t>(animatedEnd), largest + 1);
    }

    // One value per slot: floats, integers, references, then the transform channels.
    dynamic_array<AnimationSetValue> values(kMemTempAlloc);
    // The table is still empty here, so its size before each push is also the float's slot.
    for (const GenericBinding& binding : floatList)
        values.push_back(AnimationSetValue{binding.attribute, kAnimationSetFloat, static_cast<uint32_t>(values.size())});
    for (size_t k = 0; k < integerList.size(); ++k)
        values.push_back(AnimationSetValue{integerList[k].attribute, kAnimationSetDiscrete, static_cast<uint32_t>(k)});
    for (size_t k = 0; k < referenceList.size(); ++k)
        values.push_back(AnimationSetValue{referenceList[k].attribute, kAnimationSetDiscrete,
                                           static_cast<uint32_t>(integerList.size() + k)});
    // For a transform the id is the path, not the attribute; the channel can be told only from the
    // type. Several values may thus share an id.
    for (size_t k = 0; k < transformList.size(); ++k)
        values.push_back(AnimationSetValue{transformList[k].path, static_cast<uint32_t>(transformEntries[k]->type),
                                           static_cast<uint32_t>(transformEntries[k]->index)});
    const uint32_t gravityWeight = Crc32::Finalize(Crc32::Update(Crc32::Init(), "GravityWeight", 13));
    // Floats fill the front of the value table, so k is both the place in the table and the float
    // slot. Only they are searched, because a transform's id is a path hash. Without a match the
    // index stays at -1.
    for (size_t k = 0; k < floatList.size(); ++k)
    {
        if (values[k].id == gravityWeight)
        {
            set->gravityWeightIndex = static_cast<int32_t>(k);
            break;
        }
    }
    set->valueConstant = static_cast<AnimationSetValueConstant*>(
        allocator.Allocate(sizeof(AnimationSetValueConstant), alignof(AnimationSetValueConstant)));
    set->valueConstant->count = static_cast<uint32_t>(values.size());
    set->valueConstant->values = CopyArray(allocator, values);

    AnimationSetBinding* result =
        static_cast<AnimationSetBinding*>(allocator.Allocate(sizeof(AnimationSetBinding), alignof(AnimationSetBinding)));
    *result = AnimationSetBinding{};
    // The first animatedTransformCount transform bindings are animated; the rest are constant and
    // have their values, in the same order, in constantValues.
    result->floatCount = static_cast<uint32_t>(floatList.size());
    result->floatBindings = CopyArray(allocator, floatList);
    result->discreteCount = static_cast<uint32_t>(integerList.size());
    result->discreteBindings = CopyArray(allocator, integerList);
    result->referenceCount = static_cast<uint32_t>(referenceList.size());
    result->referenceBindings = CopyArray(allocator, referenceList);
    result->animatedTransformCount = animatedTransforms;
    result->transformCount = static_cast<uint32_t>(transformList.size());
    result->transformBindings = CopyArray(allocator, transformList);
    result->constantValueCount = static_cast<uint32_t>(constantList.size());
    result->constantValues = CopyArray(allocator, constantList);
    result->animationSet = set;
    return result;
}

// Null is accepted and does nothing. Inner arrays are released before the struct that points to
// them, as the pointers could not be read afterwards. No destructors run, and the clips themselves
// are not touched.
void AnimationSetBinding::Destroy(AnimationSetBinding* binding, RuntimeBaseAllocator& allocator)
{
    if (binding == nullptr)
        return;
    allocator.Deallocate(binding->floatBindings);
    allocator.Deallocate(binding->discreteBindings);
    allocator.Deallocate(binding->referenceBindings);
    allocator.Deallocate(binding->transformBindings);
    allocator.Deallocate(binding->constantValues);
    if (AnimationSet* set = binding->animationSet)
    {
        for (uint32_t i = 0; i < set->clipCount; ++i)
        {
            AnimationSetClip& clip = set->clips[i];
            // These eight are the arrays Create allocates per clip; an array added there has to be
            // added here as well.
            for (int16_t* array : {clip.positions, clip.rotations, clip.eulers, clip.eulerOrders, clip.scales,
                                   clip.floats, clip.discretes, clip.discreteIsReference})
                allocator.Deallocate(array);
        }
        allocator.Deallocate(set->clips);
        if (set->valueConstant != nullptr)
            allocator.Deallocate(set->valueConstant->values);
        allocator.Deallocate(set->valueConstant);
        allocator.Deallocate(set);
    }
    allocator.Deallocate(binding);
}
