/*
 * Ends a system by releasing its two output objects before it returns its atlas counts in one
 * atomic step, and after a solve marks both atlas textures dirty and refreshes their ready flags.
 * A system without an atlas skips the atlas part.
 */
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Platform/GIKit/GpuTexture.h"

AtlasedSystem::~AtlasedSystem()
{
    for (Enlighten::IGpuTexture*& output : m_Outputs)
    {
        if (output != nullptr)
            output->Release();
        output = nullptr;
    }
    // The counts go after the outputs: the record's textures may go once they reach 0.
    if (m_Atlas != nullptr && m_AtlasCounts > 0)
        m_Atlas->userCount.fetch_sub(m_AtlasCounts, std::memory_order_acq_rel);
}

void AtlasedSystem::SetOutputs(Enlighten::IGpuTexture* irradiance, Enlighten::IGpuTexture* directionality)
{
    m_Outputs[0] = irradiance;
    m_Outputs[1] = directionality;
}

void AtlasedSystem::OnOutputWritten()
{
    Enlighten::CpuSystem::OnOutputWritten();
    if (m_Atlas == nullptr)
        return;
    for (int32_t index = 0; index < 2; ++index)
    {
        m_Atlas->dirty[index].store(true, std::memory_order_release);
        m_Atlas->ready[index] = IsOutputWritten(index, true);
    }
}
