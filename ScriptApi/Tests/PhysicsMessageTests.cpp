// Collision and trigger messages reach script behaviours through the player loop: the fixed
// update simulates the default physics scene and delivers Enter, Stay and Exit once each, in
// order, to the game objects of both parties; trigger stays only reach pairs someone listens to,
// and a trigger collider disabled during a stay ends its pairs without an exit.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsPlayerLoop.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/SimulationCallbackReceiver.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/PhysicsModule/Collision.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"

namespace physicsmessages
{
// Runs frames of the player loop with physics objects in the scene and compares the messages that
// script behaviours received with the expected ones. Recorder behaviours append text lines to this
// log through Record, and CollisionInspector keeps snapshots of collision objects in Seen. Both
// stores are function statics because the behaviours have no link to the test fixture; they
// outlive a test, so the fixture empties them before and after each one. A test builds boxes and
// balls, attaches behaviours by class name with AddRunner, runs frames, and then reads the log
// through Received and Count.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// The game object's name of a script object's engine object ("null" for none).
std::string OwnerName(osk::Object* object)
{
    // The word stands for a missing object, such as the body of a static collider, and differs
    // from the "?" given to an object that is no component or has no game object.
    if (object == nullptr)
        return "null";
    ::Object* native = ::Object::IDToPointer(TevraEngine::Object::GetInstanceID(static_cast<TevraEngine::Object*>(object)));
    const Component* component = DynamicObjectCast<Component>(native);
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName()
                                                                              : "?";
}

// The flag separates a message whose argument is not named from one whose argument is null: the
// first gives "Ball OnCollisionEnter", the second would end in " null".
void Record(osk::Object* receiver, const char* message, osk::Object* argument, bool withArgument)
{
    std::string line = OwnerName(receiver) + " " + message;
    if (withArgument)
        line += " " + OwnerName(argument);
    Messages().push_back(line);
}

// CoroutineTests.CollisionRecorder: logs "<its game object> OnCollisionEnter" and the rest.
struct CollisionRecorder : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    // The collision argument is left out of the line because OwnerName can name components only,
    // and a collision object is not one. CollisionInspector looks inside it instead.
    void OnCollisionEnter(osk::Object*) { Record(this, "OnCollisionEnter", nullptr, false); }
    void OnCollisionStay(osk::Object*) { Record(this, "OnCollisionStay", nullptr, false); }
    void OnCollisionExit(osk::Object*) { Record(this, "OnCollisionExit", nullptr, false); }
};

// Registers the class under the name that the tests pass to AddRunner. The methods listed in the
// body carry the names of the engine's messages.
OSK_DEFINE_CLASS(CollisionRecorder, TevraEngine::kCoreModuleImageName, coroutinetests::kNamespace)
{
    OSK_METHOD(OnCollisionEnter, "collision");
    OSK_METHOD(OnCollisionStay, "collision");
    OSK_METHOD(OnCollisionExit, "collision");
}

// CoroutineTests.TriggerRecorder: logs "<its game object> OnTriggerEnter <the other's>" and exit.
struct TriggerRecorder : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void OnTriggerEnter(osk::Object* other) { Record(this, "OnTriggerEnter", other, true); }
    void OnTriggerExit(osk::Object* other) { Record(this, "OnTriggerExit", other, true); }
};

OSK_DEFINE_CLASS(TriggerRecorder, TevraEngine::kCoreModuleImageName, coroutinetests::kNamespace)
{
    OSK_METHOD(OnTriggerEnter, "other");
    OSK_METHOD(OnTriggerExit, "other");
}

// CoroutineTests.TriggerStayRecorder: a TriggerRecorder that listens to trigger stays as well.
struct TriggerStayRecorder : TriggerRecorder
{
    OSK_CLASS(TriggerRecorder);
    void OnTriggerStay(osk::Object* other) { Record(this, "OnTriggerStay", other, true); }
};

OSK_DEFINE_CLASS(TriggerStayRecorder, TevraEngine::kCoreModuleImageName, coroutinetests::kNamespace)
{
    // Only the added method is listed. Enter and exit come from the base class TriggerRecorder, so
    // a ball with this script still logs them.
    OSK_METHOD(OnTriggerStay, "other");
}

