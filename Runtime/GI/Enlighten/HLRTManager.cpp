/*
 * Pairs the kit allocator with placement construction for the update manager, and supplies the
 * systems it creates.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include <new>
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    // The memory comes from the kit's allocator, so the manager has to be ended through Release
    // and not by a plain delete.
    void* memory = GEO_ALIGNED_MALLOC(sizeof(HLRTManager), alignof(HLRTManager), "HLRTManager (properties)");
    return memory != nullptr ? new (memory) HLRTManager(properties) : nullptr;
}

HLRTManager::~HLRTManager()
{
    // The worker stops and the systems (AtlasedSystem) go while this object is still whole.
    Shutdown();
}

void HLRTManager::Release()
{
    // Runs the destructor by hand before returning the memory; the object must not be touched
    // afterwards.
    this->~HLRTManager();
    GEO_ALIGNED_FREE(this);
}

Enlighten::CpuSystem* HLRTManager::CreateCpuSystem(const Enlighten::InputWorkspace* workspace,
                                                   const Enlighten::DataBlock* visibility,
                                                   const Enlighten::RadSystemCore* core)
{
    // Gives null instead of throwing when memory runs out.
    return new (std::nothrow) AtlasedSystem(workspace, visibility, core);
}
