/*
 * Holds one scene's reference to its baked navigation data, stores it and hands it out, and ties
 * the navigation manager's setup and cleanup to the registration of the class.
 */
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMeshSettings::~NavMeshSettings() = default;

NavMeshData* NavMeshSettings::GetNavMeshData() const
{
    return m_NavMeshData;
}

bool NavMeshSettings::ReferencesResolve() const
{
    // Goes through the reference itself, so data that can't be reached counts the same as data
    // that was not named.
    return GetNavMeshData() != nullptr;
}

void NavMeshSettings::SetNavMeshData(NavMeshData* data)
{
    // Changes the reference alone; nothing here asks the navigation manager to load or unload
    // data.
    m_NavMeshData = data;
}

template <class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(int16_t{2}); })
        transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
}

NavMeshSettings* GetNavMeshSettingsPtr()
{
    return DynamicObjectCast<NavMeshSettings>(GetManagerFromContext(ManagerContext::kNavMeshSettings));
}

// The navigation manager lives as long as this class is registered.
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(NavMeshSettings, 196, kTypeNoFlags, &InitializeNavMeshManager, nullptr,
                                      &CleanupNavMeshManager)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
