// The animation clip: its range over curves, object-reference keys, events and the muscle clip,
// its motion queries, the messages and callbacks it sends, and its stored form in every reader,
// older versions included.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipCurveTransfer.h"
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Serves as an event time that sorts after every finite key, to show that such an event leaves the
// end of the range alone.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The fixture owns the clips made by NewClip and destroys them after the test. A test that
// destroys a clip itself must create it with CreateObjectFromCode instead, or TearDown would
// destroy the same object a second time.
class AnimationClipTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }

    AnimationClip* NewClip(const char* name = "Clip")
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(name);
        m_Clips.push_back(clip);
        return clip;
    }

    // Runs the clip's own transfer with a binary writer. The bytes are copied out because the
    // writer, and its buffer with it, goes at the end of the call. The options select the layout,
    // so a reader of these bytes needs the same ones.
    static std::vector<uint8_t> Write(AnimationClip& clip, uint32_t options = 0)
    {
        BinaryWrite writer(options);
        clip.VirtualTransfer(writer);
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }

    // Describes the layout by running the same transfer that writes the data, so tree and stream
    // agree as long as both are made with the same options and from a clip in the same state.
    static TypeTree OwnTree(AnimationClip& clip, uint32_t options = 0)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree, options);
        clip.VirtualTransfer(generate);
        return tree;
    }

    std::vector<AnimationClip*> m_Clips;
};

// Keys keep the order given and take twice their time as value, so a key at 1.5 holds 3. Path and
// type stay at their defaults; tests that need a class set the type afterwards.
FloatCurve FloatKeys(std::initializer_list<float> times, const char* attribute = "m_Value")
{
    FloatCurve curve;
    curve.attribute = attribute;
    for (float time : times)
        curve.curve.GetArray().push_back(Keyframe(time, time * 2.0f));
    return curve;
}

// Each key is a unit quaternion turning by its time in radians about the y axis. The half angle
// goes into the components: time 0.5 gives y = sin(0.25), about 0.247, and w = cos(0.25), about
// 0.969.
QuaternionCurve RotationKeys(std::initializer_list<float> times, const char* path = "Body")
{
    QuaternionCurve curve;
    curve.path = path;
    for (float time : times)
    {
        KeyframeTpl<Quaternionf> key = clip_transfer::NewKey<Quaternionf>();
        key.time = time;
        key.value = Quaternionf(0.0f, std::sin(time * 0.5f), 0.0f, std::cos(time * 0.5f));
        // The y slope grows with the time and w is never zero, so slopes lost or mixed up between
        // keys would show in a byte comparison of two written clips.
        key.inSlope = key.outSlope = Quaternionf(0.0f, 0.25f * time, 0.0f, -0.125f);
        curve.curve.GetArray().push_back(key);
    }
    return curve;
}
} // namespace

