#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMeshSettings::~NavMeshSettings() = default;

NavMeshData* NavMeshSettings::GetNavMeshData() const
{
    return m_NavMeshData;
}

void NavMeshSettings::SetNavMeshData(NavMeshData* data)
{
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

IMPLEMENT_OBJECT_CLASS(NavMeshSettings, 196, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
