#pragma once
// A scene's character-controller manager. The kit makes one per scene on request; this kit
// makes no character controllers, so the manager holds nothing but its scene.

namespace physx
{
class PxScene;

class PxControllerManager
{
public:
    explicit PxControllerManager(PxScene& scene) : m_Scene(scene) {}
    PxControllerManager(const PxControllerManager&) = delete;
    PxControllerManager& operator=(const PxControllerManager&) = delete;
    PxScene& getScene() const { return m_Scene; }
    void release();

private:
    PxScene& m_Scene;
};

PxControllerManager* PxCreateControllerManager(PxScene& scene, bool lockingEnabled = false);
} // namespace physx
