#pragma once
// SpeedTreeWindManager: the wind of the trees. It holds the global winds (one per tree kind,
// blown by the directional wind zones) and the local winds (one per tree placed near spherical
// zones, each with the box it covers), and once a frame turns the wind manager's vectors into
// each marked wind's direction and strength and advances its simulation.
//
//   SpeedTreeWindManager& trees = GetSpeedTreeWindManager();
//   trees.AddGlobalWind(&state);
//   LocalWind* local = trees.CreateLocalWind(bounds);
//   trees.MarkForUpdate(&state);
//   trees.Update(time);          // from the frame hook kHookUpdateTreeWind
//
// Main thread only. The manager exists between start-up and shutdown.
#include <cstdint>
#include "Modules/Terrain/Public/TreeWindState.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"

class MemoryPool;

struct GlobalWindEntry
{
    TreeWindState* state;
    bool needsUpdate;
};

struct LocalWind
{
    AABB bounds;
    TreeWindState state;
    bool needsUpdate;
};

class SpeedTreeWindManager
{
public:
    // Block size of the local-wind pool.
    static constexpr int kLocalWindBlockSize = 1904;

    SpeedTreeWindManager();
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    void Update(float time);
    // The wind vector of the directional zones, as of the last update.
    const Vector3f& GetGlobalWind() const { return m_GlobalWind; }

    // The state stays its owner's; it is listed until removed.
    void AddGlobalWind(TreeWindState* state);
    void RemoveGlobalWind(TreeWindState* state);
    void MarkForUpdate(TreeWindState* state);
    // A local wind from the pool (null when the pool cannot grow), listed until destroyed.
    LocalWind* CreateLocalWind(const AABB& bounds);
    void DestroyLocalWind(LocalWind* wind);

    size_t GetGlobalWindCount() const { return m_GlobalWinds.size(); }
    size_t GetLocalWindCount() const { return m_LocalWinds.size(); }
    MemoryPool& GetLocalWindPool() { return *m_LocalWindPool; }

    // The content hashes of the property sheets tree materials start from: every wind vector
    // and "_WindEnabled" (full), or the three that wind-less trees read (minimal).
    uint32_t GetFullSheetHash() const { return m_FullSheetHash; }
    uint32_t GetMinimalSheetHash() const { return m_MinimalSheetHash; }

private:
    void ComputeSheetHashes();

    dynamic_array<GlobalWindEntry> m_GlobalWinds;
    dynamic_array<LocalWind*> m_LocalWinds;
    Vector3f m_GlobalWind{0.0f, 0.0f, 0.0f};
    float m_GlobalWindTime = -1.0f;
    float m_LastUpdateTime = 0.0f;
    MemoryPool* m_LocalWindPool = nullptr;
    uint32_t m_FullSheetHash = 0;
    uint32_t m_MinimalSheetHash = 0;
};

SpeedTreeWindManager& GetSpeedTreeWindManager();
// Null outside start-up and shutdown.
SpeedTreeWindManager* GetSpeedTreeWindManagerPtr();