TEST_F(AnimationClipTest, TheRangeCoversCurvesObjectKeysAndTheOuterEvents)
{
    struct Case
    {
        const char* what;
        bool legacy;
        std::vector<float> floatKeys;
        std::vector<float> pptrKeys; // times of one object-reference curve
        std::vector<float> events;
        bool muscleTimes; // a muscle clip from 0.5 to 3
        float begin, end;
    };
    // Expected ranges are the union of the sources that count. With a key at 2 and the default
    // muscle clip of 0 to 1, a non-legacy clip spans 0 to 2. With events at 0.5, 9 and 1.5, the 9
    // in the middle is passed over and the end is 1.5. With no source at all the answer is 0 to 1,
    // not an empty range.
    const Case cases[] = {
        {"legacy, nothing", true, {}, {}, {}, false, 0.0f, 1.0f},
        {"legacy, one float key at 2", true, {2.0f}, {}, {}, false, 2.0f, 2.0f},
        {"non-legacy, default muscle clip", false, {2.0f}, {}, {}, false, 0.0f, 2.0f},
        {"non-legacy, muscle clip 0.5 to 3", false, {}, {}, {}, true, 0.5f, 3.0f},
        {"legacy ignores the muscle clip", true, {}, {}, {}, true, 0.0f, 1.0f},
        {"an object key at 1 ends 1/30 later", true, {}, {1.0f}, {}, false, 1.0f, 1.0f + 1.0f / 30.0f},
        {"an event at +infinity extends nothing", true, {0.5f, 2.0f}, {}, {0.25f, kInfinity}, false, 0.25f, 2.0f},
        {"only the first and last event count", true, {1.0f}, {}, {0.5f, 9.0f, 1.5f}, false, 0.5f, 1.5f},
    };
    for (const Case& c : cases)
    {
        AnimationClip* clip = NewClip(c.what);
        clip->SetLegacy(c.legacy);
        // The rate sets how long an object key lasts: one frame, here 1/30 second, which gives the
        // end of 1 + 1/30 for the key at 1.
        clip->SetSampleRate(30.0f);
        if (!c.floatKeys.empty())
        {
            FloatCurve curve;
            for (float time : c.floatKeys)
                curve.curve.GetArray().push_back(Keyframe(time, 0.0f));
            clip->GetFloatCurves().push_back(curve);
        }
        if (!c.pptrKeys.empty())
        {
            PPtrCurve curve;
            for (float time : c.pptrKeys)
                curve.curve.push_back(PPtrKeyframe{time, PPtr<Object>()});
            clip->GetPPtrCurves().push_back(curve);
        }
        for (float time : c.events)
        {
            AnimationEvent event;
            event.time = time;
            clip->GetEvents().push_back(event);
        }
        // What reading does: every read clip has a muscle clip, a default one (0 to 1) at least.
        clip->EnsureMuscleClip();
        // This has to follow EnsureMuscleClip: until a muscle clip exists, GetMuscleClipForWrite
        // returns null and these writes would go through a null pointer.
        if (c.muscleTimes)
        {
            clip->GetMuscleClipForWrite()->m_StartTime = 0.5f;
            clip->GetMuscleClipForWrite()->m_StopTime = 3.0f;
        }
        // Waking comes after all the edits because it is what makes GetRange look at the data
        // again; changes made later would not show in the answer.
        clip->AwakeFromLoad(kAwakeFromLoadFromFile);
        const std::pair<float, float> range = clip->GetRange();
        EXPECT_FLOAT_EQ(c.begin, range.first) << c.what;
        EXPECT_FLOAT_EQ(c.end, range.second) << c.what;
    }
}

TEST_F(AnimationClipTest, AClipThatNeverWokeAnswersZeroAndTheRangeStaysCachedUntilItWakes)
{
    // CreateObjectFromCode would wake the clip as part of creation. Building it in two steps,
    // allocation and then registration, gives a clip with an instance ID that has not been woken
    // yet.
    AnimationClip* clip = NewObjectUnregistered<AnimationClip>();
    Object::AllocateInstanceIDAndRegister(clip);
    m_Clips.push_back(clip);
    clip->SetLegacy(true);
    clip->GetFloatCurves().push_back(FloatKeys({1.0f, 4.0f}));
    // The curve already holds keys at 1 and 4, yet the answer is zero to zero: GetRange does not
    // work the range out by itself before the first wake.
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), clip->GetRange());
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(std::make_pair(1.0f, 4.0f), clip->GetRange());
    // Editing the key array directly does not tell the clip about the change, so the old end of 4
    // stays until the next wake brings 6.
    clip->GetFloatCurves()[0].curve.GetArray().back().time = 6.0f;
    EXPECT_EQ(std::make_pair(1.0f, 4.0f), clip->GetRange()) << "cached";
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(std::make_pair(1.0f, 6.0f), clip->GetRange());
}

