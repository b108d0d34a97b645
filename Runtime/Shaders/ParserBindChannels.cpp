/*
 * Keeps one binding per target in a list searched from the front, next to a 32-bit source map to
 * which Bind only adds bits.
 */
#include "Runtime/Shaders/ParserBindChannels.h"

void ParserBindChannels::Bind(int32_t source, int32_t target)
{
    if (target != -1)
    {
        ShaderBindChannel* existing = nullptr;
        for (ShaderBindChannel& binding : m_Channels)
        {
            if (binding.target == target)
            {
                existing = &binding;
                break;
            }
        }
        if (existing != nullptr)
            existing->source = static_cast<int8_t>(source);
        else
            m_Channels.push_back(ShaderBindChannel{static_cast<int8_t>(source), static_cast<int8_t>(target)});
    }
    // Rebinding target 0 from source 1 to source 3 leaves bits 1 and 3 set here, while
    // GetUsedSourceMask, rebuilt from the list, gives bit 3 alone.
    m_SourceMap |= 1u << (static_cast<uint32_t>(source) & 31u);
}

uint32_t ParserBindChannels::GetUsedSourceMask() const
{
    uint32_t mask = 0;
    for (const ShaderBindChannel& binding : m_Channels)
        if (binding.target != -1)
            mask |= 1u << (static_cast<uint32_t>(binding.source) & 31u);
    return mask;
}
