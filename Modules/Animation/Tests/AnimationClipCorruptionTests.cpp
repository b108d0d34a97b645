// Damaged clip streams: cut at every byte, element counts past the data, packed rotation curves
// whose bit sizes no item can have. Each is refused by its reader, leaves a clip that can still be
// asked its range, written and destroyed, and never leaves the muscle clip pointing outside the
// clip's own allocator.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipCurveTransfer.h"
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Modules/Animation/Tests/MuscleClipExpectations.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

// Test files are compiled in batches: their helpers get a namespace of their own.
namespace clip_corruption_tests
{
// Distinctive values that find their fields in a written stream.
constexpr float kFloatKeyMarker = 0.3125f;
constexpr const char* kRotationPath = "Hull/Turret";

class AnimationClipCorruptionTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }

    AnimationClip* NewClip()
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Clips.push_back(clip);
        return clip;
    }

    // A small clip with one of each kind of data: a rotation curve (packed when compressed), a
    // position curve, a float curve of three keys and an event.
    AnimationClip* SmallClip(bool compressed)
    {
        AnimationClip* clip = NewClip();
        clip->SetName("Recoil");
        clip->SetCompressed(compressed);
        QuaternionCurve rotation;
        rotation.path = kRotationPath;
        for (float time : {0.0f, 0.25f, 0.5f})
        {
            KeyframeTpl<Quaternionf> key = clip_transfer::NewKey<Quaternionf>();
            key.time = time;
            key.value = Quaternionf(std::sin(time * 0.5f), 0.0f, 0.0f, std::cos(time * 0.5f));
            rotation.curve.GetArray().push_back(key);
        }
        clip->GetRotationCurves().push_back(rotation);
        Vector3Curve position;
        position.path = "Hull/Turret/Barrel";
        KeyframeTpl<Vector3f> key = clip_transfer::NewKey<Vector3f>();
        key.value = Vector3f(0.0f, 0.0f, -0.4f);
        position.curve.GetArray().push_back(key);
        clip->GetPositionCurves().push_back(position);
        FloatCurve light;
        light.path = "Hull/Turret/Flash";
        light.attribute = "m_Intensity";
        for (float time : {kFloatKeyMarker, 0.375f, 0.5f})
            light.curve.GetArray().push_back(Keyframe(time, 4.0f));
        clip->GetFloatCurves().push_back(light);
        AnimationEvent event;
        event.time = 0.1f;
        event.functionName = "Fire";
        clip->GetEvents().push_back(event);
        return clip;
    }

    static std::vector<uint8_t> Write(AnimationClip& clip)
    {
        BinaryWrite writer;
        clip.VirtualTransfer(writer);
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }

    static TypeTree OwnTree(AnimationClip& clip)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        clip.VirtualTransfer(generate);
        return tree;
    }

    // Reads the bytes into a fresh clip with the plain or the checked reader; true when the
    // reader took them without an error. The clip is then woken as a load would, and must still
    // answer, write and keep its muscle clip inside its allocator.
    bool Read(const std::vector<uint8_t>& bytes, const TypeTree* tree, AnimationClip*& clip)
    {
        clip = NewClip();
        bool ok;
        if (tree != nullptr)
        {
            SafeBinaryRead reader(*tree, bytes.data(), bytes.size());
            clip->VirtualTransfer(reader);
            ok = !reader.HasError();
        }
        else
        {
            BinaryRead reader(bytes.data(), bytes.size());
            clip->VirtualTransfer(reader);
            ok = !reader.HasError();
        }
        clip->AwakeFromLoad(kAwakeFromLoadFromFile);
        const std::pair<float, float> range = clip->GetRange();
        EXPECT_FALSE(std::isnan(range.first) || std::isnan(range.second));
        Write(*clip);
        if (const skelvor::animation::ClipMuscleConstant* muscle = clip->GetMuscleClip())
            ExpectInsideAllocator(*muscle, clip->GetClipAllocator());
        return ok;
    }

    std::vector<AnimationClip*> m_Clips;
};

size_t FindBytes(const std::vector<uint8_t>& bytes, const void* pattern, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(pattern);
    for (size_t at = 0; at + size <= bytes.size(); ++at)
        if (memcmp(bytes.data() + at, p, size) == 0)
            return at;
    return std::string::npos;
}