TEST_F(AnimationClipTest, MotionQueriesWithAndWithoutAMuscleClip)
{
    // A clip made from code has no muscle clip, and each motion query has to answer zero or false
    // without one.
    AnimationClip* clip = NewClip();
    EXPECT_EQ(0.0f, clip->GetApparentSpeed());
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_EQ(0.0f, clip->GetDuration());
    EXPECT_FALSE(clip->IsHumanMotion());
    EXPECT_EQ(nullptr, clip->GetMuscleClip()) << "none yet";

    // Read from a file without a muscle clip: the default one answers.
    std::vector<uint8_t> bytes = Write(*clip);
    AnimationClip* read = NewClip("Read");
    BinaryRead reader(bytes.data(), bytes.size());
    read->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(1.0f, read->GetDuration());
    // The two accessors differ here: GetMuscleClip returns null for a clip whose stream reserved
    // no space, while GetMuscleClipForWrite below still hands out the default one that the queries
    // use. The duration of 1 comes from its times of 0 to 1.
    EXPECT_EQ(nullptr, read->GetMuscleClip()) << "no space was reserved for it";

    skelvor::animation::ClipMuscleConstant& muscle = *read->GetMuscleClipForWrite();
    // The vector (3, 0, 4) has length 5. The angular speed of 2 contributes 1 to the factor (1 +
    // 1), so the apparent speed is 10.
    muscle.m_AverageSpeed = skelvor::math::float3(3.0f, 0.0f, 4.0f);
    muscle.m_AverageAngularSpeed = 2.0f;
    muscle.m_LoopTime = true;
    EXPECT_FLOAT_EQ(10.0f, read->GetApparentSpeed()) << "5 x (1 + 1)";
    EXPECT_TRUE(read->IsLooping());
    EXPECT_FALSE(read->IsHumanMotion());
    // Entries 13 and 14 lie on either side of the limit: a value in 13 changes nothing, the same
    // value in 14 makes the clip human motion.
    muscle.m_IndexArray[13] = 4;
    EXPECT_FALSE(read->IsHumanMotion()) << "the first 14 entries do not count";
    muscle.m_IndexArray[14] = 4;
    EXPECT_TRUE(read->IsHumanMotion());

    const dynamic_array<int32_t> ids = read->CollectClipIDs();
    // A single clip is its own only motion, so the list holds just its own instance ID.
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(read->GetInstanceID(), ids[0]);
}

TEST_F(AnimationClipTest, AnAnimatorCurveWithoutAHumanNameIsNoHumanMotion)
{
    // The build carries no human curve names: no animator curve names a human curve.
    AnimationClip* clip = NewClip();
    FloatCurve curve = FloatKeys({0.0f}, "LeftArm Stretch");
    // The animator type is what makes the curve a candidate for human motion at all, so the
    // negative answer comes from the attribute name and not from a missing type.
    curve.type = ResolveStoredClassID(kClassIDAnimator);
    clip->GetFloatCurves().push_back(curve);
    EXPECT_FALSE(clip->IsHumanMotion());
}

TEST_F(AnimationClipTest, TheClipChangedCallbackHearsAwakeAndDestruction)
{
    // Static, because the callback is a lambda without captures and could not reach a local
    // vector. It outlives the test body, hence the clear before use in case the test runs
    // repeatedly in one process.
    static std::vector<std::pair<AnimationClip*, bool>> s_Calls;
    s_Calls.clear();
    AnimationClip::SetClipChangedCallback(
        [](AnimationClip* clip, AnimationClip::StateListNode& states) { s_Calls.emplace_back(clip, states.IsLinked()); });
    // Created outside NewClip because the test destroys it below.
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    s_Calls.clear(); // the creation's own awake
    AnimationClip::StateListNode playing;
    // Linking a node into the clip's state list stands in for a state that plays the clip. It is
    // what makes the list passed to the callback report itself as linked.
    playing.InsertBefore(clip->GetClipStateList());
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    DestroySingleObject(clip);
    // The callback is set on the class, not on one clip, so it would go on recording the clips of
    // later tests if it stayed in place.
    AnimationClip::SetClipChangedCallback(nullptr);
    ASSERT_EQ(2u, s_Calls.size());
    EXPECT_EQ(clip, s_Calls[0].first);
    EXPECT_TRUE(s_Calls[0].second) << "with the playing state";
    // On destruction the callback gets null in place of the clip, so a receiver cannot identify
    // the clip from the first argument and has to work from the state list.
    EXPECT_EQ(nullptr, s_Calls[1].first) << "the clip goes";
    EXPECT_FALSE(playing.IsLinked()) << "the state's node was unlinked";
}

