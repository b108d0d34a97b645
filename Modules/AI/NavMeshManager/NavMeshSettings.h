#pragma once
// A scene's navigation settings (manager-context slot 23 while its scene is loaded): the baked
// navigation data of the scene. The navigation manager loads that data when the scene manager
// reports the scene loaded.
//
// Stored form ("NavMeshSettings", version 2): "m_NavMeshData" ("PPtr<NavMeshData>").
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class NavMeshSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager)

public:
    static constexpr int16_t kStoredVersion = 2;

    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshSettings() override;

    // The scene's data; null when it names none or the asset is gone.
    NavMeshData* GetNavMeshData() const;
    int32_t GetNavMeshDataInstanceID() const { return m_NavMeshData.GetInstanceID(); }
    void SetNavMeshData(NavMeshData* data);
    // Whether the named data can be reached; false when the settings name none.
    bool ReferencesResolve() const override;

private:
    PPtr<NavMeshData> m_NavMeshData;
};

// The settings of the active scene (slot 23), null when it has none.
NavMeshSettings* GetNavMeshSettingsPtr();