int32_t GetInt32(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    memcpy(bytes.data() + offset, &value, 4);
}

size_t Aligned(size_t offset)
{
    return (offset + 3) & ~size_t(3);
}

// Where the packed rotation curve's vectors lie: its path (length-prefixed, padded), then the
// times (item count, byte count, bytes, bit size), the quaternions (item count, byte count,
// bytes), the slopes (item count, range, start, byte count, bytes, bit size).
struct PackedCurveOffsets
{
    size_t timesCount;
    size_t timesBytes;
    size_t timesBitSize;
    size_t valuesBytes;
    size_t slopesBitSize;
};

PackedCurveOffsets FindPackedCurve(const std::vector<uint8_t>& bytes)
{
    std::string prefixed(4, '\0');
    const int32_t length = static_cast<int32_t>(strlen(kRotationPath));
    memcpy(prefixed.data(), &length, 4);
    prefixed += kRotationPath;
    const size_t path = FindBytes(bytes, prefixed.data(), prefixed.size());
    EXPECT_NE(std::string::npos, path);
    PackedCurveOffsets o{};
    o.timesCount = Aligned(path + prefixed.size());
    o.timesBytes = o.timesCount + 4;
    o.timesBitSize = Aligned(o.timesBytes + 4 + size_t(GetInt32(bytes, o.timesBytes)));
    const size_t valuesCount = Aligned(o.timesBitSize + 1);
    o.valuesBytes = valuesCount + 4;
    const size_t slopesCount = Aligned(o.valuesBytes + 4 + size_t(GetInt32(bytes, o.valuesBytes)));
    const size_t slopesBytes = slopesCount + 12;
    o.slopesBitSize = Aligned(slopesBytes + 4 + size_t(GetInt32(bytes, slopesBytes)));
    return o;
}

TEST_F(AnimationClipCorruptionTest, AStreamCutAtAnyByteIsRefusedByEveryReader)
{
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
        AnimationClip* source = SmallClip(compressed);
        const std::vector<uint8_t> bytes = Write(*source);
        const TypeTree tree = OwnTree(*source);
        AnimationClip* whole = nullptr;
        ASSERT_TRUE(Read(bytes, &tree, whole));
        ASSERT_TRUE(Read(bytes, nullptr, whole));
        LogCapture capture;
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
            AnimationClip* clip = nullptr;
            EXPECT_FALSE(Read(cut, nullptr, clip)) << "plain reader, " << length << " bytes";
            EXPECT_FALSE(Read(cut, &tree, clip)) << "checked reader, " << length << " bytes";
            if (HasFailure())
                break;
            // Keeps the clips of a long loop from piling up until the test ends.
            for (int i = 0; i < 2; ++i)
            {
                DestroySingleObject(m_Clips.back());
                m_Clips.pop_back();
            }
        }
    }
}

