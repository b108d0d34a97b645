// The common list of animated values of several clips: shared slots, each clip's curve index per
// slot, constant transform values kept apart, and the value constant's descriptors.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
using namespace skelvor::animation;

// The terminating null isn't hashed, since strlen stops before it. Paths and attribute names go
// through this same function both when a key is built and when a test checks the result, so the
// two hashes can be compared directly.
uint32_t SetNameHash(const char* text)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), text, std::strlen(text)));
}

// The attribute picks the kind of transform curve and so how many curves the binding takes: in the
// tests below 1 fills a position slot (3 curves), 2 a quaternion rotation (4), 3 a scale (3) and 4
// an Euler rotation (3).
GenericBinding SetTransformKey(const char* path, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = SetNameHash(path);
    binding.attribute = attribute;
    binding.typeID = kClassIDTransform;
    return binding;
}

// Unlike a transform key, the attribute here is a hashed property name, and the binding takes one
// curve. Callers set isIntCurve or isPPtrCurve afterwards to turn it into an integer or a
// reference.
GenericBinding SetFloatKey(const char* path, const char* attribute, int32_t classID = kClassIDLight)
{
    GenericBinding binding;
    binding.path = SetNameHash(path);
    binding.attribute = SetNameHash(attribute);
    binding.typeID = classID;
    return binding;
}

// Owns the clips that the tests create. A built binding keeps pointers to its clips, so each test
// destroys its binding in the body, before TearDown destroys the clips.
class AnimationSetBindingTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }

    // A clip whose first `animated` curves are animated and the rest constant with these values,
    // loaded as a file holds it: with room reserved for its baked data.
    AnimationClip* MakeClip(std::vector<GenericBinding> bindings, uint32_t animated, std::vector<float> constants)
    {
        // This clip is only the source for writing. The one returned is a second object read back
        // from the written bytes; both go into m_Clips so that TearDown destroys them.
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Clips.push_back(clip);
        clip->EnsureMuscleClip();
        // The reserved size follows the bounds in the stored form: a marker finds it.
        const float marker = 12345.5f;
        // The marker is the last float of the bounds, so the four bytes after it in the written
        // data are the reserved size. The value has to be one that doesn't turn up earlier in the
        // bytes, because the search below stops at the first match.
        clip->SetBounds(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, marker)));
        skelvor::memory::ChainedAllocator& allocator = clip->GetClipAllocator();
        Clip* data = static_cast<Clip*>(allocator.Allocate(sizeof(Clip), 8));
        *data = {};
        // This counts curves, not bindings: one animated position needs 3, and a float plus a
        // position needs 4. Constant curves are numbered on from here, so constants[0] is curve
        // number `animated`.
        data->m_StreamedClip.curveCount = animated;
        if (!constants.empty())
        {
            float* values = static_cast<float*>(allocator.Allocate(constants.size() * sizeof(float), 4));
            for (size_t i = 0; i < constants.size(); ++i)
                values[i] = constants[i];
            data->m_ConstantClip.data.Set(values);
            data->m_ConstantClip.dataSize = static_cast<uint32_t>(constants.size());
        }
        clip->GetMuscleClipForWrite()->m_Clip.Set(data);
        for (const GenericBinding& binding : bindings)
            clip->GetClipBindingConstant().genericBindings.push_back(binding);

        BinaryWrite writer;
        clip->VirtualTransfer(writer);
        std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        size_t at = std::string::npos;
        // Ends up one past the marker: a match at byte 60 gives 64. Once a match is found the loop
        // condition fails, so later matches are ignored.
        for (size_t i = 0; i + 4 <= bytes.size() && at == std::string::npos; ++i)
            at = std::memcmp(bytes.data() + i, &marker, 4) == 0 ? i + 4 : at;
        EXPECT_LT(at + 4, bytes.size());
        // As much as the stored bytes after the size can fill.
        const uint32_t reserve = static_cast<uint32_t>(bytes.size() - at - 4);
        // Overwritten in place, so the length and the position of everything after it stay the
        // same.
        std::memcpy(bytes.data() + at, &reserve, 4);
        AnimationClip* read = CreateObjectFromCode<AnimationClip>();
        m_Clips.push_back(read);
        BinaryRead reader(bytes.data(), bytes.size());
        read->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        EXPECT_NE(nullptr, read->GetMuscleClip());
        // The integer flag lives in memory only: the bindings as given.
        read->GetClipBindingConstant().genericBindings.clear();
        // The order must be that of the source clip, because a binding's first curve index is the
        // sum of the curves of the bindings before it.
        for (const GenericBinding& binding : bindings)
            read->GetClipBindingConstant().genericBindings.push_back(binding);
        return read;
    }

    // Entries may be null. The caller owns the result and must give it back through Destroy with
    // m_Allocator. The pointer array itself is gone once this call is over.
    AnimationSetBinding* Build(std::vector<const AnimationClip*> clips)
    {
        return AnimationSetBinding::Create(clips.data(), clips.size(), m_Allocator);
    }

    skelvor::memory::HeapAllocator m_Allocator{kMemAnimation};
    std::vector<AnimationClip*> m_Clips;
};

