/*
 * Gathers the contact and trigger reports the kit makes during a step and sends them to game
 * objects as enter, stay and exit messages. The kit callbacks fill m_ContactPairs and
 * m_TriggerEvents, and DeliverReports later empties both on the main thread. Touching trigger
 * pairs live in two maps: m_Stay holds those that get a stay message in each delivery, m_Quiet
 * those for which nobody listened at first touch. Pairs are marked as removed during callbacks and
 * delivery and erased at the end of DeliverReports, so handlers can change pairs while a map is
 * being walked.
 */
#include "Modules/Physics/Public/SimulationCallbackReceiver.h"
#include <algorithm>
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Object.h"

using namespace physx;

namespace
{
// TriggerEvent stores its status as int32_t, so the flags it is compared with are brought to that
// type here.
constexpr int32_t kTouchFound = PxPairFlag::eNOTIFY_TOUCH_FOUND;
constexpr int32_t kTouchLost = PxPairFlag::eNOTIFY_TOUCH_LOST;

// The cast from userData is unchecked, so the actor's type has to be tested first: a static actor
// carries no Rigidbody there. Null makes ReceiverOf fall back to the collider's own game object.
Rigidbody* BodyOf(const PxRigidActor* actor)
{
    return actor != nullptr && actor->getType() == PxActorType::eRIGID_DYNAMIC ? static_cast<Rigidbody*>(actor->userData)
                                                                                : nullptr;
}

// Anything but a dynamic actor counts as standing still, so the difference taken in onContact is
// then the other actor's velocity alone.
Vector3f VelocityOf(const PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const PxVec3 v = static_cast<const PxRigidDynamic*>(actor)->getLinearVelocity();
    return Vector3f(v.x, v.y, v.z);
}

Vector3f FromKit(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The game object that hears of a collider's touches: its body's, or its own without a body.
GameObject* ReceiverOf(const Collider& collider, const Rigidbody* body)
{
    return body != nullptr ? body->GetGameObjectPtr() : collider.GetGameObjectPtr();
}

// The supported messages are a 32-bit mask with one bit per message id: id 5 tests 0x20. An id
// outside 0 to 31 has no bit there, and shifting by it would be undefined, so it counts as not
// listening.
bool ListensToTriggerStay(const GameObject* gameObject)
{
    const int32_t id = kOnTriggerStay.GetMessageID();
    return gameObject != nullptr && id >= 0 && id < 32 && (gameObject->GetSupportedMessages() & (1u << id)) != 0;
}

void SendTo(GameObject* gameObject, const MessageIdentifier& message, Collider& argument)
{
    if (gameObject == nullptr)
        return;
    MessageData data;
    data.SetObject(&argument, message.parameterType);
    gameObject->SendMessageAny(message, data);
}

// The trigger's game object and the other collider's receiver hear of each other; so do the
// other collider's own game object when it is a trigger below its body, and the trigger's body.
void SendTriggerMessage(const MessageIdentifier& message, Collider& trigger, Collider& other)
{
    // Example: a trigger without a body is touched by a plain collider on a child of a body. The
    // trigger's object hears of the child collider, the body's object hears of the trigger, and
    // the child's own object hears nothing, because its collider is not a trigger.
    SendTo(trigger.GetGameObjectPtr(), message, other);
    const Rigidbody* otherBody = other.GetAttachedRigidbody();
    SendTo(ReceiverOf(other, otherBody), message, trigger);
    // Comparing the two game objects keeps one that holds both body and collider from getting the
    // same message twice.
    if (otherBody != nullptr && otherBody->GetGameObjectPtr() != other.GetGameObjectPtr() && other.GetIsTrigger())
        SendTo(other.GetGameObjectPtr(), message, trigger);
    const Rigidbody* triggerBody = trigger.GetAttachedRigidbody();
    if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != trigger.GetGameObjectPtr())
        SendTo(triggerBody->GetGameObjectPtr(), message, other);
}

// Immediate destruction from a message handler is refused while reports are delivered: the
// records point at the colliders and bodies.
class DestroyGuard
{
public:
    // The flag is OR-ed into the current bits, so restrictions set by an outer scope stay in
    // force. The value kept from the setter is written back by the destructor, on every way out of
    // the scope.
    DestroyGuard() : m_Previous(SetDestroyImmediateForbidden(GetDestroyImmediateForbidden() | kDestroyImmediateForbidden))
    {
    }
    ~DestroyGuard() { SetDestroyImmediateForbidden(m_Previous); }
    DestroyGuard(const DestroyGuard&) = delete;
    DestroyGuard& operator=(const DestroyGuard&) = delete;

private:
    int32_t m_Previous;
};

// A collider or body that is in no scene gives null, and the free functions at the end then do
// nothing.
SimulationCallbackReceiver* ReceiverOfScene(const PhysicsScene* scene)
{
    return scene != nullptr ? scene->callbackReceiver : nullptr;
}
} // namespace