// What one collision message carried, as the receiving behaviour read it.
struct CollisionSeen
{
    std::string receiver;
    // Kept to compare identities, that is, whether two messages carried the same object. The
    // contents are copied into the other fields while the message is being handled.
    osk::Object* collision = nullptr;
    std::string collider;  // the other collider's game object
    std::string rigidbody; // the other body's game object, "null" without one
    TevraEngine::Vector3 relativeVelocity{};
    Vector3f ownVelocity{0.0f, 0.0f, 0.0f}; // the receiver's body when the message came
    // The -1 marks a value that was never filled in and cannot be confused with a collision that
    // has 0 contacts.
    int32_t contactCount = -1;
    int32_t arrayLength = -1;
    bool reusedArray = false;
    TevraEngine::ContactPoint first{};
};

std::vector<CollisionSeen>& Seen()
{
    static std::vector<CollisionSeen> seen;
    return seen;
}

// CoroutineTests.CollisionInspector: keeps what each OnCollisionEnter and OnCollisionStay
// collision object holds.
struct CollisionInspector : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    // Copies everything at once, because with reused callbacks the same collision object is filled
    // again for the next message. A null argument leaves the defaults in place, and the entry is
    // still added.
    void Inspect(osk::Object* argument)
    {
        CollisionSeen seen;
        seen.receiver = OwnerName(this);
        seen.collision = argument;
        const auto* self = DynamicObjectCast<::Component>(
            ::Object::IDToPointer(TevraEngine::Object::GetInstanceID(static_cast<TevraEngine::Object*>(this))));
        // The velocity is taken during the message, as the body moves on afterwards. A receiver
        // without a body, such as the ground, keeps the zero vector.
        if (const Rigidbody* body = self != nullptr ? self->GetGameObject().QueryComponent<Rigidbody>() : nullptr)
            seen.ownVelocity = body->GetVelocity();
        if (auto* collision = static_cast<TevraEngine::Collision*>(argument))
        {
            seen.collider = OwnerName(collision->m_Collider.Get());
            seen.rigidbody = OwnerName(collision->m_Rigidbody.Get());
            seen.relativeVelocity = collision->m_RelativeVelocity;
            seen.contactCount = collision->m_ContactCount;
            // The reused array is tried first and its presence is noted. If there is none, the
            // contacts are in the other array, which belongs to this one collision.
            osk::Array* contacts = collision->m_ReusedContacts.Get();
            seen.reusedArray = contacts != nullptr;
            if (contacts == nullptr)
                contacts = collision->m_LegacyContacts.Get();
            if (contacts != nullptr)
            {
                seen.arrayLength = static_cast<int32_t>(contacts->length);
                // The first element is read only if the array has one. The length can exceed the
                // contact count when the array is a reused one.
                if (contacts->length > 0)
                    seen.first = osk::ArrayElements<TevraEngine::ContactPoint>(contacts)[0];
            }
        }
        Seen().push_back(seen);
    }
    void OnCollisionEnter(osk::Object* collision) { Inspect(collision); }
    void OnCollisionStay(osk::Object* collision) { Inspect(collision); }
};

OSK_DEFINE_CLASS(CollisionInspector, TevraEngine::kCoreModuleImageName, coroutinetests::kNamespace)
{
    OSK_METHOD(OnCollisionEnter, "collision");
    OSK_METHOD(OnCollisionStay, "collision");
}
} // namespace physicsmessages

