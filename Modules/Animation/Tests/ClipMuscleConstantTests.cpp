/*
 * Checks how a muscle clip constant is stored: its type tree, its exact bytes, the conversion of
 * older versions and the refusal of damaged streams. A constant lives in a ChainedAllocator
 * together with its clip record and arrays, and a small holder passes both to the transfer code,
 * so one path serves writing, reading and tree generation. The usual course is to fill a constant,
 * write it, read it into a second allocator and write it again, comparing bytes. Reads go either
 * straight through the bytes or guided by a stored tree. EnsureMuscleClip must run before any
 * transfer, because the holder dereferences the constant.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Modules/Animation/skelvor/math/SkelvorValueTransfer.h"
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"
#include "Modules/Animation/Tests/MuscleClipExpectations.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/RecordStreams.h"

using skelvor::animation::ClipMuscleConstant;
using skelvor::animation::EnsureMuscleClip;
using skelvor::animation::TransferMuscleClip;
using skelvor::math::float3;
using skelvor::memory::ChainedAllocator;

// Test files are compiled in batches: their helpers get a namespace of their own.
namespace muscle_clip_tests
{
// Where the counts of an empty constant's stream lie (every array empty, no streamed words):
// the human pose, four xforms and the speed take 1260 bytes, the empty clip record 32, the six
// floats 24, the index array 804, the two value arrays 8 and the eleven flags 11 plus padding.
constexpr size_t kEmptyConstantSize = 2140;
// Before the goals come the root xform of ten floats (40 bytes), the look-at position (12) and its
// weight (16): 68.
constexpr size_t kGoalCountOffset = 68;
// The goal count and four goals of 64 bytes end at 68 + 4 + 256 = 328. The left hand starts there
// with its 40-byte xform, which gives 368.
constexpr size_t kHandDoFCountOffset = 368;
constexpr size_t kTDoFCountOffset = 832;
// The translation DoFs end at 832 + 4 + 21 * 12 = 1088. Four xforms (160) and the speed (12)
// follow, up to 1260.
constexpr size_t kStreamedCountOffset = 1260;
// Between the two counts lie the streamed count and curve count (8 bytes) and four dense fields
// (16): 1260 + 24 = 1284.
constexpr size_t kSampleCountOffset = 1284;
// The sample count, the constant clip's count and the six floats make 32 bytes: 1284 + 32 = 1316.
constexpr size_t kIndexCountOffset = 1316;
// The index count and its 200 entries take 804 bytes: 1316 + 804 = 2120. Behind the reference pose
// count at 2124 the flags run from 2128 to 2139, and one byte of padding completes 2140.
constexpr size_t kDeltaCountOffset = 2120;
constexpr size_t kReferencePoseCountOffset = 2124;

// The clip's side of the transfer: the constant under "m_MuscleClip".
struct Holder
{
    // Neither pointer is owned. The allocator holds the constant's memory and has to outlive it.
    ClipMuscleConstant* constant;
    ChainedAllocator* allocator;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferMuscleClip(transfer, *constant, *allocator, "m_MuscleClip");
    }
};


// A fresh constant in the allocator, read from bytes; false when the read failed.
bool ReadBinary(const std::vector<uint8_t>& bytes, ChainedAllocator& allocator, ClipMuscleConstant*& constant)
{
    // The constant exists with its defaults before the read starts, so it can be inspected even
    // when the read fails, and a field that the stream lacks keeps its default.
    EnsureMuscleClip(constant, 0, allocator);
    Holder holder{constant, &allocator};
    BinaryRead reader(bytes.data(), bytes.size());
    holder.Transfer(reader);
    return !reader.HasError();
}

// Matches fields by the names in the tree instead of by position, which is what lets older forms
// and the other byte order be read. The constant is made first here too, so it is not null after a
// failed read.
bool ReadChecked(const TypeTree& tree, const std::vector<uint8_t>& bytes, uint32_t options,
                 ChainedAllocator& allocator, ClipMuscleConstant*& constant)
{
    EnsureMuscleClip(constant, 0, allocator);
    SafeBinaryRead reader(tree, bytes.data(), bytes.size(), options);
    // Opens the root node of the tree, so that "m_MuscleClip" is looked up among its children.
    reader.BeginTransfer("Base", "Holder", nullptr);
    Holder holder{constant, &allocator};
    holder.Transfer(reader);
    reader.EndTransfer();
    return !reader.HasError();
}

template <class T>
void FillArray(uint32_t& count, skelvor::OffsetPtr<T>& data, ChainedAllocator& allocator, uint32_t n, float base)
{
    // The resize sets both the count and the pointer. On failure ASSERT_TRUE leaves only this
    // helper, so the caller goes on and the test is marked as failed.
    ASSERT_TRUE(skelvor::ResizeOffsetPtrArray(count, data, allocator, n));
    for (uint32_t i = 0; i < n; ++i)
    {
        // The two halves run apart from the base: with base 10, entry 2 holds 12 and 8.
        if constexpr (std::is_same_v<T, skelvor::animation::ValueDelta>)
            data[i] = {base + float(i), base - float(i)};
        else
            data[i] = static_cast<T>(base + float(i));
    }
}

// Every field away from its default, the arrays a few entries long.
ClipMuscleConstant* MakeFilledConstant(ChainedAllocator& allocator)
{
    ClipMuscleConstant* c = nullptr;
    EnsureMuscleClip(c, 0, allocator);
    // Each call gives a value not used before, first 0.75, then 1.25, so swapped fields show up
    // when bytes are compared. All of them are exact in float. C++ leaves the order of the calls
    // within one argument list open, so no test relies on which component got which value.
    float v = 0.25f;
    auto next = [&v]() { return v += 0.5f; };
    auto fillX = [&](skelvor::math::xform& x) {
        x.t = float3(next(), next(), next());
        x.q = skelvor::math::float4(next(), next(), next(), next());
        x.s = float3(next(), next(), next());
    };
    fillX(c->m_DeltaPose.m_RootX);
    c->m_DeltaPose.m_LookAtPosition = float3(next(), next(), next());
    c->m_DeltaPose.m_LookAtWeight = skelvor::math::float4(next(), next(), next(), next());
    for (auto& goal : c->m_DeltaPose.m_GoalArray)
    {
        fillX(goal.m_X);
        goal.m_WeightT = next();
        goal.m_HintT = float3(next(), next(), next());
    }
    for (auto* hand : {&c->m_DeltaPose.m_LeftHandPose, &c->m_DeltaPose.m_RightHandPose})
    {
        fillX(hand->m_GrabX);
        for (float& dof : hand->m_DoFArray)
            dof = next();
        hand->m_Grab = next();
    }
    for (float& dof : c->m_DeltaPose.m_DoFArray)
        dof = next();
    for (float3& tdof : c->m_DeltaPose.m_TDoFArray)
        tdof = float3(next(), next(), next());
    fillX(c->m_StartX);
    fillX(c->m_RightFootStartX);
    c->m_AverageSpeed = float3(next(), next(), next());
    // The record has to come from the constant's own allocator, as everything the constant points
    // to does. It is cleared before use because the arrays are resized starting from their current
    // count and pointer.
    skelvor::animation::Clip* clip = static_cast<skelvor::animation::Clip*>(allocator.Allocate(sizeof(*clip), 8));
    *clip = {};
    c->m_Clip.Set(clip);
    // Five words with the values 1000 to 1004. The round trip test looks for the last one.
    FillArray(clip->m_StreamedClip.dataSize, clip->m_StreamedClip.data, allocator, 5, 1000.0f);
    clip->m_StreamedClip.curveCount = 3;
    clip->m_DenseClip.m_FrameCount = 4;
    clip->m_DenseClip.m_SampleRate = 30.0f;
    FillArray(clip->m_DenseClip.m_SampleArraySize, clip->m_DenseClip.m_SampleArray, allocator, 4, 2.0f);
    FillArray(clip->m_ConstantClip.dataSize, clip->m_ConstantClip.data, allocator, 2, -3.0f);
    c->m_StartTime = 0.5f;
    c->m_StopTime = 2.5f;
    c->m_CycleOffset = next();
    // Every third entry is -1 and the others are seven times their index: -1, 7, 14, -1, 28 and so
    // on. Empty and used entries thus alternate along the whole table.
    for (int i = 0; i < 200; ++i)
        c->m_IndexArray[i] = i % 3 == 0 ? -1 : i * 7;
    FillArray(c->m_ValueArrayDeltaCount, c->m_ValueArrayDelta, allocator, 3, 10.0f);
    FillArray(c->m_ValueArrayReferencePoseCount, c->m_ValueArrayReferencePose, allocator, 2, 20.0f);
    c->m_LoopTime = true;
    c->m_Mirror = true;
    c->m_StartAtOrigin = false;
    c->m_HeightFromFeet = true;
    return c;
}

// Writes in the machine's own byte order through memcpy, since the offset need not be aligned for
// an int. The caller must keep the offset at least four bytes before the end.
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    memcpy(bytes.data() + offset, &value, 4);
}

int32_t GetInt32(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Stored forms of older writers, built from records of their own.
template <class T>
struct MuscleClipField
{
    // Carries the same field name as Holder, so the checked reader finds an older form where it
    // expects the constant.
    T m_MuscleClip;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MuscleClip, "m_MuscleClip");
    }
};

template <class TransferFunction>
void SetStoredVersion(TransferFunction& transfer, int16_t version)
{
    // Only some transfer functions take a version. For the others the call is left out at compile
    // time, so the records below can be used with all of them.
    if constexpr (requires { transfer.SetVersion(version); })
        transfer.SetVersion(version);
}

struct IndexOnlyConstant
{
    int16_t version = 3;
    dynamic_array<int32_t> m_IndexArray{kMemTempAlloc};
    // The tree names the record by this string, so it passes for a real constant that merely has
    // fewer fields. The other two records do the same.
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SetStoredVersion(transfer, version);
        transfer.Transfer(m_IndexArray, "m_IndexArray");
    }
};

struct LoopOnlyConstant
{
    // The two flags differ on purpose: the converted result can only be right if the loop time is
    // taken from the blend flag.
    bool m_LoopTime = false;
    bool m_LoopBlend = true;
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SetStoredVersion(transfer, 1);
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        // Two flags take two bytes, and the padding brings the record to four.
        transfer.Align();
    }
};

struct OldHumanPose
{
    // Of free length, unlike the fixed 21 entries of today's pose, so that a test can store just
    // eight.
    std::vector<float3> m_TDoFArray;
    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SetStoredVersion(transfer, 1);
        transfer.Transfer(m_TDoFArray, "m_TDoFArray");
    }
};

struct OldPoseConstant
{
    OldHumanPose m_DeltaPose;
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The outer record has the current version 3, so only the version 1 of the pose inside it
        // can cause a conversion.
        SetStoredVersion(transfer, 3);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    }
};

// Tree and bytes are made from the same record and so describe each other, as with a stored file.
// The returned constant belongs to the caller's allocator and stays valid as long as that does.
template <class Stored>
ClipMuscleConstant* ReadOlderForm(Stored& stored, ChainedAllocator& allocator)
{
    MuscleClipField<Stored> field{stored};
    TypeTree tree;
    GenerateRecordTree(field, tree);
    const std::vector<uint8_t> bytes = WriteRecord(field);
    ClipMuscleConstant* constant = nullptr;
    EXPECT_TRUE(ReadChecked(tree, bytes, kTransferNoOptions, allocator, constant));
    return constant;
}

TEST(ClipMuscleConstantTests, DefaultConstantCoversTheWholeClipWithEmptyIndexEntries)
{
    // Built without an allocator, so this shows what the constructor alone sets: no clip record
    // and no arrays.
    ClipMuscleConstant c;
    EXPECT_EQ(0.0f, c.m_StartTime);
    EXPECT_EQ(1.0f, c.m_StopTime);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(-1, c.m_IndexArray[i]) << i;
    EXPECT_TRUE(c.m_Clip.IsNull());
    EXPECT_EQ(0u, c.m_ValueArrayDeltaCount);
    EXPECT_TRUE(c.m_StartAtOrigin);
    EXPECT_TRUE(c.m_KeepOriginalPositionY);
    EXPECT_FALSE(c.m_LoopTime);
    EXPECT_EQ(1.0f, c.m_StopX.q.w);
    EXPECT_EQ(1.0f, c.m_DeltaPose.m_GoalArray[3].m_X.s.z);
}

TEST(ClipMuscleConstantTests, EnsureReservesTheStoredSizeOrTakesAnOrdinaryBlockForZero)
{
    ChainedAllocator plain(4096, kMemAnimation);
    ClipMuscleConstant* constant = nullptr;
    EnsureMuscleClip(constant, 0, plain);
    ASSERT_NE(nullptr, constant);
    ASSERT_NE(nullptr, plain.GetFirstBlock());
    // With a stored size of 0 the constant shares one block of the ordinary 4096 bytes.
    EXPECT_EQ(nullptr, plain.GetFirstBlock()->next);
    EXPECT_EQ(4096u, plain.GetFirstBlock()->capacity);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(constant) % 16);
    EXPECT_EQ(1.0f, constant->m_StopTime);
    // A clip that has its constant keeps it.
    ClipMuscleConstant* before = constant;
    // The size of 9000 is ignored because the pointer is already set. No second block may appear.
    EnsureMuscleClip(constant, 9000, plain);
    EXPECT_EQ(before, constant);
    EXPECT_EQ(nullptr, plain.GetFirstBlock()->next);

    ChainedAllocator reserved(4096, kMemAnimation);
    ClipMuscleConstant* second = nullptr;
    EnsureMuscleClip(second, 6000, reserved);
    ASSERT_NE(nullptr, second);
    // A known size gives a first block of exactly that capacity, even above the ordinary 4096, and
    // the constant lies at its very start. The arrays read later can then follow in the same
    // block.
    EXPECT_EQ(6000u, reserved.GetFirstBlock()->capacity);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(second), reserved.GetFirstBlock()->data);
}

TEST(ClipMuscleConstantTests, TypeTreeNamesTheStoredFieldsInStreamOrderWithTheirVersions)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    ClipMuscleConstant* constant = nullptr;
    EnsureMuscleClip(constant, 0, allocator);
    Holder holder{constant, &allocator};
    TypeTree tree;
    GenerateRecordTree(holder, tree);
    EXPECT_TRUE(constant->m_Clip.IsNull()); // describing the stored form makes no record
    std::vector<std::string> topLevel;
    // Despite its name this is the constant's node, the child of the holder's node, so its
    // children are the constant's fields.
    const TypeTreeIterator root = tree.Root().Children();
    ASSERT_STREQ("m_MuscleClip", root.Name());
    EXPECT_STREQ("ClipMuscleConstant", root.Type());
    EXPECT_EQ(3, root.GetNode().m_Version);
    for (TypeTreeIterator it = root.Children(); !it.IsNull(); it = it.Next())
        topLevel.push_back(std::string(it.Name()) + ":" + it.Type());
    const std::vector<std::string> expected = {
        "m_DeltaPose:HumanPose", "m_StartX:xform", "m_StopX:xform", "m_LeftFootStartX:xform",
        "m_RightFootStartX:xform", "m_AverageSpeed:float3", "m_Clip:OffsetPtr", "m_StartTime:float",
        "m_StopTime:float", "m_OrientationOffsetY:float", "m_Level:float", "m_CycleOffset:float",
        "m_AverageAngularSpeed:float", "m_IndexArray:staticvector", "m_ValueArrayDelta:vector",
        "m_ValueArrayReferencePose:vector", "m_Mirror:bool", "m_LoopTime:bool", "m_LoopBlend:bool",
        "m_LoopBlendOrientation:bool", "m_LoopBlendPositionY:bool", "m_LoopBlendPositionXZ:bool",
        "m_StartAtOrigin:bool", "m_KeepOriginalOrientation:bool", "m_KeepOriginalPositionY:bool",
        "m_KeepOriginalPositionXZ:bool", "m_HeightFromFeet:bool"};
    EXPECT_EQ(expected, topLevel);
    // The first child is the pose, which counts its versions separately from the constant's.
    EXPECT_EQ(2, root.Children().GetNode().m_Version);
    // The last flag carries the alignment, which pads the eleven single bytes before it to twelve.
    EXPECT_TRUE(root.Children().Last().GetNode().m_MetaFlag & kMetaAlignAfter);

    // Inside the pointer: the record and its three parts.
    TypeTreeIterator clip = root.Children();
    while (std::string(clip.Name()) != "m_Clip")
        clip = clip.Next();
    const TypeTreeIterator data = clip.Children();
    EXPECT_STREQ("data", data.Name());
    EXPECT_STREQ("Clip", data.Type());
    std::vector<std::string> parts;
    // Goes two levels down, through each of the three parts to its fields, and joins them as type,
    // field and field type.
    for (TypeTreeIterator it = data.Children(); !it.IsNull(); it = it.Next())
        for (TypeTreeIterator field = it.Children(); !field.IsNull(); field = field.Next())
            parts.push_back(std::string(it.Type()) + "." + field.Name() + ":" + field.Type());
    const std::vector<std::string> expectedParts = {
        "StreamedClip.data:vector",       "StreamedClip.curveCount:unsigned int", "DenseClip.m_FrameCount:int",
        "DenseClip.m_CurveCount:unsigned int", "DenseClip.m_SampleRate:float", "DenseClip.m_BeginTime:float",
        "DenseClip.m_SampleArray:vector", "ConstantClip.data:vector"};
    EXPECT_EQ(expectedParts, parts);
}

TEST(ClipMuscleConstantTests, WritingAlwaysEmitsEveryStaticVectorEntry)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    ClipMuscleConstant* constant = nullptr;
    EnsureMuscleClip(constant, 0, allocator);
    Holder holder{constant, &allocator};
    const std::vector<uint8_t> bytes = WriteRecord(holder);
    ASSERT_EQ(kEmptyConstantSize, bytes.size());
    EXPECT_EQ(4, GetInt32(bytes, kGoalCountOffset));
    EXPECT_EQ(20, GetInt32(bytes, kHandDoFCountOffset));
    EXPECT_EQ(21, GetInt32(bytes, kTDoFCountOffset));
    EXPECT_EQ(200, GetInt32(bytes, kIndexCountOffset));
    // The last of the 200 entries: it lies at 1316 + 4 + 796 = 2116, right before the delta count.
    EXPECT_EQ(-1, GetInt32(bytes, kIndexCountOffset + 4 + 4 * 199));
    // The writer made the clip record it writes.
    EXPECT_TRUE(allocator.Owns(constant->m_Clip.Get(), sizeof(skelvor::animation::Clip)));

    // A constant read from ten stored index entries still writes two hundred.
    IndexOnlyConstant stored;
    for (int32_t i = 0; i < 10; ++i)
        stored.m_IndexArray.push_back(i);
    // The stream overwrites entries 0 to 9 with their own index, and the rest keep the default -1.
    // The table is a fixed array, so its full length is written again.
    ClipMuscleConstant* read = ReadOlderForm(stored, allocator);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(9, read->m_IndexArray[9]);
    EXPECT_EQ(-1, read->m_IndexArray[10]);
    Holder again{read, &allocator};
    const std::vector<uint8_t> rewritten = WriteRecord(again);
    ASSERT_EQ(kEmptyConstantSize, rewritten.size());
    EXPECT_EQ(200, GetInt32(rewritten, kIndexCountOffset));
}

TEST(ClipMuscleConstantTests, OlderStoredVersionsAreConvertedOnReading)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    {
        SCOPED_TRACE("version 2: index entries from 48 move up by three");
        IndexOnlyConstant stored;
        stored.version = 2;
        stored.m_IndexArray.resize_initialized(200, -1);
        stored.m_IndexArray[48] = 7;
        stored.m_IndexArray[196] = 9;
        ClipMuscleConstant* c = ReadOlderForm(stored, allocator);
        ASSERT_NE(nullptr, c);
        // Entry 48 is copied to 51 and keeps its own value as well. Entry 196 goes to 199, the end
        // of the table, and 196 itself takes the -1 of entry 193. An upward copy in place would
        // overwrite values not yet moved.
        EXPECT_EQ(7, c->m_IndexArray[48]);
        EXPECT_EQ(7, c->m_IndexArray[51]);
        EXPECT_EQ(9, c->m_IndexArray[199]);
        EXPECT_EQ(-1, c->m_IndexArray[196]);
    }
    {
        SCOPED_TRACE("version 3: index entries stay");
        IndexOnlyConstant stored;
        stored.m_IndexArray.resize_initialized(200, -1);
        stored.m_IndexArray[48] = 7;
        stored.m_IndexArray[196] = 9;
        ClipMuscleConstant* c = ReadOlderForm(stored, allocator);
        ASSERT_NE(nullptr, c);
        // The same values as before, now under version 3: nothing may arrive at 51 or 199.
        EXPECT_EQ(-1, c->m_IndexArray[51]);
        EXPECT_EQ(9, c->m_IndexArray[196]);
        EXPECT_EQ(-1, c->m_IndexArray[199]);
    }
    {
        SCOPED_TRACE("version 1: the loop blend flag is the loop time flag");
        LoopOnlyConstant stored;
        ClipMuscleConstant* c = ReadOlderForm(stored, allocator);
        ASSERT_NE(nullptr, c);
        EXPECT_TRUE(c->m_LoopBlend);
        // Stored as false, so the true must come from the blend flag.
        EXPECT_TRUE(c->m_LoopTime);
    }
    {
        SCOPED_TRACE("human pose version 1: eight translation DoFs move to their places");
        OldPoseConstant stored;
        // The x values 1 to 8 number the stored entries, so each can be recognised at its new
        // place.
        for (int i = 0; i < 8; ++i)
            stored.m_DeltaPose.m_TDoFArray.push_back(float3(float(i + 1), 0.5f, -float(i + 1)));
        ClipMuscleConstant* c = ReadOlderForm(stored, allocator);
        ASSERT_NE(nullptr, c);
        const float3* t = c->m_DeltaPose.m_TDoFArray;
        // Stored entries 4, 5, 6 and 7 go to places 5, 9, 13 and 17, so the 8 of the last one is
        // found at 17. The first entry stays where it is.
        EXPECT_EQ(8.0f, t[17].x);
        EXPECT_EQ(7.0f, t[13].x);
        EXPECT_EQ(6.0f, t[9].x);
        EXPECT_EQ(5.0f, t[5].x);
        EXPECT_EQ(-5.0f, t[5].z);
        EXPECT_EQ(1.0f, t[0].x);
        for (int i : {8, 10, 11, 12, 14, 15, 16, 18, 19, 20})
        {
            EXPECT_EQ(0.0f, t[i].x) << i;
            EXPECT_EQ(0.0f, t[i].y) << i;
        }
    }
}

TEST(ClipMuscleConstantTests, BinaryRoundTripIsByteForByte)
{
    ChainedAllocator source(4096, kMemAnimation);
    ClipMuscleConstant* written = MakeFilledConstant(source);
    Holder holder{written, &source};
    const std::vector<uint8_t> bytes = WriteRecord(holder);

    // A second allocator makes sure that nothing read back still points into the memory of the
    // constant that was written.
    ChainedAllocator target(4096, kMemAnimation);
    ClipMuscleConstant* back = nullptr;
    ASSERT_TRUE(ReadBinary(bytes, target, back));
    ExpectInsideAllocator(*back, target);
    EXPECT_EQ(2.5f, back->m_StopTime);
    EXPECT_EQ(5u, back->m_Clip->m_StreamedClip.dataSize);
    EXPECT_EQ(1004u, back->m_Clip->m_StreamedClip.data[4]);
    // The third delta was filled with 10 + 2 and 10 - 2.
    EXPECT_EQ(8.0f, back->m_ValueArrayDelta[2].m_Stop);
    EXPECT_FALSE(back->m_StartAtOrigin);
    Holder again{back, &target};
    // The few values above make a failure easy to place. This comparison covers every other stored
    // field.
    EXPECT_EQ(bytes, WriteRecord(again));
}

TEST(ClipMuscleConstantTests, CheckedReadOfItsOwnTreeInEitherByteOrderGivesTheSameBytes)
{
    ChainedAllocator source(4096, kMemAnimation);
    ClipMuscleConstant* written = MakeFilledConstant(source);
    Holder holder{written, &source};
    TypeTree tree;
    GenerateRecordTree(holder, tree);
    const std::vector<uint8_t> bytes = WriteRecord(holder);
    std::vector<uint8_t> swapped = bytes;
    std::string error;
    // The swap works in place and needs the tree to know how wide each value is.
    ASSERT_TRUE(SwapStreamToBigEndian(tree, swapped, nullptr, &error)) << error;
    // If the swap had changed nothing, the second round below would merely repeat the first.
    ASSERT_NE(bytes, swapped);

    for (const bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "other byte order" : "own byte order");
        ChainedAllocator target(4096, kMemAnimation);
        ClipMuscleConstant* back = nullptr;
        ASSERT_TRUE(ReadChecked(tree, swap ? swapped : bytes, swap ? uint32_t(kTransferSwapEndian) : 0u, target, back));
        ExpectInsideAllocator(*back, target);
        Holder again{back, &target};
        // Writing uses the machine's own order, so both rounds must end in the same unswapped
        // bytes.
        EXPECT_EQ(bytes, WriteRecord(again));
    }
}

TEST(ClipMuscleConstantTests, TruncatedStreamsAreRefusedOrReadWithoutLeavingTheAllocator)
{
    ChainedAllocator source(4096, kMemAnimation);
    ClipMuscleConstant* written = MakeFilledConstant(source);
    Holder holder{written, &source};
    TypeTree tree;
    GenerateRecordTree(holder, tree);
    const std::vector<uint8_t> bytes = WriteRecord(holder);
    LogCapture capture;
    // Tries every length from nothing to one byte short of the whole, each time with fresh
    // allocators, so the cut falls inside every field, count and array once.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
        ChainedAllocator target(4096, kMemAnimation);
        ClipMuscleConstant* back = nullptr;
        // Every byte is needed, the final padding too.
        EXPECT_FALSE(ReadBinary(cut, target, back)) << length;
        // Even a refused read may leave arrays half done, but whatever the constant points to by
        // then must lie in its allocator.
        ExpectInsideAllocator(*back, target);
        ChainedAllocator checkedTarget(4096, kMemAnimation);
        ClipMuscleConstant* checked = nullptr;
        EXPECT_FALSE(ReadChecked(tree, cut, 0, checkedTarget, checked)) << length;
        ExpectInsideAllocator(*checked, checkedTarget);
        // One bad length is enough to report. Going on would repeat much the same failure for
        // thousands of lengths.
        if (HasFailure())
            break;
    }
}

TEST(ClipMuscleConstantTests, CountsFarPastTheDataAreRefusedBeforeAnythingIsAllocated)
{
    ChainedAllocator source(4096, kMemAnimation);
    ClipMuscleConstant* empty = nullptr;
    EnsureMuscleClip(empty, 0, source);
    Holder holder{empty, &source};
    TypeTree tree;
    GenerateRecordTree(holder, tree);
    const std::vector<uint8_t> good = WriteRecord(holder);
    ASSERT_EQ(kEmptyConstantSize, good.size());

    struct Damage
    {
        const char* what;
        size_t offset;
        int32_t count;
    };
    // The counts are negative or so large that a size worked out in 32 bits goes wrong: 0x40000000
    // words of four bytes are 2^32, which wraps to 0 and would look as if it fitted.
    const Damage damages[] = {
        {"goal count", kGoalCountOffset, 0x7FFFFFFF},
        {"hand DoF count", kHandDoFCountOffset, 0x10000000},
        {"translation DoF count", kTDoFCountOffset, -1},
        {"streamed words", kStreamedCountOffset, 0x40000000},
        {"dense samples", kSampleCountOffset, 0x7FFFFFFF},
        {"index entries", kIndexCountOffset, 0x20000000},
        {"value deltas", kDeltaCountOffset, 0x7FFFFFF0},
        {"reference pose", kReferencePoseCountOffset, INT32_MIN},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        // Starts from the good bytes each time, so exactly one count is wrong.
        std::vector<uint8_t> bytes = good;
        PutInt32(bytes, damage.offset, damage.count);
        {
            LogCapture capture;
            ChainedAllocator target(4096, kMemAnimation);
            ClipMuscleConstant* back = nullptr;
            EXPECT_FALSE(ReadBinary(bytes, target, back));
            EXPECT_TRUE(capture.Contains("invalid element count")) << capture.Text();
            ExpectInsideAllocator(*back, target);
            // Nothing past the constant's own ordinary block was asked for.
            EXPECT_EQ(nullptr, target.GetFirstBlock()->next);
        }
        {
            LogCapture capture;
            ChainedAllocator target(4096, kMemAnimation);
            ClipMuscleConstant* back = nullptr;
            EXPECT_FALSE(ReadChecked(tree, bytes, 0, target, back));
            EXPECT_FALSE(capture.Text().empty());
            ExpectInsideAllocator(*back, target);
            // The reader guided by the tree may word its message in its own way, but it must not
            // ask for memory on the strength of a bad count either.
            EXPECT_EQ(nullptr, target.GetFirstBlock()->next);
        }
    }
}
} // namespace muscle_clip_tests