// --- Kit callbacks (the step's threads) ---

void SimulationCallbackReceiver::onConstraintBreak(PxConstraintInfo*, uint32_t)
{
    // No component makes kit joints, so no constraint can break.
}

void SimulationCallbackReceiver::onContact(const PxContactPairHeader& header, const PxContactPair* pairs,
                                           uint32_t count)
{
    // With an actor removed the whole report is dropped, before header.actors is read for bodies
    // and velocities.
    if (count == 0 ||
        (header.flags & (PxContactPairHeaderFlag::eREMOVED_ACTOR_0 | PxContactPairHeaderFlag::eREMOVED_ACTOR_1)) != 0)
        return;
    // One buffer serves all pairs of the report, which saves an allocation per pair.
    std::vector<PxContactPairPoint> points;
    for (uint32_t i = 0; i < count; ++i)
    {
        const PxContactPair& pair = pairs[i];
        // Must come before the userData reads below: a removed shape may no longer be looked into.
        if ((pair.flags & (PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eREMOVED_SHAPE_1)) != 0)
            continue;
        PhysicsContactPair& record = m_ContactPairs.emplace_back();
        // A bit set, not a single event; DeliverCollisions sends one kind of message for each bit
        // it knows.
        record.events = pair.events;
        record.bodyA = BodyOf(header.actors[0]);
        record.bodyB = BodyOf(header.actors[1]);
        record.colliderA = static_cast<Collider*>(pair.shapes[0]->userData);
        record.colliderB = static_cast<Collider*>(pair.shapes[1]->userData);
        if (pair.contactCount > 0)
        {
            // The buffer is sized for the announced count, but the loop below runs to the number
            // really extracted, so stale points of an earlier pair are not read.
            points.resize(pair.contactCount);
            const uint32_t extracted = pair.extractContacts(points.data(), pair.contactCount);
            record.contacts.reserve(extracted);
            // Without this flag the points carry no impulses, and nothing is added to the record's
            // sum. With it, points of (0, 2, 0) and (0, 3, 0) add (0, 5, 0).
            const bool impulses = (pair.flags & PxContactPairFlag::eINTERNAL_HAS_IMPULSES) != 0;
            for (uint32_t p = 0; p < extracted; ++p)
            {
                record.contacts.push_back({record.colliderA, record.colliderB, FromKit(points[p].position),
                                           FromKit(points[p].normal), points[p].separation});
                if (impulses)
                    record.impulse += FromKit(points[p].impulse);
            }
        }
        // Velocity of A as seen from B, read in the callback and not at delivery. A falling at (0,
        // -5, 0) onto a static actor gives (0, -5, 0).
        record.relativeVelocity = VelocityOf(header.actors[0]) - VelocityOf(header.actors[1]);
    }
}

void SimulationCallbackReceiver::onTrigger(PxTriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const PxTriggerPair& pair = pairs[i];
        Collider* trigger = nullptr;
        Collider* other = nullptr;
        if ((pair.flags & (PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER | PxTriggerPairFlag::eREMOVED_SHAPE_OTHER)) != 0)
        {
            // A shape that is gone names its pair only as a key: a pair nobody forgot yet gives
            // its colliders, one that was forgotten is dropped.
            const TriggerKey key{pair.triggerShape, pair.otherShape};
            // Both maps are searched because StartTriggerStay copies a pair into m_Stay and leaves
            // it in m_Quiet, so one key can be live in both.
            for (TriggerPairMap* map : {&m_Stay, &m_Quiet})
            {
                auto found = map->entries.find(key);
                if (found == map->entries.end() || found->second.removed)
                    continue;
                trigger = found->second.trigger;
                other = found->second.other;
                map->Mark(key);
            }
            // Neither map had a live entry, so there are no colliders to report.
            if (trigger == nullptr)
                continue;
        }
        else
        {
            trigger = static_cast<Collider*>(pair.triggerShape->userData);
            other = static_cast<Collider*>(pair.otherShape->userData);
            if (trigger == nullptr || other == nullptr)
                continue;
        }
        m_TriggerEvents.push_back({static_cast<int32_t>(pair.status), trigger, other});
    }
}