namespace
{
using physicsmessages::Messages;
typedef std::vector<std::string> Lines;

// The messages one game object received, runs of the same line kept once.
Lines Received(const std::string& name)
{
    // The prefix includes the space after the name, so "Ball" would not match a longer name that
    // begins with it. Runs are judged among this object's own lines: Ball stay, Ground stay, Ball
    // stay gives a single stay for Ball.
    Lines lines;
    for (const std::string& line : Messages())
        if (line.compare(0, name.size() + 1, name + " ") == 0 && (lines.empty() || lines.back() != line))
            lines.push_back(line);
    return lines;
}

// Counts whole-line matches with repeats, which Received hides by merging runs.
size_t Count(const std::string& line)
{
    size_t count = 0;
    for (const std::string& received : Messages())
        count += received == line ? 1 : 0;
    return count;
}

class PhysicsMessageTest : public CoroutineSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {TevraEngine::kPhysicsModuleImageName}; }
    void SetUp() override
    {
        CoroutineSceneTest::SetUp();
        // The logs are static, so lines from an earlier test would otherwise count in this one.
        Messages().clear();
        physicsmessages::Seen().clear();
        RegisterModule_Physics();
        // Has to be read before the module is initialized, since afterwards it is ready in either
        // case. TearDown uses it to shut down only a module that this fixture started.
        m_StartedPhysics = !IsPhysicsModuleReady();
        InitializePhysicsModule();
        ASSERT_TRUE(IsPhysicsModuleReady());
        // The scene fixture emptied the player loop's slots; the module may have started before.
        InstallPhysicsPlayerLoopSystems();
        m_Physics.Install();
        // Set directly on the simulation's scene, so the fall times and distances the tests rely
        // on follow from a known gravity.
        Scene().kitScene->setGravity(physx::PxVec3(0.0f, -9.81f, 0.0f));
    }
    void TearDown() override
    {
        // The scene goes first, while the physics manager and module its colliders and bodies use
        // are still there. The manager and the module follow, in the reverse order of SetUp.
        CoroutineSceneTest::TearDown();
        m_Physics.Remove();
        if (m_StartedPhysics)
            CleanupPhysicsModule();
        Messages().clear();
        physicsmessages::Seen().clear();
    }
    // Dereferences without a check, so it may be called only once the physics module is ready,
    // which SetUp asserts.
    static PhysicsScene& Scene() { return *GetPhysicsScene(GetDefaultPhysicsSceneHandle()); }

    template <class T>
    T& AddPhysics(::GameObject& gameObject)
    {
        // The cast down is valid because the component asked for is exactly of type T.
        return *static_cast<T*>(AddComponent(gameObject, TypeOf<T>()));
    }
    // A static box of that size at the position.
    BoxCollider& MakeBox(const char* name, const Vector3f& position, const Vector3f& size)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        // Placed before the collider is added, so the collider starts out at its final position.
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        BoxCollider& box = AddPhysics<BoxCollider>(*gameObject);
        box.SetSize(size);
        return box;
    }
    // A ball of radius 0.5 with a body.
    Rigidbody& MakeBall(const char* name, const Vector3f& position)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        // Nothing here sets the radius: 0.5 is the sphere collider's default.
        AddPhysics<SphereCollider>(*gameObject);
        return AddPhysics<Rigidbody>(*gameObject);
    }

    TestManagerSlot<PhysicsManager> m_Physics{ManagerContext::kPhysicsManager};
    bool m_StartedPhysics = false;
};
} // namespace

