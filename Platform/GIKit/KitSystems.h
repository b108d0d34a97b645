#pragma once
// The kit's solved objects: a system (its precomputed data, the solution space whose output
// textures the solve writes, the albedo it bounces with and the environment it sees) and a probe
// set (its core and the host's output array of spherical-harmonic coefficients). Systems are made
// by the update manager's factory, so a host may derive its own; they live until the manager's
// worker removes them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Platform/GIKit/GeoGuid.h"

namespace Enlighten
{
struct InputWorkspace;
struct DataBlock;
struct RadSystemCore;
struct RadProbeSetCore;
struct AlbedoBuffer;
struct EmissiveBuffer;
class IGpuTexture;

// The albedo and emission a system bounces with (the host keeps the buffers alive).
struct SystemAlbedoData
{
    const void* m_Reserved0 = nullptr;
    const void* m_Reserved1 = nullptr;
    const AlbedoBuffer* m_AlbedoBuffer = nullptr;
    const EmissiveBuffer* m_EmissiveBuffer = nullptr;
    const void* m_Reserved2 = nullptr;
    bool m_Valid = false;
};

// Output codes of a solution space: 5 writes shared-exponent RGB, 6 RGBM in four bytes.
enum SolutionSpaceFormat : int32_t
{
    kSolutionSpaceRGB9E5 = 5,
    kSolutionSpaceRGBM = 6,
};

struct SystemSolutionSpace
{
    const RadSystemCore* m_Core = nullptr;
    IGpuTexture* m_Irradiance = nullptr;
    IGpuTexture* m_Directionality = nullptr;
    int32_t m_Format = kSolutionSpaceRGBM;
};

class CpuSystem
{
public:
    CpuSystem(const InputWorkspace* workspace, const DataBlock* visibility, const RadSystemCore* core);
    virtual ~CpuSystem();
    CpuSystem(const CpuSystem&) = delete;
    CpuSystem& operator=(const CpuSystem&) = delete;

    // The solve wrote new output into the solution space's textures; a host that keeps the
    // textures elsewhere marks them here. The base records that the output is written.
    virtual void OnOutputWritten();
    // Whether the solve wrote the texture (0 irradiance, 1 directionality) since the space was
    // attached.
    bool IsOutputWritten(int32_t index, bool directional) const;
    bool HasConverged() const { return m_Converged.load(std::memory_order_acquire); }

    Geo::GeoGuid GetGuid() const { return m_Guid; }
    const RadSystemCore* GetCore() const { return m_Core; }
    const InputWorkspace* GetInputWorkspace() const { return m_Workspace; }
    const DataBlock* GetVisibility() const { return m_Visibility; }
    // Set on the update manager's worker, read on the main thread too (whether outputs are ready).
    void SetSolutionSpace(SystemSolutionSpace* space) { m_SolutionSpace.store(space, std::memory_order_release); }
    SystemSolutionSpace* GetSolutionSpace() const { return m_SolutionSpace.load(std::memory_order_acquire); }
    void SetEnvironment(const Geo::GeoGuid& guid) { m_Environment = guid; }
    Geo::GeoGuid GetEnvironment() const { return m_Environment; }
    void SetAlbedoData(const SystemAlbedoData& data);
    const SystemAlbedoData& GetAlbedoData() const { return m_Albedo; }

    // The solve's bookkeeping (the update manager's worker).
    void MarkSolved();

private:
    Geo::GeoGuid m_Guid;
    const InputWorkspace* m_Workspace;
    const DataBlock* m_Visibility;
    const RadSystemCore* m_Core;
    std::atomic<SystemSolutionSpace*> m_SolutionSpace{nullptr};
    Geo::GeoGuid m_Environment = Geo::GeoGuid::Invalid();
    SystemAlbedoData m_Albedo;
    std::atomic<bool> m_Written[2] = {false, false};
    std::atomic<bool> m_Converged{false};
};

struct ProbeSet
{
    Geo::GeoGuid m_Guid = Geo::GeoGuid::Invalid();
    const RadProbeSetCore* m_Core = nullptr;
    int32_t m_NumProbes = 0;
    // numProbes x 4 floats (x, y, z, unused) where the probes lie, the host's; null when not given.
    const float* m_Positions = nullptr;
    // numProbes x 27 floats (9 coefficients per colour channel) the solve writes.
    float* m_Output = nullptr;
    size_t m_OutputFloats = 0;
    Geo::GeoGuid m_Environment = Geo::GeoGuid::Invalid();
    // Raised by every solve that wrote the output.
    std::atomic<int32_t> m_UpdateCounter{0};
};
} // namespace Enlighten