TEST_F(AnimationClipTest, ChangeCallbacksHearTheClipGoOnceAndEndDetached)
{
    static std::vector<int> s_Events;
    s_Events.clear();
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    ChangeCallback registration;
    // The registration names the list it joins, the user data handed back on each call, and the
    // function. The vector travels as user data, which is why the lambda casts it back.
    registration.Assign(ChangeCallback(&clip->GetChangeCallbacks(), &s_Events,
                                       [](void* events, int event) { static_cast<std::vector<int>*>(events)->push_back(event); }));
    DestroySingleObject(clip);
    EXPECT_EQ((std::vector<int>{kChangeCallbackOwnerDestroyed}), s_Events);
    // The registration outlives the clip in this scope. A null list shows that it no longer refers
    // to the list that was destroyed with its owner.
    EXPECT_EQ(nullptr, registration.GetList());
}

TEST_F(AnimationClipTest, AnUncompressedClipRoundTripsByteForByteInEveryReader)
{
    AnimationClip* clip = NewClip("Walk");
    clip->SetLegacy(true);
    clip->SetSampleRate(30.0f);
    clip->SetWrapMode(2);
    clip->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    clip->GetRotationCurves().push_back(RotationKeys({0.0f, 0.5f, 1.25f}));
    Vector3Curve position;
    position.path = "Body/Turret";
    KeyframeTpl<Vector3f> key = clip_transfer::NewKey<Vector3f>();
    key.value = Vector3f(1, 2, 3);
    position.curve.GetArray().push_back(key);
    clip->GetPositionCurves().push_back(position);
    // The three float curves cover the three ways a class can be stored: no type, written as class
    // ID -1; a type that is registered; and an ID that no registered type has.
    FloatCurve untyped = FloatKeys({0.0f, 1.0f}, "m_Intensity");
    FloatCurve typed = FloatKeys({0.5f}, "m_Enabled");
    typed.type = TypeManager::Get().FindTypeByClassID(kClassIDAnimation);
    FloatCurve unknown = FloatKeys({0.25f}, "m_Strange");
    // An ID without a class resolves to a placeholder type that carries the ID. That lets a clip
    // be loaded and written again without losing the reference to a class this build does not
    // know.
    unknown.type = ResolveStoredClassID(31337);
    clip->GetFloatCurves().push_back(untyped);
    clip->GetFloatCurves().push_back(typed);
    clip->GetFloatCurves().push_back(unknown);
    AnimationEvent event;
    event.time = 0.75f;
    event.functionName = "Stomp";
    event.data = "left";
    event.floatParameter = 1.5f;
    event.intParameter = 7;
    clip->GetEvents().push_back(event);

    const std::vector<uint8_t> written = Write(*clip);
    const TypeTree tree = OwnTree(*clip);
    // The swap works on a copy and follows the type tree, since reversing bytes requires knowing
    // where each field starts and how wide it is. The original bytes stay as the reference for the
    // comparison below.
    std::vector<uint8_t> swapped = written;
    std::string error;
    ASSERT_TRUE(SwapStreamToBigEndian(tree, swapped, nullptr, &error)) << error;
    struct Case
    {
        const char* reader;
        const std::vector<uint8_t>* bytes;
        uint32_t options;
        bool checked;
    };
    // The opposite byte order is tried with the checked reader only, which is told through
    // kTransferSwapEndian to turn the values back.
    const Case cases[] = {
        {"plain", &written, 0, false},
        {"checked", &written, 0, true},
        {"checked, other byte order", &swapped, kTransferSwapEndian, true},
    };
    for (const Case& c : cases)
    {
        AnimationClip* read = NewClip();
        if (c.checked)
        {
            SafeBinaryRead reader(tree, c.bytes->data(), c.bytes->size(), c.options);
            read->VirtualTransfer(reader);
            ASSERT_FALSE(reader.HasError()) << c.reader;
        }
        else
        {
            BinaryRead reader(c.bytes->data(), c.bytes->size());
            read->VirtualTransfer(reader);
            ASSERT_FALSE(reader.HasError()) << c.reader;
        }
        // Writing the clip again and comparing whole streams covers every stored field at once.
        // The swapped case is compared with the unswapped bytes too, because the clip in memory
        // must be the same whatever order it was read from.
        EXPECT_EQ(written, Write(*read)) << c.reader;
        EXPECT_STREQ("Walk", read->GetName()) << c.reader;
        ASSERT_EQ(3u, read->GetFloatCurves().size()) << c.reader;
        // Curves keep their stored order, so indices 0, 1 and 2 are the untyped, typed and unknown
        // curve.
        EXPECT_EQ(nullptr, read->GetFloatCurves()[0].type) << "classID -1: no type";
        EXPECT_EQ(typed.type, read->GetFloatCurves()[1].type);
        ASSERT_NE(nullptr, read->GetFloatCurves()[2].type);
        EXPECT_EQ(31337, read->GetFloatCurves()[2].type->persistentTypeID) << "a placeholder keeps its ID";
        ASSERT_EQ(1u, read->GetEvents().size());
        EXPECT_EQ("Stomp", read->GetEvents()[0].functionName);
        EXPECT_EQ(7, read->GetEvents()[0].intParameter);
        ASSERT_EQ(1u, read->GetRotationCurves().size());
        EXPECT_EQ(3u, read->GetRotationCurves()[0].curve.GetKeyCount());
    }
}