// --- Trigger pair maps ---

void SimulationCallbackReceiver::TriggerPairMap::Insert(const TriggerKey& key, Collider& trigger, Collider& other,
                                                        uint64_t found)
{
    // Overwriting an entry that was marked brings it back to life: its key may still be queued in
    // removals, but EraseRemoved skips entries whose flag is false again.
    TriggerEntry& entry = entries[key];
    entry = {false, &trigger, &other, found};
    for (const Collider* collider : {static_cast<const Collider*>(&trigger), static_cast<const Collider*>(&other)})
    {
        std::vector<TriggerKey>& keys = index[collider];
        // Keys are compared through operator< alone, as the map does it. A key found again is not
        // listed twice.
        if (std::find_if(keys.begin(), keys.end(), [&](const TriggerKey& k) { return !(k < key) && !(key < k); }) ==
            keys.end())
            keys.push_back(key);
    }
}

// Returns true just for the call that turns a live entry into a removed one. The entry stays in
// the map, so iterators held by DeliverTriggerStays remain valid.
bool SimulationCallbackReceiver::TriggerPairMap::Mark(const TriggerKey& key)
{
    auto found = entries.find(key);
    if (found == entries.end() || found->second.removed)
        return false;
    found->second.removed = true;
    removals.push_back(key);
    return true;
}

// Uses the index to reach the collider's own pairs without walking the whole map. Afterwards no
// live entry listed for the collider is left, so delivery will not follow its pointer.
void SimulationCallbackReceiver::TriggerPairMap::Forget(const Collider& collider)
{
    auto listed = index.find(&collider);
    if (listed == index.end())
        return;
    for (const TriggerKey& key : listed->second)
    {
        // An existing entry keeps its colliders, which EraseRemoved needs to clean the index. A
        // key without an entry gets a removed placeholder with null colliders, which the same pass
        // erases.
        auto inserted = entries.try_emplace(key, TriggerEntry{true, nullptr, nullptr, 0});
        inserted.first->second.removed = true;
        removals.push_back(key);
    }
    // Just this collider's list goes now; the other collider of each pair keeps the key until
    // EraseRemoved.
    index.erase(listed);
}

void SimulationCallbackReceiver::TriggerPairMap::EraseRemoved()
{
    for (const TriggerKey& key : removals)
    {
        auto found = entries.find(key);
        // Skips a key queued twice, whose entry went the first time, and a pair inserted again
        // after it was marked. Mark(K), then Insert(K), then this pass leaves K in place.
        if (found == entries.end() || !found->second.removed)
            continue;
        // The colliders serve only as keys here: either may be gone.
        for (const Collider* collider : {found->second.trigger, found->second.other})
        {
            auto listed = index.find(collider);
            if (listed == index.end())
                continue;
            std::vector<TriggerKey>& keys = listed->second;
            keys.erase(std::remove_if(keys.begin(), keys.end(),
                                      [&](const TriggerKey& k) { return !(k < key) && !(key < k); }),
                       keys.end());
            // An empty list would keep the address of a collider that may be gone.
            if (keys.empty())
                index.erase(listed);
        }
        // Comes last, since the loop above still reads the entry's colliders.
        entries.erase(found);
    }
    removals.clear();
}

// --- Bookkeeping (main thread) ---

void SimulationCallbackReceiver::ForgetColliderTriggerPairs(const Collider& collider)
{
    m_Quiet.Forget(collider);
    m_Stay.Forget(collider);
}