TEST_F(AnimationClipCorruptionTest, CountsPastTheDataAreRefusedWithAClearError)
{
    struct Case
    {
        const char* what;
        bool compressed;
        int32_t count;
        // Where the count lies in the clip's stream.
        size_t (*find)(const std::vector<uint8_t>& bytes);
    };
    const Case cases[] = {
        {"float curve keys", false, 0x7FFFFFFF,
         [](const std::vector<uint8_t>& bytes) {
             return FindBytes(bytes, &kFloatKeyMarker, sizeof(float)) - 4;
         }},
        {"float curve keys, negative", false, -3,
         [](const std::vector<uint8_t>& bytes) {
             return FindBytes(bytes, &kFloatKeyMarker, sizeof(float)) - 4;
         }},
        {"packed key time bytes", true, 0x40000000,
         [](const std::vector<uint8_t>& bytes) { return FindPackedCurve(bytes).timesBytes; }},
        {"packed rotation bytes", true, 0x7FFFFFF0,
         [](const std::vector<uint8_t>& bytes) { return FindPackedCurve(bytes).valuesBytes; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip* source = SmallClip(c.compressed);
        std::vector<uint8_t> bytes = Write(*source);
        const TypeTree tree = OwnTree(*source);
        const size_t at = c.find(bytes);
        ASSERT_LT(at, bytes.size());
        ASSERT_LT(0, GetInt32(bytes, at)) << "the count found is a count";
        PutInt32(bytes, at, c.count);
        for (const TypeTree* reader : {static_cast<const TypeTree*>(nullptr), &tree})
        {
            LogCapture capture;
            AnimationClip* clip = nullptr;
            EXPECT_FALSE(Read(bytes, reader, clip)) << (reader ? "checked" : "plain");
            EXPECT_FALSE(capture.Text().empty()) << "the refusal is logged";
            for (const FloatCurve& curve : clip->GetFloatCurves())
                EXPECT_LE(curve.curve.GetKeyCount(), 3u) << "no keys made up from the count";
        }
    }
}

TEST_F(AnimationClipCorruptionTest, APackedCurveWhoseItemsCannotBeThatWideReadsAsAnEmptyCurve)
{
    struct Case
    {
        const char* what;
        size_t PackedCurveOffsets::*field;
        uint8_t bitSize;
    };
    const Case cases[] = {
        {"key times of 33 bits", &PackedCurveOffsets::timesBitSize, 33},
        {"key times of 255 bits", &PackedCurveOffsets::timesBitSize, 255},
        {"slopes of 40 bits", &PackedCurveOffsets::slopesBitSize, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip* source = SmallClip(true);
        std::vector<uint8_t> bytes = Write(*source);
        const TypeTree tree = OwnTree(*source);
        const PackedCurveOffsets offsets = FindPackedCurve(bytes);
        ASSERT_EQ(3, GetInt32(bytes, offsets.timesCount)) << "the packed curve holds the three keys";
        ASSERT_GE(32, bytes[offsets.*c.field]) << "a real bit size sits there";
        bytes[offsets.*c.field] = c.bitSize;
        for (const TypeTree* reader : {static_cast<const TypeTree*>(nullptr), &tree})
        {
            LogCapture capture;
            AnimationClip* clip = nullptr;
            Read(bytes, reader, clip);
            ASSERT_EQ(1u, clip->GetRotationCurves().size());
            EXPECT_EQ(0u, clip->GetRotationCurves()[0].curve.GetKeyCount()) << "nothing read from the packed bits";
            EXPECT_EQ(kRotationPath, clip->GetRotationCurves()[0].path);
            EXPECT_TRUE(capture.Contains("does not hold its items")) << capture.Text();
            // The rest of the clip is whole.
            ASSERT_EQ(1u, clip->GetFloatCurves().size());
            EXPECT_EQ(3u, clip->GetFloatCurves()[0].curve.GetKeyCount());
            EXPECT_EQ(1u, clip->GetEvents().size());
        }
    }
}
TEST_F(AnimationClipCorruptionTest, AMuscleClipSizeTheStreamCannotFillReservesNothing)
{
    AnimationClip* source = SmallClip(false);
    // Bounds whose extent's last float finds the reserved size right after it.
    const float marker = 12345.5f;
    source->SetBounds(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, marker)));
    std::vector<uint8_t> bytes = Write(*source);
    const TypeTree tree = OwnTree(*source);
    const size_t at = FindBytes(bytes, &marker, sizeof(float)) + 4;
    ASSERT_LT(at, bytes.size());
    PutInt32(bytes, at, int32_t(0xF0000000u));
    for (const TypeTree* reader : {static_cast<const TypeTree*>(nullptr), &tree})
    {
        LogCapture capture;
        AnimationClip* clip = nullptr;
        EXPECT_TRUE(Read(bytes, reader, clip)) << "the clip itself loads";
        EXPECT_TRUE(capture.Contains("more than its")) << capture.Text();
        ASSERT_NE(nullptr, clip->GetMuscleClip());
        // Only the allocator's ordinary blocks were made.
        for (const auto* block = clip->GetClipAllocator().GetFirstBlock(); block != nullptr; block = block->next)
            EXPECT_GE(size_t(1) << 16, block->capacity);
        EXPECT_EQ(3u, clip->GetFloatCurves()[0].curve.GetKeyCount());
    }
}
} // namespace clip_corruption_tests