TEST_F(AnimationClipTest, AnUncompressedStreamHoldsNoCompressedCurvesAndWritingLeavesAMuscleClip)
{
    // An empty name keeps the offset simple: 4 bytes of length and no characters, then three flag
    // bytes padded to 4, which puts the rotation curve count at byte 8.
    AnimationClip* clip = NewClip("");
    clip->GetRotationCurves().push_back(RotationKeys({0.0f}));
    // This has to be checked before Write, since writing itself gives the clip a muscle clip.
    // Transferring out therefore changes the clip, not only the stream.
    ASSERT_EQ(nullptr, clip->GetMuscleClipForWrite());
    const std::vector<uint8_t> bytes = Write(*clip);
    EXPECT_NE(nullptr, clip->GetMuscleClipForWrite()) << "a written clip has a muscle clip";
    // Name (count 0), three flags and alignment, one rotation curve, then the compressed count.
    int32_t rotationCount = 0;
    memcpy(&rotationCount, bytes.data() + 8, 4);
    EXPECT_EQ(1, rotationCount);
    AnimationClip* read = NewClip();
    BinaryRead reader(bytes.data(), bytes.size());
    read->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(1u, read->GetRotationCurves().size());
}

TEST_F(AnimationClipTest, ACompressedClipStoresPackedRotationsAndReadsThemBack)
{
    AnimationClip* clip = NewClip("Packed");
    clip->SetCompressed(true);
    clip->GetRotationCurves().push_back(RotationKeys({0.0f, 0.5f, 1.25f}));
    const std::vector<uint8_t> bytes = Write(*clip);
    int32_t plainCount = -1;
    // The count lies at byte 16: 4 for the name's length, 8 for the six characters with padding, 4
    // for the padded flags.
    memcpy(&plainCount, bytes.data() + 4 + 8 + 4, 4); // name "Packed" padded to 8, then the flags
    EXPECT_EQ(0, plainCount) << "compressed clips store no plain rotation curves";
    const TypeTree tree = OwnTree(*clip);
    // Both readers have to unpack the curves into the ordinary rotation list, where callers find
    // them whichever way the clip was stored.
    for (bool checked : {false, true})
    {
        AnimationClip* read = NewClip();
        if (checked)
        {
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            read->VirtualTransfer(reader);
            ASSERT_FALSE(reader.HasError());
        }
        else
        {
            BinaryRead reader(bytes.data(), bytes.size());
            read->VirtualTransfer(reader);
            ASSERT_FALSE(reader.HasError());
        }
        ASSERT_EQ(1u, read->GetRotationCurves().size());
        const AnimationCurveQuat& curve = read->GetRotationCurves()[0].curve;
        ASSERT_EQ(3u, curve.GetKeyCount());
        EXPECT_FLOAT_EQ(0.5f, curve.GetKey(1).time);
        EXPECT_FLOAT_EQ(1.25f, curve.GetKey(2).time);
        // Packing rounds the quaternion components to a limited number of bits, so the value,
        // about 0.247, comes back only within a tolerance.
        EXPECT_NEAR(std::sin(0.25f), curve.GetKey(1).value.y, 2e-3f);
        EXPECT_EQ("Body", read->GetRotationCurves()[0].path);
    }
}

