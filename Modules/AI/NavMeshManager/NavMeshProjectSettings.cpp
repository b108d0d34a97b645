/*
 * Fills, repairs, stores and looks up the project's area costs and agent types. Reset writes the
 * built-in values; Transfer moves them to or from storage and ends with RepairAgentTypes, so a
 * read leaves identity 0 at the head of the list. Settings and names are two lists addressed by
 * the same index, but they are stored separately and their lengths may differ. The free functions
 * at the end fetch the object from the manager context.
 */
#include "Modules/AI/NavMeshManager/NavMeshProjectSettings.h"
#include <algorithm>
#include <type_traits>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
NavMeshBuildSettings DefaultAgentType()
{
    // Identity 0 is what RepairAgentTypes looks for in the first record, so once this one is
    // inserted another run adds nothing. The climb matches the one Reset gives.
    NavMeshBuildSettings settings;
    settings.agentTypeID = 0;
    settings.agentClimb = 0.75f;
    return settings;
}

const core::string& EmptyName()
{
    // GetSettingsName returns a reference, so its fallback string has to outlive the call.
    static const core::string empty;
    return empty;
}
} // namespace

NavMeshProjectSettings::NavMeshProjectSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMeshProjectSettings::~NavMeshProjectSettings() = default;

void NavMeshProjectSettings::Reset()
{
    Super::Reset();
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    for (uint32_t i = 0; i < kAreaCount; ++i)
        m_Areas[i].cost = i == 2 ? 2.0f : 1.0f;
    m_Settings.resize_initialized(1, NavMeshBuildSettings());
    m_Settings[0].agentClimb = 0.75f;
    m_SettingNames.resize_initialized(1, core::string());
    m_SettingNames[0] = "Humanoid";
    m_LastAgentTypeID = kInitialLastAgentTypeID;
}

float NavMeshProjectSettings::GetAreaCost(uint32_t area) const
{
    FAIL_IF_V(area >= kAreaCount, 0.0f, "Index out of bounds");
    return m_Areas[area].cost;
}

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByID(int32_t agentTypeID) const
{
    // The result points into m_Settings, so it must not be kept across a Reset or Transfer, which
    // can resize the list.
    for (const NavMeshBuildSettings& settings : m_Settings)
        if (settings.agentTypeID == agentTypeID)
            return &settings;
    return nullptr;
}

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByIndex(int32_t index) const
{
    if (index < 0 || index >= GetSettingsCount())
        return nullptr;
    return &m_Settings[static_cast<size_t>(index)];
}

const core::string& NavMeshProjectSettings::GetSettingsName(int32_t index) const
{
    // Checked against the name list rather than GetSettingsCount, since an agent type may have no
    // name stored at its index.
    if (index < 0 || static_cast<size_t>(index) >= m_SettingNames.size())
        return EmptyName();
    return m_SettingNames[static_cast<size_t>(index)];
}

// Runs after writing as well as after reading. Stored identities 5 and 7 become 0, 5 and 7.
void NavMeshProjectSettings::RepairAgentTypes()
{
    if (m_SettingNames.empty())
        m_SettingNames.resize_initialized(1, core::string());
    if (m_SettingNames[0].empty())
        m_SettingNames[0] = "Humanoid";
    // Only the first record is looked at: the default agent type leads the list.
    if (m_Settings.empty() || m_Settings[0].agentTypeID != 0)
        m_Settings.insert(m_Settings.begin(), DefaultAgentType());
}

template <class TransferFunction>
void NavMeshProjectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(int16_t{2}); })
        transfer.SetVersion(kStoredVersion);

    // The fixed array travels as a resizable list, so a stored length other than 32 can't overrun
    // m_Areas. Filling it first gives a writer the current values.
    dynamic_array<NavMeshAreaData> areas(kMemTempAlloc);
    areas.assign(m_Areas, m_Areas + kAreaCount);
    bool read = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        read = transfer.TransferIfStored(areas, "areas", true);
    else
    {
        transfer.Transfer(areas, "areas");
        read = TransferFunction::IsReading();
    }
    transfer.Align();
    if (read)
    {
        // Stored lists of another length give what they hold and leave the other areas alone.
        if (areas.size() != kAreaCount)
            TEVRA_LOG_WARNING("Navigation areas stored with %d entries instead of %d: the first ones up to %d are "
                              "taken, the other areas keep their values",
                              static_cast<int>(areas.size()), static_cast<int>(kAreaCount),
                              static_cast<int>(kAreaCount));
        // With 40 stored entries the last 8 are dropped; with 3, just areas 0 to 2 change.
        const size_t count = std::min<size_t>(areas.size(), kAreaCount);
        for (size_t i = 0; i < count; ++i)
            m_Areas[i] = areas[i];
    }
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";

    // The order of these transfers and their Align calls is part of the stored layout, so moving
    // one changes how existing data is read.
    transfer.Transfer(m_LastAgentTypeID, "m_LastAgentTypeID");
    transfer.Transfer(m_Settings, "m_Settings");
    transfer.Align();
    transfer.Transfer(m_SettingNames, "m_SettingNames");
    transfer.Align();
    RepairAgentTypes();
}

NavMeshProjectSettings* GetNavMeshProjectSettingsPtr()
{
    return DynamicObjectCast<NavMeshProjectSettings>(GetManagerFromContext(ManagerContext::kNavMeshProjectSettings));
}

NavMeshProjectSettings& GetNavMeshProjectSettings()
{
    // Dereferenced without a test, so callers must know that the manager is loaded.
    return *GetNavMeshProjectSettingsPtr();
}

IMPLEMENT_OBJECT_CLASS(NavMeshProjectSettings, 126, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshProjectSettings)