void SimulationCallbackReceiver::ForgetRigidbodyTriggerPairs(const Rigidbody& body)
{
    // Without an actor there are no shapes to go through.
    if (body.GetActor() == nullptr)
        return;
    // The maps are indexed by collider, not by body, so the body's pairs are found through the
    // shapes on its actor. A shape without userData has no collider to forget.
    for (const PxShape* shape : body.GetActor()->shapes())
        if (const Collider* collider = static_cast<const Collider*>(shape->userData))
            ForgetColliderTriggerPairs(*collider);
}

// Copies the live quiet pairs that the predicate accepts into m_Stay. The predicate is a plain
// function pointer that can't capture, so the body or collider looked for travels separately as
// what.
void SimulationCallbackReceiver::StartTriggerStay(bool (*involved)(const TriggerEntry&, const void*), const void* what)
{
    for (auto& [key, entry] : m_Quiet.entries)
    {
        if (entry.removed || !involved(entry, what))
            continue;
        auto staying = m_Stay.entries.find(key);
        // A pair already staying is left alone, and a marked one is revived. The found number is
        // copied, so a pair found third is still served before one found seventh, however late its
        // stays begin.
        if (staying == m_Stay.entries.end() || staying->second.removed)
            m_Stay.Insert(key, *entry.trigger, *entry.other, entry.found);
    }
}

// DeliverTriggerEvents looks for listeners just once, when a touch is found; this is how pairs
// already touching a body start to get stay messages later.
void SimulationCallbackReceiver::StartTriggerStayForRigidbody(const Rigidbody& body)
{
    StartTriggerStay(
        [](const TriggerEntry& entry, const void* what) {
            return entry.trigger->GetAttachedRigidbody() == what || entry.other->GetAttachedRigidbody() == what;
        },
        &body);
}

void SimulationCallbackReceiver::StartTriggerStayForCollider(const Collider& collider)
{
    StartTriggerStay([](const TriggerEntry& entry, const void* what) { return entry.trigger == what || entry.other == what; },
                     &collider);
}

// --- Delivery (main thread, inside the step) ---

void SimulationCallbackReceiver::DeliverTriggerEvents()
{
    // Handlers may add to the queue's colliders' pairs, never to the queue itself.
    for (size_t i = 0; i < m_TriggerEvents.size(); ++i)
    {
        const TriggerEvent event = m_TriggerEvents[i];
        const PxShape* triggerShape = event.trigger->GetShape();
        const PxShape* otherShape = event.other->GetShape();
        // Without both shapes no key can be formed, so the event is dropped and no message goes
        // out.
        if (triggerShape == nullptr || otherShape == nullptr)
            continue;
        const TriggerKey key{triggerShape, otherShape};
        if (event.status == kTouchLost)
        {
            // Marked in both maps before the message, so DeliverTriggerStays, which runs next,
            // sends no stay after the exit.
            m_Stay.Mark(key);
            m_Quiet.Mark(key);
            SendTriggerMessage(kOnTriggerExit, *event.trigger, *event.other);
        }
        else if (event.status == kTouchFound)
        {
            // These four are the objects SendTriggerMessage may address; one listener among them
            // is enough for m_Stay. The counter is raised first, so each found pair gets a higher
            // number than those before it.
            const bool listens = ListensToTriggerStay(event.trigger->GetGameObjectPtr()) ||
                                 ListensToTriggerStay(event.other->GetGameObjectPtr()) ||
                                 ListensToTriggerStay(ReceiverOf(*event.trigger, event.trigger->GetAttachedRigidbody())) ||
                                 ListensToTriggerStay(ReceiverOf(*event.other, event.other->GetAttachedRigidbody()));
            (listens ? m_Stay : m_Quiet).Insert(key, *event.trigger, *event.other, ++m_TriggerPairsFound);
            // Sent after the insert, so a handler that makes a collider forget its pairs also
            // reaches this one.
            SendTriggerMessage(kOnTriggerEnter, *event.trigger, *event.other);
        }
    }
    m_TriggerEvents.clear();
}

