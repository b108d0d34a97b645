#pragma once
// The kit's simulation event callback of one physics scene. The kit calls it on the threads that
// run the step; it only records what happened, for the main thread to deliver after the step's
// results are fetched.
#include "Platform/PhysicsKit/PxScene.h"

struct PhysicsScene;

class SimulationCallbackReceiver : public physx::PxSimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsScene& scene) : m_Scene(scene) {}
    PhysicsScene& GetScene() const { return m_Scene; }

private:
    PhysicsScene& m_Scene;
};
