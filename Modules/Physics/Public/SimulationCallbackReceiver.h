#pragma once
// The contact and trigger reports of one physics scene. The kit calls the receiver on the
// threads that run the step; it only records what happened. After the step's results are
// fetched, DeliverReports sends the records as messages to game objects: "OnTriggerEnter",
// "OnTriggerStay", "OnTriggerExit" (carrying the other Collider) and "OnCollisionEnter",
// "OnCollisionStay", "OnCollisionExit" (carrying a PhysicsContactPair).
//
// The kit reports no persisting trigger overlaps: the receiver keeps the overlapping trigger
// pairs itself, in a stay map (someone listens to "OnTriggerStay") and a quiet map (nobody
// does), keyed by the two kit shapes. Colliders and bodies that lose their shapes forget their
// pairs first; such pairs leave at the end of the next delivery without an exit message.
//
//   scene.callbackReceiver->DeliverReports();   // the step, once the results are fetched
//   ForgetColliderTriggerPairs(collider);       // a collider about to lose its shape
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>
#include "Modules/Physics/Public/PhysicsContactPair.h"
#include "Platform/PhysicsKit/PxSimulationEventCallback.h"
#include "Runtime/Containers/DynamicArray.h"

struct PhysicsScene;

class SimulationCallbackReceiver : public physx::PxSimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsScene& scene) : m_Scene(scene) {}
    PhysicsScene& GetScene() const { return m_Scene; }

    // Kit callbacks.
    void onConstraintBreak(physx::PxConstraintInfo* constraints, uint32_t count) override;
    void onWake(physx::PxRigidActor**, uint32_t) override {}
    void onSleep(physx::PxRigidActor**, uint32_t) override {}
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs,
                   uint32_t count) override;
    void onTrigger(physx::PxTriggerPair* pairs, uint32_t count) override;
    void onAdvance(const physx::PxRigidActor* const*, const physx::PxTransform*, uint32_t) override {}

    // Main thread: marks every pair the collider takes part in as removed.
    void ForgetColliderTriggerPairs(const Collider& collider);
    // Main thread: the colliders on the body's actor forget their pairs.
    void ForgetRigidbodyTriggerPairs(const Rigidbody& body);
    // Main thread: quiet pairs of the body's (or the collider's) colliders start receiving stay
    // messages from the next delivery on.
    void StartTriggerStayForRigidbody(const Rigidbody& body);
    void StartTriggerStayForCollider(const Collider& collider);
    // Main thread, inside the step: every queued report as messages; the queues are then empty.
    void DeliverReports();

    size_t GetStayPairCount() const { return m_Stay.entries.size(); }
    size_t GetQuietPairCount() const { return m_Quiet.entries.size(); }

private:
    struct TriggerEvent
    {
        int32_t status; // 4 touch found, 16 touch lost
        Collider* trigger;
        Collider* other;
    };
    struct TriggerKey
    {
        const void* trigger;
        const void* other;
        bool operator<(const TriggerKey& o) const
        {
            return trigger != o.trigger ? trigger < o.trigger : other < o.other;
        }
    };
    struct TriggerEntry
    {
        bool removed;
        Collider* trigger;
        Collider* other;
        // When the pair's touch was found (the receiver's count of pairs found then): stays go
        // out in this order, not in the map's order of shape addresses.
        uint64_t found;
    };
    struct TriggerPairMap
    {
        std::map<TriggerKey, TriggerEntry> entries;
        std::unordered_map<const Collider*, std::vector<TriggerKey>> index;
        dynamic_array<TriggerKey> removals{kMemPhysics};

        // Inserts or revives the entry and lists the key for both colliders.
        void Insert(const TriggerKey& key, Collider& trigger, Collider& other, uint64_t found);
        // Marks an unmarked entry removed; false when there was none.
        bool Mark(const TriggerKey& key);
        void Forget(const Collider& collider);
        void EraseRemoved();
    };
    void DeliverTriggerEvents();
    void DeliverTriggerStays();
    void DeliverCollisions();
    void StartTriggerStay(bool (*involved)(const TriggerEntry&, const void*), const void* what);

    PhysicsScene& m_Scene;
    dynamic_array<TriggerEvent> m_TriggerEvents{kMemPhysics};
    std::vector<PhysicsContactPair> m_ContactPairs;
    TriggerPairMap m_Stay;
    TriggerPairMap m_Quiet;
    uint64_t m_TriggerPairsFound = 0;
};

// The receiver of the collider's (or body's) physics scene does the work; nothing outside one.
void ForgetColliderTriggerPairs(const Collider& collider);
void ForgetRigidbodyTriggerPairs(const Rigidbody& body);
void StartTriggerStayForRigidbody(const Rigidbody& body);
void StartTriggerStayForCollider(const Collider& collider);
