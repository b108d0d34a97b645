#pragma once
// The project's navigation settings (manager-context slot 13): the names and traversal costs of
// the 32 navigation areas and the agent types with their build settings. At run time it only
// answers lookups; nothing here adds areas or agent types.
//
//   const NavMeshBuildSettings* humanoid = GetNavMeshProjectSettings().GetSettingsByID(0);
//   float jumpCost = GetNavMeshProjectSettings().GetAreaCost(2);
//
// Stored form ("NavMeshProjectSettings", version 2): "areas" (per area "name", aligned, and
// "cost"; always 32 written), "m_LastAgentTypeID", "m_Settings" (aligned), "m_SettingNames"
// (aligned). A stored areas list of another length gives its first (up to 32) entries to the
// areas of those numbers and leaves the others as they were. After every transfer an area 0 named
// "Default" is called "Walkable", and the agent types are repaired: at least one name ("Humanoid"
// when the first is empty), and a first record of identity 0 (the default agent type, inserted
// when missing).
#include <cstdint>
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

struct NavMeshAreaData
{
    core::string name;
    float cost = 1.0f;

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    // In the header: tools and tests that store the settings' areas themselves transfer them too.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(cost, "cost");
    }
};

class NavMeshProjectSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshProjectSettings, GlobalGameManager)

public:
    static constexpr int16_t kStoredVersion = 2;
    static constexpr uint32_t kAreaCount = 32;
    // The identity last handed out in a new project.
    static constexpr int32_t kInitialLastAgentTypeID = -887442657;

    NavMeshProjectSettings(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshProjectSettings() override;

    // Areas 0 to 2 "Walkable" (cost 1), "Not Walkable" (1) and "Jump" (2), the others cost 1 with
    // their names kept; one agent type, "Humanoid" (identity 0, climb 0.75).
    void Reset() override;

    // The area's cost; an area of 32 or more logs "Index out of bounds" and costs 0.
    float GetAreaCost(uint32_t area) const;
    const core::string& GetAreaName(uint32_t area) const { return m_Areas[area < kAreaCount ? area : 0].name; }
    // The first agent type of that identity, null when there is none.
    const NavMeshBuildSettings* GetSettingsByID(int32_t agentTypeID) const;
    int32_t GetSettingsCount() const { return static_cast<int32_t>(m_Settings.size()); }
    // Null for an index out of range.
    const NavMeshBuildSettings* GetSettingsByIndex(int32_t index) const;
    const core::string& GetSettingsName(int32_t index) const;
    int32_t GetLastAgentTypeID() const { return m_LastAgentTypeID; }

private:
    friend class NavMeshProjectSettingsTest;
    void RepairAgentTypes();

    NavMeshAreaData m_Areas[kAreaCount];
    int32_t m_LastAgentTypeID = 0;
    dynamic_array<NavMeshBuildSettings> m_Settings{kMemAI};
    dynamic_array<core::string> m_SettingNames{kMemAI};
};

// The object in slot 13; only while the global managers are loaded.
NavMeshProjectSettings* GetNavMeshProjectSettingsPtr();
NavMeshProjectSettings& GetNavMeshProjectSettings();
