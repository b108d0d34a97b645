/*
 * Keeps what a system carries between solves. The solution space pointer and the written and
 * converged flags are atomic, so another thread can poll them without a lock.
 */
#include "Platform/GIKit/KitSystems.h"
#include "Platform/GIKit/PrecomputedData.h"

namespace Enlighten
{
CpuSystem::CpuSystem(const InputWorkspace* workspace, const DataBlock* visibility, const RadSystemCore* core)
    : m_Guid(core != nullptr ? core->m_Header.m_Guid : Geo::GeoGuid::Invalid()), m_Workspace(workspace),
      m_Visibility(visibility), m_Core(core)
{
}

CpuSystem::~CpuSystem() = default;

void CpuSystem::OnOutputWritten()
{
    const SystemSolutionSpace* space = GetSolutionSpace();
    m_Written[0] = space != nullptr && space->m_Irradiance != nullptr;
    m_Written[1] = space != nullptr && space->m_Directionality != nullptr;
}

bool CpuSystem::IsOutputWritten(int32_t index, bool directional) const
{
    // Index 1 is the directionality texture: a caller that asks for no directional output gets
    // false even when it was written.
    if (index == 1 && !directional)
        return false;
    return index >= 0 && index < 2 && m_Written[index];
}

void CpuSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    m_Albedo = data;
    // New albedo: the system is lit again.
    m_Converged.store(false, std::memory_order_release);
}

void CpuSystem::MarkSolved()
{
    m_Converged.store(true, std::memory_order_release);
}
} // namespace Enlighten