TEST_F(AnimationClipTest, TheReducedLayoutLeavesTheCompressedCurvesOut)
{
    AnimationClip* clip = NewClip("Reduced");
    clip->SetCompressed(true);
    clip->GetRotationCurves().push_back(RotationKeys({0.0f, 1.0f}));
    // The tree is made with the reduced option as well; without it the field would be declared and
    // the tree would not match the bytes written below.
    const TypeTree tree = OwnTree(*clip, kTransferReducedLayout);
    bool declared = false;
    // Node 0 is the root, so this walks the clip's direct fields only and does not descend into
    // them.
    for (int child = tree.GetFirstChild(0); child != TypeTree::kNone; child = tree.GetNextSibling(child))
        declared = declared || std::string(tree.GetFieldName(child)) == "m_CompressedRotationCurves";
    EXPECT_FALSE(declared);
    const std::vector<uint8_t> bytes = Write(*clip, kTransferReducedLayout);
    AnimationClip* read = NewClip();
    // The reader needs the same option as the writer. The plain reader has no tree to consult and
    // would otherwise expect the packed curves at a place where other data lies.
    BinaryRead reader(bytes.data(), bytes.size(), kTransferReducedLayout);
    read->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    // The curves are gone for good in this combination: a compressed clip writes its plain list
    // empty, and the reduced layout drops the packed list that would have held them.
    EXPECT_TRUE(read->GetRotationCurves().empty()) << "such a file loads with no rotation curves";
}

TEST_F(AnimationClipTest, NegativeKeyTimesAreReportedOncePerClipAndShifted)
{
    AnimationClip* clip = NewClip("Early");
    clip->SetCompressed(true);
    clip->GetRotationCurves().push_back(RotationKeys({-0.5f, 0.0f, 0.5f}));
    // A second curve with negative times gives the writer a second reason to report, which is what
    // makes the check for a single message meaningful.
    clip->GetRotationCurves().push_back(RotationKeys({-1.0f, 0.0f}, "Other"));
    // The capture has to be in place before Write, because the message is logged while the curves
    // are being packed.
    LogCapture capture;
    const std::vector<uint8_t> bytes = Write(*clip);
    const std::string text = capture.Text();
    const std::string message = "Animation Clip Early contains negative time keys.";
    ASSERT_NE(std::string::npos, text.find(message));
    // The second search starts one character past the first hit, so it can only find another copy
    // of the message.
    EXPECT_EQ(std::string::npos, text.find(message, text.find(message) + 1)) << "once";
    AnimationClip* read = NewClip();
    BinaryRead reader(bytes.data(), bytes.size());
    read->VirtualTransfer(reader);
    const AnimationCurveQuat& curve = read->GetRotationCurves()[0].curve;
    ASSERT_EQ(3u, curve.GetKeyCount());
    // The whole curve moves by its earliest time: -0.5, 0 and 0.5 become 0, 0.5 and 1, which keeps
    // the spacing between keys.
    EXPECT_FLOAT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_FLOAT_EQ(0.5f, curve.GetKey(1).time);
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(2).time);
}