TEST_F(AnimationSetBindingTest, TwoClipsAnimatingOnePositionShareOneSlotWithTheirOwnCurveIndices)
{
    // The first clip has a float before the position, so its position starts at curve 1.
    const AnimationClip* first = MakeClip({SetFloatKey("Lamp", "m_Intensity"), SetTransformKey("Arm", 1)}, 4, {});
    const AnimationClip* second = MakeClip({SetTransformKey("Arm", 1)}, 3, {});
    AnimationSetBinding* binding = Build({first, second});
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(1u, binding->transformCount);
    EXPECT_EQ(1u, binding->animatedTransformCount);
    EXPECT_EQ(SetNameHash("Arm"), binding->transformBindings[0].path);
    const AnimationSet& set = *binding->animationSet;
    ASSERT_EQ(2u, set.clipCount);
    // The float takes curve 0, so the position covers curves 1 to 3 in the first clip and 0 to 2
    // in the second, though both use slot 0.
    EXPECT_EQ(1, set.clips[0].positions[0]);
    EXPECT_EQ(0, set.clips[1].positions[0]);
    EXPECT_EQ(0, set.clips[0].floats[0]);
    EXPECT_EQ(-1, set.clips[1].floats[0]) << "the second clip has no curve for the float";
    EXPECT_EQ(4, set.clips[0].curveCount);
    EXPECT_EQ(3, set.clips[1].curveCount);
    EXPECT_EQ(1u, binding->floatCount);
    EXPECT_EQ(-1, set.gravityWeightIndex) << "no float named GravityWeight";
    EXPECT_EQ(4, set.layerCount);
    EXPECT_EQ(0, set.rootMotion);
    AnimationSetBinding::Destroy(binding, m_Allocator);
}

TEST_F(AnimationSetBindingTest, AConstantEqualInEveryClipIsListedAfterTheAnimatedOnesAndADifferenceAnimatesIt)
{
    // "Base" scale is constant (2, 2, 2) in both clips; "Arm" position animated.
    const AnimationClip* a = MakeClip({SetTransformKey("Arm", 1), SetTransformKey("Base", 3)}, 3, {2, 2, 2});
    // The last value differs from 2 by about 5e-7, which is under the 1e-6 tolerance, so the scale
    // still counts as equal.
    const AnimationClip* b = MakeClip({SetTransformKey("Arm", 1), SetTransformKey("Base", 3)}, 3, {2, 2, 2.0000005f});
    AnimationSetBinding* same = Build({a, b});
    ASSERT_EQ(2u, same->transformCount);
    EXPECT_EQ(1u, same->animatedTransformCount);
    EXPECT_EQ(SetNameHash("Arm"), same->transformBindings[0].path);
    EXPECT_EQ(SetNameHash("Base"), same->transformBindings[1].path) << "the constant one comes after";
    // One value for each component of the scale, stored once for both clips.
    ASSERT_EQ(3u, same->constantValueCount);
    EXPECT_EQ(2.0f, same->constantValues[0]);
    // The position takes curves 0 to 2, so the scale starts at 3.
    EXPECT_EQ(3, same->animationSet->clips[1].scales[0]) << "the constant curve still has its index";
    AnimationSetBinding::Destroy(same, m_Allocator);

    const AnimationClip* c = MakeClip({SetTransformKey("Arm", 1), SetTransformKey("Base", 3)}, 3, {2, 2, 2.00001f});
    AnimationSetBinding* differing = Build({a, c});
    EXPECT_EQ(2u, differing->animatedTransformCount) << "a difference above 1e-6 animates it";
    // The whole scale moves to the animated part, although only its z value differs by about 1e-5.
    EXPECT_EQ(0u, differing->constantValueCount);
    AnimationSetBinding::Destroy(differing, m_Allocator);
}

TEST_F(AnimationSetBindingTest, EulerAndQuaternionCurvesOfOnePathShareOneRotationSlot)
{
    GenericBinding euler = SetTransformKey("Head", 4);
    euler.customType = 3; // its rotation order
    const AnimationClip* quaternion = MakeClip({SetTransformKey("Head", 2)}, 4, {});
    const AnimationClip* eulers = MakeClip({euler}, 3, {});
    AnimationSetBinding* binding = Build({quaternion, eulers});
    EXPECT_EQ(1u, binding->transformCount);
    const AnimationSet& set = *binding->animationSet;
    // Each clip fills only the index of the form it has and leaves the other at -1, which tells
    // the two apart within the shared slot.
    EXPECT_EQ(0, set.clips[0].rotations[0]);
    EXPECT_EQ(-1, set.clips[0].eulers[0]);
    EXPECT_EQ(-1, set.clips[1].rotations[0]);
    EXPECT_EQ(0, set.clips[1].eulers[0]);
    EXPECT_EQ(3, set.clips[1].eulerOrders[0]);
    AnimationSetBinding::Destroy(binding, m_Allocator);
}