TEST_F(PhysicsMessageTest, CollisionEnterStayExitReachBothPartiesOnceEachInOrder)
{
    // The box is centred at y -0.5 and is 1 high, so its top lies at 0. The ball's lowest point
    // starts at 0.5.
    BoxCollider& ground = MakeBox("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
    Rigidbody& ball = MakeBall("Ball", Vector3f(0.0f, 1.0f, 0.0f));
    AddRunner(ground.GetGameObject(), "CollisionRecorder");
    AddRunner(ball.GetGameObject(), "CollisionRecorder");
    // Falling the 0.5 to the ground takes about 0.32 seconds of simulated time. The frames after
    // that give the stays.
    RunFrames(40);
    ASSERT_GT(Count("Ball OnCollisionStay"), 2u) << "the ball rests on the ground";
    // Thrown up and away: the touch is lost.
    ball.SetVelocity(Vector3f(0.0f, 30.0f, 0.0f));
    // A few frames are enough for the exit. At a speed of 30 the ball needs about 6 seconds to
    // come down again, so no second enter can follow.
    RunFrames(5);

    for (const char* name : {"Ball", "Ground"})
    {
        SCOPED_TRACE(name);
        const std::string prefix = std::string(name) + " ";
        EXPECT_EQ(Lines({prefix + "OnCollisionEnter", prefix + "OnCollisionStay", prefix + "OnCollisionExit"}),
                  Received(name));
        // Received merges repeated lines, so a doubled enter or exit would pass the comparison
        // above. The exact counts rule that out.
        EXPECT_EQ(1u, Count(prefix + "OnCollisionEnter"));
        EXPECT_EQ(1u, Count(prefix + "OnCollisionExit"));
    }
    EXPECT_EQ(Count("Ball OnCollisionStay"), Count("Ground OnCollisionStay")) << "both parties hear every stay";
}

TEST_F(PhysicsMessageTest, TriggerEnterAndExitReachBothPartiesAndStaysOnlyListeners)
{
    struct Case
    {
        const char* ballScript;
        bool stays;
    };
    for (const Case& c : {Case{"TriggerRecorder", false}, Case{"TriggerStayRecorder", true}})
    {
        SCOPED_TRACE(c.ballScript);
        // Both rounds use the names Zone and Ball, so lines left from the first would mix with the
        // second.
        Messages().clear();
        // The zone spans y -1 to 1 and the ball's lowest point starts at 2.5, so the test begins
        // outside it and can see a true enter.
        BoxCollider& zone = MakeBox("Zone", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 2.0f, 4.0f));
        zone.SetIsTrigger(true);
        Rigidbody& ball = MakeBall("Ball", Vector3f(0.0f, 3.0f, 0.0f));
        // The zone's script does not listen to stays in either round. In the second round the
        // stays therefore go to the ball alone.
        AddRunner(zone.GetGameObject(), "TriggerRecorder");
        AddRunner(ball.GetGameObject(), c.ballScript);
        RunFrames(60);
        // With radius 0.5 the ball is clear of the zone once its centre is below -1.5, so passing
        // -2 means that the exit is behind it. The fall of 5 takes about 1.01 seconds.
        EXPECT_LT(ball.GetPosition().y, -2.0f) << "the ball fell through the trigger";

        Lines zoneExpected = {"Zone OnTriggerEnter Ball", "Zone OnTriggerExit Ball"};
        Lines ballExpected = {"Ball OnTriggerEnter Zone", "Ball OnTriggerExit Zone"};
        // Position 1 lies between the enter and the exit. Received merges the many stays, so a
        // single line is expected.
        if (c.stays)
            ballExpected.insert(ballExpected.begin() + 1, "Ball OnTriggerStay Zone");
        EXPECT_EQ(zoneExpected, Received("Zone"));
        EXPECT_EQ(ballExpected, Received("Ball"));
        // Neither count can be negative, so a sum of 0 shows that both maps are empty.
        EXPECT_EQ(0u, Scene().callbackReceiver->GetStayPairCount() + Scene().callbackReceiver->GetQuietPairCount())
            << "the pair left the maps with its exit";
        // Removes this round's objects, so the next round's ball meets only its own zone.
        DestroyObjectHighLevel(&zone.GetGameObject());
        DestroyObjectHighLevel(&ball.GetGameObject());
    }
}

TEST_F(PhysicsMessageTest, DisablingATriggerDuringAStayEndsThePairWithoutAnExit)
{
    BoxCollider& zone = MakeBox("Zone", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 4.0f, 4.0f));
    zone.SetIsTrigger(true);
    Rigidbody& ball = MakeBall("Ball", Vector3f(0.0f, 0.0f, 0.0f));
    // Without gravity the ball stays at the centre of the zone, and the pair lasts until the
    // trigger is disabled.
    ball.SetUseGravity(false);
    AddRunner(ball.GetGameObject(), "TriggerStayRecorder");
    RunFrames(5);
    ASSERT_EQ(Lines({"Ball OnTriggerEnter Zone", "Ball OnTriggerStay Zone"}), Received("Ball"));
    // The ball's script listens to stays, so the pair is counted among the stay pairs and not the
    // quiet ones.
    ASSERT_EQ(1u, Scene().callbackReceiver->GetStayPairCount());

    zone.SetEnabled(false);
    // Empties the log of the enter and the stays, so that whatever the next frames deliver stands
    // alone.
    Messages().clear();
    RunFrames(5);
    EXPECT_TRUE(Messages().empty()) << "neither stays nor an exit";
    EXPECT_EQ(0u, Scene().callbackReceiver->GetStayPairCount());
}

TEST_F(PhysicsMessageTest, StaysStartOnceSomeoneListens)
{
    BoxCollider& zone = MakeBox("Zone", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 4.0f, 4.0f));
    zone.SetIsTrigger(true);
    Rigidbody& ball = MakeBall("Ball", Vector3f(0.0f, 0.0f, 0.0f));
    ball.SetUseGravity(false);
    AddRunner(ball.GetGameObject(), "TriggerRecorder");
    RunFrames(3);
    ASSERT_EQ(Lines({"Ball OnTriggerEnter Zone"}), Received("Ball"));
    // The two overlap, but neither party listens to stays, so the pair is kept as a quiet one.
    ASSERT_EQ(1u, Scene().callbackReceiver->GetQuietPairCount());

    // The listener is added to the other party while the overlap goes on. The quiet pair then
    // starts to deliver stays, and the zone hears no enter because that moment has passed.
    AddRunner(zone.GetGameObject(), "TriggerStayRecorder");
    RunFrames(3);
    EXPECT_EQ(Lines({"Zone OnTriggerStay Ball"}), Received("Zone"));
}