namespace
{
// The fields of an older clip that the checked reader converts.
template <int kVersion>
struct OlderClip
{
    // The field names have to match those of the clip, because the checked reader finds stored
    // data by name through the type tree. Clip fields that are absent here are simply not in the
    // stream.
    core::string m_Name{"Old"};
    int32_t m_AnimationType = 2;
    // When false, the animation type is left out of both the tree and the bytes, as in a file that
    // never had the field.
    bool storeAnimationType = true;
    dynamic_array<FloatCurve> m_FloatCurves{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is passed on only to transfers that have SetVersion; for the others the
        // branch is dropped at compile time. The tree carries the version to the reader, the bytes
        // do not need it.
        if constexpr (requires { transfer.SetVersion(int16_t{kVersion}); })
            transfer.SetVersion(kVersion);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_FloatCurves, "m_FloatCurves");
        transfer.Align();
        if (storeAnimationType)
            transfer.Transfer(m_AnimationType, "m_AnimationType");
    }
};

// Builds a tree and a stream from the same older layout and lets the clip read them through the
// checked reader, which converts between the two layouts.
template <class Old>
void ReadOlder(Old& old, AnimationClip& clip)
{
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.TransferRoot(old, TypeOf<AnimationClip>());
    BinaryWrite writer;
    old.Transfer(writer);
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    clip.VirtualTransfer(reader);
    // A fatal assertion leaves only this helper; the calling test carries on and checks the clip
    // anyway.
    ASSERT_FALSE(reader.HasError());
}
} // namespace

TEST_F(AnimationClipTest, OlderVersionsTakeTheLegacyFlagFromTheAnimationType)
{
    struct Case
    {
        int32_t type;
        bool stored;
        bool legacy;
    };
    // A stored type of 2 means not legacy and 1 means legacy. With no type stored, the clip counts
    // as legacy even though the struct's field holds 2.
    for (const Case& c : {Case{2, true, false}, Case{1, true, true}, Case{2, false, true}})
    {
        OlderClip<5> old;
        old.m_AnimationType = c.type;
        old.storeAnimationType = c.stored;
        AnimationClip* clip = NewClip();
        // Starting from the opposite flag shows that reading sets it; a clip left untouched would
        // fail.
        clip->SetLegacy(!c.legacy);
        ReadOlder(old, *clip);
        EXPECT_EQ(c.legacy, clip->IsLegacy()) << c.type << " stored " << c.stored;
        EXPECT_STREQ("Old", clip->GetName());
    }
}

