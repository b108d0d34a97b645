#pragma once
// Inside the kit: which pairs of shapes touch, step after step, so that every pair a host asked
// to hear about is reported found once, persisting while it touches and lost once. During the
// step, after the narrow phase, each touching manifold is classified by the host's filter: solved
// contact, trigger overlap (never solved) or suppressed (never solved, never reported); after the
// step, the changes go to the scene's event callback in a fixed order (pairs lost through a
// removed shape first, then the pairs in the order they were first found).
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "Platform/PhysicsKit/PxFiltering.h"

class btDispatcher;
class btPersistentManifold;

namespace physx
{
class PxRigidActor;
class PxScene;
class PxShape;
class PxSimulationEventCallback;

namespace kit
{
class PairReports
{
public:
    // After the narrow phase of a step (the step's thread).
    void ClassifyManifolds(btDispatcher& dispatcher, PxScene& scene);
    // After the step (the step's thread): found, persisting and lost pairs to the callback.
    void Report(PxSimulationEventCallback* callback);
    // A shape leaves the scene (main thread, between steps): its pairs are reported lost, with
    // the shape named as removed, by the next step.
    void ShapeRemoved(const PxShape& shape);
    size_t GetTrackedPairCount() const { return m_Pairs.size(); }

private:
    struct Pair
    {
        PxShape* shapes[2];
        PxRigidActor* actors[2];
        const btPersistentManifold* manifold;
        PxPairFlags requested;
        uint32_t lastSeen;
        uint16_t removed; // PxContactPairFlag / PxTriggerPairFlag removed bits
        bool trigger;
        bool found;
    };
    struct Key
    {
        const PxShape* first;
        const PxShape* second;
        bool operator==(const Key& other) const { return first == other.first && second == other.second; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const
        {
            const size_t a = reinterpret_cast<size_t>(key.first);
            const size_t b = reinterpret_cast<size_t>(key.second);
            return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
        }
    };
    static Key KeyOf(const PxShape* a, const PxShape* b) { return a < b ? Key{a, b} : Key{b, a}; }
    void Note(PxShape* shape0, PxRigidActor* actor0, PxShape* shape1, PxRigidActor* actor1,
              const btPersistentManifold* manifold, PxPairFlags requested, bool trigger);
    void Emit(PxSimulationEventCallback& callback, const Pair& pair, PxPairFlags events) const;
    void RebuildIndex();

    std::vector<Pair> m_Pairs;
    std::vector<Pair> m_Removed;
    std::unordered_map<Key, size_t, KeyHash> m_Index;
    uint32_t m_Stamp = 0;
};
} // namespace kit
} // namespace physx