// A body inside two triggers hears its stays in the order it entered them, whatever the order of
// the triggers' shapes in memory: the ball starts in the trigger whose shape lies higher in memory
// and then moves into the overlap of both.
TEST_F(PhysicsMessageTest, StaysInTwoTriggersComeInTheOrderTheyWereEntered)
{
    BoxCollider& left = MakeBox("Left", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 4.0f, 4.0f));
    BoxCollider& right = MakeBox("Right", Vector3f(3.0f, 0.0f, 0.0f), Vector3f(4.0f, 4.0f, 4.0f));
    left.SetIsTrigger(true);
    right.SetIsTrigger(true);
    // True if the left trigger's shape has the higher address. std::less gives a consistent order
    // even for pointers to unrelated objects, which the built-in comparison does not promise.
    // Entering the higher one first makes the expected order the opposite of the memory order, so
    // delivery sorted by address would fail.
    const bool leftFirst = std::less<const void*>()(right.GetShape(), left.GetShape());
    const char* first = leftFirst ? "Left" : "Right";
    const char* second = leftFirst ? "Right" : "Left";
    // Left spans x -2 to 2, right 1 to 5; the ball's radius is 0.5.
    Rigidbody& ball = MakeBall("Ball", Vector3f(leftFirst ? -1.0f : 4.0f, 0.0f, 0.0f));
    // At x -1 the ball covers -1.5 to -0.5 and touches only the left trigger; at x 4 it covers 3.5
    // to 4.5 and touches only the right one. Without gravity it stays there.
    ball.SetUseGravity(false);
    AddRunner(ball.GetGameObject(), "TriggerStayRecorder");
    RunFrames(3);
    ASSERT_EQ(Lines({std::string("Ball OnTriggerEnter ") + first, std::string("Ball OnTriggerStay ") + first}),
              Received("Ball"));

    // At x 1.5 the ball covers 1 to 2, which is exactly the overlap of the two triggers. The first
    // trigger is never left, so its pair stays the older one.
    ball.SetPosition(Vector3f(1.5f, 0.0f, 0.0f));
    // These frames take in the enter of the second trigger. The log is emptied afterwards, so the
    // three frames that follow hold settled stays.
    RunFrames(2);
    Messages().clear();
    RunFrames(3);
    Lines stays;
    // The 19 is the length of "Ball OnTriggerStay " with its final space: 4 + 1 + 13 + 1.
    for (const std::string& line : Messages())
        if (line.compare(0, 19, "Ball OnTriggerStay ") == 0)
            stays.push_back(line);
    const std::string firstStay = std::string("Ball OnTriggerStay ") + first;
    const std::string secondStay = std::string("Ball OnTriggerStay ") + second;
    // Three frames with two stays each give six lines, alternating in the order of entry.
    EXPECT_EQ(Lines({firstStay, secondStay, firstStay, secondStay, firstStay, secondStay}), stays);
}

