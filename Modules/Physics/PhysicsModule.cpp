#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const ModuleRegistrationInfo s_PhysicsModuleInfo = {nullptr, 0};
bool s_PhysicsModuleInitialized = false;
PhysicsModule* s_Module = nullptr;

void InstallPhysicsModule()
{
    if (s_Module != nullptr)
        return;
    s_Module = TEVRA_NEW(PhysicsModule, kMemPhysics)();
    SetPhysicsInterface(s_Module);
}

// The engine's modules start with the static start-up walk.
void StartPhysicsModule(void*)
{
    RegisterModule_Physics();
}
StaticCallbackNode s_StartNode(&StartPhysicsModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void RegisterModule_Physics()
{
    ModuleRegistry& registry = GetModuleRegistry();
    if (!registry.ContainsModule(&s_PhysicsModuleInfo))
    {
        registry.RegisterModule(&s_PhysicsModuleInfo, nullptr, &s_PhysicsModuleInitialized);
        registry.GetCleanupPhase().Register(&PhysicsModuleCleanup);
    }
    InstallPhysicsModule();
}

void PhysicsModuleCleanup()
{
    if (s_Module == nullptr)
        return;
    if (GetPhysicsInterface() == s_Module)
        SetPhysicsInterface(nullptr);
    DeleteWithLabel(s_Module, kMemPhysics);
    s_Module = nullptr;
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->m_Gravity : Vector3f(0.0f, -9.81f, 0.0f);
}

void PhysicsModule::DeleteBuffer(void* buffer)
{
    ::operator delete(buffer);
}

bool PhysicsModule::GetAutoSyncTransforms()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetAutoSyncTransforms();
}

void PhysicsModule::SetAutoSyncTransforms(bool value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetAutoSyncTransforms(value);
}

int32_t PhysicsModule::CreatePhysicsScene()
{
    return CreatePhysicsSceneInRegistry();
}

void PhysicsModule::ReleasePhysicsScene(int32_t handle)
{
    ReleasePhysicsSceneInRegistry(handle);
}

bool PhysicsModule::IsDefaultPhysicsScene(int32_t handle)
{
    return handle == ::GetDefaultPhysicsSceneHandle();
}

int32_t PhysicsModule::GetDefaultPhysicsSceneHandle()
{
    return ::GetDefaultPhysicsSceneHandle();
}

int32_t PhysicsModule::GetPhysicsSceneHandle(const GameObject& gameObject)
{
    return GetPhysicsSceneHandleForGameObject(gameObject);
}
