#pragma once
// The agent build settings one agent type's navigation is baked with: the agent's size and
// movement limits and the cell and tile sizes of the bake. Data assets keep the record their
// tiles were baked with, the project settings keep one per agent type, and the mesh keeps a copy
// per surface (the cell and tile sizes place tiles in the surface's grid, the agent sizes attach
// off-mesh links). Nothing checks or clamps the values when they are loaded.
//
// Stored form ("NavMeshBuildSettings", version 2): the fields below in declaration order, each
// four bytes ("int" or "float"), then "debug" ("NavMeshBuildDebugSettings": "m_Flags", "UInt8",
// aligned to 4 after it): 56 bytes in the plain stream. The checked reader takes fields by name;
// a field the stored data lacks keeps its current value.
#include <cstdint>

struct NavMeshBuildDebugSettings
{
    uint8_t m_Flags = 0;

    static const char* GetTypeString() { return "NavMeshBuildDebugSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Flags, "m_Flags");
        transfer.Align();
    }
};

struct NavMeshBuildSettings
{
    static constexpr int16_t kStoredVersion = 2;

    int32_t agentTypeID = 0;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentSlope = 45.0f;
    float agentClimb = 0.4f;
    float ledgeDropHeight = 0.0f;
    float maxJumpAcrossDistance = 0.0f;
    float minRegionArea = 2.0f;
    int32_t manualCellSize = 0;
    float cellSize = 1.0f / 6.0f;
    int32_t manualTileSize = 0;
    int32_t tileSize = 256;
    int32_t accuratePlacement = 0;
    NavMeshBuildDebugSettings debug;

    static const char* GetTypeString() { return "NavMeshBuildSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(kStoredVersion);
        transfer.Transfer(agentTypeID, "agentTypeID");
        transfer.Transfer(agentRadius, "agentRadius");
        transfer.Transfer(agentHeight, "agentHeight");
        transfer.Transfer(agentSlope, "agentSlope");
        transfer.Transfer(agentClimb, "agentClimb");
        transfer.Transfer(ledgeDropHeight, "ledgeDropHeight");
        transfer.Transfer(maxJumpAcrossDistance, "maxJumpAcrossDistance");
        transfer.Transfer(minRegionArea, "minRegionArea");
        transfer.Transfer(manualCellSize, "manualCellSize");
        transfer.Transfer(cellSize, "cellSize");
        transfer.Transfer(manualTileSize, "manualTileSize");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(accuratePlacement, "accuratePlacement");
        transfer.Transfer(debug, "debug");
    }
};