void SimulationCallbackReceiver::DeliverTriggerStays()
{
    // In the order the pairs were found: the map's own order follows the shapes' addresses,
    // and which of two triggers a body stays in hears of it first must not depend on where the
    // heap put them. A std::map keeps its iterators while handlers add or mark entries; pairs
    // added meanwhile stay from the next delivery on.
    using Iterator = std::map<TriggerKey, TriggerEntry>::iterator;
    dynamic_array<Iterator> staying(kMemTempAlloc);
    staying.reserve(m_Stay.entries.size());
    for (Iterator it = m_Stay.entries.begin(); it != m_Stay.entries.end(); ++it)
    {
        if (!it->second.removed)
            staying.push_back(it);
    }
    std::sort(staying.begin(), staying.end(),
              [](const Iterator& a, const Iterator& b) { return a->second.found < b->second.found; });
    for (const Iterator& it : staying)
    {
        const TriggerKey& key = it->first;
        TriggerEntry& entry = it->second;
        // Tested again because a handler called earlier in this loop may have marked the pair
        // after it was collected.
        if (entry.removed)
            continue;
        // The key holds the shapes of the time of the touch. A collider that has lost or rebuilt
        // its shape since then no longer matches, and the pair is dropped without a stay.
        if (entry.trigger->GetShape() == key.trigger && entry.other->GetShape() == key.other)
            SendTriggerMessage(kOnTriggerStay, *entry.trigger, *entry.other);
        else
            m_Stay.Mark(key);
    }
}

void SimulationCallbackReceiver::DeliverCollisions()
{
    struct Kind
    {
        uint32_t bit;
        const MessageIdentifier* message;
    };
    // The order here is the order of messages for one record: enter, exit, then stay. A record
    // with both the found and the persists bit sends enter and then stay.
    const Kind kinds[] = {{PxPairFlag::eNOTIFY_TOUCH_FOUND, &kOnCollisionEnter},
                          {PxPairFlag::eNOTIFY_TOUCH_LOST, &kOnCollisionExit},
                          {PxPairFlag::eNOTIFY_TOUCH_PERSISTS, &kOnCollisionStay}};
    for (PhysicsContactPair& pair : m_ContactPairs)
    {
        for (const Kind& kind : kinds)
        {
            if ((pair.events & kind.bit) == 0)
                continue;
            MessageData data;
            data.SetData(&pair, kind.message->parameterType);
            // Both sides get a pointer to the same record, and secondParty tells the reader which
            // side it is on: 0 for A, 1 for B. It has to be set before each send.
            pair.secondParty = 0;
            if (GameObject* first = ReceiverOf(*pair.colliderA, pair.bodyA))
                first->SendMessageAny(*kind.message, data);
            pair.secondParty = 1;
            if (GameObject* second = ReceiverOf(*pair.colliderB, pair.bodyB))
                second->SendMessageAny(*kind.message, data);
        }
    }
    // The messages pointed into these records, so a handler can't keep that pointer past its call.
    m_ContactPairs.clear();
}

void SimulationCallbackReceiver::DeliverReports()
{
    {
        // The order matters: events come before stays, so lost pairs are out already and a pair
        // found in this step gets its enter and its first stay in the same delivery.
        DestroyGuard guard;
        DeliverTriggerEvents();
        DeliverTriggerStays();
        DeliverCollisions();
    }
    // Erasing waits until all handlers have returned, when no iterator into the maps is in use any
    // more.
    m_Stay.EraseRemoved();
    m_Quiet.EraseRemoved();
}

void ForgetColliderTriggerPairs(const Collider& collider)
{
    if (SimulationCallbackReceiver* receiver = ReceiverOfScene(collider.GetPhysicsScene()))
        receiver->ForgetColliderTriggerPairs(collider);
}

void ForgetRigidbodyTriggerPairs(const Rigidbody& body)
{
    if (SimulationCallbackReceiver* receiver = ReceiverOfScene(body.GetPhysicsScene()))
        receiver->ForgetRigidbodyTriggerPairs(body);
}

void StartTriggerStayForRigidbody(const Rigidbody& body)
{
    if (SimulationCallbackReceiver* receiver = ReceiverOfScene(body.GetPhysicsScene()))
        receiver->StartTriggerStayForRigidbody(body);
}

void StartTriggerStayForCollider(const Collider& collider)
{
    if (SimulationCallbackReceiver* receiver = ReceiverOfScene(collider.GetPhysicsScene()))
        receiver->StartTriggerStayForCollider(collider);
}