// A ball dropped on a static ground: each party's Collision names the other party and its body
// (none for the ground), the other's velocity relative to the receiver's, and contact points with
// the receiver's collider first and the normal pointing at the receiver.
TEST_F(PhysicsMessageTest, CollisionMessagesCarryTheOtherPartysCollisionObject)
{
    BoxCollider& ground = MakeBox("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
    Rigidbody& ball = MakeBall("Ball", Vector3f(0.0f, 1.0f, 0.0f));
    Collider& ballCollider = *ball.GetGameObject().QueryComponent<SphereCollider>();
    AddRunner(ground.GetGameObject(), "CollisionInspector");
    AddRunner(ball.GetGameObject(), "CollisionInspector");
    RunFrames(20);
    ASSERT_GE(physicsmessages::Seen().size(), 2u);

    struct Party
    {
        const char* receiver;
        const char* other;
        const char* otherBody;
        int32_t thisCollider;
        int32_t otherCollider;
        float normalY; // sign of the first contact's normal
    };
    // The ground has no body, so the ball reads "null" for it. The normal points at the receiver:
    // up for the ball and down for the ground.
    const Party parties[] = {
        {"Ball", "Ground", "null", ballCollider.GetInstanceID(), ground.GetInstanceID(), 1.0f},
        {"Ground", "Ball", "Ball", ground.GetInstanceID(), ballCollider.GetInstanceID(), -1.0f},
    };
    std::vector<Vector3f> relative;
    for (const Party& party : parties)
    {
        SCOPED_TRACE(party.receiver);
        // The first entry for a receiver is its enter message, when the ball is still moving.
        auto firstSeen = std::find_if(physicsmessages::Seen().begin(), physicsmessages::Seen().end(),
                                      [&](const physicsmessages::CollisionSeen& seen) { return seen.receiver == party.receiver; });
        ASSERT_NE(physicsmessages::Seen().end(), firstSeen);
        const physicsmessages::CollisionSeen& seen = *firstSeen;
        // Stops here for a null collision, since the fields compared below would then hold just
        // their defaults.
        ASSERT_NE(nullptr, seen.collision) << "not null";
        EXPECT_EQ(party.other, seen.collider);
        EXPECT_EQ(party.otherBody, seen.rigidbody);
        EXPECT_GT(seen.contactCount, 0);
        EXPECT_EQ(seen.contactCount, seen.arrayLength) << "a fresh array holds exactly the contacts";
        EXPECT_FALSE(seen.reusedArray);
        EXPECT_EQ(party.thisCollider, seen.first.m_ThisColliderInstanceID);
        EXPECT_EQ(party.otherCollider, seen.first.m_OtherColliderInstanceID);
        EXPECT_NEAR(party.normalY, seen.first.m_Normal.y, 1e-3f);
        relative.push_back(Vector3f(seen.relativeVelocity.x, seen.relativeVelocity.y, seen.relativeVelocity.z));
        if (std::string(party.receiver) == "Ball")
        {
            // Relative velocity is the other's minus the receiver's own. The ground stands still,
            // so a ball at y velocity -2 reads 0 - (-2) = 2.
            EXPECT_NEAR(-seen.ownVelocity.y, relative.back().y, 1e-4f) << "the static ground minus the ball";
        }
    }
    ASSERT_EQ(2u, relative.size());
    // Without this, two zero velocities would satisfy the opposite-sign check that follows. Index
    // 0 is the ball and index 1 the ground, as in the table.
    EXPECT_GT(std::fabs(relative[0].y), 1e-3f) << "the ball moves when it first touches";
    EXPECT_NEAR(-relative[0].y, relative[1].y, 1e-5f) << "each party sees the other's velocity relative to its own";
    // Without reuse every message gets its own object.
    EXPECT_NE(physicsmessages::Seen()[0].collision, physicsmessages::Seen()[1].collision);
}

TEST_F(PhysicsMessageTest, ReusedCollisionCallbacksHandOutOneObjectWithARoomyContactArray)
{
    m_Physics.Get()->m_ReuseCollisionCallbacks = true;
    BoxCollider& ground = MakeBox("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
    Rigidbody& ball = MakeBall("Ball", Vector3f(0.0f, 1.0f, 0.0f));
    AddRunner(ground.GetGameObject(), "CollisionInspector");
    AddRunner(ball.GetGameObject(), "CollisionInspector");
    RunFrames(20);
    // Put back before the checks, because a failing ASSERT returns from the test at once.
    m_Physics.Get()->m_ReuseCollisionCallbacks = false;
    const std::vector<physicsmessages::CollisionSeen>& seen = physicsmessages::Seen();
    ASSERT_GE(seen.size(), 4u);
    for (const physicsmessages::CollisionSeen& one : seen)
    {
        SCOPED_TRACE(one.receiver);
        EXPECT_EQ(seen[0].collision, one.collision) << "one object for every message";
        EXPECT_TRUE(one.reusedArray);
        // The reused array has room to spare, so m_ContactCount and not the array's length tells
        // how many of its elements are valid.
        EXPECT_GE(one.arrayLength, 64);
        EXPECT_LE(one.contactCount, one.arrayLength);
        // The object is the same for both receivers, yet the collider differs, so it is filled
        // anew for each receiver. Inspect sees the right values because it copies them during the
        // message.
        EXPECT_EQ(one.receiver == "Ball" ? "Ground" : "Ball", one.collider) << "filled for the current receiver";
    }
}