TEST_F(AnimationClipTest, VersionFourRootMotionCurvesOfANonHumanClipAreRenamed)
{
    OlderClip<4> old;
    FloatCurve motion = FloatKeys({0.0f}, "MotionQ.w");
    // Renaming depends on the type as well as the name: MotionQ becomes RootQ and MotionT becomes
    // RootT on animator curves only, with the component suffix kept. The curve of the same name
    // without a type stays as it is.
    motion.type = ResolveStoredClassID(kClassIDAnimator);
    FloatCurve other = FloatKeys({0.0f}, "MotionQ.w"); // not the animator's
    FloatCurve position = FloatKeys({0.0f}, "MotionT.x");
    position.type = motion.type;
    old.m_FloatCurves.push_back(motion);
    old.m_FloatCurves.push_back(other);
    old.m_FloatCurves.push_back(position);

    AnimationClip* clip = NewClip();
    ReadOlder(old, *clip);
    ASSERT_EQ(3u, clip->GetFloatCurves().size());
    EXPECT_EQ("RootQ.w", clip->GetFloatCurves()[0].attribute);
    EXPECT_EQ("MotionQ.w", clip->GetFloatCurves()[1].attribute);
    EXPECT_EQ("RootT.x", clip->GetFloatCurves()[2].attribute);

    // A human clip keeps the names.
    AnimationClip* human = NewClip("Human");
    human->EnsureMuscleClip();
    // Any entry from index 14 on marks the clip as human. It is set before the read, and the older
    // stream has no muscle clip field to replace it, so it still holds when the renaming is
    // decided.
    human->GetMuscleClipForWrite()->m_IndexArray[40] = 3;
    ReadOlder(old, *human);
    EXPECT_EQ("MotionQ.w", human->GetFloatCurves()[0].attribute);

    OlderClip<5> five;
    five.m_FloatCurves.push_back(motion);
    AnimationClip* later = NewClip("Later");
    ReadOlder(five, *later);
    EXPECT_EQ("MotionQ.w", later->GetFloatCurves()[0].attribute) << "version 5 already has the new names";
}

namespace
{
// A dependent of motions: counts the two messages that motions send their users.
class MotionUserTestObject : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(MotionUserTestObject, NamedObject)
    MotionUserTestObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Users(this, kMemDynamicArray)
    {
    }
    ~MotionUserTestObject() override = default;

    // Holds the links to the motions this object uses. The list is built with this object as its
    // owner, which is how a motion's message finds its receiver.
    ObjectUserList m_Users;
    int m_Modified = 0;
    // Holds the addresses of objects that are being destroyed. They may be compared but not
    // followed after the message has been handled.
    std::vector<Object*> m_Deleted;
};
} // namespace

// Adds no fields of its own: the counters and links exist only in memory and are not part of the
// stored object.
template <class TransferFunction>
void MotionUserTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(MotionUserTestObject, 930610, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(MotionUserTestObject)

namespace
{
void InitMotionUserTestObject()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(
        TypeOf<MotionUserTestObject>(), kOnDidModifyMotion,
        [](Object* receiver, int, MessageData&) { ++static_cast<MotionUserTestObject*>(receiver)->m_Modified; }, nullptr);
    handler.RegisterMessageCallback(
        TypeOf<MotionUserTestObject>(), kOnDidDeleteMotion,
        [](Object* receiver, int, MessageData& data)
        { static_cast<MotionUserTestObject*>(receiver)->m_Deleted.push_back(data.GetObject()); },
        nullptr);
    // Rebuilt after both registrations, so that the table takes in the two new callbacks.
    handler.BuildSupportTable();
}

ObjectModelTestStep s_MotionUserStep(14, &InitMotionUserTestObject, nullptr);
} // namespace

TEST_F(AnimationClipTest, UsersHearOfNewNamesAndLoadsAndOfTheClipGoing)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("Name");
    MotionUserTestObject* user = CreateObjectFromCode<MotionUserTestObject>();
    // The link is made after the first SetName, so the counter starts from zero and covers only
    // what follows.
    clip->AddUser(user->m_Users);
    clip->SetName("Name");
    EXPECT_EQ(0, user->m_Modified) << "the same name";
    clip->SetName("Renamed");
    EXPECT_EQ(1, user->m_Modified);
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(2, user->m_Modified);
    // The clip goes before its user, so the user is still alive to receive the message. Both are
    // destroyed by hand because neither is in the fixture's list.
    DestroySingleObject(clip);
    EXPECT_EQ((std::vector<Object*>{clip}), user->m_Deleted);
    EXPECT_EQ(0u, user->m_Users.size()) << "the clip's going cleared the links";
    DestroySingleObject(user);
}