TEST_F(AnimationSetBindingTest, ValuesAreDescribedByTypeAndReferencesFollowTheIntegers)
{
    GenericBinding order = SetFloatKey("Body", "m_SortingOrder", kClassIDMeshRenderer);
    order.isIntCurve = 1;
    GenericBinding material = SetFloatKey("Body", "m_Materials.Array.data[0]", kClassIDMeshRenderer);
    material.isPPtrCurve = 1;
    // Curves follow the binding order: material 0, GravityWeight 1, sorting order 2, m_Range 3,
    // scale 4 to 6, seven in all.
    AnimationClip* clip =
        MakeClip({material, SetFloatKey("Lamp", "GravityWeight"), order, SetFloatKey("Lamp", "m_Range"), SetTransformKey("Arm", 3)}, 7, {});
    // Set on the loaded clip, so it doesn't pass through the stored form. Curve 11 lies beyond the
    // seven bound curves, which lets the curve count below show that this array is taken into
    // account.
    clip->GetMuscleClipForWrite()->m_IndexArray[5] = 11;
    AnimationSetBinding* binding = Build({clip, nullptr});
    EXPECT_EQ(2u, binding->floatCount);
    EXPECT_EQ(1u, binding->discreteCount);
    EXPECT_EQ(1u, binding->referenceCount);
    const AnimationSet& set = *binding->animationSet;
    EXPECT_EQ(1, set.rootMotion) << "a root-motion entry of the index array is set";
    EXPECT_EQ(12, set.clips[0].curveCount) << "1 + the largest index-array entry";
    EXPECT_EQ(0, set.clips[0].discretes[1]) << "the reference after the one integer";
    EXPECT_EQ(1, set.clips[0].discreteIsReference[1]);
    EXPECT_EQ(2, set.clips[0].discretes[0]);
    EXPECT_EQ(0, set.clips[0].discreteIsReference[0]);
    // Two floats, then two discretes, then one scale: a transform slot is one value here, not
    // three.
    ASSERT_EQ(5u, set.valueConstant->count);
    EXPECT_EQ(kAnimationSetFloat, set.valueConstant->values[0].type);
    EXPECT_EQ(kAnimationSetDiscrete, set.valueConstant->values[2].type);
    // The index counts within the type: value 3 is the second discrete, the reference.
    EXPECT_EQ(1u, set.valueConstant->values[3].index);
    EXPECT_EQ(kAnimationSetScale, set.valueConstant->values[4].type);
    EXPECT_EQ(SetNameHash("Arm"), set.valueConstant->values[4].id);
    // An assertion, because a -1 would be used as an array index on the next line.
    ASSERT_GE(set.gravityWeightIndex, 0);
    EXPECT_EQ(SetNameHash("GravityWeight"), set.valueConstant->values[set.gravityWeightIndex].id);
    EXPECT_EQ(nullptr, set.clips[1].positions) << "a missing clip leaves its entry empty";
    EXPECT_EQ(nullptr, set.clips[1].clip);
    AnimationSetBinding::Destroy(binding, m_Allocator);
}

TEST_F(AnimationSetBindingTest, AClipWithoutBakedDataAddsNoBindingsAndShortConstantsCountAsAnimated)
{
    AnimationClip* bare = CreateObjectFromCode<AnimationClip>();
    m_Clips.push_back(bare);
    // The binding is there but the clip has no muscle clip, so "Arm" must not show up among the
    // transforms.
    bare->GetClipBindingConstant().genericBindings.push_back(SetTransformKey("Arm", 1));
    // Constant, but the baked data holds only one of its three values.
    const AnimationClip* shortConstants = MakeClip({SetTransformKey("Leg", 1)}, 0, {1.0f});
    AnimationSetBinding* binding = Build({bare, shortConstants});
    // The entry keeps its clip pointer but gets no index arrays, whereas a null clip leaves both
    // empty.
    EXPECT_EQ(bare, binding->animationSet->clips[0].clip);
    EXPECT_EQ(nullptr, binding->animationSet->clips[0].positions);
    ASSERT_EQ(1u, binding->transformCount);
    EXPECT_EQ(SetNameHash("Leg"), binding->transformBindings[0].path);
    EXPECT_EQ(1u, binding->animatedTransformCount);
    EXPECT_EQ(0u, binding->constantValueCount);
    AnimationSetBinding::Destroy(binding, m_Allocator);
}
} // namespace
